/*
 * Drives the segment editor's property lane with simulated clicks, typing and drags, and checks
 * the results in the cell's text, the view record and what the host has recorded. Each test builds
 * its own Harness, loads it and then calls ShowLane, after which a selection or a creation tool
 * decides which rows the lane has. A value usually goes in through TypeInto; an accepted one
 * changes the selected events and gives the host one undo step, or changes the tool's defaults and
 * gives it a notification code. Results are read after KepDeliverPosted, because part of the work
 * is done by posted messages.
 */
#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "framework/controls/KepPropGridCtrl.h"
#include "music/events/SegmentEventKinds.h"
#include "music/segment/controls/RynSegmentPropCtrl.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QTest>
#include <QToolTip>

namespace {

using segtest::Harness;

// The editor with its lane shown, as the Track view applies a changed view record.
void ShowLane(Harness& h)
{
    // A failing ASSERT here leaves only this helper, not the calling test, which then runs on with
    // the lane in whatever state it has.
    ASSERT_TRUE(h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdProperties));
    KepDeliverPosted();
    ASSERT_EQ(h.editor->GetViewSettings().properties, 1);
    h.editor->ApplyViewSettings(h.editor->GetViewSettings(), 0x000000, 0xFFFFFF);
    // Showing the lane notifies the host too. Clearing the list lets a test compare it with the
    // exact codes its own actions cause.
    h.host.codes.clear();
}

std::vector<std::string> RowNames(const CRynSegmentPropCtrl& lane)
{
    std::vector<std::string> names;
    for (int i = 0; i < lane.Grid()->GetRowCount(); ++i)
        names.push_back(lane.Grid()->GetRow(i).name);
    return names;
}

// Types a value into a row's editor and confirms it with Enter, as a user does.
void TypeInto(CRynSegmentPropCtrl& lane, uint32_t attribute, const char* text)
{
    CKepPropGridCtrl* grid = lane.Grid();
    const int row = grid->FindRow(int32_t(attribute));
    // The lane has rows only for what is selected or for the current tool, so a missing row means
    // the caller's setup did not give the expected mode.
    ASSERT_NE(row, KEP_NONE);
    grid->BeginEdit(row);
    QWidget* editor = grid->Editor();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    // Selects the text already in the editor so that the typed characters replace it instead of
    // being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    KepDeliverPosted();
}

