/*
 * Checks the level sequences that a dynamic builds from a shape, a mode and a percentage, and the
 * helpers that name a shape, classify three values and split a count into three zones. The shape
 * numbers are shared: the classifier returns the same numbers that Build and RynDynamicName take.
 * Build has to succeed before the values can be read.
 */
#include "music/theory/RynDynamic.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> Values(const CRynDynamic& dynamic)
{
    std::vector<int> values;
    for (int i = 0; i < dynamic.GetCount(); ++i)
        values.push_back(dynamic.GetValue(i));
    return values;
}

TEST(RynDynamicTest, Shapes)
{
    struct Case {
        int shape, mode, n, level;
        uint16_t seed;
        int maximum, percent;
        std::vector<int> expected;
    };
    // Mode 1 spans 0 to a percentage of the maximum, mode 2 goes that percentage of the level to
    // both sides, and mode 3 goes down from the level. The maximum is applied after the steps are
    // laid out: 120 with 50 percent gives 60, 120, 180, and just the last becomes 127.
    const Case cases[] = {
        { 1, 1, 5, 0, 0, 127, 100, { 0, 32, 64, 95, 127 } }, // Rise, each step rounded
        { 2, 1, 3, 0, 0, 127, 50, { 64, 32, 0 } }, // Fall up to 64
        { 3, 2, 5, 80, 0, 127, 25, { 60, 80, 100, 80, 60 } }, // Peak around 80
        { 4, 2, 4, 80, 0, 127, 25, { 100, 60, 60, 100 } }, // Valley: high, low, low, high
        { 3, 2, 2, 80, 0, 127, 25, { 80, 80 } }, // Peak of two: one level
        { 0, 3, 3, 90, 0, 127, 40, { 90, 90, 90 } }, // Flat below 90
        { 1, 3, 3, 90, 0, 127, 40, { 54, 72, 90 } }, // Rise from 60 percent of 90
        { 1, 2, 3, 120, 0, 127, 50, { 60, 120, 127 } }, // limited to the maximum
        { 5, 1, 4, 0, 1, 127, 100, { 42, 127, 85, 0 } }, // Human with seed 1 maps to 1, 3, 2, 0
        { 1, 1, 1, 0, 0, 16383, 50, { 8192 } },
    };
    for (const Case& c : cases) {
        CRynDynamic dynamic;
        dynamic.Build(c.shape, c.mode, c.n, c.level, c.seed, c.maximum, c.percent);
        EXPECT_EQ(Values(dynamic), c.expected) << c.shape << " " << c.n;
    }
    CRynDynamic dynamic;
    // The named builders stand for modes 1, 2 and 3 in this order and give the same values as the
    // table.
    dynamic.BuildFromMax(1, 5, 127, 100);
    EXPECT_EQ(dynamic.GetValue(4), 127);
    dynamic.BuildAround(3, 5, 80, 0, 127, 25);
    EXPECT_EQ(dynamic.GetValue(2), 100);
    dynamic.BuildBelow(0, 2, 90, 0, 127, 40);
    EXPECT_EQ(Values(dynamic), (std::vector<int> { 90, 90 }));
}

TEST(RynDynamicTest, MisuseIsReported)
{
    AssertCapture capture;
    CRynDynamic dynamic;
    EXPECT_EQ(dynamic.GetCount(), 0);
    dynamic.Build(6, 1, 3, 0, 0, 127, 100);
    dynamic.Build(1, 4, 3, 0, 0, 127, 100);
    // This build is valid, so the next fault comes from index 3 alone, one past the last of three
    // values.
    dynamic.Build(1, 1, 3, 0, 0, 127, 100);
    EXPECT_EQ(dynamic.GetValue(3), 0);
    EXPECT_EQ(RynDynamicName(6, false), "");
    const char* expected[] = { "A400@", "A570@", "A626@", "A411@", "A44@" };
    ASSERT_EQ(capture.Count(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(capture.Faults()[i].substr(0, std::string(expected[i]).size()), expected[i]);
}

TEST(RynDynamicTest, NamesClassificationAndThirds)
{
    EXPECT_EQ(RynDynamicName(3, false), "Peak");
    EXPECT_EQ(RynDynamicName(3, true), "Mid");
    EXPECT_EQ(RynDynamicName(4, true), "Outer");
    struct Case {
        uint16_t a, b, c;
        int tolerance, expected;
    };
    // The step from a to b is judged first: within the tolerance the result is 0, even with c at
    // 100. Otherwise c matters if it turns back: 40, 60, 60 is still a rise, but 40, 80, 40 is a
    // peak.
    const Case cases[] = {
        { 64, 64, 100, 10, 0 },
        { 60, 64, 62, 10, 0 },
        { 40, 80, 40, 10, 3 },
        { 40, 60, 80, 10, 1 },
        { 40, 60, 60, 10, 1 },
        { 80, 60, 40, 10, 2 },
        { 80, 40, 40, 10, 2 },
        { 80, 40, 60, 10, 4 },
        { 60, 64, 62, 0, 3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RynClassifyDynamic(c.a, c.b, c.c, c.tolerance), c.expected) << c.a << " " << c.b << " " << c.c;
    // The outer zones stay equal in size and the middle takes the rest: five items split 2, 1, 2
    // and four split 1, 2, 1.
    const int five[5] = { 0, 0, 1, 2, 2 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(RynZoneOfThree(5, i), five[i]);
    const int four[4] = { 0, 1, 1, 2 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(RynZoneOfThree(4, i), four[i]);
    const int six[6] = { 0, 0, 1, 1, 2, 2 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(RynZoneOfThree(6, i), six[i]);
    // An index past the end falls into the last zone.
    EXPECT_EQ(RynZoneOfThree(6, 9), 2);
}

} // namespace
