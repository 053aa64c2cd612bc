/*
 * Checks the arithmetic that turns meters, fractions and lengths into ticks, and the tables of
 * meters, resolutions and grids. Meters and fractions are packed words with the numerator in the
 * upper half, so 0x0608 is 6/8. Group masks are read from the top bit down, a set bit marking the
 * beat where a group starts. The tests share no state and can run in any order.
 */
#include "music/basics/MusicTime.h"

#include <gtest/gtest.h>

#include "platform/core/MulDiv.h"
#include "tests/support/AssertCapture.h"

namespace {

TEST(MusicTime, BarTicks)
{
    // A bar is 4 * resolution * numerator / denominator: 6/8 at 480 gives 1920 * 6 / 8 = 1440. The
    // last row comes to 2^31, which does not fit the signed result, so -1 is returned.
    const struct {
        int32_t numerator, denominator, resolution, ticks;
    } cases[] = {{4, 4, 480, 1920}, {6, 8, 480, 1440}, {7, 8, 96, 336}, {3, 2, 120, 720}, {5, 4, 144, 720},
        // Four quarters of a resolution near 2^31 pass 32 bits before the meter brings them back.
        {1, 4, INT32_MAX, INT32_MAX}, {3, 8, 0x40000000, 0x60000000}, {4, 4, 0x20000000, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(GetBarTicks(MakeTimeSigWord(c.numerator, c.denominator), c.resolution), c.ticks)
            << c.numerator << "/" << c.denominator;
}

TEST(MusicTime, Fractions)
{
    EXPECT_EQ(uint32_t(MakeFraction(1, 4)), 0x00010004u);
    EXPECT_EQ(ScaleByFraction(MakeFraction(1, 4), 480), 120);
    EXPECT_EQ(ScaleByFraction(MakeFraction(3, 8), 480), 180);
    EXPECT_EQ(ScaleByFraction(MakeFraction(1, 3), 100), 33);
    // -2.5 becomes -3: halves round away from zero.
    EXPECT_EQ(ScaleByFraction(MakeFraction(-1, 2), 5), -3);
    EXPECT_EQ(ScaleByFraction(MakeFraction(1, 0), 480), -1);

    // Factors of 2 and 3 are divided out, but 10/15 keeps its common 5. A zero denominator passes
    // through unchanged.
    const struct {
        int32_t n, d, rn, rd;
    } reduce[] = {{6, 8, 3, 4}, {4, 12, 1, 3}, {0, 4, 0, 1}, {10, 15, 10, 15}, {-6, 9, -2, 3}, {5, 0, 5, 0}};
    for (const auto& c : reduce) {
        const int32_t r = ReduceFraction(MakeFraction(c.n, c.d));
        EXPECT_EQ(FractionNumerator(r), c.rn) << c.n << "/" << c.d;
        EXPECT_EQ(FractionDenominator(r), c.rd) << c.n << "/" << c.d;
    }
}

TEST(MusicTime, MeterTable)
{
    EXPECT_EQ(GetTimeSigAt(0), 0x0102);
    EXPECT_EQ(GetTimeSigAt(23), 0x0F08);
    EXPECT_EQ(GetTimeSigAt(24), 0);
    EXPECT_EQ(FindTimeSig(0x0404), 6);
    // 16/8 is not in the table, yet it still gets a mask with one group.
    EXPECT_EQ(FindTimeSig(MakeTimeSigWord(16, 8)), KEP_NONE);
    EXPECT_EQ(GetTimeSigGroups(MakeTimeSigWord(16, 8)), 0x8000);
    EXPECT_EQ(GetNotationGroups(0x0604), 0xA800);
    // 0x9480 has bits 0, 3, 5 and 8 from the top set, so 10/8 splits into 3+2+3+2.
    EXPECT_EQ(GetTimeSigGroups(0x0A08), 0x9480);
    EXPECT_EQ(FormatTimeSig(0x0C08), "12/8");
}

TEST(MusicTime, CompoundMeters)
{
    // The compound form has a third of the numerator over 4, so 12/8 gives 4/4. 3/8 is excluded
    // although its numerator divides by three.
    const struct {
        uint16_t timeSig, compound;
    } cases[] = {{0x0608, 0x0204}, {0x0908, 0x0304}, {0x0C08, 0x0404}, {0x0F08, 0x0504}, {0x0308, 0},
        {0x0404, 0}, {0x0708, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetCompoundTimeSig(c.timeSig), c.compound) << std::hex << c.timeSig;
        EXPECT_EQ(IsCompoundTimeSig(c.timeSig), c.compound != 0);
    }
}

TEST(MusicTime, BeatGroups)
{
    const struct {
        uint16_t timeSig, mask;
        int32_t longest;
        std::vector<int32_t> groups;
    } cases[] = {
        {0x0708, 0x9000, 99, {3, 4}},
        {0x0A08, 0x9480, 99, {3, 2, 3, 2}},
        {0x0404, 0x8000, 2, {2, 2}},
        {0x0504, 0x8000, 2, {2, 2, 1}},
        {0x0104, 0x8000, 4, {1}},
    };
    for (const auto& c : cases) {
        // Stale entries show that the call replaces the contents instead of appending.
        std::vector<int32_t> groups {9, 9};
        EXPECT_EQ(GetBeatGroups(groups, c.timeSig, c.mask, c.longest), int32_t(c.groups.size()));
        EXPECT_EQ(groups, c.groups) << std::hex << c.timeSig;
    }
}

TEST(MusicTime, Resolutions)
{
    EXPECT_EQ(GetResolutionAt(0), 24);
    EXPECT_EQ(GetResolutionAt(20), 960);
    // KEP_NONE asks for the number of entries, so valid indices run from 0 to 20.
    EXPECT_EQ(GetResolutionAt(KEP_NONE), 21);
    EXPECT_EQ(FindResolution(25), 1);
    EXPECT_EQ(FindResolution(480), 13);
    EXPECT_EQ(FindResolution(961), 20);
    EXPECT_EQ(FindResolution(0), 0);
    AssertCapture capture;
    EXPECT_EQ(GetResolutionAt(21), 0);
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(MusicTime, Grids)
{
    const int32_t divisions[] = {2, 4, 6, 8, 12, 16, 24, 32, 48, 64};
    for (int32_t n = 0; n < 10; ++n)
        EXPECT_EQ(GridDivision(n), divisions[n]) << n;

    // Index 5 is a sixteenth, 1920 / 16 = 120, the finest step allowed in most rows. 300 goes up
    // to 1920 / 6 = 320, and a finest of -1 leaves the length alone.
    const struct {
        int32_t length, whole, finest, result;
    } cases[] = {{100, 1920, 5, 120}, {300, 1920, 5, 320}, {1000, 1920, 5, 1920}, {50, 1920, 0, 960},
        {1920, 1920, 5, 1920}, {2000, 1920, 5, 2880}, {120, 1920, 5, 120}, {77, 1920, -1, 77}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundUpToGrid(c.length, c.whole, c.finest), c.result) << c.length << " " << c.finest;

    AssertCapture capture;
    EXPECT_EQ(RoundUpToGrid(-5, 1920, 3), -5);
    EXPECT_EQ(GridDivision(-1), 0);
    EXPECT_EQ(capture.Count(), 2u);
}

TEST(MusicTime, RoundToMultiple)
{
    // Halves go away from zero, so 6 by 4 gives 8 and -6 gives -8. The sign of the step has no
    // effect, and a zero step returns the value itself.
    const struct {
        int32_t value, step, result;
    } cases[] = {{7, 4, 8}, {6, 4, 8}, {5, 4, 4}, {-6, 4, -8}, {-5, -4, -4}, {9, 0, 9}, {0, 4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToMultiple(c.value, c.step), c.result) << c.value << " by " << c.step;
}

} // namespace
