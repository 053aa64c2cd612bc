/*
 * Exercises the control row, whose cells set the bars of a song and carry tempo changes, volume
 * changes and section markers. A row first gets its bars, because events are then placed by cell
 * index. The tests read the result back as factors, a curve, a tempo map or a marker index, or
 * change the row by import, meter conversion, key transposition and insertion. Factors are held in
 * millionths, so 1000000 leaves the base value as it is. A change acts either at once or as a ramp
 * across its cell.
 */
#include <gtest/gtest.h>

#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepTempoArray.h"
#include "framework/foundation/KepValueArray.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynTimeSigArray.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynMarkerIndex.h"
#include "TrackFixtures.h"

using namespace tracktest;

namespace {

using ControlArray = FaultFreeTest;

const uint16_t kCommonTime = MakeTimeSigWord(4, 4);

// Gives the row count equal 4/4 bars by way of a timeline, which is reset to its resolution before
// bars are appended. Call it before SetCellEvent, which addresses existing cells.
void SetBars(CRynControlArray& control, int count) {
    CRynTimeSigArray timeline;
    timeline.Reset(kRes);
    timeline.AppendBars(MakeTimeSigWord(4, 4), count);
    control.SetTimeSigs(timeline);
}

TEST_F(ControlArray, TimelineAndFactorsFromTheCells) {
    CRynControlArray control;
    SetBars(control, 4);
    CRynSegmentEvent b;
    control.SetCellEvent(1, CRynControlSegment::kTempoChange, b.MakeTempoChange(0, 500000, KEP_NONE));
    control.SetCellEvent(2, CRynControlSegment::kVolumeChange, b.MakeVolumeChange(1, KEP_NONE, 2000000));
    EXPECT_EQ(control.GetTotalLength(), 4 * kBar);
    EXPECT_EQ(control.GetTimeSig(3), kCommonTime);
    // The flag picks tempo (true) or volume (false). The value is the factor reached before the
    // cell's own event, so the change in cell 1 first shows at index 2.
    EXPECT_EQ(control.GetFactorAt(true, 1), 1000000);
    EXPECT_EQ(control.GetFactorAt(true, 2), 500000);
    EXPECT_EQ(control.GetFactorAt(false, 3), 2000000);
    EXPECT_TRUE(control.HasFactorChanges(false, true));

    CKepValueArray curve;
    control.BuildFactorCurve(curve, false);
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int i = 0; i < curve.GetCount(); ++i)
        points.emplace_back(curve.GetPosAt(i), curve.GetValueAt(i));
    // The ramp begins with cell 2, at 2 * 1920 = 3840, and reaches double on that cell's last
    // tick, 5760 - 1 = 5759.
    EXPECT_EQ(points, (std::vector<std::pair<int32_t, int32_t>>{{0, 1000000}, {3840, 1000000}, {5759, 2000000}}));

    CKepTempoArray tempo;
    control.BuildTempoMap(tempo, kRes, 1200, 120);
    // The base tempo 1200 is in tenths, 120 beats a minute, so four beats last 2000 ms. Bar 1 runs
    // at half speed and takes 4000 ms, which puts its end at 6000.
    EXPECT_EQ(tempo.TickToMs(kBar), 2000);
    EXPECT_EQ(tempo.TickToMs(2 * kBar), 6000);

    CRynTimeSigArray timeline;
    control.FillTimeSigArray(timeline, kRes);
    EXPECT_EQ(timeline.GetBarCount(), 4);
}

TEST_F(ControlArray, MarkerIndexNamesPickupAndMain) {
    CRynControlArray control;
    SetBars(control, 6);
    CRynSegmentEvent b;
    control.SetCellEvent(4, CRynControlSegment::kSectionMarker, b.MakeSectionMarker(0, 0, 0, "Chorus"));
    CRynMarkerIndex index;
    control.BuildMarkerIndex(index, 2);
    std::string text;
    index.ToText(text);
    ASSERT_EQ(index.GetCount(), 3);
    EXPECT_EQ(index.GetLabel(0), "(pickup)");
    // Positions in this index are cell numbers: the main part starts at cell 2, right after the
    // two pickup cells.
    EXPECT_EQ(index.GetTick(1), 2);
    EXPECT_EQ(index.GetLabel(1), "(main)");
    EXPECT_EQ(index.GetLabel(2), "Chorus");
    // Without pickup cells there is no pickup entry, and the main part comes first.
    control.BuildMarkerIndex(index, 0);
    EXPECT_EQ(index.GetLabel(0), "(main)");
}

