/*
 * Checks segment arrays of several kinds through their common operations, from list changes and
 * queries to splitting, pasting and range adjustments. An array keeps its cells end to end, each
 * with a length, a fill mode (0 plain, 1 repeat, 2 autostyle) and events timed from the cell's own
 * start. Tests build cells with AddCell, call an operation and compare Shape, which gives
 * length:mode, and Events, which gives ticks from the start of the array with the pitch. Many
 * steps go on from the state the last one left, so their order matters.
 */
#include <gtest/gtest.h>

#include "framework/foundation/KepSortIndex.h"
#include "framework/foundation/KepSoundTrack.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/MusicTime.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynTimeSigArray.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynDrumArray.h"
#include "music/tracks/RynKindArrays.h"
#include "music/tracks/RynMelodyArray.h"
#include "TrackFixtures.h"

using namespace tracktest;

namespace {

using SegmentArray = FaultFreeTest;
using SegmentArrayEdits = FaultFreeTest;
using KindArrays = FaultFreeTest;

const uint16_t kFourFour = MakeTimeSigWord(4, 4);

// plain (notes), repeat, autostyle, plain (notes)
void FillMelody(CRynMelodyArray& array) {
    AddCell(array, kBar, 0, {{0, Note(480, 60)}, {960, Note(1200, 64)}});
    AddCell(array, kBar, 1);
    AddCell(array, kBar, 2);
    AddCell(array, 2 * kBar, 0, {{100, Note(240, 67)}, {2000, Note(480, 72)}});
}

TEST_F(SegmentArray, KeepsStartsAndTotalThroughListChanges) {
    CRynMelodyArray array;
    EXPECT_EQ(array.GetTotalLength(), 0);
    FillMelody(array);
    EXPECT_EQ(array.GetStartArray(), (std::vector<int32_t>{0, 1920, 3840, 5760}));
    EXPECT_EQ(array.GetTotalLength(), 9600);

    // Inserting 480 ticks moves the later starts by 480. Replacing that cell with one of 960 moves
    // them by 480 more, and removing it brings back the first layout.
    array.InsertAt(1, *Cell(array, 480));
    EXPECT_EQ(array.GetStartArray(), (std::vector<int32_t>{0, 1920, 2400, 4320, 6240}));
    array.SetAt(1, *Cell(array, 960));
    EXPECT_EQ(array.GetStartArray(), (std::vector<int32_t>{0, 1920, 2880, 4800, 6720}));
    array.RemoveAt(1);
    EXPECT_EQ(array.GetStartArray(), (std::vector<int32_t>{0, 1920, 3840, 5760}));
    EXPECT_EQ(array.GetTotalLength(), 9600);

    // A stored cell changed in place and handed back moves the starts after it.
    CRynSegment* stored = array.GetAt(0);
    stored->SetLength(960, kRes);
    // The cell passed in is the stored object itself, and the test uses the pointer again below,
    // so SetAt has to keep that object alive.
    array.SetAt(0, *stored);
    EXPECT_EQ(array.GetStartArray(), (std::vector<int32_t>{0, 960, 2880, 4800}));
    EXPECT_EQ(array.GetTotalLength(), 8640);
    stored->SetLength(kBar, kRes);
    array.SetAt(0, *stored);

    // Stored cells are copies: changing what was passed in changes nothing.
    auto cell = Cell(array, 480, 0, {{0, Note(10, 50)}});
    array.InsertAt(array.GetCount(), *cell);
    cell->RemoveAll();
    EXPECT_EQ(array.GetAt(4)->GetCount(), 1);
}

TEST_F(SegmentArray, PositionQueries) {
    CRynMelodyArray array;
    FillMelody(array);
    struct Case {
        int32_t tick;
        bool exact;
        int index;
    };
    // A cell holds its first tick but not its end, so 1919 is in cell 0 and 1920 in cell 1. The
    // exact flag accepts a cell's start only, which is why 1921 finds nothing.
    for (const Case& c : {Case{0, false, 0}, Case{1919, false, 0}, Case{1920, false, 1}, Case{1921, true, KEP_NONE},
                          Case{9599, false, 3}, Case{9600, false, KEP_NONE}, Case{-1, false, KEP_NONE}})
        EXPECT_EQ(array.IndexAt(c.tick, c.exact), c.index) << c.tick;
    EXPECT_TRUE(array.IsBoundary(9600));
    EXPECT_TRUE(array.IsBoundary(3840));
    EXPECT_FALSE(array.IsBoundary(3841));
    // The last index is inclusive, and KEP_NONE on either side leaves that side open.
    EXPECT_EQ(array.GetSpan(KEP_NONE, 1), (KepRange{0, 3840}));
    EXPECT_EQ(array.GetSpan(2, KEP_NONE), (KepRange{3840, 9600}));
}

TEST_F(SegmentArray, RepeatAndAutostyleResolution) {
    CRynMelodyArray array;
    AddCell(array, kBar, 1);
    AddCell(array, kBar, 0, {{0, Note(10, 60)}});
    AddCell(array, kBar, 1);
    AddCell(array, kBar, 1);
    AddCell(array, kBar, 2);
    // A repeat at the front has nothing to repeat and answers with its own index. Cell 3 goes back
    // over the repeat at 2 to the plain cell 1.
    EXPECT_EQ(array.FindRepeatSource(0), 0);
    EXPECT_EQ(array.FindRepeatSource(3), 1);
    EXPECT_EQ(array.ResolveSegment(3, nullptr, nullptr), array.GetAt(1));
    EXPECT_EQ(array.ResolveSegment(4, nullptr, nullptr), array.GetAt(4));
    EXPECT_EQ(array.GetRepeatRange(1), (KepRange{1920, 7680}));

    CRynMelodyArray rendering;
    for (int i = 0; i < 5; ++i)
        AddCell(rendering, kBar);
    // Rendered arrays are matched by index. The last argument supplies the autostyle cell; the
    // second one supplies the repeat, and then wins over the source cell 1.
    EXPECT_EQ(array.ResolveSegment(4, nullptr, &rendering), rendering.GetAt(4));
    EXPECT_EQ(array.ResolveSegment(2, &rendering, nullptr), rendering.GetAt(2));
}

TEST_F(SegmentArray, BoundariesSkipAutostyleContinuations) {
    CRynMelodyArray array;
    AddCell(array, kBar, 0);
    AddCell(array, kBar, 2);
    AddCell(array, kBar, 2);
    AddCell(array, kBar, 0);
    CKepSortIndex boundaries;
    array.GetBoundaries(boundaries);
    EXPECT_EQ(boundaries.GetArray(), (std::vector<int32_t>{0, 5760, 7680}));
}

TEST_F(SegmentArray, RenderWholeTilesRepeatsAndMarksThem) {
    CRynMelodyArray array;
    AddCell(array, 960, 0, {{0, Note(100, 60)}});
    AddCell(array, 1920, 1);
    // The 960-tick pattern fits twice into the repeat, so its note sounds at 0, 960 and 1920. The
    // 0x8000 flag is clear on the stored note and set on the last repeated one.
    auto whole = array.RenderWhole(kRes, nullptr, nullptr);
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->GetCount(), 3);
    EXPECT_EQ(whole->GetTime(1), 960);
    EXPECT_EQ(whole->GetTime(2), 1920);
    EXPECT_FALSE(whole->TestFlagsAt(0, 0x8000));
    EXPECT_TRUE(whole->TestFlagsAt(2, 0x8000));
    CRynChordArray chords;
    AddCell(chords, kBar);
    EXPECT_EQ(chords.RenderWhole(kRes, nullptr, nullptr), nullptr);
}

