#pragma once
#include <cstdint>

// Audio levels as the service reports them to an instance's monitor window: one byte per
// channel, the height of an 8-bit sample (0 silence, 128 full scale), left in bits 0-7 and
// right in bits 8-15 of the message's first parameter.

// The byte level of a 16-bit peak magnitude (0 to 32768).
uint32_t VrmAudioLevel(int peak);
// The first parameter of an audio-level message for two 16-bit peaks.
uint64_t VrmPackAudioLevels(int peakLeft, int peakRight);
// The peak magnitude of each channel of interleaved 16-bit stereo frames.
void VrmStereoPeaks(const int16_t* samples, int frames, int& peakLeft, int& peakRight);