TEST(PropertyLane, PropertiesCommandShowsTheLaneBesideTheGridAndItsButtonHidesIt)
{
    Harness h;
    h.Load();
    EXPECT_FALSE(h.editor->GetLane()->isVisible());
    const int gridWidth = h.Grid()->width();
    ShowLane(h);
    CRynSegmentPropCtrl* lane = h.editor->GetLane();
    EXPECT_TRUE(lane->isVisible());
    EXPECT_LT(h.Grid()->width(), gridWidth);
    EXPECT_GE(lane->x(), h.Grid()->x() + h.Grid()->width());
    // Mode 0 is the lane with neither a selection nor a creation tool, and it has no rows. The
    // later tests reach mode 1 with selected events and mode 2 with a tool's defaults.
    EXPECT_EQ(lane->GetMode(), 0);
    EXPECT_EQ(lane->Grid()->GetRowCount(), 0);

    const KepRect hide = lane->GetHideRect();
    const QPoint centre((hide.left + hide.right) / 2, (hide.top + hide.bottom) / 2);
    QTest::mousePress(lane, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(lane, Qt::LeftButton, Qt::NoModifier, centre);
    KepDeliverPosted();
    // One click gives exactly one notification. The checks read the view record, not the lane's
    // visibility.
    EXPECT_EQ(h.host.codes, (std::vector<uint16_t>{CRynSegmentCtrl::kViewChanged}));
    EXPECT_EQ(h.editor->GetViewSettings().properties, 0);
}

// The hide button's tip "Hide Properties" comes 1000 ms after the pointer rests on the button,
// in the interface font, and a move takes it away.
TEST(PropertyLane, TheHideButtonTipWaitsASecondAndGoesWithAMove)
{
    Harness h;
    h.Load();
    ShowLane(h);
    CRynSegmentPropCtrl* lane = h.editor->GetLane();
    QToolTip::hideText();
    // A font the application would not choose, so that the font check further down passes only if
    // the lane sets its own before showing the tip.
    QToolTip::setFont(QFont("DejaVu Sans Mono", 31));
    const KepRect hide = lane->GetHideRect();
    // Puts the real pointer and the event at the same place, so code that asks QCursor for the
    // position agrees with the move it is handling. sendEvent returns after the lane has handled
    // the move.
    const auto moveTo = [lane](QPoint at) {
        QCursor::setPos(lane->mapToGlobal(at));
        QMouseEvent move(QEvent::MouseMove, QPointF(at), lane->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(lane, &move);
    };
    const QPoint centre((hide.left + hide.right) / 2, (hide.top + hide.bottom) / 2);
    moveTo(centre);
    EXPECT_EQ(lane->GetPendingTipDelay(), CRynSegmentPropCtrl::kTipDelayMs);
    // Qt's own earlier request waits for the lane's delay.
    QHelpEvent help(QEvent::ToolTip, centre, lane->mapToGlobal(centre));
    QApplication::sendEvent(lane, &help);
    EXPECT_FALSE(QToolTip::isVisible());
    // Runs the event loop until the tip shows. The 5000 ms are only an upper limit that leaves a
    // slow machine room beyond the 1000 ms delay.
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    EXPECT_EQ(QToolTip::text().toStdString(), "Hide Properties");
    EXPECT_EQ(QToolTip::font(), VrxGetAppFont(false, false));
    moveTo(QPoint(hide.left - 20, hide.bottom + 20));
    EXPECT_FALSE(QToolTip::isVisible());
    // A delay of 0 means no tip is waiting, so leaving the button also keeps the tip from coming
    // back later.
    EXPECT_EQ(lane->GetPendingTipDelay(), 0);
}

TEST(PropertyLane, SelectedNoteShowsItsRowsAndAVelocityTypedIsOneUndoStep)
{
    Harness h;
    h.AddNote(0, 72, 60, 127);
    h.AddNote(144, 72, 64, 80);
    h.Load();
    ShowLane(h);
    CRynSegmentPropCtrl* lane = h.editor->GetLane();
    // Tick 10 lies inside the first note, which covers ticks 0 to 72 on pitch 60, so the click
    // selects that note alone.
    h.Press(h.At(10, 60));
    h.Release(h.At(10, 60));
    ASSERT_EQ(lane->GetMode(), 1);
    EXPECT_EQ(RowNames(*lane), (std::vector<std::string>{"Location", "Type", "Note", "Duration", "Velocity"}));
    // The cell is song bars 1-2, labelled from 1 for bar 0.
    EXPECT_EQ(lane->GetRowText(RYN_ATTR_LOCATION), "2.1.000");
    // Durations count whole beats from 0, unlike locations, whose bars and beats count from 1.
    // With 144 ticks to a beat, 72 ticks read "0.072".
    EXPECT_EQ(lane->GetRowText(RYN_ATTR_DURATION), "0.072");
    EXPECT_EQ(lane->GetRowText(RYN_ATTR_VELOCITY), "[127]");
    const std::string before = h.Text();

    TypeInto(*lane, RYN_ATTR_VELOCITY, "50");
    ASSERT_EQ(h.host.steps.size(), 1u);
    // The numbers are hexadecimal. 480 is the cell's 1152 ticks, two bars of 576. The first event
    // is at tick 0 with duration 48 (72), pitch 3C (60) and velocity 32, the 50 just typed. The
    // second, at 90 (144), keeps its velocity of 50 hexadecimal, which is 80.
    EXPECT_EQ(h.Text(), "480,0|0,34120001,48,3C,32|90,34120001,48,40,50");
    // The step carries the whole text from before the edit, so undoing it must give exactly this
    // text back.
    EXPECT_EQ(h.host.steps.back().before, before);
    EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{0}));
    h.Undo();
    EXPECT_EQ(h.Text(), before);
}

