#include "SectionFixture.h"

#include "framework/foundation/KepTempoArray.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynSegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/song/RynStyleContext.h"
#include "music/theory/RynMusicEvent.h"
#include "music/tracks/RynLinkContext.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace sectiontest;

TEST(SectionCells, CellsFollowSegmentsAcrossBars)
{
    Fixture f;
    const int melody = f.Track(0x400); // one segment over all four bars
    const int chord = f.Track(0x100);  // one segment per bar
    EXPECT_TRUE(f.section->CellAt(melody, f.section->GetLength()).IsNone());
    EXPECT_EQ(f.section->StepCell(melody, 0, 1, true), (RynCell {melody, 0, 2}));
    EXPECT_EQ(f.section->StepCell(chord, 1, 1, true), (RynCell {chord, 2, 2}));
    EXPECT_TRUE(f.section->StepCell(chord, 3, 3, true).IsNone());
    EXPECT_TRUE(f.section->IsCellValid(melody, 0, 3));
    EXPECT_FALSE(f.section->IsCellValid(chord, 0, 1));

    const RynCellRange all = f.section->MakeCellRange(KEP_NONE, KEP_NONE, KEP_NONE);
    EXPECT_TRUE(CellRectEquals(all, {0, 0, 4 * kBar, f.section->GetTrackCount() - 1}));
    // A start inside a chord cell moves back to its start for every track of the range.
    const RynCellRange aligned = f.section->AlignRange({kBar + 10, chord, 2 * kBar, chord});
    EXPECT_TRUE(CellRectEquals(aligned, {kBar, chord, 2 * kBar, chord}));
    EXPECT_TRUE(f.section->IsAlignedRange(aligned));
    // Forward from the last cell of the last track wraps to the first track.
    const RynCellRange two {0, chord, kBar, chord + 1};
    const RynCell wrapped = f.section->NextCellInRange(two, {chord + 1, 0, 0}, true);
    EXPECT_EQ(wrapped.track, chord);
}

TEST(SectionCells, TimeConversionsAroundTheSection)
{
    Fixture f;
    const int n = f.section->GetBarCount();
    EXPECT_EQ(f.section->TicksToMilliseconds(-1, 0), -2000);
    EXPECT_EQ(f.section->TicksToMilliseconds(n, 0), f.section->GetTempoMap().GetTotalMs());
    EXPECT_EQ(f.section->TicksToMilliseconds(n, kTpq), f.section->GetTempoMap().GetTotalMs() + 500);
    int bar = 0;
    int32_t tick = 0;
    f.section->MillisecondsToPosition(-2000, bar, tick);
    EXPECT_EQ(bar, -2);
    EXPECT_EQ(tick, 576);
    f.section->MillisecondsToPosition(2500, bar, tick);
    EXPECT_EQ(bar, 1);
    EXPECT_EQ(tick, kTpq);
}

TEST(SectionCells, StateFlagsAndMarkers)
{
    Fixture f;
    EXPECT_EQ(f.section->GetWholeRange(true).firstTrack, -1);
    EXPECT_TRUE(f.section->HasMarker(0));
    EXPECT_EQ(f.section->GetRepeatArray(f.Track(0x100)), nullptr);
    EXPECT_NE(f.section->GetDerivedScaleArray(), nullptr);
    AssertCapture faults;
    f.section->SetBatchMode(true);
    f.section->SetBatchMode(true);
    f.section->SetSuspendUpdates(false);
    EXPECT_EQ(faults.Count(), 2u);
    f.section->ConvertMeter(0x0404, 0x0204);
    f.section->SetBatchMode(false);
    f.section->ConvertMeter(0x0404, 0x0204);
    EXPECT_EQ(faults.Count(), 3u);
}

TEST(SectionCells, PickupLengthSumsTheLeadingBars)
{
    // Two pickup bars of 3/4: their length is two 3/4 bars, not two bars of the song meter.
    Fixture f(4, false, true, 1, 0x0304, 2);
    EXPECT_EQ(f.section->GetPickupBars(), 2);
    EXPECT_EQ(f.section->GetPickupLength(), 2 * 3 * kTpq);
    EXPECT_EQ(Fixture(1, false, true, 1, 0x0404, 2).section->GetPickupLength(), 4 * kTpq);
    EXPECT_EQ(Fixture().section->GetPickupLength(), 0);
    EXPECT_EQ(f.section->GetTempoOrVolume(true), f.section->GetTempo());
    EXPECT_EQ(f.section->GetTempoOrVolume(false), f.section->GetVolume());
}

