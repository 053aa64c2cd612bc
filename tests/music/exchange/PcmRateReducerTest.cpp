#include "music/exchange/PcmRateReducer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// One second of a tone at the frequency, the right channel at half the left's level.
std::vector<int16_t> Tone(double frequency)
{
    std::vector<int16_t> source(size_t(44100 * 2));
    for (size_t i = 0; i < source.size() / 2; ++i) {
        const double value = 8000.0 * std::sin(2.0 * std::numbers::pi * frequency * double(i) / 44100.0);
        source[2 * i] = int16_t(std::lround(value));
        source[2 * i + 1] = int16_t(std::lround(value / 2));
    }
    return source;
}

// The root mean square of one channel of the middle of the output, away from its edges.
double Level(const std::vector<int16_t>& out, int channels, int channel)
{
    const size_t frames = out.size() / size_t(channels);
    double sum = 0.0;
    size_t count = 0;
    for (size_t f = frames / 4; f < frames * 3 / 4; ++f, ++count)
        sum += double(out[f * size_t(channels) + size_t(channel)]) * out[f * size_t(channels) + size_t(channel)];
    return std::sqrt(sum / double(count));
}

// A lower rate keeps what it can carry and drops what it cannot, rather than folding it back
// into the audible range; one channel is the mean of both.
TEST(PcmRateReducer, KeepsWhatTheRateCarriesDropsWhatItCannotAndMixesDown)
{
    struct Case {
        int rate;
        int channels;
        double frequency;
        double left;   // expected level of the first channel, 0 for silence
        double right;
    };
    const double full = 8000.0 / std::sqrt(2.0);
    const Case cases[] = {
        {22050, 2, 1000.0, full, full / 2},
        {22050, 2, 15000.0, 0.0, 0.0},  // above 11025 Hz: would sound at 7050 Hz
        {11025, 1, 1000.0, full * 3 / 4, 0.0},
        {11025, 1, 9000.0, 0.0, 0.0},  // would sound at 2025 Hz
        {44100, 1, 15000.0, full * 3 / 4, 0.0},
    };
    for (const Case& c : cases) {
        PcmRateReducer reducer;
        ASSERT_TRUE(reducer.Setup(44100, c.rate, c.channels));
        const std::vector<int16_t> source = Tone(c.frequency);
        std::vector<int16_t> out;
        // In two pieces, as the conversion takes it in slices.
        reducer.Convert(source, 0, 22048, out);
        reducer.Convert(source, 22048, 44100 - 22048, out);
        ASSERT_EQ(out.size(), reducer.TargetFrames(44100) * size_t(c.channels)) << c.rate;
        EXPECT_EQ(reducer.TargetFrames(44100), size_t(c.rate)) << c.rate;
        EXPECT_NEAR(Level(out, c.channels, 0), c.left, c.left > 0 ? c.left * 0.03 : full * 0.02)
            << c.rate << " Hz from a " << c.frequency << " Hz tone";
        if (c.channels == 2)
            EXPECT_NEAR(Level(out, c.channels, 1), c.right, c.right > 0 ? c.right * 0.03 : full * 0.02) << c.rate;
    }
    PcmRateReducer refused;
    EXPECT_FALSE(refused.Setup(44100, 48000, 2)) << "no higher rate";
    EXPECT_FALSE(refused.Setup(44100, 32000, 2)) << "a rate that does not divide the source's";
    EXPECT_FALSE(refused.Setup(44100, 22050, 3));
}

} // namespace