TEST_F(SegmentArray, PitchClassHistogramWeightsByVelocity) {
    CRynMelodyArray array;
    AddCell(array, kBar, 0, {{0, Note(480, 60, 127)}, {480, Note(480, 62, 0)}, {960, Note(960, 64, 127)}});
    CKepValueMap map;
    // Map keys are the pitch class plus one: C is 1, D is 3, E is 5. The last note runs to 1920
    // but the range ends at 1440, so it counts 480; the D with velocity 0 adds nothing.
    EXPECT_EQ(array.CollectPitchClasses(map, {0, 1440}, true), 127);
    EXPECT_EQ(map.GetValue(1), 480);
    EXPECT_EQ(map.GetValue(3), 0);
    EXPECT_EQ(map.GetValue(5), 480);
}

TEST_F(SegmentArray, ConvertFillModeKeepsWhatTheCellPlayed) {
    CRynMelodyArray array;
    AddCell(array, 960, 0, {{0, Note(100, 60)}});
    AddCell(array, 1920, 1);
    // Turning the repeat plain writes out what it played: the note of cell 0 twice, at 960 and
    // 1920. The returned range is the cell that changed.
    EXPECT_EQ(array.ConvertFillMode(KepNoneRange, 1, 0, nullptr, nullptr), (KepRange{960, 2880}));
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60", "960/60", "1920/60"}));
    EXPECT_EQ(Shape(array), "960:0 1920:0");
    CRynChordArray chords;
    AddCell(chords, kBar);
    EXPECT_TRUE(chords.ConvertFillMode(KepNoneRange, -1, 2, nullptr, nullptr).IsNone());
}