TEST(PropertyLane, TheEditKeyStoresWhatIsTypedAndKeepsTheRowInEdit)
{
    Harness h;
    h.AddNote(0, 72, 60, 100);
    h.Load();
    ShowLane(h);
    h.Press(h.At(10, 60));
    h.Release(h.At(10, 60));
    CRynSegmentPropCtrl* lane = h.editor->GetLane();
    CKepPropGridCtrl* grid = lane->Grid();
    const int row = grid->FindRow(int32_t(RYN_ATTR_VELOCITY));
    ASSERT_NE(row, KEP_NONE);
    grid->BeginEdit(row);
    QWidget* editor = grid->Editor();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "70");
    QTest::keyClick(editor, Qt::Key_F2);
    KepDeliverPosted();
    ASSERT_EQ(h.host.steps.size(), 1u) << "the typed velocity is stored as one step";
    EXPECT_EQ(h.Text(), "480,0|0,34120001,48,3C,46");
    // The row is looked up again instead of reusing the earlier index, so the check also holds if
    // storing the value rebuilt the rows.
    EXPECT_EQ(grid->GetCurrentRow(), grid->FindRow(int32_t(RYN_ATTR_VELOCITY))) << "the same row stays in edit";
    EXPECT_TRUE(grid->Editor()->isVisible());
    EXPECT_EQ(lane->GetRowText(RYN_ATTR_VELOCITY), "[70]");

    // Again with nothing typed: nothing changes.
    QTest::keyClick(grid->Editor(), Qt::Key_F2);
    KepDeliverPosted();
    // F2 on an unchanged value must not add a step, or the user would have to undo edits that did
    // nothing.
    EXPECT_EQ(h.host.steps.size(), 1u);
}

TEST(PropertyLane, MixedSelectionLeavesDifferingValuesEmptyAndChangesOnlyWhatIsTyped)
{
    Harness h;
    h.AddNote(0, 72, 60, 100);
    h.AddNote(144, 72, 64, 80);
    h.Load();
    ShowLane(h);
    ASSERT_TRUE(h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll));
    KepDeliverPosted();
    CRynSegmentPropCtrl* lane = h.editor->GetLane();
    ASSERT_EQ(lane->GetMode(), 1);
    // The notes have velocities 100 and 80 and start at different ticks, so neither row has a
    // single value to show.
    EXPECT_TRUE(lane->Grid()->IsValueUnsetById(int32_t(RYN_ATTR_VELOCITY)));
    EXPECT_TRUE(lane->Grid()->IsValueUnsetById(int32_t(RYN_ATTR_LOCATION)));

    // Nothing after the dot means no extra ticks: "1." is one beat, 144 ticks, or 90 in the
    // hexadecimal text.
    TypeInto(*lane, RYN_ATTR_DURATION, "1.");
    ASSERT_EQ(h.host.steps.size(), 1u);
    // Both durations go from 48 to 90 in a single step, while the differing times, pitches and
    // velocities stay as they were. The rows left empty must not write anything to the events.
    EXPECT_EQ(h.Text(), "480,0|0,34120001,90,3C,64|90,34120001,90,40,50");
    EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{0, 1}));
}

TEST(PropertyLane, LocationOutsideTheCellIsRefusedAndChangesNothing)
{
    Harness h;
    h.AddNote(0, 72, 60, 100);
    h.Load();
    ShowLane(h);
    h.Press(h.At(10, 60));
    h.Release(h.At(10, 60));
    CRynSegmentPropCtrl* lane = h.editor->GetLane();
    const std::string before = h.Text();
    // The cell's bars 1-2 carry the labels 2 and 3. Label 4 is the first bar after it, label 1 the
    // bar before it, label 9 is far beyond, and "x" is no position at all.
    for (const char* outside : {"4.1.000", "1.4.000", "9.1.000", "x"}) {
        TypeInto(*lane, RYN_ATTR_LOCATION, outside);
        EXPECT_EQ(h.Text(), before) << outside;
    }
    EXPECT_TRUE(h.host.steps.empty());
    // A valid position after the refusals shows that the row still works. Label 3 is the cell's
    // second bar and beat 2 adds one beat: 576 + 144 = 720 ticks, 2D0 in the text.
    TypeInto(*lane, RYN_ATTR_LOCATION, "3.2.000");
    ASSERT_EQ(h.host.steps.size(), 1u);
    EXPECT_EQ(h.Text(), "480,0|2D0,34120001,48,3C,64");
    EXPECT_EQ(h.editor->GetCursor(), 2);
}

