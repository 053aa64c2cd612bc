/*
 * Translates a single-bit format flag into channels, bits, rate and byte counts. The twelve flags
 * from 1 to 2048 form three groups of four, one per rate, each ordered 8-bit mono, 8-bit stereo,
 * 16-bit mono, 16-bit stereo.
 */
#include "framework/devices/KepWaveFormat.h"

#include "common/VrxTraceScope.h"

namespace {

constexpr uint16_t kFileId = 1155;

} // namespace

bool KepIsWaveFormat(uint32_t flag)
{
    CVrxTraceScope trace(kFileId, 1);
    // Clearing the lowest set bit leaves 0 for a single flag; 6 & 5 is 4, so 6 is rejected.
    return flag != 0 && flag <= 2048 && (flag & (flag - 1)) == 0;
}

int KepWaveChannels(uint32_t flag)
{
    CVrxTraceScope trace(kFileId, 2);
    switch (flag) {
    case 2:
    case 8:
    case 32:
    case 128:
    case 512:
    case 2048:
        return 2;
    // An unknown flag also counts as one channel; bits and rate report it with 0.
    default:
        return 1;
    }
}

int KepWaveBits(uint32_t flag)
{
    CVrxTraceScope trace(kFileId, 3);
    switch (flag) {
    case 1:
    case 2:
    case 16:
    case 32:
    case 256:
    case 512:
        return 8;
    case 4:
    case 8:
    case 64:
    case 128:
    case 1024:
    case 2048:
        return 16;
    default:
        return 0;
    }
}

int KepWaveRate(uint32_t flag)
{
    CVrxTraceScope trace(kFileId, 4);
    if (!KepIsWaveFormat(flag))
        return 0;
    return flag <= 8 ? 11025 : flag <= 128 ? 22050 : 44100;
}

uint64_t KepWaveBytesForMs(uint32_t flag, uint32_t milliseconds)
{
    CVrxTraceScope trace(kFileId, 5);
    uint64_t perSecond = 0;
    switch (flag) {
    case 1:
        perSecond = 11025;
        break;
    case 2:
    case 4:
    case 16:
        perSecond = 22050;
        break;
    case 8:
    case 32:
    case 64:
    case 256:
        perSecond = 44100;
        break;
    case 128:
    case 512:
    case 1024:
        perSecond = 88200;
        break;
    case 2048:
        perSecond = 176400;
        break;
    default:
        return 0;
    }
    // The product is formed in 64 bits, then rounded down to a byte, not to a whole frame: flag
    // 2048 for 3 ms gives 529.
    return perSecond * milliseconds / 1000;
}

void KepFillWaveFormat(KepWaveFormatRecord& record, uint32_t flag)
{
    CVrxTraceScope trace(kFileId, 6);
    record = {};
    record.formatTag = 1;
    record.channels = uint16_t(KepWaveChannels(flag));
    record.samplesPerSecond = uint32_t(KepWaveRate(flag));
    record.bitsPerSample = uint16_t(KepWaveBits(flag));
    // Must precede the average, which is built from it: flag 128 gives 2 * 16 / 8 = 4, then 4 *
    // 22050 = 88200, as in KepWaveBytesForMs.
    record.blockAlign = uint16_t(record.channels * record.bitsPerSample / 8);
    record.averageBytesPerSecond = record.blockAlign * record.samplesPerSecond;
    record.extraSize = 0;
}