TEST_F(SegmentArrayEdits, SplitKeepsEveryEvent) {
    CRynMelodyArray array;
    AddCell(array, 2 * kBar, 0, {{0, Note(3000, 60)}, {1920, Note(480, 64)}});
    AddCell(array, kBar, 1);
    EXPECT_EQ(array.SplitAt(1920), (KepRange{0, 5760}));
    EXPECT_EQ(Shape(array), "1920:0 1920:0 1920:1");
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60", "1920/64"}));
    // The long note is cut at the split, from 3000 to 1920 ticks, and the second cell gets no
    // continuation of it.
    EXPECT_EQ(RynGetDuration(*array.GetAt(0)->GetEvent(0)), 1920);

    CRynChordArray chords;
    AddCell(chords, 2 * kBar, 0, {{0, Chord(0x80000001)}});
    AddCell(chords, 2 * kBar, 1);
    // Unlike a note, a chord is stored again in the second half, which makes two events. Splitting
    // the repeat at 4800 gives two repeats and no new event.
    chords.SplitAt(1920);
    chords.SplitAt(4800);
    EXPECT_EQ(Shape(chords), "1920:0 1920:0 960:1 2880:1");
    EXPECT_EQ(Events(chords).size(), 2u);
}

TEST_F(SegmentArrayEdits, InsertBarsByKind) {
    struct Case {
        int32_t kind;
        bool lengthen;
        int32_t tick;
        const char* shape;
    };
    // Four bars are 7680 ticks. At a cell boundary kind 4 adds them as one plain cell and kind 5
    // as one repeat a bar, while lengthen gives them to the cell before: 1920 + 7680 = 9600.
    // Inside a cell, kind 5 grows it and kind 1 splits it at 960 with the repeats between the
    // halves.
    for (const Case& c : {Case{4, false, 1920, "1920:0 7680:0 1920:0"}, Case{5, false, 1920, "1920:0 1920:1 1920:1 1920:1 1920:1 1920:0"},
                          Case{5, true, 3840, "1920:0 9600:0"}, Case{5, false, 3840, "1920:0 1920:0 1920:1 1920:1 1920:1 1920:1"},
                          Case{5, false, 960, "9600:0 1920:0"}, Case{1, false, 960, "960:0 1920:1 1920:1 1920:1 1920:1 960:0 1920:0"}}) {
        auto array = RynCreateKindArray(c.kind);
        AddCell(*array, kBar);
        AddCell(*array, kBar);
        array->InsertSegments(c.tick, c.lengthen, 4, kFourFour, kRes, false, false);
        EXPECT_EQ(Shape(*array), c.shape) << c.kind << " at " << c.tick;
        EXPECT_EQ(array->GetTotalLength(), 6 * kBar);
    }
    // An empty track takes the bars as one cell or one cell a bar by its kind, whatever the flag.
    for (const Case& c : {Case{4, true, 0, "7680:0"}, Case{5, false, 0, "1920:1 1920:1 1920:1 1920:1"},
                          Case{5, true, 0, "1920:1 1920:1 1920:1 1920:1"}}) {
        auto array = RynCreateKindArray(c.kind);
        array->InsertSegments(c.tick, c.lengthen, 4, kFourFour, kRes, false, false);
        EXPECT_EQ(Shape(*array), c.shape) << c.kind << " empty, lengthen " << c.lengthen;
    }
}

