/*
 * Checks the small music value types: cell rectangles and points with their none values, the
 * adjust parameters, velocity and percent conversion, and word packing. Rectangles are grown step
 * by step from the none value and compared through one helper, so a later expectation depends on
 * the calls before it. Where an argument is out of range, an AssertCapture set up beforehand
 * collects the reported faults in call order, and both the clamped result and the fault are
 * checked.
 */
#include "music/basics/MusicValueTypes.h"

#include <gtest/gtest.h>

#include "platform/core/KepRect.h"
#include "tests/support/AssertCapture.h"

namespace {

// Expected values follow the rectangle's own order, position before track, whereas a cell point is
// written track first.
void ExpectRect(const RynCellRect& r, int32_t firstPosition, int32_t firstTrack, int32_t lastPosition,
    int32_t lastTrack)
{
    EXPECT_EQ(r.firstPosition, firstPosition);
    EXPECT_EQ(r.firstTrack, firstTrack);
    EXPECT_EQ(r.lastPosition, lastPosition);
    EXPECT_EQ(r.lastTrack, lastTrack);
}

TEST(CellRect, ContainsIsInclusiveAtAllFourBounds)
{
    const RynCellRect rect {0, 1, 960, 1};
    const struct {
        int32_t track, position;
        bool inside;
    } cases[] = {
        {1, 960, true}, {1, 0, true}, {1, 961, false}, {1, -1, false}, {0, 480, false}, {2, 480, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellRectContains(rect, {c.track, c.position}), c.inside) << c.track << "," << c.position;
    EXPECT_FALSE(CellRectContains(kRynNoneCellRect, {0, 0}));
    EXPECT_FALSE(CellRectContains(rect, kRynNoneCellPoint));
}

TEST(CellRect, GrowingReplacesUnsetEndsOutright)
{
    RynCellRect rect = kRynNoneCellRect;
    // An unset rectangle takes the track as both ends. The next call, to tick 960 on track 1,
    // lowers the first track but must not shorten the end already at 1920.
    IncludeTrackFromStart(rect, 1920, 3);
    ExpectRect(rect, 0, 3, 1920, 3);
    IncludeTrackFromStart(rect, 960, 1);
    ExpectRect(rect, 0, 1, 1920, 3);

    RynCellRect spanRect = kRynNoneCellRect;
    KepRange span;
    span.Set(480, 960);
    IncludeSpanOnTrack(spanRect, span, 2);
    ExpectRect(spanRect, 480, 2, 960, 2);
    // A none span leaves the rectangle alone, track 9 included.
    IncludeSpanOnTrack(spanRect, KepNoneRange, 9);
    ExpectRect(spanRect, 480, 2, 960, 2);

    UnionCellRect(spanRect, {100, 5, 200, 6});
    ExpectRect(spanRect, 100, 2, 960, 6);
    UnionCellRect(spanRect, kRynNoneCellRect);
    ExpectRect(spanRect, 100, 2, 960, 6);
}

TEST(CellRect, FromPointsIsNoneWhenEitherPointIsNone)
{
    RynCellRect rect;
    // The ends are sorted separately for track and position, so the points may come in either
    // order.
    SetCellRectFromPoints(rect, {4, 100}, {1, 50});
    ExpectRect(rect, 50, 1, 100, 4);
    SetCellRectFromPoints(rect, {4, 100}, kRynNoneCellPoint);
    EXPECT_TRUE(CellRectEquals(rect, kRynNoneCellRect));
}

TEST(CellRect, SpanAndLength)
{
    RynCellRect rect {480, 0, 1440, 2};
    const KepRange span = GetCellRectSpan(rect);
    EXPECT_EQ(span.first, 480);
    EXPECT_EQ(span.last, 1440);
    // Length is last minus first, 1440 - 480, although the containment test counts the last
    // position as inside.
    EXPECT_EQ(GetCellRectLength(rect), 960);
    SetCellRectFromSpan(rect, span, 7);
    ExpectRect(rect, 480, 7, 1440, 7);
    EXPECT_TRUE(CellRectEqualsRect(rect, KepRect {480, 7, 1440, 7}));
    EXPECT_TRUE(CellRectDiffersRect(rect, KepRect {480, 7, 1440, 8}));
}

TEST(AdjustParams, InitialValues)
{
    RynAdjustParams params;
    params.value1 = 9;
    params.operation = 3;
    InitAdjustParams(params);
    EXPECT_EQ(params.operation, 0);
    EXPECT_EQ(params.rangeStart, KEP_NONE);
    EXPECT_EQ(params.rangeEnd, KEP_NONE);
    EXPECT_EQ(params.value1, 0);
    EXPECT_EQ(params.value3, 128);
    EXPECT_EQ(params.value4, 128);
    EXPECT_EQ(params.value14, 0);
}

TEST(VelocityPercent, KnownValues)
{
    const struct {
        int32_t velocity, percent;
    } toPercent[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {64, 50}, {126, 99}, {127, 100}};
    // The fraction is dropped, as 2 * 100 / 127 = 1.57 gives 1, except that velocity 1 (0.79)
    // still reads 1, not 0.
    for (const auto& c : toPercent)
        EXPECT_EQ(VelocityToPercent(c.velocity), c.percent) << c.velocity;
    EXPECT_EQ(PercentToVelocity(0), 0);
    EXPECT_EQ(PercentToVelocity(1), 1);
    // Velocity 2 reads back as 1 percent, so 2 percent has to become 3.
    EXPECT_EQ(PercentToVelocity(2), 3);
    EXPECT_EQ(PercentToVelocity(100), 127);
}

TEST(VelocityPercent, PercentRoundTripsExactly)
{
    for (int32_t p = 0; p <= 100; ++p)
        EXPECT_EQ(VelocityToPercent(PercentToVelocity(p)), p) << p;
}

TEST(VelocityPercent, OutOfRangeIsAFaultAndStaysInRange)
{
    AssertCapture capture;
    EXPECT_EQ(VelocityToPercent(200), 100);
    EXPECT_EQ(PercentToVelocity(101), 127);
    ASSERT_EQ(capture.Count(), 2u);
    // rfind with position 0 is a starts-with test; the text after the @ is left open.
    EXPECT_EQ(capture.Faults()[0].rfind("A1755@", 0), 0u) << capture.Faults()[0];
    EXPECT_EQ(capture.Faults()[1].rfind("A1773@", 0), 0u) << capture.Faults()[1];
}

TEST(PackedWords, PackAndHigh)
{
    EXPECT_EQ(PackWords(0x1234, 0xABCDEF), 0x1234CDEFu);
    EXPECT_EQ(HighWord(0xFFFF0001u), 0xFFFFu);
}

} // namespace
