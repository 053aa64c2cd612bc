#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "music/segment/model/RynEventGridModel.h"
#include "music/settings/RynSegmentSettings.h"
#include "platform/ui/VrxMessageBox.h"

#include <algorithm>

namespace {

using segtest::Harness;

int Count(const std::vector<uint16_t>& codes, uint16_t code)
{
    return int(std::count(codes.begin(), codes.end(), code));
}

TEST(SegmentEditorKeys, HeldRightMovesByGridStepsInOneUndoStep)
{
    Harness h;
    h.AddNote(40, 36, 62);
    h.Load();
    h.Press(h.At(50, 62));
    h.Release(h.At(50, 62));
    h.Grid()->setFocus();
    // Three key repeats, then the release ends the edit.
    QTest::keyPress(h.Grid(), Qt::Key_Right);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(h.Grid(), &repeat);
    QApplication::sendEvent(h.Grid(), &repeat);
    QTest::keyPress(h.Grid(), Qt::Key_Up); // ignored while Right is held
    QTest::keyRelease(h.Grid(), Qt::Key_Right);
    KepDeliverPosted();
    EXPECT_EQ(h.Text(), "480,0|60,34120001,24,3E,64"); // 40 -> 48 -> 72 -> 96
    EXPECT_EQ(h.host.steps.size(), 1u);
    EXPECT_EQ(Count(h.host.codes, CRynSegmentCtrl::kSegmentChanged), 1);
}

TEST(SegmentEditorKeys, ShiftArrowsResizeDeleteRemovesAndVelocityCommandsStep)
{
    Harness h;
    h.AddNote(0, 30, 60, 125);
    h.AddNote(144, 36, 64, 5);
    h.Load();
    h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
    KepDeliverPosted();
    h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdLouder);
    EXPECT_EQ(h.Text(), "480,0|0,34120001,1E,3C,7F|90,34120001,24,40,C");
    h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdSofter);
    h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdSofter);
    EXPECT_EQ(h.Text(), "480,0|0,34120001,1E,3C,71|90,34120001,24,40,1");
    // One note selected, off the grid: Shift+Right first lengthens 30 to 48.
    h.Press(h.At(500, 70));
    h.Release(h.At(500, 70));
    h.Press(h.At(10, 60));
    h.Release(h.At(10, 60));
    h.Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(h.Text(), "480,0|0,34120001,30,3C,71|90,34120001,24,40,1");
    h.Key(Qt::Key_Delete);
    EXPECT_EQ(h.Text(), "480,0|90,34120001,24,40,1");
    EXPECT_EQ(h.host.steps.size(), 5u);
    for (int i = 0; i < 5; ++i)
        h.Undo();
    EXPECT_EQ(h.Text(), "480,0|0,34120001,1E,3C,7D|90,34120001,24,40,5");
}

TEST(SegmentEditorKeys, SelectAllDrawsTheNotesOfTheShownRowsAndPassesOverTheOthers)
{
    // The grid shows pitches 60-72 and the drums of its kit; a note outside them is still part of
    // the segment, so Select All takes it, and painting must pass over it.
    for (const bool drums : {false, true}) {
        SCOPED_TRACE(drums ? "drums" : "melody");
        Harness h(drums);
        h.AddNote(0, 30, drums ? 36 : 60);
        h.AddNote(96, 30, drums ? 81 : 90);
        h.Load();
        h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
        KepDeliverPosted();
        EXPECT_EQ(h.Grid()->Model().GetSelection().size(), 2u);
        (void)h.Grid()->grab();
        h.Key(Qt::Key_Delete);
        EXPECT_EQ(h.Text(), "480,0");
    }
}

TEST(SegmentEditorKeys, TabStepsThroughTheEventsAndWrapsAround)
{
    Harness h;
    h.AddNote(0, 36, 60);
    h.AddNote(144, 36, 62);
    h.AddNote(288, 36, 64);
    h.Load();
    h.Press(h.At(10, 60));
    h.Release(h.At(10, 60));
    h.Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{2}));
    h.Key(Qt::Key_Tab);
    EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{0}));
}

