/*
 * Levels a recording in place: the loudest sample decides one gain in millionths, and each sample
 * is then multiplied by it and clamped. The 16-bit and 8-bit paths measure and clamp in their own
 * units but share the step that chooses the gain. An 8-bit capture takes a detour through bytes,
 * so that it gets the rounding a byte recording would get.
 */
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
    // Sign and size are handled apart because integer division cuts towards zero; half the divisor
    // added to the size rounds halves outwards. For -5 x 1 / 2, (5 + 1) / 2 is 3 and the answer
    // -3.
    const bool negative = (product < 0) != (c < 0);
    const int64_t n = std::llabs(product), d = std::llabs(c);
    const int64_t q = (n + d / 2) / d;
    return negative ? -q : q;
}

namespace {

// The gain in millionths for a recording whose loudest value is the given part of full
// scale; 0 for silence.
int64_t ChooseGain(int32_t loudest, int32_t fullScale, size_t count, int32_t target, int32_t audioGain,
                   const std::function<bool(int32_t maximumPercent)>& useMaximum)
{
    CVrxTraceScope trace(kFileId, 3);
    const int64_t peak = RynScaleRounded(loudest, 1000000, fullScale);
    // Below a thousandth of full scale there is nothing to hear.
    if (count == 0 || peak < 1000)
        return 0;
    // A loudest sample of 16384 gives a peak of 500015; with a target of 950000 the maximum is
    // 1899943, offered to the user as 189 percent.
    const int64_t maximum = RynScaleRounded(target, 1000000, peak);
    int64_t gain = maximum;
    if (audioGain != 0) {
        gain = RynScaleRounded(audioGain, 1000000, 100);
        // Without a callback, or when it answers false, the louder gain stays and the callers'
        // clamping cuts the peaks.
        if (gain > maximum && useMaximum && useMaximum(int32_t(maximum / 10000)))
            gain = maximum;
    }
    return gain;
}

} // namespace

int32_t RynNormalizeRecording(std::vector<int16_t>& samples, int32_t target, int32_t audioGain,
                              const std::function<bool(int32_t maximumPercent)>& useMaximum)
{
    CVrxTraceScope trace(kFileId, 2);
    int32_t loudest = 0;
    for (const int16_t sample : samples)
        loudest = std::max(loudest, std::abs(int32_t(sample)));
    const int64_t gain = ChooseGain(loudest, 32767, samples.size(), target, audioGain, useMaximum);
    if (gain == 0)
        return -1;
    for (int16_t& sample : samples)
        sample = int16_t(std::clamp<int64_t>(RynScaleRounded(sample, gain, 1000000), -32767, 32767));
    return int32_t(gain / 10000);
}

int32_t RynNormalizeRecording8(std::vector<uint8_t>& bytes, int32_t target, int32_t audioGain,
                               const std::function<bool(int32_t maximumPercent)>& useMaximum)
{
    CVrxTraceScope trace(kFileId, 4);
    int32_t loudest = 0;
    for (const uint8_t byte : bytes)
        loudest = std::max(loudest, std::abs(int32_t(byte) - 128));
    const int64_t gain = ChooseGain(loudest, 127, bytes.size(), target, audioGain, useMaximum);
    if (gain == 0)
        return -1;
    for (uint8_t& byte : bytes)
        byte = uint8_t(std::clamp<int64_t>(RynScaleRounded(int32_t(byte) - 128, gain, 1000000) + 128, 1, 255));
    return int32_t(gain / 10000);
}

int32_t RynNormalizeCapture(std::vector<int16_t>& samples, int bits, int32_t target, int32_t audioGain,
                            const std::function<bool(int32_t maximumPercent)>& useMaximum)
{
    CVrxTraceScope trace(kFileId, 5);
    if (bits != 8)
        return RynNormalizeRecording(samples, target, audioGain, useMaximum);
    std::vector<uint8_t> bytes(samples.size());
    // The clamp matters at the top: 32767 / 256 rounds to 128, and 128 + 128 would wrap to 0 in a
    // byte.
    for (size_t i = 0; i < samples.size(); ++i)
        bytes[i] = uint8_t(std::clamp<int64_t>(RynScaleRounded(samples[i], 1, 256) + 128, 0, 255));
    const int32_t applied = RynNormalizeRecording8(bytes, target, audioGain, useMaximum);
    if (applied < 0)
        return applied;
    // The file writer makes (value >> 8) + 128 of each value: the levelled byte again.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((int32_t(bytes[i]) - 128) * 256);
    return applied;
}
