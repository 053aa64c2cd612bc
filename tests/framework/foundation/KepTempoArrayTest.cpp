/*
 * Checks a tempo map that converts between ticks and milliseconds. Most cases build it through
 * MakeFinished, which follows the order the map asks for: Init with a resolution and the first
 * tempo, AddPoint for the changes, then Finish with the end tick. Conversions answer only on a
 * finished map, and the last case makes calls out of order to see them refused. Expected numbers
 * are worked out by hand or with exact integer sums, so that a lost fraction of a millisecond
 * shows.
 */
#include "framework/foundation/KepTempoArray.h"

#include "AssertCapture.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TempoChange {
    int32_t tick, usPerQuarter;
};

// The first change only supplies the tempo for Init, so its tick is not read and the list must not
// be empty. Points go in before Finish, because a finished map refuses AddPoint.
CKepTempoArray MakeFinished(int32_t resolution, const std::vector<TempoChange>& changes, int32_t endTick)
{
    CKepTempoArray map;
    map.Init(resolution, changes.front().usPerQuarter);
    for (size_t i = 1; i < changes.size(); ++i)
        map.AddPoint(changes[i].tick, changes[i].usPerQuarter);
    map.Finish(endTick);
    return map;
}

TEST(KepTempoArray, ConvertsAcrossATempoChange)
{
    // 480 ticks at 500000 us take 500 ms and the next 480 at 400000 us take 400 ms. Tick 720 is
    // 240 ticks into the second span: 500 + 240 * 400 / 480 = 700.
    const CKepTempoArray map = MakeFinished(480, {{0, 500000}, {480, 400000}}, 960);
    ASSERT_TRUE(map.IsFinished());
    EXPECT_EQ(map.GetPoint(1).startMs, 500);
    EXPECT_EQ(map.GetPoint(1).remainderUs, 0);
    EXPECT_EQ(map.GetTotalMs(), 900);
    const struct {
        int32_t tick, ms;
    } cases[] = {{0, 0}, {480, 500}, {720, 700}, {960, 900}, {240, 250}};
    for (const auto& c : cases) {
        EXPECT_EQ(map.TickToMs(c.tick), c.ms) << c.tick;
        EXPECT_EQ(map.MsToTick(c.ms), c.tick) << c.ms;
    }
}

TEST(KepTempoArray, CarriesTheSubMillisecondRemainder)
{
    // A quarter lasts 500.5 ms, so the second point starts at 500 ms with 500 us carried, and the
    // third at exactly 1001 ms. startMs is cut to whole milliseconds while TickToMs rounds, which
    // is why tick 480 gives 501 against a startMs of 500.
    const CKepTempoArray map = MakeFinished(480, {{0, 500500}, {480, 500500}, {960, 500500}}, 1440);
    EXPECT_EQ(map.GetPoint(1).startMs, 500);
    EXPECT_EQ(map.GetPoint(1).remainderUs, 500);
    EXPECT_EQ(map.GetPoint(2).startMs, 1001);
    EXPECT_EQ(map.GetPoint(2).remainderUs, 0);
    EXPECT_EQ(map.GetTotalMs(), 1502);   // 1501.5 ms, rounded
    EXPECT_EQ(map.TickToMs(480), 501);   // 500.5 ms
    EXPECT_EQ(map.TickToMs(1440), 1502);
    EXPECT_EQ(map.MsToTick(501), 480);   // 0.5 ms into the second point
    EXPECT_EQ(map.MsToTick(1001), 960);
}

TEST(KepTempoArray, PointsThatRepeatTheTempoMoveNoTime)
{
    // A quarter at 500000 us stays 500 ms however finely the tempo is repeated,
    // and a ramp lasts exactly what its tempi say.
    for (const int32_t step : {1, 7, 10, 20, 480}) {
        // With a step of 1 a span lasts 1041.67 us. Cutting each span to whole microseconds would
        // lose 3.2 ms over 4800 points and give 4997 instead of 5000.
        std::vector<TempoChange> changes;
        for (int32_t tick = 0; tick < 4800; tick += step)
            changes.push_back({tick, 500000});
        const CKepTempoArray map = MakeFinished(480, changes, 4800);
        EXPECT_EQ(map.GetTotalMs(), 5000) << step;
        for (const int32_t tick : {1, 47, 480, 2417, 4799}) {
            EXPECT_EQ(map.TickToMs(tick), MulDiv(tick, 500000, 480000)) << step << " " << tick;
            // The way back truncates: tick 47 gives 49 ms and 47.04 returns to 47, but tick 1
            // gives 1 ms and 0.96 returns to 0. The product needs 64 bits, as 4999 * 480000 is
            // above INT32_MAX.
            EXPECT_EQ(map.MsToTick(map.TickToMs(tick)), int32_t(int64_t{map.TickToMs(tick)} * 480000 / 500000))
                << step << " " << tick;
        }
    }
    std::vector<TempoChange> ramp;
    int64_t exactUs = 0;
    for (int32_t i = 0; i < 48; ++i) {
        ramp.push_back({i * 20, 400000 + i * 3333});
        exactUs += int64_t{20} * (400000 + i * 3333);
    }
    const CKepTempoArray map = MakeFinished(480, ramp, 960);
    // exactUs holds microseconds times ticks until it is divided by 480. Doubling first keeps the
    // half for rounding: 459192480 gives 1913302, and (1913302 + 1000) / 2000 is 957 ms.
    EXPECT_EQ(map.GetTotalMs(), int32_t((exactUs * 2 / 480 + 1000) / 2000));
}

