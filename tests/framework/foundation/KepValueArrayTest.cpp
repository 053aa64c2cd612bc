/*
 * Checks an array of position and value points in which a value holds from its point until the
 * next one, and 0 holds before the first. The helpers build an array through SetPoint and read it
 * back as pairs, so whole contents can be compared at once. Spans run from a start that is
 * included to an end that is not, which decides most expected numbers for averages, maxima and
 * copies. Rounding differs from method to method, and each case with a fraction pins one
 * direction.
 */
#include "framework/foundation/KepValueArray.h"

#include "AssertCapture.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

// Points pass through SetPoint, so they may be given in any order and a repeated position keeps
// its last value.
CKepValueArray MakeValueArray(const Points& points)
{
    CKepValueArray array;
    for (const auto& [position, value] : points)
        array.SetPoint(position, value);
    return array;
}

Points PointsOf(const CKepValueArray& array)
{
    Points points;
    for (int i = 0; i < array.GetCount(); ++i)
        points.emplace_back(array.GetPosAt(i), array.GetValueAt(i));
    return points;
}

constexpr int32_t kNone = KEP_NONE;

TEST(KepValueArray, SetPointInsertsInOrderOrReplaces)
{
    CKepValueArray array;
    EXPECT_EQ(array.SetPoint(100, 20), 0);
    // The answer is the index the point ends up at: 0 goes in front of 100, and 50 then lands
    // between them.
    EXPECT_EQ(array.SetPoint(0, 10), 0);
    EXPECT_EQ(array.SetPoint(50, 15), 1);
    EXPECT_EQ(array.SetPoint(50, 16), 1);
    EXPECT_EQ(PointsOf(array), (Points{{0, 10}, {50, 16}, {100, 20}}));
    // FindPos gives the first index at or after the position, and the count when there is none.
    EXPECT_EQ(array.FindPos(-1), 0);
    EXPECT_EQ(array.FindPos(50), 1);
    EXPECT_EQ(array.FindPos(51), 2);
    EXPECT_EQ(array.FindPos(101), 3);
}

TEST(KepValueArray, ValueInForceAndInterpolation)
{
    const CKepValueArray array = MakeValueArray({{0, 10}, {100, 20}});
    const struct {
        int32_t position, value, interpolated;
    } cases[] = {
        {-5, 0, 0}, {0, 10, 10}, {50, 10, 15}, {99, 10, 20}, {100, 20, 20}, {150, 20, 20},
        {25, 10, 13}, // 12.5 rounds away from zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(array.GetValue(c.position), c.value) << c.position;
        EXPECT_EQ(array.GetInterpolated(c.position), c.interpolated) << c.position;
    }
    // Rounding the sum 17.5 instead of the step would give 18.
    EXPECT_EQ(MakeValueArray({{0, 20}, {100, 10}}).GetInterpolated(25), 17); // 20 - 2.5, the step rounded away from zero
    EXPECT_EQ(CKepValueArray().GetInterpolated(7), 0);
    EXPECT_EQ(CKepValueArray().GetValue(7), 0);
}

