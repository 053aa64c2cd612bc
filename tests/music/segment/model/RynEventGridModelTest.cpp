/*
 * Checks the grid models that turn a segment's events into rows and rectangles, find them under
 * the mouse and edit the selected ones. The fixture's segment, layout and model are shared within
 * a test: notes go into the segment, the model changes them, and the result is read back as text
 * and as a list of selected indices. Numbers in that text are hexadecimal, so a tick of 144
 * appears as 90. Selection is held both as a flag on the event and as the model's index list, and
 * the two must be kept in step. The drum model is tested alone, with rows taken from a kit instead
 * of a pitch range.
 */
#include "SegmentModelFixture.h"

#include "music/segment/model/RynDrumGridModel.h"

namespace {

using GridModelTest = SegmentModelFixture;

std::vector<int32_t> Selection(const CRynEventGridModel& model)
{
    return model.GetSelection();
}

TEST_F(GridModelTest, SelectionListFollowsInsertionsAndRemovals)
{
    AddNote(0, 36, 60, 100, true);
    AddNote(144, 36, 62, 100, false);
    AddNote(288, 36, 64, 100, true);
    EXPECT_EQ(Selection(model), (std::vector<int32_t>{0, 2}));
    // A selected note inserted first raises every listed index.
    CRynSegmentEvent note;
    note.MakeNote(10, 61, 90);
    note.GetOwnedKernel()->SetFlags(kSegFlagSelected, true);
    model.InsertEvent(0, *note.GetKernel());
    EXPECT_EQ(Selection(model), (std::vector<int32_t>{0, 1, 3}));
    // Removing index 1 drops it and lowers those above.
    segment.RemoveAt(1);
    // The segment was changed behind the model's back, so the list must be told: KEP_NONE as the
    // new index means the event is gone, and old index 3 becomes 2.
    model.UpdateSelectionIndex(1, KEP_NONE);
    EXPECT_EQ(Selection(model), (std::vector<int32_t>{0, 2}));
    // Re-flag of one index.
    segment.SetFlagsAt(1, kSegFlagSelected, true);
    // Passing the same index twice makes the model read the flag again at that place and add the
    // index to its list.
    model.UpdateSelectionIndex(1, 1);
    EXPECT_EQ(Selection(model), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(model.SelectAll(false));
    EXPECT_TRUE(Selection(model).empty());
    // The return value tells whether anything changed, so clearing an empty selection gives false.
    EXPECT_FALSE(model.SelectAll(false));
}

TEST_F(GridModelTest, MelodyRowsCoverTheRangeAndRefuseOtherPitches)
{
    EXPECT_EQ(layout.GetRows(), 13);
    // Labels run from the top row down, whereas row numbers count up from the bottom: pitch 60 is
    // row 0 and pitch 72 is row 12.
    EXPECT_EQ(layout.GetRowLabels().front(), "C5");
    EXPECT_EQ(model.PitchToRow(59), KEP_NONE);
    EXPECT_EQ(model.PitchToRow(73), KEP_NONE);
    EXPECT_EQ(model.PitchToRow(72), 12);
    EXPECT_EQ(model.RowToPitch(0), 60);
    CRynSegmentEvent low;
    low.MakeNote(10, 59, 100);
    EXPECT_FALSE(model.AcceptsEvent(*low.GetKernel()));
    CRynSegmentEvent inside;
    inside.MakeNote(10, 66, 100);
    EXPECT_TRUE(model.AcceptsEvent(*inside.GetKernel()));
    // Sizes: 24 rows in the height at 100 %, 12 at 200 %.
    EXPECT_EQ(model.GetRowHeight(480, 13, 100), 20);
    EXPECT_EQ(model.GetRowHeight(480, 13, 200), 40);
    EXPECT_EQ(model.GetHeaderWidth(20, 1000, 13), 90);
    EXPECT_EQ(model.GetHeaderWidth(20, 500, 13), 50);

    // A model that was never given a range has no rows, so even pitch 60 must not map to one.
    CRynMelodyGridModel unset;
    for (int pitch : {0, 60, 127})
        EXPECT_EQ(unset.PitchToRow(pitch), KEP_NONE);
}

TEST_F(GridModelTest, ShapesAndHitsFindTheEventDrawnLast)
{
    AddNote(0, 144, 60);
    AddNote(72, 144, 60);
    const KepRect client{0, 0, 916, 530};
    // Tick 0 at x 50, tick 144 at x 150; row 0 spans y 136..146.
    const CKepQuadril shape = model.GetEventShape(*segment.GetEvent(0), 0, 0, 0);
    EXPECT_EQ(shape.GetBoundingRect(), (KepRect{50, 136, 150, 146}));
    EXPECT_EQ(model.EventAtPoint(60, 140, client, 0, 0), 0);
    // The second note starts at tick 72, which is x 100, so x 120 lies in both notes and the later
    // one wins.
    EXPECT_EQ(model.EventAtPoint(120, 140, client, 0, 0), 1);
    EXPECT_EQ(model.EventAtPoint(120, 120, client, 0, 0), KEP_NONE);
    EXPECT_EQ(model.EventAtPoint(-1, 140, client, 0, 0), KEP_NONE);

    // Just the second note is selected, spanning x 100 to 200. Handle 0 stands for its body and
    // handle 4 for its right edge; the last probe, at x 60, touches the unselected first note and
    // therefore misses.
    model.SetSelected(1, true);
    RynGridHit hit;
    ASSERT_TRUE(model.HitTestSelection(hit, 150, 141, client, 0, 0, 3));
    EXPECT_EQ(hit.index, 1);
    EXPECT_EQ(hit.handle, 0);
    ASSERT_TRUE(model.HitTestSelection(hit, 200, 141, client, 0, 0, 3));
    EXPECT_EQ(hit.handle, 4);
    EXPECT_EQ(hit.attribute, RYN_ATTR_DURATION);
    // The top middle handle is not offered for notes.
    ASSERT_TRUE(model.HitTestSelection(hit, 150, 136, client, 0, 0, 3));
    EXPECT_EQ(hit.handle, 0);
    EXPECT_FALSE(model.HitTestSelection(hit, 60, 140, client, 0, 0, 3));
}

TEST_F(GridModelTest, MoveLimitsKeepTheSelectionInsideTheSegmentAndTheRows)
{
    AddNote(36, 36, 62, 100, true);
    AddNote(288, 72, 70, 100, true);
    // The four limits are distances the selection may travel, not positions. The earliest start
    // (36) bounds the way left, and the lowest row (2) the way down. To the right the latest
    // start, 288, may go to 1134, one grid step before the end at 1152; durations do not count.
    const KepRect limits = model.GetMoveLimits();
    EXPECT_EQ(limits.left, 36);
    EXPECT_EQ(limits.top, 2);                 // 13 - 10 - 1
    EXPECT_EQ(limits.right, 1152 - 18 - 288); // grid step 18
    EXPECT_EQ(limits.bottom, 2);
    model.SelectAll(false);
    // With nothing selected all four distances are zero, so a drag cannot move anything.
    EXPECT_EQ(model.GetMoveLimits(), (KepRect{}));
}

TEST_F(GridModelTest, ResizeLimitsKeepDurationsBetweenOneTickAndTheSegmentLength)
{
    // The note has 100 ticks and sits on row 2 of 13. It can therefore lose 99 ticks, grow by 1152
    // - 100 = 1052, and reach 13 - 2 - 1 = 10 rows up or 2 rows down.
    AddNote(1000, 100, 62, 100, true);
    const struct {
        int handle;
        KepRect limits;
    } cases[] = {
        {4, {99, 0, 1052, 0}},            // right edge: shorten to 1, lengthen to the length
        {8, {1000, 0, 99, 0}},            // left edge: start at 0 at most, keep 1 tick
        {2, {0, 10, 0, 0}},               // top: up to the top row, never below its own bottom
        {6, {0, 0, 0, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.GetResizeLimits(c.handle), c.limits) << "handle " << c.handle;
}

TEST_F(GridModelTest, FirstDragStepBringsASingleOffGridEventOntoTheGrid)
{
    AddNote(40, 36, 62, 100, true); // grid step 18: 40 lies between 36 and 54
    const KepRect limits = model.GetMoveLimits();
    // The mouse went from 40 to 55, a raw delta of 15; the result is cut to 14 so that the note
    // lands on 54 and not on 55.
    EXPECT_EQ(model.ComputeDragTickDelta(0, 55, 40, limits), 14);   // to 54, then 1 short of 18 more
    EXPECT_EQ(model.ComputeDragTickDelta(0, 73, 40, limits), 32);   // 14 + 18
    EXPECT_EQ(model.ComputeDragTickDelta(0, 35, 40, limits), -4);   // back to 36
    EXPECT_EQ(model.ComputeDragTickDelta(0, 0, 40, limits), -40);   // held to the left limit
    EXPECT_EQ(model.ComputeDragTickDelta(6, 80, 40, limits), 0);    // vertical handle
    AddNote(100, 36, 64, 100, true);
    // With two events selected there is no single start to align, so the raw 19 ticks become one
    // whole grid step of 18 and the notes keep their offsets from the grid.
    EXPECT_EQ(model.ComputeDragTickDelta(0, 59, 40, model.GetMoveLimits()), 18);
    EXPECT_EQ(model.ComputeKeyStep(true, false, false), 18);
}

TEST_F(GridModelTest, MoveCopyAndResizeRewriteTheSegmentText)
{
    AddNote(0, 36, 60, 100, true);
    AddNote(144, 36, 64, 90, false);
    const std::string before = Text();
    model.MoveSelection(18, 2, false);
    EXPECT_EQ(Text(), "480,0|12,34120001,24,3E,64|90,34120001,24,40,5A");
    EXPECT_EQ(Selection(model), (std::vector<int32_t>{0}));
    // Copying leaves the original at 18 and adds a new event at 18 + 144 = 162 (A2). The selected
    // flag passes to the copy, so the edits that follow act on the copy alone.
    model.MoveSelection(144, 0, true);
    EXPECT_EQ(Text(), "480,0|12,34120001,24,3E,64|90,34120001,24,40,5A|A2,34120001,24,3E,64");
    EXPECT_EQ(Selection(model), (std::vector<int32_t>{2}));
    EXPECT_FALSE(segment.TestFlagsAt(0, kSegFlagSelected));
    // The right edge moves by 36, making the duration 72. Then the left edge moves by 18, which
    // raises the start to 180 (B4) and shortens the duration to 54 (36 in hexadecimal).
    model.ResizeSelection(4, 36, 0);
    model.ResizeSelection(8, 18, 0);
    EXPECT_EQ(Text(), "480,0|12,34120001,24,3E,64|90,34120001,24,40,5A|B4,34120001,36,3E,64");
    EXPECT_NE(before, Text());
}

// Select All takes notes outside the part's range too (recorded or imported there); moving the
// selection up or down moves those in time only, and the others by their rows.
TEST_F(GridModelTest, ANoteWithoutARowMovesOnlyInTimeWithTheSelection)
{
    AddNote(0, 36, 60, 100, true);
    AddNote(36, 36, 40, 100, true);
    model.MoveSelection(18, 1, false);
    // Pitch 40 (28) lies below the lowest row, so it keeps its pitch while its tick goes from 36
    // to 54; the other note rises from 60 to 61.
    EXPECT_EQ(Text(), "480,0|12,34120001,24,3D,64|36,34120001,24,28,64");
    model.MoveSelection(0, -1, false);
    EXPECT_EQ(Text(), "480,0|12,34120001,24,3C,64|36,34120001,24,28,64");
}

TEST_F(GridModelTest, VelocityStepsOfSevenStayInsideOneTo127AndSkipSilentEvents)
{
    AddNote(0, 36, 60, 5, true);
    AddNote(36, 36, 61, 125, true);
    AddNote(72, 36, 62, 0, true);
    EXPECT_TRUE(model.ChangeVelocity(false));
    // 5 - 7 is held at 1 and 125 - 7 gives 118 (76). Velocity 0 marks a silent event and must stay
    // 0, or the step would make it sound.
    EXPECT_EQ(Text(), "480,0|0,34120001,24,3C,1|24,34120001,24,3D,76|48,34120001,24,3E,0");
    model.ChangeVelocity(true);
    model.ChangeVelocity(true);
    // Two steps up take 1 to 15 (F), not back to 5, because the clamp lost the difference; 118
    // reaches 125 and is then held at 127.
    EXPECT_EQ(Text(), "480,0|0,34120001,24,3C,F|24,34120001,24,3D,7F|48,34120001,24,3E,0");
    EXPECT_EQ(Selection(model), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(GridModelTest, DeleteRemovesTheSelectionAndPasteSelectsTheNewEvents)
{
    AddNote(0, 36, 60, 100, true);
    AddNote(36, 36, 61, 100, false);
    AddNote(72, 36, 62, 100, true);
    EXPECT_EQ(model.GetSelectionBar(), 1);
    model.DeleteSelection();
    EXPECT_EQ(Text(), "480,0|24,34120001,24,3D,64");
    EXPECT_FALSE(model.HasSelection());
    CRynMelodySegment clip;
    clip.SetLength(1152, kRes);
    CRynSegmentEvent note;
    note.MakeNote(18, 65, 80);
    clip.Insert(600, note.GetKernel(), false);
    // The clip's note is not flagged, yet it ends up selected. It keeps its tick of 600 (258),
    // which falls in bar 2 as a bar has 576 ticks and bars count from 1.
    model.PasteEvents(clip);
    EXPECT_EQ(Text(), "480,0|24,34120001,24,3D,64|258,34120001,12,41,50");
    EXPECT_EQ(Selection(model), (std::vector<int32_t>{1}));
    EXPECT_EQ(model.GetSelectionBar(), 2);
}

TEST_F(GridModelTest, SelectByCriteriaReplacesAddsOrKeeps)
{
    AddNote(0, 36, 60, 50, true);
    AddNote(36, 72, 61, 100, false);
    AddNote(600, 36, 62, 110, false);
    RynSelectCriteria byVelocity;
    byVelocity.criterion = 4;
    byVelocity.lowestVelocity = 90;
    // Mode 1 replaces the selection, so the first note, with velocity 50, is dropped although it
    // was selected before.
    byVelocity.mode = 1;
    EXPECT_TRUE(model.SelectByCriteria(byVelocity));
    EXPECT_EQ(Selection(model), (std::vector<int32_t>{1, 2}));
    RynSelectCriteria early;
    early.criterion = 1;
    early.toTick = 576;
    // Mode 3 keeps just those already selected that also match: the note at 600 goes, and the note
    // at 0 matches but is not brought back.
    early.mode = 3;
    EXPECT_TRUE(model.SelectByCriteria(early));
    EXPECT_EQ(Selection(model), (std::vector<int32_t>{1}));
    RynSelectCriteria row;
    row.criterion = 5;
    row.row = 0;
    // Mode 2 adds the matches to the selection. Repeating the call finds row 0 selected already
    // and returns false.
    row.mode = 2;
    EXPECT_TRUE(model.SelectByCriteria(row));
    EXPECT_EQ(Selection(model), (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(model.SelectByCriteria(row));
}

TEST_F(GridModelTest, CreationToolMakesOneGridStepAtTheRowsPitch)
{
    SegmentViewSettings view = layout.GetView();
    view.grid = 0; // eighths
    layout.SetView(view, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, nullptr);
    auto event = model.CreateToolEvent(RYN_SEG_NOTE, 4);
    ASSERT_NE(event, nullptr);
    std::string text;
    event->ToText(text);
    // An eighth is 72 ticks (48), row 4 is pitch 64 (40), and the velocity is 100 (64).
    EXPECT_EQ(text, "34120001,48,40,64");
    // A melody grid makes no drum beats, so callers must be ready for a null result.
    EXPECT_EQ(model.CreateToolEvent(RYN_SEG_DRUM_BEAT, 4), nullptr);
    EXPECT_EQ(model.GetToolCursor(RYN_SEG_BEND_NOTE), 8339);
}

TEST_F(GridModelTest, SlideNotesReachTheRowsOfTheirInterval)
{
    CRynSegmentEvent slide;
    slide.MakeSlideNote(144, 66, 100, -3, 10);
    // The qualified call runs the base class version, giving the rectangle without the slide's
    // reach for comparison.
    const KepRect plain = model.CRynEventGridModel::GetEventRect(*slide.GetKernel(), 0, 0, 0);
    const KepRect reach = model.GetEventRect(*slide.GetKernel(), 0, 0, 0);
    EXPECT_EQ(reach.top, plain.top);
    // Rows are 10 pixels high, so an interval of -3 extends the rectangle 30 pixels downwards and
    // leaves the top alone.
    EXPECT_EQ(reach.bottom, plain.bottom + 30);
    CRynSegmentEvent level;
    level.MakeSlideNote(144, 66, 100, 0, 10);
    const KepRect both = model.GetEventRect(*level.GetKernel(), 0, 0, 0);
    // An interval of 0 has no direction, so one row is added on either side.
    EXPECT_EQ(both.top, plain.top - 10);
    EXPECT_EQ(both.bottom, plain.bottom + 10);
}

TEST(DrumGridModel, KitRowsInKitOrderWithNamesCutAndNumberedFallbacks)
{
    CRynDrumGridModel model;
    CRynSegmentEvent kit;
    const uint8_t drums[] = {36, 38, 42, 46, 49};
    kit.MakeDrumKit(5, drums);
    EXPECT_EQ(model.SetPartSetting(kit.GetKernel()), 5);
    // An empty name makes the model fall back to a numbered label, and the 40 letters for pitch 38
    // test the cut at 30.
    model.SetDrumNamer([](int pitch, const RynPartRecord*) {
        return pitch == 36 ? std::string("Kick") : pitch == 38 ? std::string(40, 'S') : std::string();
    });
    std::vector<std::string> labels;
    std::vector<uint8_t> values;
    model.BuildRows(labels, values, nullptr);
    EXPECT_EQ(labels, (std::vector<std::string>{"Kick", std::string(30, 'S'), "Drum #42", "Drum #46", "Drum #49"}));
    EXPECT_EQ(values, (std::vector<uint8_t>{36, 38, 42, 46, 49}));
    EXPECT_EQ(model.PitchToRow(42), 2);
    // Pitch 40 lies between kit drums 38 and 42 but is not in the kit; rows come from the kit's
    // list, not from a range.
    EXPECT_EQ(model.PitchToRow(40), KEP_NONE);
    CRynSegmentEvent beat;
    beat.MakeDrumBeat(10, 40, 100);
    EXPECT_FALSE(model.AcceptsEvent(*beat.GetKernel()));
    // At 100 % a drum row takes a twelfth of the height, 480 / 12 = 40, twice the 20 of a melody
    // row.
    EXPECT_EQ(model.GetRowHeight(480, 5, 100), 40);
    EXPECT_EQ(model.GetHeaderWidth(40, 600, 5), 100);
}

} // namespace

namespace {

TEST_F(GridModelTest, QuantizeMovesTheSelectedNotesOntoTheGridAndKeepsThemSelected)
{
    AddNote(40, 36, 60, 100, true);
    AddNote(150, 36, 62, 100, false);
    AddNote(300, 36, 64, 100, true);
    RynAdjustRequest quantize;
    quantize.code = 3;
    quantize.values[0] = 0x00010002; // an eighth
    quantize.values[1] = 100;        // full strength
    quantize.values[2] = 1;          // locations
    quantize.values[4] = 1;          // keep inside the segment
    ASSERT_TRUE(model.AdjustSelection(quantize, 1));
    // At full strength 40 goes to the nearest multiple of 72, which is 72 (48), and 300 goes to
    // 288 (120). The unselected note stays at 150 (96), off the grid.
    EXPECT_EQ(Text(), "480,0|48,34120001,24,3C,64|96,34120001,24,3E,64|120,34120001,24,40,64");
    EXPECT_EQ(Selection(model), (std::vector<int32_t>{0, 2}));
    RynAdjustRequest unknown;
    unknown.code = 9;
    EXPECT_FALSE(model.AdjustSelection(unknown, 1));
}

} // namespace