TEST(SectionCells, RepeatCellsPlayTheCellBeforeThem)
{
    Fixture f;
    const int rhythm = f.Track(0x200);
    // Cell 0 holds two hits, cells 1-3 repeat it.
    ASSERT_EQ(f.section->GetSegment(rhythm, 1)->GetFillMode(), CRynSegment::kFillRepeat);
    EXPECT_EQ(f.section->GetRepeatSegment(rhythm, 0)->GetCount(), 0);
    EXPECT_EQ(f.section->ResolveSegment(rhythm, 3)->GetCount(), 2);
    // Joining bars 2 and 3 makes a two-bar repeat cell that plays the hits twice.
    f.section->JoinRange({2 * kBar, rhythm, 4 * kBar, rhythm}, false);
    EXPECT_EQ(f.section->GetSegmentCount(rhythm), 3);
    EXPECT_EQ(f.section->ResolveSegment(rhythm, 2)->GetCount(), 4);
}

TEST(SectionCells, PlainCellsShowWhatTheyWouldRepeat)
{
    // The segment editor shows a plain cell turned into a repeat cell from its rendering.
    Fixture f;
    const int rhythm = f.Track(0x200);
    std::unique_ptr<CRynSegment> plain = f.section->GetTrackArray(rhythm)->CreateSegment();
    plain->SetLength(kBar, kTpq);
    f.section->SetSegment(rhythm, 2, *plain);
    ASSERT_EQ(f.section->GetSegment(rhythm, 2)->GetFillMode(), CRynSegment::kFillEvents);
    // Cell 2 would repeat cell 0 through the repeat cell before it; cell 3 now repeats cell 2.
    EXPECT_EQ(f.section->GetRepeatSegment(rhythm, 2)->GetCount(), 2);
    EXPECT_EQ(f.section->GetRepeatSegment(rhythm, 2)->GetLength(), kBar);
    EXPECT_EQ(f.section->ResolveSegment(rhythm, 2)->GetCount(), 0);
    EXPECT_EQ(f.section->ResolveSegment(rhythm, 3)->GetCount(), 0);
    EXPECT_EQ(f.section->ResolveSegment(rhythm, 1)->GetCount(), 2);
}

TEST(SectionCells, MelodyRepeatsFollowTheHarmonyOnlyWhenThePartAsks)
{
    // The melody is cut into bar cells; bar 0 plays C E G over C major, bars 1 (D major) and
    // 2 (A major) repeat it, bar 3 holds notes of its own.
    constexpr uint32_t kDMajor = 0x89000003;
    constexpr uint32_t kAMajor = 0x8900000A;
    const auto build = [](Fixture& f, uint16_t repeatMode) {
        const int melody = f.Track(0x400);
        const int chord = f.Track(0x100);
        CKepEventState state = f.section->GetParts().GetAt(melody)->controllerState;
        CRynMusicEvent event;
        state.SetEvent(event.SetRepeatMode(repeatMode));
        f.section->SetPartState(0x400, state);
        for (int b = 1; b < 4; ++b)
            f.section->SplitAllAt(b * kBar);
        for (int b = 0; b < 4; ++b) {
            std::unique_ptr<CRynSegment> harmony = f.section->GetTrackArray(chord)->CreateSegment();
            harmony->Copy(*f.section->GetSegment(chord, b), true);
            harmony->SetPattern(b == 1 ? kDMajor : b == 2 ? kAMajor : kCMajor);
            f.section->SetSegment(chord, b, *harmony);
            std::unique_ptr<CRynSegment> cell = f.section->GetTrackArray(melody)->CreateSegment();
            cell->Copy(*f.section->GetSegment(melody, b), true);
            cell->RemoveAll();
            cell->SetFillMode(b == 1 || b == 2 ? CRynSegment::kFillRepeat : CRynSegment::kFillEvents);
            for (const int pitch : {60, 64, 67}) {
                const CKepEventKernel note = Note(kTpq, b == 3 ? pitch + 12 : pitch);
                cell->Insert((pitch - 60) * kTpq / 4, &note, false);
            }
            f.section->SetSegment(melody, b, *cell);
        }
        f.section->RefreshAll();
        return melody;
    };
    const auto pitches = [](const CRynSegment& cell) {
        std::vector<int32_t> list;
        for (int k = 0; k < cell.GetCount(); ++k)
            list.push_back(RynGetValue(*cell.GetEvent(k), RYN_ATTR_PITCH));
        return list;
    };
    const std::vector<int32_t> source {60, 64, 67};
    for (const uint16_t mode : {0, 1}) {
        Fixture f;
        const int melody = build(f, mode);
        for (const int cell : {1, 2}) {
            const CRynSegment& played = *f.section->GetRepeatSegment(melody, cell);
            EXPECT_EQ(played.GetLength(), kBar);
            EXPECT_EQ(played.GetFillMode(), CRynSegment::kFillEvents);
            EXPECT_EQ(played.GetCount(), 3);
            if (mode == 0) {
                EXPECT_EQ(pitches(played), source) << cell;
            }
        }
        // Over D major the repeated C E G becomes D F# A when the part follows the harmony.
        if (mode == 1) {
            EXPECT_EQ(pitches(*f.section->GetRepeatSegment(melody, 1)), (std::vector<int32_t> {62, 66, 69}));
        }
        // The first cell repeats nothing; a cell with notes of its own plays them.
        EXPECT_EQ(f.section->GetRepeatSegment(melody, 0)->GetCount(), 0);
        EXPECT_EQ(pitches(*f.section->ResolveSegment(melody, 3)), (std::vector<int32_t> {72, 76, 79}));
    }
}