// Tab to an event out of view brings it in whole, half a quarter note from the edge it comes
// in at: from the right its end stands there, from the left its start.
TEST(SegmentEditorKeys, TabBringsTheNextEventInWholeNearTheEdgeItComesFrom)
{
    Harness h(false, 400, 300);
    h.AddNote(0, segtest::kRes, 62);
    h.AddNote(6 * segtest::kRes, segtest::kRes, 64);
    h.Load();
    SegmentViewSettings view = DefaultSegmentView();
    view.horizontalZoom = 400;
    h.editor->ApplyViewSettings(view, 0x000000, 0xFFFFFF);
    const CRynSegmentLayout& layout = h.Layout();
    ASSERT_GT(layout.GetRangeX(), 0);
    h.editor->ScrollTo(0, h.Grid()->GetScrollY());
    h.Press(h.At(segtest::kRes / 2, 62));
    h.Release(h.At(segtest::kRes / 2, 62));
    ASSERT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{0}));
    const int32_t q = layout.TicksToPixels(segtest::kRes / 2);
    h.Key(Qt::Key_Tab);
    ASSERT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{1}));
    const int32_t end = layout.TickToViewX(7 * segtest::kRes, h.Grid()->GetScrollX());
    EXPECT_NEAR(end, h.Grid()->width() - q, 2);
    h.Key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{0}));
    EXPECT_NEAR(layout.TickToViewX(0, h.Grid()->GetScrollX()), q, 2);
}

// Moving with the arrows, the view follows once more of the selection lies beyond the edge it
// moves to than inside the view: a long note reaching past the right edge pulls the view along
// at once, a short one well inside leaves it.
TEST(SegmentEditorKeys, TheViewFollowsAKeyMoveWhenMostOfTheSelectionIsBeyondTheEdge)
{
    const struct {
        int32_t duration;
        bool follows;
    } cases[] = {{8 * segtest::kRes, true}, {segtest::kRes / 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        Harness h(false, 400, 300);
        h.AddNote(2 * segtest::kRes, c.duration, 64);
        h.Load();
        SegmentViewSettings view = DefaultSegmentView();
        view.horizontalZoom = 400;
        h.editor->ApplyViewSettings(view, 0x000000, 0xFFFFFF);
        const CRynSegmentLayout& layout = h.Layout();
        ASSERT_GT(layout.GetRangeX(), 0);
        // The note starts a third of the way into the grid.
        const int32_t start = layout.TickToX(2 * segtest::kRes) - h.Grid()->width() / 3;
        h.editor->ScrollTo(start - start % layout.GetUnitX(), h.Grid()->GetScrollY());
        h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
        const int32_t before = h.Grid()->GetScrollX();
        const int32_t tickBefore = h.editor->GetSegment()->GetTime(0);
        h.Key(Qt::Key_Right);
        const int32_t moved = h.editor->GetSegment()->GetTime(0) - tickBefore;
        ASSERT_GT(moved, 0);
        if (c.follows)
            EXPECT_NEAR(h.Grid()->GetScrollX() - before, layout.TicksToPixels(moved), layout.GetUnitX());
        else
            EXPECT_EQ(h.Grid()->GetScrollX(), before);
    }
}

// Undo and redo hand back the selection they restore; an event of it outside the view is
// brought in, with its start half a quarter note from the left edge, and one in view stays put.
TEST(SegmentEditorKeys, UndoBringsTheRestoredSelectionIntoView)
{
    const struct {
        bool scrolledRight;
        int index;
        bool moves;
    } cases[] = {
        {false, 1, true},  // the note in the second bar, off to the right
        {true, 0, true},   // the first note, off to the left
        {false, 0, false}, // already in view
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.index << (c.scrolledRight ? " from the right" : ""));
        Harness h(false, 400, 300);
        h.AddNote(0, 72, 62);
        h.AddNote(5 * segtest::kRes, 72, 64);
        h.Load();
        SegmentViewSettings view = DefaultSegmentView();
        view.horizontalZoom = 400;
        h.editor->ApplyViewSettings(view, 0x000000, 0xFFFFFF);
        const CRynSegmentLayout& layout = h.Layout();
        ASSERT_GT(layout.GetRangeX(), 0);
        h.editor->ScrollTo(c.scrolledRight ? layout.GetMaxScrollX() : 0, 0);
        const int32_t before = h.Grid()->GetScrollX();
        const std::vector<int32_t> selection {c.index};
        CRynMelodySegment copy;
        copy.Copy(*h.editor->GetSegment(), false);
        h.editor->ReplaceSegment(&copy, &selection);
        const int32_t tick = h.editor->GetSegment()->GetTime(c.index);
        const int32_t x = layout.TickToViewX(tick, h.Grid()->GetScrollX());
        EXPECT_GE(x, 0);
        EXPECT_LT(x, layout.GetGridRect().Width());
        if (c.moves)
            EXPECT_NEAR(x, layout.GetZ(), layout.GetUnitX());
        else
            EXPECT_EQ(h.Grid()->GetScrollX(), before);
    }
}

