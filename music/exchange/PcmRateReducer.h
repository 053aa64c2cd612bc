#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The PCM stage of a compressed-audio export whose format has a lower rate or fewer channels
// than the rendered audio: stereo 16-bit frames become 16-bit frames at a rate that divides
// the source's (low-pass filtered first, so that nothing above the new rate's limit folds
// back as noise) and, for one channel, the mean of both.
class PcmRateReducer {
public:
    // False when the target rate does not divide the source rate or the channels are not 1 or 2.
    bool Setup(int sourceRate, int targetRate, int targetChannels);
    // Source frames per target frame.
    size_t GetFactor() const { return m_factor; }
    // Target frames that a whole source of the given number of frames gives.
    size_t TargetFrames(size_t sourceFrames) const;
    // Appends the target frames of source frames [first, first + count) of the interleaved
    // stereo source; first is a multiple of the factor. Frames outside the source are silence.
    void Convert(const std::vector<int16_t>& source, size_t first, size_t count, std::vector<int16_t>& out) const;

private:
    size_t m_factor = 1;
    int m_channels = 2;
    std::vector<double> m_taps;  // symmetric, centred on the target frame's source frame
};