TEST(SectionBars, InsertionLengthensLongCellsAndAddsRepeatCells)
{
    Fixture f;
    const int melody = f.Track(0x400);
    const int chord = f.Track(0x100);
    f.section->InsertBars(0, 2, 0x0304);
    EXPECT_EQ(f.section->GetBarCount(), 6);
    EXPECT_EQ(f.section->GetSegmentCount(melody), 1);
    EXPECT_EQ(f.section->GetSegment(melody, 0)->GetTime(0), 2 * 3 * kTpq);
    EXPECT_EQ(f.section->GetSegmentCount(chord), 6);
    EXPECT_EQ(f.section->GetSegment(chord, 0)->GetFillMode(), CRynSegment::kFillRepeat);
    EXPECT_EQ(f.section->GetSegment(chord, 1)->GetLength(), 3 * kTpq);

    // Deleting inside the long melody cell keeps it one cell.
    f.section->DeleteBars(3, 3, false);
    EXPECT_EQ(f.section->GetSegmentCount(melody), 1);
    EXPECT_EQ(f.section->GetLength(), 2 * 3 * kTpq + 3 * kBar);
}

TEST(SectionBars, CropKeepsExactlyTheChosenBars)
{
    Fixture f(8);
    const int chord = f.Track(0x100);
    const uint32_t third = f.section->GetSegment(chord, 2)->GetPattern();
    f.section->DeleteBars(2, 3, true);
    EXPECT_EQ(f.section->GetBarCount(), 2);
    EXPECT_EQ(f.section->GetSegment(chord, 0)->GetPattern(), third);
    for (int track = 0; track < f.section->GetTrackCount(); ++track)
        EXPECT_EQ(f.section->GetTrackArray(track)->GetTotalLength(), 2 * kBar);
}

TEST(SectionBars, AHandedOverBarArrayIsTakenAsItStands)
{
    // Reading a song hands the read bars to the section instead of copying them.
    Fixture f;
    CRynSegmentEvent e;
    f.section->SetBarControl(2, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(2, 0, 0, ""));
    CRynControlArray bars;
    bars.CopyFrom(f.section->GetBarArray());
    Fixture g;
    g.section->SetSuspendUpdates(true);
    g.section->SetBarArray(std::move(bars));
    g.section->SetSuspendUpdates(false);
    EXPECT_TRUE(bars.IsEmpty());
    ASSERT_EQ(g.section->GetBarCount(), 4);
    std::string read;
    std::string written;
    for (int b = 0; b < 4; ++b) {
        g.section->GetBarArray().GetAt(b)->ToText(read);
        f.section->GetBarArray().GetAt(b)->ToText(written);
        EXPECT_EQ(read, written) << b;
    }
}