TEST_F(SegmentArrayEdits, InsertInsideACellMovesTheLaterEvents) {
    CRynDrumArray array;
    AddCell(array, 2 * kBar, 0, {{0, Note(10, 36)}, {1920, Note(10, 38)}});
    array.InsertSegments(960, false, 1, kFourFour, kRes, false, false);
    EXPECT_EQ(Shape(array), "5760:0");
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/36", "3840/38"}));
}

// Bars inserted inside an autostyle or repeat cell lengthen it and it stays what it was, so
// that the new bars play the style or the repeat like the rest of the cell.
TEST_F(SegmentArrayEdits, InsertInsideAnAutostyleOrRepeatCellKeepsItsFillMode) {
    for (const uint16_t mode : {CRynSegment::kFillAutostyle, CRynSegment::kFillRepeat}) {
        CRynDrumArray array;
        AddCell(array, kBar);
        AddCell(array, 2 * kBar, mode);
        for (const bool lengthen : {false, true}) {
            // Tick 3840 is inside the second cell, which begins at 1920, in both passes. The array
            // is kept between passes, so two bars are added in all and the length ends at four
            // bars.
            array.InsertSegments(2 * kBar, lengthen, 1, kFourFour, kRes, false, false);
            ASSERT_EQ(array.GetCount(), 2) << mode << lengthen;
            EXPECT_EQ(array.GetAt(1)->GetFillMode(), mode) << lengthen;
        }
        EXPECT_EQ(array.GetAt(1)->GetLength(), 4 * kBar);
    }
}

TEST_F(SegmentArrayEdits, MergeModes) {
    struct Case {
        uint16_t first;
        uint16_t second;
        bool events;
        uint16_t mode;
    };
    // A merge of empty cells need not be plain: plain with repeat gives a repeat, and repeat with
    // autostyle gives autostyle. In the last case a cell with a note stands between those two, and
    // the result is plain.
    for (const Case& c : {Case{0, 1, false, 1}, Case{1, 2, false, 2}, Case{0, 0, false, 0}, Case{1, 2, true, 0}}) {
        CRynMelodyArray array;
        AddCell(array, kBar, c.first);
        if (c.events)
            AddCell(array, kBar, 0, {{5, Note(10, 60)}});
        AddCell(array, kBar, c.second);
        array.MergeSegments(0, array.GetCount() - 1);
        ASSERT_EQ(array.GetCount(), 1);
        EXPECT_EQ(array.GetAt(0)->GetFillMode(), c.mode);
    }
}

TEST_F(SegmentArrayEdits, DeleteFromTheMiddleOfACellShrinksIt) {
    CRynMelodyArray array;
    AddCell(array, 4 * kBar, 0, {{0, Note(100, 60)}, {kBar + 10, Note(100, 62)}, {3 * kBar, Note(100, 64)}});
    array.DeleteRange(kBar, 2 * kBar);
    EXPECT_EQ(Shape(array), "5760:0");
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60", "3840/64"}));
}

TEST_F(SegmentArrayEdits, EraseTurnsCoveredRepeatsPlain) {
    CRynMelodyArray array;
    AddCell(array, kBar, 0, {{0, Note(100, 60)}, {1000, Note(100, 62)}});
    AddCell(array, kBar, 1);
    // The repeat has to become plain: left as it was, it would play the note at 0 again inside the
    // erased span. The range returned covers both whole cells, not only the ticks erased.
    EXPECT_EQ(array.EraseRange(960, 3840, false), (KepRange{0, 3840}));
    EXPECT_EQ(Shape(array), "1920:0 1920:0");
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60"}));
}