// A short cell late in a long 12/8 song: its positions have three-digit bars and two-digit beats.
TEST(PropertyLane, LocationLateInALongSongIsShownAndTypedWhole)
{
    Harness h;
    // Replaces the harness's signatures. Signatures, placement and segment length have to agree,
    // so all three are set before Load.
    h.sigs.Reset(144);
    h.sigs.AppendBars(0x0C08, 120);
    h.placement.firstBar = 109;
    h.placement.lastBar = 110;
    h.segment->SetLength(h.sigs.GetBarsLength(109, 110), 144);
    // Ten eighths of 72 ticks put the note on the eleventh eighth of bar 109, hence the label
    // "110.11.000".
    h.AddNote(72 * 10, 72, 60, 100);
    h.Load(109);
    ShowLane(h);
    h.Press(h.At(72 * 10 + 10, 60));
    h.Release(h.At(72 * 10 + 10, 60));
    CRynSegmentPropCtrl* lane = h.editor->GetLane();
    CKepPropGridCtrl* grid = lane->Grid();
    const int row = grid->FindRow(int32_t(RYN_ATTR_LOCATION));
    EXPECT_EQ(grid->GetCellText(row), "110.11.000");
    grid->BeginEdit(row);
    auto* edit = qobject_cast<QLineEdit*>(grid->Editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), "110.11.000");
    // Passing no row ends this edit, so TypeInto starts from a freshly opened editor.
    grid->BeginEdit(KEP_NONE);
    // This is tick 864 + 11 * 72 + 36 = 1692, or 69C. The note's 72 ticks would run to 1764, past
    // the cell's 1728, yet the location is accepted and the duration kept.
    TypeInto(*lane, RYN_ATTR_LOCATION, "111.12.036");
    ASSERT_EQ(h.host.steps.size(), 1u);
    // 864 ticks a bar: the next bar's twelfth eighth and 36 ticks.
    EXPECT_EQ(h.Text(), "6C0,0|69C,34120001,48,3C,64");
}

// An event moved out of sight by its Location is brought into view at half the grid's width.
TEST(PropertyLane, AnEventMovedOutOfSightScrollsIntoTheMiddle)
{
    Harness h;
    h.AddNote(0, 72, 60, 100);
    h.Load();
    SegmentViewSettings view = h.editor->GetViewSettings();
    // Widens the cell so that its later ticks lie outside the grid. It is applied before ShowLane,
    // which applies the current record again and so keeps this zoom.
    view.horizontalZoom = 400;
    h.editor->ApplyViewSettings(view, 0x000000, 0xFFFFFF);
    ShowLane(h);
    h.Press(h.At(10, 60));
    h.Release(h.At(10, 60));
    CRynSegmentDataCtrl* grid = h.Grid();
    const CRynSegmentLayout& layout = h.editor->GetLayout();
    // Second bar, third beat: 576 + 2 * 144 = 864 ticks, the 360 in the text and in the position
    // check.
    TypeInto(*h.editor->GetLane(), RYN_ATTR_LOCATION, "3.3.000");
    ASSERT_EQ(h.Text(), "480,0|360,34120001,48,3C,64");
    const int32_t x = layout.TickToViewX(0x360, grid->GetScrollX());
    // Proves that the grid really scrolled; without this the event might have been near the middle
    // already.
    EXPECT_GT(grid->GetScrollX(), 0);
    // One pixel of tolerance covers rounding in halving the width and in turning ticks into
    // pixels.
    EXPECT_NEAR(x, grid->width() / 2, 1);
}

TEST(PropertyLane, CreationToolShowsItsDefaultsAndEditingThemChangesNoEvent)
{
    Harness h;
    h.Load();
    ShowLane(h);
    const uint32_t tool = RYN_SEG_NOTE;
    CRynSegmentEvent defaults;
    const int32_t values[12] = {100, 0, 0, 50, 0, 0, 50, 2, 64, 2, 16, 1};
    defaults.MakeToolDefaults(values);
    h.editor->SetToolState(&tool, defaults.GetKernel());
    CRynSegmentPropCtrl* lane = h.editor->GetLane();
    ASSERT_EQ(lane->GetMode(), 2);
    EXPECT_EQ(RowNames(*lane), (std::vector<std::string>{"Velocity"}));
    const std::string before = h.Text();
    TypeInto(*lane, RYN_ATTR_VELOCITY, "33");
    EXPECT_EQ(h.Text(), before);
    // Changed defaults are reported with a code of their own, so the host can tell them from a
    // change of the view.
    EXPECT_EQ(h.host.codes, (std::vector<uint16_t>{CRynSegmentCtrl::kDefaultsChanged}));
    CRynSegmentEvent facade;
    // The facade takes a non-const kernel but is used only for reading here. The kernel stays the
    // editor's, so the facade lets go of it before it is destroyed.
    facade.AttachKernel(const_cast<CKepEventKernel*>(h.editor->GetToolEventDefaults()));
    EXPECT_EQ(facade.GetVelocity(), 33);
    facade.AttachKernel(nullptr);
}

} // namespace

