#include "music/exchange/PcmRateReducer.h"

#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr uint16_t kFileId = 2238;
}  // namespace

namespace {
// Taps on each side of the centre per source frame of the factor.
constexpr int kReach = 8;
}  // namespace

bool PcmRateReducer::Setup(int sourceRate, int targetRate, int targetChannels)
{
    CVrxTraceScope trace(kFileId, 1);
    if (sourceRate <= 0 || targetRate <= 0 || targetRate > sourceRate || sourceRate % targetRate != 0
        || targetChannels < 1 || targetChannels > 2)
        return false;
    m_factor = size_t(sourceRate / targetRate);
    m_channels = targetChannels;
    m_taps.assign(1, 1.0);
    if (m_factor == 1)
        return true;
    // A windowed sinc whose cut-off lies a little below half the target rate.
    const int reach = kReach * int(m_factor);
    const double cutoff = 0.45 / double(m_factor);
    m_taps.assign(size_t(2 * reach + 1), 0.0);
    double sum = 0.0;
    for (int k = -reach; k <= reach; ++k) {
        const double x = 2.0 * std::numbers::pi * cutoff * k;
        const double sinc = k == 0 ? 1.0 : std::sin(x) / x;
        const double phase = std::numbers::pi * (k + reach) / reach;
        const double window = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
        m_taps[size_t(k + reach)] = sinc * window;
        sum += sinc * window;
    }
    for (double& tap : m_taps)
        tap /= sum;
    return true;
}

size_t PcmRateReducer::TargetFrames(size_t sourceFrames) const
{
    CVrxTraceScope trace(kFileId, 2);
    return (sourceFrames + m_factor - 1) / m_factor;
}

void PcmRateReducer::Convert(const std::vector<int16_t>& source, size_t first, size_t count,
                             std::vector<int16_t>& out) const
{
    CVrxTraceScope trace(kFileId, 3);
    const auto frames = int64_t(source.size() / 2);
    const auto reach = int64_t(m_taps.size() / 2);
    const auto clip = [](double value) {
        return int16_t(std::clamp(std::lround(value), long(INT16_MIN), long(INT16_MAX)));
    };
    for (size_t at = first; at < first + count; at += m_factor) {
        double left = 0.0;
        double right = 0.0;
        for (int64_t k = -reach; k <= reach; ++k) {
            const int64_t frame = int64_t(at) + k;
            if (frame < 0 || frame >= frames)
                continue;
            const double tap = m_taps[size_t(k + reach)];
            left += tap * source[size_t(frame) * 2];
            right += tap * source[size_t(frame) * 2 + 1];
        }
        if (m_channels == 1) {
            out.push_back(clip((left + right) / 2.0));
        } else {
            out.push_back(clip(left));
            out.push_back(clip(right));
        }
    }
}