TEST_F(SegmentArrayEdits, StretchSegmentScalesOrCuts) {
    CRynMelodyArray array;
    AddCell(array, kBar, 0, {{0, Note(480, 60)}, {480, Note(480, 62)}, {1440, Note(100, 64)}});
    // The arguments are position, new length, old length. The first 960 ticks double, so 480 goes
    // to 960, and the note at 1440 behind them moves by the added 960 to 2400.
    array.StretchSegment(0, 1920, 960, false);
    EXPECT_EQ(array.GetTotalLength(), 2880);
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60", "960/62", "2400/64"}));
    // Cutting 1920 to 960 drops the note at 960 instead of squeezing it. The first note is 960
    // long from the doubling above and just fits.
    array.StretchSegment(0, 960, 1920, true);
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60", "1440/64"}));
    EXPECT_EQ(RynGetDuration(*array.GetAt(0)->GetEvent(0)), 960);
}

TEST_F(SegmentArrayEdits, PasteInsideCellsKeepsTheCellCount) {
    CRynMelodyArray array;
    AddCell(array, 2 * kBar, 0, {{0, Note(100, 60)}, {2000, Note(100, 62)}});
    AddCell(array, 2 * kBar, 0, {{100, Note(100, 64)}});
    CRynMelodyArray source;
    AddCell(source, kBar, 0, {{0, Note(3000, 70)}});
    // The pasted bar replaces 1920 to 3840, so the note at 2000 goes. The cell is not split at the
    // paste position, and the second cell keeps its note.
    array.PasteArray(kBar, false, kRes, source);
    EXPECT_EQ(Shape(array), "3840:0 3840:0");
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60", "1920/70", "3940/64"}));

    // Overlay: the existing events win where the source cell is empty.
    CRynMelodyArray empty;
    AddCell(empty, kBar, 1);
    array.PasteArray(0, true, kRes, empty);
    EXPECT_EQ(Events(array).front(), "0/60");
}

TEST_F(SegmentArrayEdits, ConvertMeterKeepsLengths) {
    CRynMelodyArray array;
    AddCell(array, kBar, 0, {{0, Note(100, 60)}});
    AddCell(array, kBar, 0, {{0, Note(100, 62)}});
    AddCell(array, 2 * kBar, 0);
    // An 8/4 bar is 3840 ticks, so the two one-bar cells join into one; no event moves.
    array.ConvertMeter(kFourFour, MakeTimeSigWord(8, 4), kRes);
    EXPECT_EQ(Shape(array), "3840:0 3840:0");
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60", "1920/62"}));

    CRynMelodyArray waltz;
    AddCell(waltz, 1440, 0, {{480, Note(100, 60)}});
    waltz.ConvertMeter(MakeTimeSigWord(3, 4), MakeTimeSigWord(6, 8), kRes);
    EXPECT_EQ(Shape(waltz), "1440:0");
}

TEST_F(SegmentArrayEdits, ShiftKeepsEventsPushedPastTheEnds) {
    CRynMelodyArray array;
    AddCell(array, kBar, 0, {{100, Note(100, 60)}});
    AddCell(array, kBar, 1);
    AddCell(array, kBar, 0, {{1800, Note(100, 62)}});
    RynAdjustParams params{};
    InitAdjustParams(params);
    params.value1 = 300;
    params.value9 = 4;  // transfer to the neighbouring cells
    // The second note would go from 5640 to 5940, past the end at 5760, and is held at the last
    // tick, 5759. Shifting back by 1000 likewise stops the first note at 0, not -600.
    array.ShiftRange(KEP_NONE, KEP_NONE, params, nullptr, nullptr);
    EXPECT_EQ(Events(array), (std::vector<std::string>{"400/60", "5759/62"}));
    params.value1 = -1000;
    array.ShiftRange(KEP_NONE, KEP_NONE, params, nullptr, nullptr);
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60", "4759/62"}));
}