TEST(SectionRanges, SplitGoesFinerStageByStage)
{
    Fixture f;
    const int chord = f.Track(0x100);
    f.section->JoinRange({0, chord, 4 * kBar, chord}, false);
    ASSERT_EQ(f.section->GetSegmentCount(chord), 1);
    EXPECT_TRUE(IsNoneRange(f.section->JoinRange({0, chord, 4 * kBar, chord}, true)));
    f.section->SplitRange({0, chord, 4 * kBar, chord}, false);
    EXPECT_EQ(f.section->GetSegmentCount(chord), 4);
    f.section->SplitRange({kBar, chord, 2 * kBar, chord}, false);
    ASSERT_EQ(f.section->GetSegmentCount(chord), 5);
    EXPECT_EQ(f.section->GetSegmentRange(chord, 2).first, kBar + 2 * kTpq);
}

TEST(SectionRanges, FillModeSwitchesOffWhenPresent)
{
    Fixture f;
    const int drums = f.Track(0x500);
    bool applicable = false;
    bool present = false;
    f.section->CanSetFillMode({kBar, drums, 2 * kBar, drums}, RynFillMode::kRepeat, applicable, present);
    EXPECT_TRUE(applicable);
    EXPECT_FALSE(present);
    f.section->SetFillMode({kBar, drums, 2 * kBar, drums}, RynFillMode::kRepeat);
    EXPECT_EQ(f.section->GetSegment(drums, 1)->GetFillMode(), CRynSegment::kFillRepeat);
    f.section->SetFillMode({kBar, drums, 2 * kBar, drums}, RynFillMode::kRepeat);
    EXPECT_EQ(f.section->GetSegment(drums, 1)->GetFillMode(), CRynSegment::kFillEvents);
    EXPECT_EQ(f.section->GetSegment(drums, 1)->GetCount(), 4) << "the cell keeps what it played";
}

// A melody as three recording takes and a Split leave it: cells of 4, 1, 8 and 1 bars, each
// with a note on every beat. Repeat or Autostyle on one bar changes that bar alone.
TEST(SectionRanges, RepeatOrAutostyleOnOneBarOfALongCellLeavesTheOtherBarsTheirNotes)
{
    struct Case {
        RynFillMode mode;
        int bar;
    };
    for (const Case c : {Case{RynFillMode::kRepeat, 5}, Case{RynFillMode::kRepeat, 4},
                         Case{RynFillMode::kRepeat, 12}, Case{RynFillMode::kAutostyle, 7}}) {
        SCOPED_TRACE(c.bar);
        Fixture f(14);
        const int melody = f.Track(0x400);
        std::unique_ptr<CRynSegmentArray> takes = f.section->GetTrackArray(melody)->CreateLike();
        int32_t start = 0;
        for (const int bars : {4, 1, 8, 1}) {
            std::unique_ptr<CRynSegment> cell = takes->CreateSegment();
            cell->SetLength(bars * kBar, kTpq);
            for (int beat = 0; beat < bars * 4; ++beat) {
                const CKepEventKernel note = Note(kTpq / 2, 60 + (start / kTpq + beat) % 12);
                cell->Insert(beat * kTpq, &note, false);
            }
            takes->Add(std::move(cell));
            start += bars * kBar;
        }
        f.section->SetTrackArray(melody, *takes);
        const std::unique_ptr<CRynSegment> before = f.section->RenderTrack(melody);
        const std::string text = SectionText(*f.section);

        f.undo.BeginTransaction(122, 1, kRynNoneCell, kRynNoneCellRange, nullptr);
        f.section->SetFillMode({c.bar * kBar, melody, (c.bar + 1) * kBar, melody}, c.mode);
        f.undo.EndTransaction(1, kRynNoneCell, kRynNoneCellRange, nullptr);

        const RynCell chosen = f.section->CellAtBar(melody, c.bar, false);
        EXPECT_EQ(f.section->GetSegmentRange(melody, chosen.segment), (KepRange{c.bar * kBar, (c.bar + 1) * kBar}));
        EXPECT_EQ(f.section->GetSegment(melody, chosen.segment)->GetFillMode(), uint16_t(c.mode));
        // Every other bar sounds the notes it had.
        const std::unique_ptr<CRynSegment> after = f.section->RenderTrack(melody);
        for (int bar = 0; bar < 14; ++bar) {
            if (bar == c.bar)
                continue;
            std::string had;
            std::string has;
            for (int k = before->FindTime(bar * kBar); k < before->GetCount() && before->GetTime(k) < (bar + 1) * kBar; ++k)
                had += std::to_string(before->GetTime(k)) + ":" + std::to_string(RynGetValue(*before->GetEvent(k), RYN_ATTR_PITCH)) + " ";
            for (int k = after->FindTime(bar * kBar); k < after->GetCount() && after->GetTime(k) < (bar + 1) * kBar; ++k)
                has += std::to_string(after->GetTime(k)) + ":" + std::to_string(RynGetValue(*after->GetEvent(k), RYN_ATTR_PITCH)) + " ";
            EXPECT_EQ(has, had) << "bar " << bar;
        }
        Replay(*f.section, f.undo, true);
        EXPECT_EQ(SectionText(*f.section), text);
    }
}

