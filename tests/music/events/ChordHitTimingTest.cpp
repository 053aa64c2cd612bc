/*
 * Pins down the numbers that shift the tones of a chord hit in time: even strum offsets,
 * repeatable scattered offsets with their seed, the long-strum test and the sustain actions. Each
 * test calls the functions directly with fixed input, so a change in rounding or in the generator
 * shows up as a different number.
 */
#include "music/events/ChordHitTiming.h"

#include <gtest/gtest.h>


namespace {

TEST(ChordHitTiming, StrumOffsetsSpreadAroundTheTick)
{
    // Starts with a stale value to show that the old content is replaced, not added to.
    std::vector<int32_t> offsets {99};
    MakeStrumOffsets(offsets, 4, 30);
    EXPECT_EQ(offsets, (std::vector<int32_t> {-45, -15, 15, 45}));
    // A negative spread turns the order round, so the first tone comes last.
    MakeStrumOffsets(offsets, 3, -25);
    EXPECT_EQ(offsets, (std::vector<int32_t> {25, 0, -25}));
    MakeStrumOffsets(offsets, 0, 30);
    EXPECT_TRUE(offsets.empty());
}

TEST(ChordHitTiming, LongStrum)
{
    EXPECT_TRUE(IsLongStrum(30, 60, 4));   // 60 >= 60
    EXPECT_FALSE(IsLongStrum(30, 61, 4));
    EXPECT_TRUE(IsLongStrum(-30, 60, 4));
    // The lowest 32-bit value has no positive counterpart in 32 bits, so its size cannot be taken
    // by plain negation.
    EXPECT_TRUE(IsLongStrum(INT32_MIN, 60, 4));
}

TEST(ChordHitTiming, HumanOffsetsAreReproducibleAndBounded)
{
    std::vector<int32_t> first;
    std::vector<int32_t> again;
    MakeHumanOffsets(first, 5, 40, 480, 123);
    MakeHumanOffsets(again, 5, 40, 480, 123);
    EXPECT_EQ(first, again);
    ASSERT_EQ(first.size(), 5u);
    const int32_t limit = 80; // min(480 / 2, (5 - 1) * 40 / 2)
    for (int32_t offset : first) {
        EXPECT_GE(offset, -limit);
        EXPECT_LE(offset, limit);
    }
    // The generator is fixed, so these spreads are what playback and drawing show.
    EXPECT_EQ(first, (std::vector<int32_t> {80, 40, -67, -67, 13}));

    // Seeds are the event's tick: different ticks spread differently.
    bool anyDiffers = false;
    // Two seeds may happen to give the same spread, so one differing seed among twenty is enough.
    for (int32_t seed = 0; seed < 20 && !anyDiffers; ++seed) {
        MakeHumanOffsets(again, 5, 40, 480, seed);
        anyDiffers = again != first;
    }
    EXPECT_TRUE(anyDiffers);

    // A short hit keeps its tones within half its duration.
    MakeHumanOffsets(first, 4, 100, 40, 7);
    // Half the duration, 20, is below (4 - 1) * 100 / 2 = 150 and so sets the limit.
    EXPECT_EQ(first, (std::vector<int32_t> {10, -13, -3, 3}));
    for (int32_t offset : first) {
        EXPECT_GE(offset, -20);
        EXPECT_LE(offset, 20);
    }
    MakeHumanOffsets(first, 0, 100, 40, 7);
    EXPECT_TRUE(first.empty());
}

TEST(ChordHitTiming, HumanSeed)
{
    EXPECT_EQ(GetHumanSeed(0), 0);
    EXPECT_EQ(GetHumanSeed(254), 254);
    EXPECT_EQ(GetHumanSeed(255), 0);
    // The seed is the remainder by 255: 480 - 255 = 225.
    EXPECT_EQ(GetHumanSeed(480), 225);
}

TEST(ChordHitTiming, SustainActions)
{
    // The values include -1 and 9, and the results still stay within 0 to 5.
    const struct {
        int32_t value;
        bool press, atStart;
        int32_t result;
    } cases[] = {
        {4, false, true, 1}, {-1, true, false, 2}, {2, true, true, 0}, {5, false, false, 3},
        {-1, true, true, 0}, {-1, false, true, 1}, {9, false, false, 3}, {0, false, false, 4},
        {1, true, false, 5}, {3, true, true, 4}, {2, false, true, 5}, {4, true, false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetSustainAction(c.value, c.press, c.atStart), c.result)
            << c.value << (c.press ? " press" : " release") << (c.atStart ? " at start" : " at end");
}

} // namespace