TEST(KepValueArray, AverageIsTimeWeighted)
{
    const CKepValueArray array = MakeValueArray({{0, 10}, {100, 20}});
    const struct {
        // From -100 to 100 the first half counts as 0, so the average is (0 * 100 + 10 * 100) /
        // 200 = 5.
        int32_t from, to, average;
    } cases[] = {{0, 200, 15}, {50, 150, 15}, {0, 100, 10}, {-100, 100, 5}, {100, 101, 20}, {-7, 3, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(array.GetAverage(c.from, c.to), c.average) << c.from << ".." << c.to;
    // The sum is -10 over 3 positions, -3.33.
    EXPECT_EQ(MakeValueArray({{0, -10}, {1, 0}}).GetAverage(0, 3), -3); // truncated toward zero
}

TEST(KepValueArray, MaxAbsCountsPointsInTheSpanAndTheValueCarriedIn)
{
    const CKepValueArray array = MakeValueArray({{0, -30}, {100, 20}, {200, -5}, {300, 40}});
    // KEP_NONE leaves that side open. The point at the end is not counted, or 100 to 300 would
    // give 40. The value in force at the start is considered only if a point lies in the span.
    const struct {
        int32_t from, to, expected;
    } cases[] = {
        {kNone, kNone, 40},
        {0, 100, 30},
        {100, 300, 20},
        {150, 300, 20}, // carried-in 20, point -5
        {50, 150, 20},  // carried-in -30 counts with its sign
        {120, 180, 0},  // no point in the span
        {kNone, 50, 30},
        {250, kNone, 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(array.GetMaxAbs(c.from, c.to), c.expected) << c.from << ".." << c.to;
}

TEST(KepValueArray, CopyRangeShiftsTheSpanToZero)
{
    const CKepValueArray array = MakeValueArray({{0, 10}, {100, 20}});
    CKepValueArray destination = MakeValueArray({{7, 7}});
    // The value in force at 50 becomes a point at 0, and the point at 100 moves to 50.
    EXPECT_EQ(array.CopyRange(destination, 50, 150), 2);
    EXPECT_EQ(PointsOf(destination), (Points{{0, 10}, {50, 20}}));
    EXPECT_EQ(array.CopyRange(destination, 100, 150), 1); // the point at from replaces the one at 0
    EXPECT_EQ(PointsOf(destination), (Points{{0, 20}}));
    EXPECT_EQ(array.CopyRange(destination, 10, 90), 1);
    EXPECT_EQ(PointsOf(destination), (Points{{0, 10}}));

    CKepValueArray self = MakeValueArray({{0, 1}, {10, 2}, {20, 3}});
    // Source and destination are the same array, so the points must be read before the old ones
    // are dropped.
    EXPECT_EQ(self.CopyRange(self, 5, 20), 2);
    EXPECT_EQ(PointsOf(self), (Points{{0, 1}, {5, 2}}));
}

TEST(KepValueArray, PruneDropsRepeatedValues)
{
    CKepValueArray array = MakeValueArray({{0, 5}, {1, 5}, {2, 7}, {3, 7}, {4, 5}});
    array.Prune();
    // Only a repeat of the value just before goes; the last 5 follows a 7 and stays.
    EXPECT_EQ(PointsOf(array), (Points{{0, 5}, {2, 7}, {4, 5}}));
    CKepValueArray empty;
    empty.Prune();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(KepValueArray, ScaleRoundsDownAndClampLimits)
{
    CKepValueArray array = MakeValueArray({{0, 10}, {1, 7}, {2, 0x3FFF}, {3, -7}});
    // -7 * 2 / 3 is -4.67 and goes down to -5, where plain integer division would give -4.
    array.ScaleValues(2, 3);
    EXPECT_EQ(PointsOf(array), (Points{{0, 6}, {1, 4}, {2, 10922}, {3, -5}}));
    array.ClampValues(0, 100);
    EXPECT_EQ(PointsOf(array), (Points{{0, 6}, {1, 4}, {2, 100}, {3, 0}}));
}

TEST(KepValueArray, AverageOfBuildsTheMeanAndAnswersTheDeviation)
{
    const CKepValueArray two[] = {MakeValueArray({{0, 10}}), MakeValueArray({{0, 30}, {100, 10}})};
    CKepValueArray mean;
    // Up to 100 the values 10 and 30 lie 10 from their mean, after that both are 10. Weighted by
    // length the deviation is (10 * 100 + 0 * 100) / 200 = 5.
    EXPECT_EQ(mean.AverageOf(two, 2, 0, 200), 5);
    EXPECT_EQ(PointsOf(mean), (Points{{0, 20}, {100, 10}}));

    // Points before the span set the starting values; points at or after its end are ignored.
    const CKepValueArray three[] = {
        MakeValueArray({{-50, 3}, {20, 9}}), MakeValueArray({{10, 6}, {20, 0}, {40, 1}}), MakeValueArray({{0, 0}, {30, 6}})};
    // At 20 the values change from 3, 6, 0 to 9, 0, 0 but the mean stays 3, so no point is written
    // there. The deviations of the four spans of 10 are 4/3, 2, 4 and 10/3; their mean 2.67 is
    // truncated.
    EXPECT_EQ(mean.AverageOf(three, 3, 0, 40), 2);
    EXPECT_EQ(PointsOf(mean), (Points{{0, 1}, {10, 3}, {30, 5}}));

    // The result may be one of the sources.
    CKepValueArray own[] = {MakeValueArray({{0, 4}}), MakeValueArray({{0, 8}})};
    EXPECT_EQ(own[0].AverageOf(own, 2, 0, 10), 2);
    EXPECT_EQ(PointsOf(own[0]), (Points{{0, 6}}));

    // An empty span answers 0 and still empties the earlier result.
    EXPECT_EQ(mean.AverageOf(two, 2, 5, 5), 0);
    EXPECT_TRUE(mean.IsEmpty());

    // The extremes of the value range over nearly the whole position range: the deviation
    // sum passes 64 bits, the answer does not.
    const struct {
        int32_t a, b, mean, deviation;
    } extremes[] = {
        {INT32_MIN, INT32_MAX, 0, INT32_MAX},       // 2^31 - 0.5 truncated
        {INT32_MAX, INT32_MAX, INT32_MAX, 0},
        {INT32_MIN, INT32_MIN, INT32_MIN, 0},
        {INT32_MIN, 0, -(1 << 30), 1 << 30},
    };
    for (const auto& c : extremes) {
        // The span covers 2^32 - 2 positions, so even its length does not fit in an int32_t.
        const CKepValueArray wide[] = {MakeValueArray({{INT32_MIN + 1, c.a}}), MakeValueArray({{INT32_MIN + 1, c.b}})};
        EXPECT_EQ(mean.AverageOf(wide, 2, INT32_MIN + 1, INT32_MAX), c.deviation) << c.a << " " << c.b;
        EXPECT_EQ(PointsOf(mean), (Points{{INT32_MIN + 1, c.mean}})) << c.a << " " << c.b;
    }
}

TEST(KepValueArray, MisuseIsReportedAndChangesNothing)
{
    AssertCapture capture;
    CKepValueArray array = MakeValueArray({{0, 10}});
    EXPECT_EQ(array.GetPosAt(1), KEP_NONE);
    EXPECT_EQ(array.GetValueAt(-1), 0);
    EXPECT_EQ(array.GetAverage(kNone, 10), 0);
    EXPECT_EQ(array.GetAverage(10, 10), 0);
    array.ScaleValues(1, 0);
    array.ClampValues(5, 4);
    EXPECT_EQ(array.AverageOf(nullptr, 0, 0, 10), 0);
    // One fault for each call above, in order; an open start and an empty span are the same fault
    // for GetAverage.
    EXPECT_EQ(capture.Faults(), (std::vector<std::string>{"A141@1159001", "A142@1159002", "A143@1159009",
                                    "A143@1159009", "A147@1159012", "A162@1159013", "A144@1159014"}));
}

} // namespace