// A style that plays a kick on every beat, cut into the track's cells as a style's track is.
void RenderKicks(CRynStyleManager*, CRynSegmentArray& rendering, const RynStyleContext& context, int32_t)
{
    rendering.RemoveAll();
    for (int i = 0; i < context.track->GetCount(); ++i) {
        std::unique_ptr<CRynSegment> cell = rendering.CreateSegment();
        cell->SetLength(context.track->GetLength(i), context.resolution);
        for (int32_t tick = 0; tick < cell->GetLength(); tick += kTpq) {
            const CKepEventKernel kick = Beat(36);
            cell->Insert(tick, &kick, false);
        }
        rendering.Add(std::move(cell));
    }
}

// A styled drum track as the wizard makes it: one autostyle cell over the section. A hit drawn
// into one bar of it, as the segment editor hands the cell back (what the style played, with
// the hit among it), takes that bar alone out of the style.
TEST(SectionRanges, AHitDrawnIntoAnAutostyleCellTakesOnlyItsBarOutOfTheStyle)
{
    RynSetAutostyleRenderer(RenderKicks);
    const uint16_t style = CRynSegment::kFillAutostyle;
    const uint16_t events = CRynSegment::kFillEvents;
    struct Case {
        int hitBar;
        std::vector<uint16_t> modes; // of the cells afterwards
        int edited;
    };
    for (const Case& c : {Case{2, {style, events, style}, 1}, Case{0, {events, style}, 0}, Case{5, {style, events}, 1}}) {
        SCOPED_TRACE(c.hitBar);
        Fixture f(6);
        f.refex.SetStyleManager(reinterpret_cast<CRynStyleManager*>(0x20));
        const int drums = f.Track(0x500);
        RynPartRecord part = *f.parts.Lookup(0x500);
        part.styleName = "Kicks";
        f.parts.SetAt(f.parts.Find(0x500), part);
        RynSectionSetup setup;
        setup.parts = &f.parts;
        setup.descriptor = &f.descriptor;
        setup.resolution = kTpq;
        setup.meter = 0x0404;
        f.section->ApplySongSettings(setup);
        std::unique_ptr<CRynSegmentArray> whole = f.section->GetTrackArray(drums)->CreateLike();
        whole->ResetSingle(6 * kBar, kTpq, style);
        f.section->SetTrackArray(drums, *whole);
        const std::vector<int> restyled{drums};
        f.section->UpdateAutostyles(&restyled, false);
        const std::string text = SectionText(*f.section);
        const CRynSegment* rendering = f.section->GetAutostyleSegment(drums, 0);
        ASSERT_NE(rendering, nullptr);
        ASSERT_EQ(rendering->GetCount(), 24);

        std::unique_ptr<CRynSegment> edited = f.section->GetTrackArray(drums)->CreateSegment();
        edited->SetLength(6 * kBar, kTpq);
        edited->FillFrom(rendering, false);
        const CKepEventKernel hat = Beat(42);
        edited->Insert(c.hitBar * kBar + kTpq / 2, &hat, false);
        f.undo.BeginTransaction(129, 1, kRynNoneCell, kRynNoneCellRange, nullptr);
        int index = KEP_NONE;
        f.section->SetEditedSegment(drums, 0, *edited, index);
        f.undo.EndTransaction(1, kRynNoneCell, kRynNoneCellRange, nullptr);

        ASSERT_EQ(f.section->GetSegmentCount(drums), int(c.modes.size()));
        for (size_t i = 0; i < c.modes.size(); ++i)
            EXPECT_EQ(f.section->GetSegment(drums, int(i))->GetFillMode(), c.modes[i]) << "cell " << i;
        ASSERT_EQ(index, c.edited);
        EXPECT_EQ(f.section->GetSegmentRange(drums, index), (KepRange{c.hitBar * kBar, (c.hitBar + 1) * kBar}));
        // The bar holds the style's four kicks and the hit; the whole track sounds as edited.
        EXPECT_EQ(f.section->GetSegment(drums, index)->GetCount(), 5);
        std::string sounding;
        std::string wanted;
        f.section->RenderTrack(drums)->ToText(sounding);
        edited->ToText(wanted);
        EXPECT_EQ(sounding, wanted);

        Replay(*f.section, f.undo, true);
        EXPECT_EQ(SectionText(*f.section), text);
    }
    RynSetAutostyleRenderer(nullptr);
}