TEST_F(SegmentArrayEdits, JoinSpanAndFlatten) {
    CRynMelodyArray array;
    AddCell(array, kBar, 0, {{0, Note(100, 60)}});
    AddCell(array, kBar, 1);
    AddCell(array, kBar, 0, {{5, Note(100, 62)}});
    // The joined cell runs to the end of the cell holding the span's last tick.
    array.JoinSpan(960, 2 * kBar);
    EXPECT_EQ(Shape(array), "960:0 4800:0");
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60", "3845/62"}));
    array.JoinSpan(4000, 2000);
    EXPECT_EQ(array.GetTotalLength(), 6000);

    CRynMelodyArray mixed;
    AddCell(mixed, 960, 0, {{0, Note(100, 60)}});
    AddCell(mixed, 960, 1);
    AddCell(mixed, 960, 0);
    // The repeat is written out as a note at 960, since one plain cell of 2880 ticks cannot hold a
    // repeat.
    mixed.Flatten(false, true, 0, 0, false, 128, 0, nullptr, nullptr);
    EXPECT_EQ(Shape(mixed), "2880:0");
    EXPECT_EQ(Events(mixed), (std::vector<std::string>{"0/60", "960/60"}));
}

TEST_F(SegmentArrayEdits, MakeAutostyleAndEraseWholeCells) {
    CRynDrumArray array;
    AddCell(array, kBar, 0);
    AddCell(array, kBar, 1);
    AddCell(array, kBar, 0, {{0, Note(10, 36)}});
    // The empty plain cell and the repeat change; the cell with a note is left alone and is not in
    // the returned range.
    EXPECT_EQ(array.MakeAutostyle(true, true), (KepRange{0, 2 * kBar}));
    EXPECT_EQ(Shape(array), "1920:2 1920:2 1920:0");
    EXPECT_EQ(array.EraseRange(100, 200, true), (KepRange{0, kBar}));
    EXPECT_EQ(Shape(array), "1920:0 1920:2 1920:0");
}

TEST_F(SegmentArrayEdits, StretchRangeMovesTheFollowingEvents) {
    CRynMelodyArray array;
    AddCell(array, 4 * kBar, 0, {{0, Note(480, 60)}, {480, Note(480, 62)}, {3000, Note(100, 64)}});
    RynAdjustParams params{};
    InitAdjustParams(params);
    params.value7 = MakeFraction(2, 1);
    params.value10 = CRynSegmentArray::kAdjustLocations | CRynSegmentArray::kAdjustDurations;
    params.value14 = 1;
    // The stretch doubles 960 ticks, so the note at 3000 behind the span moves by the 960 gained
    // to 3960. kAdjustDurations makes the second note 960 long as well.
    array.StretchRange(0, 960, params, nullptr, nullptr);
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60", "960/62", "3960/64"}));
    EXPECT_EQ(RynGetDuration(*array.GetAt(0)->GetEvent(1)), 960);
}

// Every cell of the span stretches about the span's first tick, not about its own start.
TEST_F(SegmentArrayEdits, StretchRangeScalesFromTheSpanStartInEveryCell) {
    CRynMelodyArray array;
    AddCell(array, kBar, 0, {{0, Note(480, 60)}, {960, Note(480, 62)}});
    AddCell(array, kBar, 0, {{960, Note(480, 64)}});
    AddCell(array, kBar, 0);
    RynAdjustParams params{};
    InitAdjustParams(params);
    params.value7 = MakeFraction(1, 2);
    params.value9 = CRynSegment::kTransferEvents;
    params.value10 = CRynSegmentArray::kAdjustLocations;
    // Halving from tick 0 brings the note at 2880 to 1440, out of the second cell into the first.
    // Measured from its own cell it would land at 2400. kTransferEvents lets it cross the cell
    // border.
    array.StretchRange(0, 2 * kBar, params, nullptr, nullptr);
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60", "480/62", "1440/64"}));
    params.value7 = MakeFraction(2, 1);
    array.StretchRange(0, kBar, params, nullptr, nullptr);
    EXPECT_EQ(Events(array), (std::vector<std::string>{"0/60", "960/62", "2880/64"}));
}