TEST(KepTempoArray, HoldsTimesPastTheLargestMillisecondCount)
{
    // The slowest file tempo at the smallest resolution passes 2^31 - 1 ms long before
    // the last tick; starts and totals stay at the largest value and never wrap.
    const CKepTempoArray map = MakeFinished(24, {{0, 0xFFFFFF}, {0x7FFFFF00, 0xFFFFFF}}, 0x7FFFFFFF);
    ASSERT_TRUE(map.IsFinished());
    EXPECT_EQ(map.GetTotalMs(), INT32_MAX);
    EXPECT_EQ(map.GetPoint(1).startMs, INT32_MAX);
    int32_t previous = 0;
    // One tick lasts about 699 ms here, so the limit is reached near tick 3072000: the third tick
    // lies just before it, the last two far past it.
    for (const int32_t tick : {0, 1000, 3000000, 0x7FFFFF00, 0x7FFFFFFF}) {
        const int32_t ms = map.TickToMs(tick);
        EXPECT_GE(ms, previous) << tick;
        previous = ms;
    }
    EXPECT_EQ(map.TickToMs(0x7FFFFFFF), INT32_MAX);
    // Many ticks share the largest value, so only a tick inside the map is asked for.
    const int32_t tick = map.MsToTick(INT32_MAX);
    EXPECT_GT(tick, 0);
    EXPECT_LE(tick, 0x7FFFFFFF);

    // A negative tempo (a broken file) is a span of no duration, not a step backwards.
    const CKepTempoArray broken = MakeFinished(480, {{0, 500000}, {480, -5}, {960, 500000}}, 1440);
    // Tick 720 is inside the negative span and stays at its start.
    EXPECT_EQ(broken.TickToMs(720), 500);
    EXPECT_EQ(broken.GetTotalMs(), 1000);
}

TEST(KepTempoArray, RoundsTicksToMsAndTruncatesMsToTicks)
{
    const CKepTempoArray map = MakeFinished(480, {{0, 500000}}, 4800);
    EXPECT_EQ(map.TickToMs(1), 1); // 1.04
    EXPECT_EQ(map.MsToTick(1), 0); // 0.96
    EXPECT_EQ(map.GetTotalMs(), 5000);
}

TEST(KepTempoArray, AnswersNoneOutsideTheMap)
{
    // Both ends belong to the map: tick 960 and 1000 ms still answer, one step beyond gives
    // KEP_NONE.
    const CKepTempoArray map = MakeFinished(480, {{0, 500000}}, 960);
    EXPECT_EQ(map.TickToMs(961), KEP_NONE);
    EXPECT_EQ(map.TickToMs(-1), KEP_NONE);
    EXPECT_EQ(map.MsToTick(1001), KEP_NONE);
    EXPECT_EQ(map.MsToTick(-1), KEP_NONE);
    EXPECT_EQ(map.TickToMs(960), 1000);
    EXPECT_EQ(map.MsToTick(1000), 960);
}

TEST(KepTempoArray, FinishDropsPointsAfterTheEnd)
{
    const CKepTempoArray map = MakeFinished(96, {{0, 600000}, {96, 300000}, {192, 200000}}, 100);
    ASSERT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.GetPoint(1).tick, 96);
    EXPECT_EQ(map.GetTotalMs(), 613); // 600 + 4 ticks at 300 ms a quarter (12.5)
    EXPECT_EQ(map.GetEndTick(), 100);
}