TEST(SectionRanges, ClearMarksTheSectionModifiedOnlyWhenSomethingWasCleared)
{
    Fixture f;
    const int rhythm = f.Track(0x200);
    // The second beat of the rhythm's first bar holds no hit: nothing to clear there.
    f.section->EraseRange({kTpq, rhythm, 2 * kTpq, rhythm});
    EXPECT_EQ(f.section->GetSegment(rhythm, 0)->GetCount(), 2);
    EXPECT_FALSE(f.section->IsModified());

    f.section->EraseRange({0, rhythm, kTpq, rhythm});
    EXPECT_EQ(f.section->GetSegment(rhythm, 0)->GetCount(), 1);
    EXPECT_TRUE(f.section->IsModified());
}

TEST(SectionAdjust, TransposeLimitsComeFromTheUsedNotes)
{
    Fixture f;
    RynAdjustStats stats;
    f.section->GetAdjustStats(stats, RYN_ADJUST_TRANSPOSE, 0x400, 0, 3);
    EXPECT_EQ(stats.downLimit, 12); // lowest note 60
    EXPECT_EQ(stats.upLimit, 12);   // highest 71
    f.section->GetAdjustStats(stats, RYN_ADJUST_TRANSPOSE, 0, 0, 3);
    EXPECT_EQ(stats.upLimit, 12);
    EXPECT_EQ(stats.downLimit, 12);
    f.section->GetAdjustStats(stats, RYN_ADJUST_VELOCITIZE, 0, 0, 3);
    EXPECT_EQ(stats.highest, 100);
}

} // namespace

namespace {

using namespace sectiontest;

TEST(SectionRenderings, FlatteningPlaysRepeatsAsTheirOwnEvents)
{
    Fixture f;
    const int rhythm = f.Track(0x200);
    f.section->FlattenAll(true, true, 0, 0, false, 128, 128);
    ASSERT_EQ(f.section->GetSegmentCount(rhythm), 1);
    EXPECT_EQ(f.section->GetSegment(rhythm, 0)->GetCount(), 8) << "two hits in each of four bars";
}

// A package spells chord roots anew only when asked to ("Fix Note Names"), and then by the
// accidental preference it hands over after the flag.
TEST(SectionRenderings, FlatteningRespellsRootsOnlyWhenAsked)
{
    constexpr uint32_t kBbMajor = 0x8900000B;
    constexpr uint16_t kASharp = 0x010A; // A with one sharp
    constexpr uint16_t kBFlat = 0xFF0C;  // B with one flat
    constexpr uint16_t kFlats = 0xFFFF;
    const auto root = [](const Fixture& f) { return f.section->GetSegment(f.Track(0x100), 0)->GetRoot(); };
    const auto spellFirstChord = [](Fixture& f, uint16_t code) {
        const int chord = f.Track(0x100);
        std::unique_ptr<CRynSegment> cell = f.section->GetTrackArray(chord)->CreateSegment();
        cell->Copy(*f.section->GetSegment(chord, 0), true);
        cell->SetPattern(kBbMajor);
        cell->SetRoot(code);
        f.section->SetSegment(chord, 0, *cell);
    };
    struct Case {
        int32_t respell;
        uint16_t preference;
        uint16_t before;
        uint16_t after;
    };
    const Case cases[] = {
        {0, kFlats, kASharp, kASharp}, // no respelling, whatever the preference
        {0, 0x10A0, kBFlat, kBFlat},
        {1, kFlats, kASharp, kBFlat},  // respelled by the preference
        {1, 0, kBFlat, kASharp},
    };
    for (const Case& c : cases) {
        Fixture f;
        spellFirstChord(f, c.before);
        ASSERT_EQ(root(f), c.before);
        f.section->FlattenAll(false, false, c.respell, c.preference, false, 128, 128);
        EXPECT_EQ(root(f), c.after) << "respell " << c.respell << ", preference " << c.preference;
    }
}

} // namespace

