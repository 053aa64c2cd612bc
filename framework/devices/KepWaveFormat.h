#pragma once
#include <cstdint>

// The twelve single-bit PCM format flags (11025, 22050 and 44100 Hz; mono or stereo; 8 or 16
// bits) and the PCM wave format record they describe.

// The 18-byte PCM wave format record, little-endian as in a WAV file's format chunk.
struct KepWaveFormatRecord {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

bool KepIsWaveFormat(uint32_t flag);
int KepWaveChannels(uint32_t flag);
int KepWaveBits(uint32_t flag);
int KepWaveRate(uint32_t flag);
uint64_t KepWaveBytesForMs(uint32_t flag, uint32_t milliseconds);
void KepFillWaveFormat(KepWaveFormatRecord& record, uint32_t flag);