namespace {

TEST(PropertyLane, DraggingTheBandLeftOfTheLaneWidensItWithinItsLimits)
{
    Harness h;
    h.Load();
    ShowLane(h);
    CRynSegmentPropCtrl* lane = h.editor->GetLane();
    const int before = h.editor->GetViewSettings().size;
    // The sizing strip is the six pixels left of the lane; the gap beside it is not.
    const int band = 6;
    const KepRect splitter = lane->GetSplitterRect(band);
    ASSERT_EQ(splitter.right, lane->x());
    // Sends a move with no button held and returns the cursor the editor chose for that place. The
    // move goes to the editor itself because the band lies outside the lane.
    const auto cursorAt = [&](int x) {
        const QPointF at(x, (splitter.top + splitter.bottom) / 2.0);
        QMouseEvent hover(QEvent::MouseMove, at, h.editor->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(h.editor, &hover);
        return h.editor->cursor().shape();
    };
    EXPECT_EQ(cursorAt(lane->x() - 1), Qt::SizeHorCursor);
    // A Qt widget without a cursor of its own shows its parent's, so the lane and its grid need
    // their own arrow or the sizing cursor would spread over them.
    EXPECT_EQ(lane->cursor().shape(), Qt::ArrowCursor) << "the lane keeps its own arrow beside the band";
    EXPECT_EQ(lane->Grid()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(cursorAt(lane->x() - 6), Qt::SizeHorCursor);
    // The right edge is exclusive: the band covers x - 6 to x - 1 of the lane's left edge, and x -
    // 7 is the first pixel outside.
    EXPECT_EQ(cursorAt(lane->x() - 7), Qt::ArrowCursor);
    EXPECT_EQ(cursorAt(lane->x() - 12), Qt::ArrowCursor);
    const QPoint grip((splitter.left + splitter.right) / 2, (splitter.top + splitter.bottom) / 2);
    QTest::mousePress(h.editor, Qt::LeftButton, Qt::NoModifier, grip);
    // While dragged, a 4-pixel bar shows where the edge would go, over the strip's height.
    const QWidget* tracker = h.editor->GetSplitterTracker();
    ASSERT_NE(tracker, nullptr);
    EXPECT_TRUE(tracker->isVisible());
    EXPECT_EQ(tracker->geometry(), QRect(grip.x() - 2, splitter.top, 4, splitter.Height()));
    // The pointer is held to where the lane stays between 100 and 250 thousandths wide.
    const int usable = h.editor->width() - h.editor->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QRect held = h.editor->GetPointerArea();
    // Moving left by d widens the lane by d, so the widest lane gives the left limit and the
    // narrowest the right. The maximum is rounded up and the minimum down: for 783 usable pixels
    // they are 196 and 78. A lane 120 wide gripped at x = 600 may then be dragged from 524 to 642.
    EXPECT_EQ(held.left(), grip.x() + lane->width() - (usable * 250 + 999) / 1000);
    EXPECT_EQ(held.right(), grip.x() + lane->width() - usable * 100 / 1000);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip - QPoint(20, 0)), h.editor->mapToGlobal(QPointF(grip - QPoint(20, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.editor, &move);
    // The bar stays centred on the pointer: 20 pixels of movement plus half its width of 4.
    EXPECT_EQ(tracker->x(), grip.x() - 22);
    EXPECT_EQ(h.editor->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseRelease(h.editor, Qt::LeftButton, Qt::NoModifier, grip - QPoint(80, 0));
    KepDeliverPosted();
    EXPECT_FALSE(tracker->isVisible());
    EXPECT_TRUE(h.editor->GetPointerArea().isEmpty());
    // A whole drag gives one notification, on release; moving the bar gives none.
    ASSERT_EQ(h.host.codes, (std::vector<uint16_t>{CRynSegmentCtrl::kViewChanged}));
    EXPECT_GT(h.editor->GetViewSettings().size, before);
    // Far past the editor's middle: held to the widest the lane's setting keeps.
    h.editor->ApplyViewSettings(h.editor->GetViewSettings(), 0x000000, 0xFFFFFF);
    // Applying the record has moved the lane's edge, so the old rectangle no longer marks where
    // the band is.
    const KepRect again = lane->GetSplitterRect(band);
    const QPoint from((again.left + again.right) / 2, (again.top + again.bottom) / 2);
    QTest::mousePress(h.editor, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseRelease(h.editor, Qt::LeftButton, Qt::NoModifier, QPoint(5, from.y()));
    KepDeliverPosted();
    // The size is kept in thousandths of the usable width, so 250 is the upper limit whatever the
    // window's width. The release comes without a move before it, so the limit must hold there
    // too.
    EXPECT_EQ(h.editor->GetViewSettings().size, 250);
}

// Shift and a press on a row of the header add that row's notes to the selection; the lane
// then shows what they have in common, as after a selection made in the grid.
TEST(PropertyLane, ShiftPressOnAHeaderRowShowsTheRowsNotesInTheLane)
{
    Harness h;
    h.AddNote(0, 72, 60, 127);
    h.AddNote(144, 72, 64, 80);
    h.Load();
    ShowLane(h);
    CRynSegmentPropCtrl* lane = h.editor->GetLane();
    ASSERT_EQ(lane->GetMode(), 0);
    CRynSegmentHeaderCtrl* header = h.editor->GetHeader();
    // The header acts on the row marked as hovered. Setting it directly picks pitch 64 while the
    // press itself lands in the middle of the header.
    header->SetHoverRow(h.Grid()->Model().PitchToRow(64));
    const QPoint at(header->width() / 2, header->height() / 2);
    QTest::mousePress(header, Qt::LeftButton, Qt::ShiftModifier, at);
    KepDeliverPosted();
    QTest::mouseRelease(header, Qt::LeftButton, Qt::ShiftModifier, at);
    KepDeliverPosted();
    EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{1}));
    ASSERT_EQ(lane->GetMode(), 1);
    EXPECT_EQ(lane->GetRowText(RYN_ATTR_VELOCITY), "[80]");
}


// A roll's Timing reaches as far as its segment kind allows: an eighth in melody and drum
// cells, so a value typed beyond it is refused.
TEST(PropertyLane, RollTimingStopsAtTheEighthTheSegmentKindAllows)
{
    for (const bool drums : {false, true}) {
        SCOPED_TRACE(drums ? "drum roll" : "note roll");
        Harness h(drums);
        // Each kind needs a pitch that has a row in its own grid, since the click below finds the
        // roll by pitch.
        const int32_t pitch = drums ? 38 : 64;
        CRynSegmentEvent roll;
        if (drums)
            roll.MakeDrumRoll(144, 36, pitch, 100, 0, 0);
        else
            roll.MakeNoteRoll(144, 36, pitch, 100, 0, 0);
        h.segment->Insert(0, roll.GetKernel(), false);
        h.Load();
        ShowLane(h);
        CRynSegmentPropCtrl* lane = h.editor->GetLane();
        h.Press(h.At(10, pitch));
        h.Release(h.At(10, pitch));
        ASSERT_EQ(lane->GetMode(), 1);
        EXPECT_EQ(lane->GetRowText(RYN_ATTR_TIMING), "0.036");

        // Exactly the limit: with 144 ticks to a quarter an eighth is 72, and that value is still
        // accepted.
        TypeInto(*lane, RYN_ATTR_TIMING, "0.072");
        EXPECT_EQ(lane->GetRowText(RYN_ATTR_TIMING), "0.072");
        ASSERT_EQ(h.host.steps.size(), 1u);
        const std::string eighth = h.Text();
        // 100 ticks is over the eighth but below the roll's 144, so it is the segment kind's limit
        // that refuses it. The text and the step count both stay as the accepted edit left them.
        TypeInto(*lane, RYN_ATTR_TIMING, "0.100");
        EXPECT_EQ(h.Text(), eighth);
        EXPECT_EQ(h.host.steps.size(), 1u);
    }
}

} // namespace