TEST(SegmentEditorClipboard, CopyAtOneBarPastesAtTheSamePlaceInAnother)
{
    Harness h;
    h.AddNote(40, 36, 62);
    h.Load(1);
    h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
    h.editor->CopySelection(false);
    h.editor->SetCursor(2);
    ASSERT_TRUE(h.editor->Paste());
    EXPECT_EQ(h.Text(), "480,0|28,34120001,24,3E,64|268,34120001,24,3E,64");
    EXPECT_TRUE(h.editor->asked.empty());
}

TEST(SegmentEditorClipboard, BadOrForeignTextGivesItsMessageAndChangesNothing)
{
    Harness h;
    h.AddNote(40, 36, 62);
    h.Load(1);
    const std::string before = h.Text();
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"5,0|0,35120001,24,2A,64", "Cannot paste events. They have been cut or copied from a different type"},
        {"4,0|0,34120001,24,3E,6400", "Cannot paste events. The cut or copied data is not recognised."},
        {"4,0|0,34120001,0,3E,64", "Cannot paste events. The cut or copied data is not recognised."},
        {"4,zz|0,34120001,24,3E,64", "Cannot paste events. The cut or copied data is not recognised."},
        {"garbage", "Cannot paste events. The cut or copied data is not recognised."},
    };
    for (const auto& c : cases) {
        h.editor->asked.clear();
        RynPutSegmentClipboardText(c.text);
        EXPECT_FALSE(h.editor->Paste()) << c.text;
        ASSERT_EQ(h.editor->asked.size(), 1u) << c.text;
        EXPECT_EQ(h.editor->asked[0].rfind(c.message, 0), 0u) << h.editor->asked[0];
        EXPECT_EQ(h.editor->askedTypes.back(), uint32_t(MB_OK)) << "a plain notice with OK";
        EXPECT_EQ(h.Text(), before);
    }
    // Out of the segment's span: asked, and No keeps everything.
    h.editor->asked.clear();
    RynPutSegmentClipboardText("4,0|900,34120001,24,3E,64");
    EXPECT_FALSE(h.editor->Paste());
    ASSERT_EQ(h.editor->asked.size(), 1u);
    EXPECT_EQ(h.editor->asked[0].rfind("Some events are out of range.", 0), 0u);
    EXPECT_EQ(h.editor->askedTypes.back(), uint32_t(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(h.Text(), before);
    EXPECT_TRUE(h.host.steps.empty());
}

} // namespace

