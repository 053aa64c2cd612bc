/*
 * Checks the position lookups and text forms that sit beside the track arrays: markers, pending
 * note-offs, numbered names, and bar, beat and tick positions. Most tests fill a small object,
 * compare its lookups with values worked out by hand, then feed it malformed or extreme text and
 * check what is left. They run on the fixture that fails on captured faults, except the one that
 * provokes faults on purpose.
 */
#include <gtest/gtest.h>

#include "music/basics/MusicTime.h"
#include "music/events/RynTimeSigArray.h"
#include "music/theory/RynNoteOffArray.h"
#include "music/tracks/RynMarkerIndex.h"
#include "music/tracks/RynMidiTextMap.h"
#include "AssertCapture.h"
#include "TrackFixtures.h"
#include "common/VrxTraceScope.h"

using namespace tracktest;

namespace {

using MarkerIndex = FaultFreeTest;
using NoteOffArray = FaultFreeTest;
using MidiTextMap = FaultFreeTest;
using TimeSigPositions = FaultFreeTest;

TEST_F(MarkerIndex, TextRoundTripAndLookups) {
    CRynMarkerIndex index;
    index.Add(0, "A");
    index.Add(8, "Bb");
    std::string text;
    index.ToText(text);
    // An entry is the position, a comma and the label's bytes in hex, closed by a bar: "Bb" is 42
    // 62. Reading also accepts text without the last bar.
    EXPECT_EQ(text, "0,41|8,4262|");

    CRynMarkerIndex read;
    for (const char* form : {"0,41|8,4262|", "0,41|8,4262"}) {
        ASSERT_TRUE(read.FromText(form)) << form;
        ASSERT_EQ(read.GetCount(), 2);
        EXPECT_EQ(read.GetLabel(1), "Bb");
    }
    EXPECT_EQ(read.FindAtOrBefore(7), 0);
    EXPECT_EQ(read.FindAtOrBefore(8), 1);
    EXPECT_EQ(read.FindExact(7), KEP_NONE);
    // A marker reaches to the tick before the next one, 8 - 1 = 7; the last one reaches to the
    // given end, 32 - 1 = 31.
    EXPECT_EQ(read.GetLastPosition(0, 32), 7);
    EXPECT_EQ(read.GetLastPosition(1, 32), 31);
}

TEST_F(MarkerIndex, BadTextLeavesNothing) {
    CRynMarkerIndex index;
    // In turn: an odd number of hex digits, a digit that is not hex, positions that go backwards,
    // a position that is not a number, and a missing label. The entry added before each read must
    // go too.
    for (const char* text : {"0,4|", "0,4G|", "8,41|4,42|", "x,41|", "0,|"}) {
        index.Add(0, "kept");
        EXPECT_FALSE(index.FromText(text)) << text;
        EXPECT_EQ(index.GetCount(), 0) << text;
    }
    EXPECT_TRUE(index.FromText(""));
}

// A failed check names the function it failed in, not the caller that last opened a scope.
TEST(MarkerIndexTrace, AFailedCheckNamesTheFunctionItFailedIn) {
    // A plain TEST with its own capture, because the two faults raised here are expected and would
    // fail the shared fixture.
    AssertCapture faults;
    CVrxTraceScope caller(2071, 1);
    CRynMarkerIndex index;
    EXPECT_EQ(index.GetLabel(3), "");
    EXPECT_EQ(index.GetLastPosition(-1, 32), KEP_NONE);
    ASSERT_EQ(faults.Count(), 2u);
    EXPECT_EQ(faults.Faults()[0], "A2170@2262002");
    EXPECT_EQ(faults.Faults()[1], "A2171@2262003");
}

TEST_F(NoteOffArray, EqualTicksKeepTheirOrder) {
    CRynNoteOffArray offs;
    EXPECT_EQ(offs.GetFirstTick(), KEP_NONE);
    EXPECT_EQ(offs.GetFirstPitch(), 128);
    offs.Add(60, 100);
    offs.Add(62, 50);
    offs.Add(64, 100);
    offs.Add(65, 50);
    std::vector<int> pitches;
    while (!offs.IsEmpty()) {
        pitches.push_back(offs.GetFirstPitch());
        offs.RemoveFirst();
    }
    // Sorted by tick first, so the pair at 50 leaves before the pair at 100; within a tick the
    // order of adding holds.
    EXPECT_EQ(pitches, (std::vector<int>{62, 65, 60, 64}));
    offs.Add(60, 10);
    offs.Add(61, 20);
    EXPECT_EQ(offs.FindPitch(61), 1);
    offs.RemoveAt(0);
    EXPECT_EQ(offs.GetTick(0), 20);
}

TEST_F(MidiTextMap, InstrumentNamesResource) {
    CRynMidiTextMap map;
    map.Load(kRynResourceData, kRynInstrumentNamesId);
    EXPECT_EQ(map.GetCount(), 128);
    EXPECT_EQ(map.GetNameOrEmpty(0), "Acoustic Grand Piano");
    EXPECT_EQ(map.GetNameOrEmpty(87), "Bass + Lead");
    EXPECT_EQ(map.GetNameOrEmpty(127), "Gunshot");
    const std::string_view text = RynGetResourceText(kRynResourceData, kRynInstrumentNamesId);
    EXPECT_EQ(text.substr(0, 24), "0=Acoustic Grand Piano\r\n");
    EXPECT_NE(text.back(), '\n');
}

TEST_F(MidiTextMap, LineRules) {
    CRynMidiTextMap map;
    // The first line for a number wins, even with an empty name (9). Lines without a number or
    // "=", and numbers outside 0 to 127, are skipped; blanks around the number are allowed, and
    // the name starts after the first "=".
    map.LoadText("5=A\r\n5=B\r\n=X\r\nX\r\n128=X\r\n-1=X\r\n 7 =X\r\n8=X=Y\r\n9=\r\n9=Z");
    EXPECT_EQ(map.GetNameOrEmpty(5), "A");
    EXPECT_EQ(map.GetNameOrEmpty(7), "X");
    EXPECT_EQ(map.GetNameOrEmpty(8), "X=Y");
    ASSERT_NE(map.GetName(9), nullptr);
    EXPECT_EQ(*map.GetName(9), "");
    EXPECT_EQ(map.GetCount(), 4);

    map.LoadText("1=One\n2=Two");
    EXPECT_EQ(map.GetCount(), 1);
    // Only "\r\n" ends a line, so a lone "\n" stays inside the name.
    EXPECT_EQ(map.GetNameOrEmpty(1), "One\n2=Two");

    map.Load(kRynResourceData, 1);  // no such resource: the names stay
    EXPECT_EQ(map.GetCount(), 1);
    map.SetName(1, std::nullopt);
    map.SetName(1, std::nullopt);
    EXPECT_EQ(map.GetCount(), 0);
}

TEST_F(TimeSigPositions, BarsBeatsAndTicks) {
    CRynTimeSigArray timeline;
    timeline.Reset(kRes);
    timeline.AppendBars(MakeTimeSigWord(4, 4), 1);
    timeline.AppendBars(MakeTimeSigWord(3, 4), 1);
    timeline.AppendBars(MakeTimeSigWord(6, 8), 1);
    // 1920 + 1440 + 1440: a 6/8 bar has six beats of 240 ticks.
    EXPECT_EQ(timeline.GetLength(), 4800);
    struct Case {
        int32_t tick;
        bool inside;
        RynBarBeat position;
    };
    // Bar 1 starts at 1920, so 3359 is 1439 ticks in: two beats of 480 and 479 over. 4800 is the
    // end, which is exclusive.
    for (const Case& c : {Case{3359, true, {1, 2, 479}}, Case{3360, true, {2, 0, 0}}, Case{4800, false, {}}}) {
        RynBarBeat position;
        ASSERT_EQ(timeline.TickToBarBeat(position, c.tick), c.inside) << c.tick;
        if (!c.inside)
            continue;
        EXPECT_EQ(position.bar, c.position.bar);
        EXPECT_EQ(position.beat, c.position.beat);
        EXPECT_EQ(position.tick, c.position.tick);
        EXPECT_EQ(timeline.BarBeatToTick(position), c.tick);
    }
    // Unlike TickToBarBeat, FindBar answers the end tick with the last bar.
    EXPECT_EQ(timeline.FindBar(4800), 2);
    EXPECT_EQ(timeline.FindBar(-1), KEP_NONE);

    std::string text;
    timeline.FormatPosition(text, {1, 2, 5}, 0);
    // Bars and beats are counted from 1 in text and from 0 in RynBarBeat; ticks are counted from 0
    // in both.
    EXPECT_EQ(text, "2.3.005");
    timeline.FormatPosition(text, {0, 0, 0}, 1);
    EXPECT_EQ(text, "i.1.000");
    RynBarBeat parsed;
    ASSERT_TRUE(timeline.ParsePosition(parsed, "2", 0));
    EXPECT_EQ(parsed.bar, 1);
    ASSERT_TRUE(timeline.ParsePosition(parsed, "2.3", 0));
    EXPECT_EQ(parsed.beat, 2);
    EXPECT_FALSE(timeline.ParsePosition(parsed, "2.x", 0));
    EXPECT_FALSE(timeline.ParsePosition(parsed, "2.3.y", 0));
    EXPECT_FALSE(timeline.ParsePosition(parsed, "9", 0));

    timeline.SetResolution(480, 960);
    EXPECT_EQ(timeline.GetLength(), 9600);
    EXPECT_EQ(timeline.GetBarStart(2), 6720);
}

TEST_F(TimeSigPositions, TickTexts) {
    // The sign covers both parts: -(3 x 480 + 10) = -1450.
    EXPECT_EQ(RynFormatTicks(-1450, 480), "-3.010");
    EXPECT_EQ(RynParseTicks("-3.010", 480), -1450);
    EXPECT_EQ(RynParseTicks("-.5", 480), -5);
    EXPECT_EQ(RynParseTicks("2", 480), 960);
    EXPECT_EQ(RynParseTicks("a.1", 480), KEP_NONE);
}

TEST_F(TimeSigPositions, PositionsAtTheEndsOfTheNumberRangeAreRefused) {
    CRynTimeSigArray timeline;
    timeline.Reset(kRes);
    timeline.AppendBars(MakeTimeSigWord(4, 4), 1);
    for (const char* text : {"1.-2147483648", "1.2147483648.5", "1.1.4294967296", "1.99999999999"}) {
        RynBarBeat parsed {7, 7, 7};
        EXPECT_FALSE(timeline.ParsePosition(parsed, text, 0)) << text;
        EXPECT_EQ(parsed.beat, 7) << text;
    }
    RynBarBeat parsed;
    ASSERT_TRUE(timeline.ParsePosition(parsed, "1.2147483647.-2147483648", 0));
    // The largest beat still fits after the step from 1-based to 0-based.
    EXPECT_EQ(parsed.beat, 2147483646);
    EXPECT_EQ(parsed.tick, INT32_MIN);

    struct Case {
        const char* text;
        int32_t ticks;
    };
    // The tick part must fit before the sign is applied, so 2147483648 is refused even with a
    // minus in front. 4473925 x 480 = 2147484000 is past the range as well.
    const Case cases[] = {{"-.2147483648", KEP_NONE}, {"-.2147483647", -2147483647}, {".-2147483648", KEP_NONE},
                          {"-0.2147483647", -2147483647}, {"4294967296.0", KEP_NONE}, {"-4473925.0", KEP_NONE}};
    for (const Case& c : cases)
        EXPECT_EQ(RynParseTicks(c.text, 480), c.ticks) << c.text;
}

}  // namespace