TEST_F(ControlArray, ImportTakesTempoVolumeKeysAndLabels) {
    CRynTimeSigArray timeline;
    timeline.Reset(kRes);
    timeline.AppendBars(kCommonTime, 3);
    CRynMusicTrack events;
    CKepEventKernel e;
    // One event object is refilled for each insert, so the track has to hold its own copy.
    const auto add = [&](int32_t tick, uint32_t kind, uint16_t value) {
        e.SetType(kind);
        e.SetWord(0, value);
        events.Insert(tick, &e, false);
    };
    add(0, RYN_MUSIC_TEMPO, 1200);
    add(kBar + 10, RYN_MUSIC_TEMPO, 1000);
    add(kBar + 500, RYN_MUSIC_TEMPO, 900);
    add(kBar, RYN_MUSIC_KEY_SIG, 8);
    add(2 * kBar, RYN_MUSIC_CHAN_VOLUME, 100);
    e.SetType(RYN_MUSIC_MARKER);
    e.SetDataString("A very long marker text of thirty characters");
    events.Insert(2 * kBar, &e, false);
    CRynMusicTrack sink;
    CKepEventState state(false);
    CRynControlArray control;
    // The return value and the sink both count one event; the checks fix the number, not which
    // event it is.
    EXPECT_EQ(control.ImportEvents(state, events, timeline, &sink), 1);
    EXPECT_EQ(sink.GetCount(), 1);
    // The tempo at tick 0 becomes the base tempo kept in state, not a change in cell 0.
    EXPECT_EQ(control.GetFactorEvent(true, 0), nullptr);
    const CKepEventKernel* ramp = control.GetFactorEvent(true, 1);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->GetByte(0), 1);
    // Two tempos fall in bar 1 but the cell holds a single event, a ramp to the last of them: 900
    // / 1200 = 0.75, stored as 750000.
    EXPECT_EQ(ramp->GetLong(2), 750000);
    EXPECT_EQ(control.GetMarkerKey(1), 8);
    // The label is cut at 24 characters, and the space at the cut stays.
    EXPECT_EQ(control.GetMarkerLabel(2), "A very long marker text ");
    EXPECT_EQ(state.GetWord(RYN_MUSIC_TEMPO, 0), 1200);
    EXPECT_EQ(state.GetWord(RYN_MUSIC_MASTER_VOLUME, 0), 0x3332);
}

TEST_F(ControlArray, ConvertMeterHalvesRampsAndJoinsPairs) {
    CRynControlArray control;
    SetBars(control, 2);
    CRynSegmentEvent b;
    control.SetCellEvent(1, CRynControlSegment::kTempoChange, b.MakeTempoChange(1, KEP_NONE, 2000000));
    control.ConvertMeter(kCommonTime, MakeTimeSigWord(2, 4), kRes);
    ASSERT_EQ(control.GetCount(), 4);
    EXPECT_EQ(control.GetTotalLength(), 2 * kBar);
    EXPECT_EQ(control.GetTimeSig(3), MakeTimeSigWord(2, 4));
    // The ramp from 1000000 to 2000000 is split at its midpoint: the first 2/4 bar ends at 1500000
    // and the second reaches the old target.
    EXPECT_EQ(control.GetFactorEvent(true, 2)->GetLong(2), 1500000);
    EXPECT_EQ(control.GetFactorEvent(true, 3)->GetLong(2), 2000000);

    control.ConvertMeter(MakeTimeSigWord(2, 4), kCommonTime, kRes);
    ASSERT_EQ(control.GetCount(), 2);
    // Joining a pair keeps the target of its second half, so the round trip restores the ramp.
    EXPECT_EQ(control.GetFactorEvent(true, 1)->GetLong(2), 2000000);
}

TEST_F(ControlArray, TransposeKeysPinsTheKeyAfterTheRange) {
    CRynControlArray control;
    SetBars(control, 4);
    CRynSegmentEvent b;
    // The marker's first number is the substyle and its second the key.
    control.SetCellEvent(0, CRynControlSegment::kSectionMarker, b.MakeSectionMarker(1, 1, 0, "Intro"));
    control.TransposeKeys(1, 2, 2, 1);
    EXPECT_EQ(control.GetMarkerKey(0), 1);
    // Cells 1 and 2 are transposed. Cell 1 had no key of its own and now receives the new one,
    // while cell 3 is given the old key 1 so that the shift does not run on past the range.
    EXPECT_NE(control.GetMarkerKey(1), 0);
    EXPECT_NE(control.GetMarkerKey(1), 1);
    EXPECT_EQ(control.GetMarkerKey(3), 1);
    control.ClearSubstyles();
    EXPECT_EQ(control.GetMarkerSubstyle(0), 0);
    EXPECT_EQ(control.GetMarkerLabel(0), "Intro");

    // A bar after the range that changes key itself keeps its own key and label.
    CRynControlArray modulating;
    SetBars(modulating, 4);
    modulating.SetCellEvent(0, CRynControlSegment::kSectionMarker, b.MakeSectionMarker(0, 1, 0, ""));
    modulating.SetCellEvent(3, CRynControlSegment::kSectionMarker, b.MakeSectionMarker(2, 6, 0, "Bridge"));
    modulating.TransposeKeys(1, 2, 2, 1);
    EXPECT_EQ(modulating.GetMarkerKey(3), 6);
    EXPECT_EQ(modulating.GetMarkerSubstyle(3), 2);
    EXPECT_EQ(modulating.GetMarkerLabel(3), "Bridge");
}

TEST_F(ControlArray, InsertedBarsHoldTheirTimeSignature) {
    CRynControlArray control;
    SetBars(control, 2);
    control.InsertSegments(kBar, false, 2, MakeTimeSigWord(3, 4), kRes, false, false);
    // The new bars go in at tick 1920, between the two old ones. A 3/4 bar is three quarters of
    // 1920, or 1440 ticks.
    EXPECT_EQ(Shape(control), "1920:0 1440:0 1440:0 1920:0");
    EXPECT_EQ(control.GetTimeSig(2), MakeTimeSigWord(3, 4));
}

TEST_F(ControlArray, PickAlignedTick) {
    CRynControlArray control;
    // No bars are set, so the row's contents play no part. In these three cases the pick equals
    // the first argument plus the third: 1000 + 40, 900 + 20 and 959 + 1, the last landing on a
    // multiple of 480.
    EXPECT_EQ(control.PickAlignedTick(1000, 100, 40, 480), 1040);
    EXPECT_EQ(control.PickAlignedTick(900, 100, 20, 480), 920);
    EXPECT_EQ(control.PickAlignedTick(959, 100, 1, 480), 960);
}

}  // namespace