namespace {

TEST(SegmentEditorCommands, ChangeToTurnsTheSelectedNotesIntoAnotherKindInOneStep)
{
    segtest::Harness h;
    h.AddNote(0, 36, 60);
    h.AddNote(144, 36, 62);
    h.Load();
    CRynSegmentEvent defaults;
    const int32_t values[12] = {100, 0, 0, 0, 0x00010008, 0, 0, 0, 0, 2, 3, 0};
    defaults.MakeToolDefaults(values);
    h.editor->SetToolState(nullptr, defaults.GetKernel());
    h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
    // The second kind the melody segment lists: Dynamic Note.
    h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdFirstChange + 2);
    const std::string text = h.Text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 2);
    EXPECT_EQ(text.find("34120001"), std::string::npos) << text;
    EXPECT_NE(text.find("34140003"), std::string::npos) << text;
    ASSERT_EQ(h.host.steps.size(), 1u);
    h.Undo();
    EXPECT_EQ(h.Text(), "480,0|0,34120001,24,3C,64|90,34120001,24,3E,64");
}

} // namespace

namespace {

// Tool command 60017 + i and change command 60025 + i both name the melody segment's kind i;
// the selection tool's command and ids past the segment's kinds name none.
TEST(SegmentEditorCommands, ToolAndChangeCommandsNameTheSegmentsKindsInOrder)
{
    segtest::Harness h;
    h.Load();
    const CRynSegmentDataCtrl& grid = *h.editor->GetGrid();
    const int count = h.segment->GetEventKindCount();
    ASSERT_GE(count, 2);
    for (int i = 0; i < count; ++i) {
        uint32_t kind = 0;
        int icon = 0;
        h.segment->GetEventKindAt(i, kind, icon);
        EXPECT_EQ(grid.ToolCommandToKind(60017 + i), kind) << i;
        EXPECT_EQ(grid.ChangeCommandToKind(60025 + i), kind) << i;
        // The tool the command picks is the kind it names.
        ASSERT_TRUE(h.editor->ExecuteCommand(60017 + i));
        EXPECT_EQ(h.editor->GetCurrentTool(), kind) << i;
    }
    for (int id : {60016, 60024, 60017 + count, 60025 + count, 0})
        EXPECT_EQ(grid.ToolCommandToKind(id) | grid.ChangeCommandToKind(id), 0u) << id;
}

} // namespace

// A note the grid has no row for (a pitch outside the part's range, a drum the kit lacks) is still
// selected by Select All and moves in time with the others; it may no more leave the cell than they.
TEST(SegmentEditorKeys, ArrowsKeepARowlessNoteInsideTheCell)
{
    for (const bool drums : {false, true}) {
        SCOPED_TRACE(drums ? "drums" : "melody");
        Harness h(drums);
        const int32_t length = h.segment->GetLength();
        h.AddNote(0, 24, drums ? 81 : 0);
        h.AddNote(48, 24, drums ? 38 : 62);
        h.AddNote(length - 1, 1, drums ? 81 : 127);
        h.Load();
        const std::string before = h.Text();
        h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
        KepDeliverPosted();
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
            h.Key(key);
            EXPECT_EQ(h.Text(), before);
        }
        EXPECT_TRUE(h.host.steps.empty());
    }
}

// Up and Down have no row to move a rowless note to: they change nothing and record no step.
TEST(SegmentEditorKeys, UpAndDownLeaveARowlessNoteAndRecordNothing)
{
    Harness h;
    h.AddNote(0, 24, 62);
    h.AddNote(48, 24, 30);
    h.Load();
    const std::string before = h.Text();
    h.Press(h.At(10, 62));
    h.Release(h.At(10, 62));
    h.Key(Qt::Key_Tab);
    ASSERT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{1}));
    h.host.steps.clear();
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
        h.Key(key);
        EXPECT_EQ(h.Text(), before);
    }
    EXPECT_TRUE(h.host.steps.empty());
}