TEST(KepTempoArray, AddPointAtAPresentTickReplacesItsTempo)
{
    CKepTempoArray map;
    map.Init(120, 500000);
    map.AddPoint(240, 400000);
    // Points may come out of order, and the later call at a tick wins. Init has already put a
    // point at tick 0, so the call for 0 only changes its tempo and the count stays 3. The total
    // is 1000 ms up to tick 120 and 300 ms after it.
    map.AddPoint(120, 300000);
    map.AddPoint(240, 250000);
    map.AddPoint(0, 1000000);
    ASSERT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.GetPoint(0).usPerQuarter, 1000000);
    EXPECT_EQ(map.GetPoint(1).tick, 120);
    EXPECT_EQ(map.GetPoint(2).usPerQuarter, 250000);
    map.Finish(240);
    EXPECT_EQ(map.GetTotalMs(), 1300);
}

TEST(KepTempoArray, FindsPointsByTickAndByWholeMillisecond)
{
    const CKepTempoArray map = MakeFinished(480, {{0, 500500}, {480, 500000}, {960, 500000}}, 960);
    // On a miss index gets the place a new point would take. No two expected values in a row are
    // equal, so a call that left index alone would show.
    int index = -1;
    EXPECT_TRUE(map.FindTick(480, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(map.FindTick(500, index));
    EXPECT_EQ(index, 2);
    // The second point starts at 500.5 ms: not found at 500, and it would go after 500.
    EXPECT_FALSE(map.FindMs(500, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(map.FindMs(1000, index)); // the third starts at 1000.5 ms
    EXPECT_EQ(index, 2);
    // The third point sits on the end tick and is kept, so a later time gives index 3.
    EXPECT_FALSE(map.FindMs(1001, index));
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(map.FindMs(0, index));
    EXPECT_EQ(index, 0);
}

TEST(KepTempoArray, CopyScaledChangesEveryTempoByThePercentage)
{
    const CKepTempoArray source = MakeFinished(480, {{0, 500000}, {480, 400000}}, 960);
    CKepTempoArray fast;
    // The percentage is a speed: 200 halves the tempo, 500000 * 100 / 200 = 250000, and the times
    // with it.
    fast.CopyScaled(source, 200);
    ASSERT_TRUE(fast.IsFinished());
    EXPECT_EQ(fast.GetPoint(0).usPerQuarter, 250000);
    EXPECT_EQ(fast.GetPoint(1).usPerQuarter, 200000);
    EXPECT_EQ(fast.GetTotalMs(), 450);
    EXPECT_EQ(fast.TickToMs(720), 350);

    CKepTempoArray open;
    open.Init(480, 500000);
    CKepTempoArray slow;
    slow.CopyScaled(open, 50);
    EXPECT_FALSE(slow.IsFinished());
    EXPECT_EQ(slow.GetPoint(0).usPerQuarter, 1000000);

    fast.CopyScaled(fast, 50); // onto itself: back to the source's tempi
    EXPECT_EQ(fast.GetTotalMs(), 900);
}

TEST(KepTempoArray, ZeroTempoSpansTakeNoTime)
{
    const CKepTempoArray map = MakeFinished(480, {{0, 0}, {480, 500000}}, 960);
    EXPECT_EQ(map.GetPoint(1).startMs, 0);
    EXPECT_EQ(map.TickToMs(240), 0);
    // Ticks 0 to 480 all lie at 0 ms and the first of them is the answer. At 250 ms the zero span
    // is passed over: 480 + 250 * 480 / 500 = 720.
    EXPECT_EQ(map.MsToTick(0), 0);
    EXPECT_EQ(map.MsToTick(250), 720);
    EXPECT_EQ(map.GetTotalMs(), 500);
}

TEST(KepTempoArray, MisuseIsReportedAndAnswersNone)
{
    AssertCapture capture;
    CKepTempoArray map;
    // The refused resolution leaves the map without a start, so AddPoint and TickToMs fault too,
    // until the Init with 62208 is accepted.
    map.Init(23, 500000);
    EXPECT_FALSE(map.IsFinished());
    map.AddPoint(10, 500000);
    EXPECT_EQ(map.TickToMs(0), KEP_NONE);
    map.Init(62208, 500000);
    map.AddPoint(-1, 400000);
    map.Finish(-5);
    EXPECT_EQ(map.MsToTick(0), KEP_NONE);
    map.Finish(100);
    map.AddPoint(50, 400000);
    map.Finish(200);
    EXPECT_EQ(map.GetPoint(1).tick, KEP_NONE);
    // In call order: A2 stands for AddPoint both before Init and after Finish, A3 for the negative
    // tick, A5 for the negative end, A4 for the second Finish, A7 and A8 for converting on an
    // unfinished map.
    EXPECT_EQ(capture.Faults(),
        (std::vector<std::string>{"A1@1160002", "A2@1160003", "A7@1160009", "A3@1160003", "A5@1160004",
            "A8@1160010", "A2@1160003", "A4@1160004", "A6@1160008"}));
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.GetEndTick(), 100);
}

} // namespace