TEST_F(SegmentArrayEdits, SwingCountsBeatsFromTheBarsNotFromTheCell) {
    CRynTimeSigArray timeline;
    timeline.Reset(kRes);
    timeline.AppendBars(kFourFour, 2);
    // The second cell starts half a beat into the bar: its first note is an off-beat eighth.
    CRynMelodyArray array;
    AddCell(array, 240, 0);
    AddCell(array, 2 * kBar - 240, 0, {{0, Note(240, 60)}, {240, Note(240, 62)}});
    // The note at 240 moves to 320 and shortens to 160, so it still ends at 480. The note at 480
    // is on the beat and stays. Counted from the cell's start the two would change roles.
    array.SwingizeRange(KEP_NONE, KEP_NONE, true, timeline);
    EXPECT_EQ(Events(array), (std::vector<std::string>{"320/60", "480/62"}));
    EXPECT_EQ(RynGetDuration(*array.GetAt(1)->GetEvent(0)), 160);
    array.SwingizeRange(KEP_NONE, KEP_NONE, false, timeline);
    EXPECT_EQ(Events(array), (std::vector<std::string>{"240/60", "480/62"}));
    EXPECT_EQ(RynGetDuration(*array.GetAt(1)->GetEvent(0)), 240);
}

TEST_F(SegmentArrayEdits, DeleteEventsDropsNotesPushedOutEvenWhenNoneStays) {
    // Each row pushes the note at 1900 to the cell's end or past it: shifted to 2200, rounded to
    // 1920, stretched to 3800. Tick 1920 already belongs to the next cell.
    const struct {
        const char* name;
        uint16_t operation;
        int32_t amount;
        int32_t fraction;
    } cases[] = {
        {"shift later", RYN_ADJUST_SHIFT, 300, 0},
        {"quantize onto the cell end", RYN_ADJUST_QUANTIZE, 0, MakeFraction(1, 2)},
        {"stretch twice as long", RYN_ADJUST_STRETCH, 0, MakeFraction(2, 1)},
    };
    for (const auto& c : cases) {
        CRynMelodyArray array;
        AddCell(array, kBar, 0, {{1900, Note(10, 60)}});
        AddCell(array, kBar, 0, {{100, Note(10, 62)}});
        RynAdjustParams params{};
        InitAdjustParams(params);
        params.operation = c.operation;
        params.value1 = c.amount;
        params.value7 = c.fraction;
        params.value8 = 100;
        params.value9 = CRynSegment::kDeleteEvents;
        params.value10 = CRynSegmentArray::kAdjustLocations;
        KepRange changed;
        if (c.operation == RYN_ADJUST_SHIFT)
            changed = array.ShiftRange(0, kBar, params, nullptr, nullptr);
        else if (c.operation == RYN_ADJUST_QUANTIZE)
            changed = array.QuantizeRange(0, kBar, params, nullptr, nullptr);
        else
            changed = array.StretchRange(0, kBar, params, nullptr, nullptr);
        EXPECT_EQ(Events(array), (std::vector<std::string>{"2020/62"})) << c.name;
        // The span must be reported as changed even though the first cell is now empty, or a
        // caller could not tell that the note went.
        EXPECT_EQ(changed, (KepRange{0, kBar})) << c.name;
    }
}

