#include "music/songexport/RynRecordingGain.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr uint16_t kFileId = 2328;
}  // namespace

int64_t RynScaleRounded(int64_t a, int64_t b, int64_t c)
{
    CVrxTraceScope trace(kFileId, 1);
    if (c == 0)
        return 0;
    const int64_t product = a * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t n = std::llabs(product), d = std::llabs(c);
    const int64_t q = (n + d / 2) / d;
    return negative ? -q : q;
}

int32_t RynNormalizeRecording(std::vector<int16_t>& samples, int32_t target, int32_t audioGain,
                              const std::function<bool(int32_t maximumPercent)>& useMaximum)
{
    CVrxTraceScope trace(kFileId, 2);
    int32_t loudest = 0;
    for (const int16_t sample : samples)
        loudest = std::max(loudest, std::abs(int32_t(sample)));
    const int64_t peak = RynScaleRounded(loudest, 1000000, 32767);
    // Below a thousandth of full scale there is nothing to hear.
    if (samples.empty() || peak < 1000)
        return -1;
    const int64_t maximum = RynScaleRounded(target, 1000000, peak);
    int64_t gain = maximum;
    if (audioGain != 0) {
        gain = RynScaleRounded(audioGain, 1000000, 100);
        if (gain > maximum && useMaximum && useMaximum(int32_t(maximum / 10000)))
            gain = maximum;
    }
    for (int16_t& sample : samples)
        sample = int16_t(std::clamp<int64_t>(RynScaleRounded(sample, gain, 1000000), -32767, 32767));
    return int32_t(gain / 10000);
}
