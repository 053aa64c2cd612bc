#include "platform/vrmulti/VrmAudioLevels.h"

#include <algorithm>
#include <cstdlib>

uint32_t VrmAudioLevel(int peak)
{
    // The high byte of the sample: what an 8-bit capture of the same sound would peak at.
    return uint32_t(std::clamp(peak, 0, 32768) >> 8);
}

uint64_t VrmPackAudioLevels(int peakLeft, int peakRight)
{
    return uint64_t(VrmAudioLevel(peakLeft)) | uint64_t(VrmAudioLevel(peakRight)) << 8;
}

void VrmStereoPeaks(const int16_t* samples, int frames, int& peakLeft, int& peakRight)
{
    peakLeft = peakRight = 0;
    for (int i = 0; i < frames; ++i) {
        peakLeft = std::max(peakLeft, std::abs(int(samples[2 * i])));
        peakRight = std::max(peakRight, std::abs(int(samples[2 * i + 1])));
    }
}