namespace {

using namespace sectiontest;

// A drum track whose only events lie on the given ticks of bar 0.
void PlaceBeats(Fixture& f, const std::vector<int32_t>& ticks)
{
    const int drums = f.Track(0x500);
    std::unique_ptr<CRynSegment> cell = f.section->GetTrackArray(drums)->CreateSegment();
    cell->SetLength(kBar, kTpq);
    for (int32_t tick : ticks) {
        const CKepEventKernel kick = Beat(36);
        cell->Insert(tick, &kick, false);
    }
    f.section->SetSegment(drums, 0, *cell);
}

// A link to a track the section lacks leaves the caller's context empty; a range whose ends
// are bar lines cuts no cell; chords voiced as the inverter would voice them stay as they are.
TEST(SectionQueries, LinksCutsAndVoicingsLeaveWhatNeedsNoChange)
{
    Fixture f(4);
    CRynLinkContext link;
    ASSERT_TRUE(f.section->LinkTrack(link, 0x100, {0, 2 * kBar}));
    EXPECT_GT(link.GetItemCount(), 0);
    EXPECT_FALSE(f.section->LinkTrack(link, 0x700, {0, 2 * kBar}));
    EXPECT_EQ(link.GetItemCount(), 0);

    const int chords = f.Track(0x100);
    const int drums = f.Track(0x500);
    EXPECT_FALSE(f.section->CutsSpecialCell({kBar, chords, 3 * kBar, drums}));
    EXPECT_TRUE(f.section->CutsSpecialCell({kBar + kTpq, chords, 3 * kBar, drums})) << "inside a chord cell";
    EXPECT_FALSE(f.section->CutsSpecialCell({kBar + kTpq, drums, 3 * kBar, drums})) << "inside a plain drum cell";

    f.undo.BeginTransaction(1, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    f.section->RevoiceChords(0);
    f.undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    const std::string voiced = SectionText(*f.section);
    const int steps = f.undo.GetCount(true);
    f.undo.BeginTransaction(1, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    const RynCellRange again = f.section->RevoiceChords(0x100);
    f.undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    EXPECT_EQ(again.firstPosition, KEP_NONE);
    EXPECT_EQ(SectionText(*f.section), voiced);
    EXPECT_EQ(f.undo.GetCount(true), steps) << "nothing recorded";
}

TEST(SectionQueries, BestGridAndTripletFeel)
{
    Fixture f(1, false, false);
    const std::vector<uint16_t> drums {0x500};
    const std::vector<int32_t> divisors {4, 3};
    EXPECT_EQ(f.section->FindBestGrid(drums, {}), KEP_NONE);
    EXPECT_EQ(f.section->FindBestGrid(drums, divisors), 0) << "no events: equal sums";
    int32_t count = -1;
    PlaceBeats(f, {0, kTpq, 2 * kTpq, 3 * kTpq});
    EXPECT_EQ(f.section->GetTripletFeel(count), 0);
    EXPECT_EQ(count, 0);
    PlaceBeats(f, {kTpq / 3, 2 * kTpq / 3, kTpq + kTpq / 3, kTpq + 2 * kTpq / 3});
    EXPECT_EQ(f.section->FindBestGrid(drums, divisors), 1);
    PlaceBeats(f, {kTpq / 4, 3 * kTpq / 4, kTpq + kTpq / 4, kTpq + 3 * kTpq / 4});
    EXPECT_EQ(f.section->FindBestGrid(drums, divisors), 0);
}

} // namespace

namespace {

using namespace sectiontest;

TEST(SectionBars, MeterConversionPairsBarsAroundThePickup)
{
    // One pickup bar and five further bars of 2/4: a bar is appended and one inserted in
    // front, then pairs of bars become bars of 4/4.
    Fixture f(6, false, false, 1, 0x0204, 1);
    f.section->SetBatchMode(true);
    f.section->ConvertMeter(0x0204, 0x0404);
    f.section->SetBatchMode(false);
    EXPECT_EQ(f.section->GetBarCount(), 4);
    EXPECT_EQ(f.section->GetLength(), 4 * kBar);
    EXPECT_EQ(f.section->GetBarArray().GetTimeSig(0), 0x0404);
    for (int track = 0; track < f.section->GetTrackCount(); ++track)
        EXPECT_EQ(f.section->GetTrackArray(track)->GetTotalLength(), 4 * kBar);
}

} // namespace