// A part that follows its chords keeps humanized events between the chord changes, also in
// a cell that starts after the first and where the chord changes inside the cell.
TEST_F(SegmentArrayEdits, HumanizeKeepsEventsBetweenTheLinkedChangesInEveryCell) {
    constexpr int32_t kChange = kBar + 2 * kRes;  // half way through the second bar
    // The note starts just 10 ticks after the chord change at 2880, so a random move to the left
    // would soon cross it if nothing held it.
    constexpr int32_t kPlaced = kChange + 10;
    CKepSortIndex changes;
    for (const int32_t tick : {0, kBar, kChange, 2 * kBar})
        changes.Append(tick);
    bool moved = false;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        CRynMelodyArray array;
        AddCell(array, kBar, 0);
        AddCell(array, kBar, 0, {{kPlaced - kBar, Note(100, 60)}});
        RynAdjustParams params{};
        InitAdjustParams(params);
        params.value7 = MakeFraction(1, 1);  // up to about a quarter either way
        params.value9 = CRynSegment::kLimitEvents;
        params.value10 = CRynSegmentArray::kAdjustLocations;
        KepSeedRandom(seed);
        array.HumanizeRange(KEP_NONE, KEP_NONE, params, nullptr, nullptr, &changes);
        ASSERT_EQ(array.GetAt(1)->GetCount(), 1) << "seed " << seed;
        // Event times count from the cell's start while the changes count from the array's, so the
        // bar is added before comparing.
        const int32_t tick = kBar + array.GetAt(1)->GetTime(0);
        EXPECT_GE(tick, kChange) << "seed " << seed;
        EXPECT_LT(tick, 2 * kBar) << "seed " << seed;
        moved = moved || tick != kPlaced;
    }
    // Without this check the test would also pass if humanizing moved nothing.
    EXPECT_TRUE(moved);
}

TEST_F(SegmentArrayEdits, VelocityGradientRunsOverTheWholeSpan) {
    CRynMelodyArray array;
    for (int bar = 0; bar < 4; ++bar)
        AddCell(array, kBar, 0, {{0, Note(100, 60, 64)}});
    const CKepEventKernel last = Note(1, 62, 64);
    // The extra note sits on tick 7679, the last of the span, where the gradient must reach 120
    // exactly.
    array.GetAt(3)->Insert(kBar - 1, &last, false);
    // A gradient worked out cell by cell would start again at 20 in each bar.
    array.VelocitizeRange(0, 4 * kBar, 2, 20, 120, 64, 64);
    std::vector<int32_t> velocities;
    for (int i = 0; i < array.GetCount(); ++i)
        for (int k = 0; k < array.GetAt(i)->GetCount(); ++k)
            velocities.push_back(RynGetValue(*array.GetAt(i)->GetEvent(k), RYN_ATTR_VELOCITY));
    // MulDiv(100, t, 7679) + 20 at t = 0, 1920, 3840, 5760 and the span's last tick.
    EXPECT_EQ(velocities, (std::vector<int32_t>{20, 45, 70, 95, 120}));
}

TEST_F(SegmentArrayEdits, CopyEventsFromAnotherArray) {
    CRynDrumArray source;
    AddCell(source, kBar, 0, {{0, Note(10, 36)}, {1000, Note(10, 38)}});
    CRynDrumArray target;
    AddCell(target, 960);
    AddCell(target, 2 * kBar);
    // Offset 480 is added to each source tick. The copy crosses cells of the target: 1480 lands in
    // the second one, at 520 from its start, and no cell changes length.
    target.CopyEventsFrom(source, KEP_NONE, KEP_NONE, 480);
    EXPECT_EQ(Events(target), (std::vector<std::string>{"480/36", "1480/38"}));
    EXPECT_EQ(Shape(target), "960:0 3840:0");
}

TEST_F(KindArrays, ClassesByKind) {
    for (int32_t kind = 0; kind < 7; ++kind) {
        // The added 0x400 bit must not change the kind: the array made reports the plain number.
        auto array = RynCreateKindArray(kind | 0x400);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->GetKind(), kind);
        EXPECT_STREQ(array->GetClassName(), RynGetKindArrayClass(kind)->name);
        EXPECT_TRUE(array->IsOfSegmentClass(array->CreateSegment().get()));
    }
    // Kinds run from 0 to 6, and the first number past them gives null instead of a default array.
    EXPECT_EQ(RynCreateKindArray(7), nullptr);
    EXPECT_EQ(GetKindTraits(0x0402), GetKindTraits(2));
    EXPECT_EQ(GetKindTraits(3), GetKindTraits(1));
    EXPECT_FALSE(RynKindIsValid(255));
}

}  // namespace
