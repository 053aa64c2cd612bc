#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "framework/frame/KepDialogBar.h"
#include "framework/frame/KepMenu.h"
#include "music/events/SegmentEventKinds.h"
#include "music/grid/controls/RynGridCursors.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "music/segment/controls/RynSegmentTimeCtrl.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

namespace {

using segtest::Harness;

TEST(SegmentEditorMouse, NoteToolDragCreatesOneGridStepMultipleAndUndoRestoresTheText)
{
    Harness h;
    h.Load();
    const std::string empty = h.Text();
    const uint32_t tool = RYN_SEG_NOTE;
    h.editor->SetToolState(&tool, nullptr);
    // Default grid: 6 divisions a quarter (24 ticks). Pressed at tick 40 on E, the note starts
    // at 24; dragged to tick 100, it ends at 120.
    h.Drag(h.At(40, 64), h.At(100, 64));
    ASSERT_EQ(h.host.steps.size(), 1u);
    EXPECT_EQ(h.Text(), "480,0|18,34120001,60,40,64");
    EXPECT_EQ(h.host.steps.back().before, empty);
    EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{0}));
    h.Undo();
    EXPECT_EQ(h.Text(), empty);
}

// While a new note is dragged out, the span swept since the press is outlined in dark grey.
TEST(SegmentEditorMouse, CreatingOutlinesTheSweptSpanInDarkGrey)
{
    Harness h;
    h.Load();
    const uint32_t tool = RYN_SEG_NOTE;
    h.editor->SetToolState(&tool, nullptr);
    // A note grows along its own row: the pointer stays on it, and so does the outline.
    const QPoint from = h.At(40, 64);
    const QPoint to = h.At(300, 64);
    h.Press(from);
    h.Move(QPoint(to.x(), h.At(300, 60).y()));
    ASSERT_TRUE(h.Grid()->IsCreating());
    const QImage picture = h.Grid()->grab().toImage();
    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    EXPECT_EQ(picture.pixel(to.x(), to.y()), grey);
    EXPECT_EQ(picture.pixel((from.x() + to.x()) / 2, from.y()), grey);
    h.Release(to);
    const QImage after = h.Grid()->grab().toImage();
    EXPECT_NE(after.pixel((from.x() + to.x()) / 2, from.y()), grey);
}

TEST(SegmentEditorMouse, FirstPressSelectsSecondPressMovesByGridSteps)
{
    Harness h;
    h.AddNote(40, 36, 62);
    h.Load();
    const std::string before = h.Text();
    h.Press(h.At(50, 62));
    h.Release(h.At(50, 62));
    EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{0}));
    EXPECT_TRUE(h.host.steps.empty());
    // Right by 90 ticks and up two rows: the first step lands on 48, then whole steps of 24.
    h.Drag(h.At(50, 62), h.At(140, 64));
    ASSERT_EQ(h.host.steps.size(), 1u);
    EXPECT_EQ(h.Text(), "480,0|78,34120001,24,40,64");
    h.Undo();
    EXPECT_EQ(h.Text(), before);
}

TEST(SegmentEditorMouse, CtrlDragCopiesAndHandleDragResizes)
{
    Harness h;
    h.AddNote(0, 72, 60);
    h.Load();
    h.Press(h.At(10, 60));
    h.Release(h.At(10, 60));
    h.Drag(h.At(10, 60), h.At(154, 60), Qt::ControlModifier);
    EXPECT_EQ(h.Text(), "480,0|0,34120001,48,3C,64|90,34120001,48,3C,64");
    EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{1}));
    // The right handle of the copy: lengthen by one quarter.
    const QPoint end = h.At(144 + 72, 60);
    h.Drag(end, QPoint(end.x() + h.Layout().TicksToPixels(144), end.y()));
    EXPECT_EQ(h.Text(), "480,0|0,34120001,48,3C,64|90,34120001,D8,3C,64");
    ASSERT_EQ(h.host.steps.size(), 2u);
    h.Undo();
    h.Undo();
    EXPECT_EQ(h.Text(), "480,0|0,34120001,48,3C,64");
}

// A drag holds the pointer where the edit can follow it: a moved note no earlier than the
// segment start nor below the lowest row, a new note only to the right on its own row.
TEST(SegmentEditorMouse, ADragHoldsThePointerWhereTheEditCanGo)
{
    Harness h;
    h.AddNote(0, 72, 60);
    h.Load();
    const QPoint at = h.At(10, 60);
    h.Press(at);
    h.Release(at);
    h.Press(at);
    const QRect area = h.Grid()->GetPointerArea();
    ASSERT_FALSE(area.isEmpty());
    // No tick earlier (one pixel of slack), no row lower; twelve rows up and to the segment end.
    EXPECT_EQ(area.left(), at.x() - 1);
    EXPECT_EQ(area.bottom(), at.y());
    EXPECT_EQ(area.top(), at.y() - 12 * h.Layout().GetRowHeight() - 1);
    h.Move(QPoint(at.x() - 200, at.y() + 150));
    EXPECT_EQ(h.Grid()->mapFromGlobal(QCursor::pos()), QPoint(at.x() - 1, at.y()));
    h.Release(QPoint(at.x() - 1, at.y()));
    EXPECT_EQ(h.Text(), "480,0|0,34120001,48,3C,64");
    EXPECT_TRUE(h.Grid()->GetPointerArea().isEmpty());

    const uint32_t tool = RYN_SEG_NOTE;
    h.editor->SetToolState(&tool, nullptr);
    const QPoint start = h.At(200, 64);
    h.Press(start);
    h.Move(QPoint(start.x() - 50, start.y() - 40));
    EXPECT_EQ(h.Grid()->mapFromGlobal(QCursor::pos()), start);
    h.Move(QPoint(start.x() + h.Layout().TicksToPixels(60), start.y() + 40));
    EXPECT_EQ(h.Grid()->mapFromGlobal(QCursor::pos()).y(), start.y());
    h.Release(QPoint(start.x() + h.Layout().TicksToPixels(60), start.y()));
    EXPECT_EQ(h.Text(), "480,0|0,34120001,48,3C,64|C0,34120001,48,40,64");
}

TEST(SegmentEditorMouse, EscapeDuringADragPutsTheSegmentBack)
{
    Harness h;
    h.AddNote(0, 72, 60);
    h.Load();
    const std::string before = h.Text();
    h.Press(h.At(10, 60));
    h.Release(h.At(10, 60));
    h.Press(h.At(10, 60));
    h.Move(h.At(300, 67));
    EXPECT_NE(h.Text(), before);
    QTest::keyClick(h.Grid(), Qt::Key_Escape);
    KepDeliverPosted();
    EXPECT_EQ(h.Text(), before);
    EXPECT_EQ(h.Grid()->GetMouseState(), 0);
    h.Release(h.At(300, 67));
    EXPECT_TRUE(h.host.steps.empty());
    EXPECT_EQ(h.Text(), before);
}

TEST(SegmentEditorMouse, BandSelectsTheEventsItTouchesAndSetsTheCursorBar)
{
    Harness h;
    h.AddNote(0, 36, 60);
    h.AddNote(100, 36, 62);
    h.AddNote(700, 36, 70);
    h.Load(2);
    h.Drag(h.At(20, 63), h.At(120, 60));
    EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(h.editor->GetCursor(), 1);
}

TEST(SegmentEditorMouse, RightClickWithACreationToolGoesBackToTheSelectionTool)
{
    Harness h;
    h.Load();
    const uint32_t tool = RYN_SEG_NOTE;
    h.editor->SetToolState(&tool, nullptr);
    QTest::mouseClick(h.Grid(), Qt::RightButton, Qt::NoModifier, h.At(300, 66));
    KepDeliverPosted();
    EXPECT_EQ(h.editor->GetCurrentTool(), 0u);
    EXPECT_NE(std::find(h.host.codes.begin(), h.host.codes.end(), CRynSegmentCtrl::kToolChanged), h.host.codes.end());
}

// The event menu is the program's own menu, in the workspace colours outside a dialog, with
// Properties checked while the lane shows.
TEST(SegmentEditorMouse, TheEventMenuIsDrawnInTheWorkspaceColoursAndChecksProperties)
{
    Harness h;
    h.AddNote(0, 72, 60);
    h.Load();
    const KepBarLook saved = CKepDialogBar::GetLook();
    KepBarLook coolBlack = saved;
    coolBlack.scheme = 2;
    CKepDialogBar::SetLook(coolBlack);
    h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdProperties);
    KepDeliverPosted();
    // The host stores the view and applies it back.
    h.editor->ApplyViewSettings(h.editor->GetViewSettings(), h.Layout().GetForeColour(), h.Layout().GetColour(false));
    ASSERT_NE(h.editor->GetViewSettings().properties, 0);

    const CKepMenu* drawnBy = nullptr;
    uint16_t scheme = 0;
    bool propertiesChecked = false;
    h.editor->chooseFromMenu = [&](QMenu& menu) {
        drawnBy = CKepMenu::FromHandle(&menu);
        scheme = drawnBy != nullptr ? drawnBy->GetColorScheme() : 0;
        for (const QAction* action : menu.actions())
            if (action->data().toInt() == CRynSegmentCtrl::kCmdProperties)
                propertiesChecked = action->isCheckable() && action->isChecked();
        return CRynSegmentCtrl::kCmdProperties;
    };
    QTest::mouseClick(h.Grid(), Qt::RightButton, Qt::NoModifier, h.At(36, 60));
    KepDeliverPosted();
    CKepDialogBar::SetLook(saved);
    EXPECT_NE(drawnBy, nullptr);
    EXPECT_EQ(scheme, 2);
    EXPECT_TRUE(propertiesChecked);
    // Chosen, it hides the lane again.
    EXPECT_EQ(h.editor->GetViewSettings().properties, 0);

    // The editor's own corner offers the same menu.
    drawnBy = nullptr;
    QTest::mouseClick(h.editor, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    KepDeliverPosted();
    EXPECT_NE(drawnBy, nullptr);
}

TEST(SegmentEditorMouse, DrumToolsWriteDrumBeatsOnKitRows)
{
    Harness h(true);
    h.Load();
    const uint32_t tool = RYN_SEG_DRUM_BEAT;
    h.editor->SetToolState(&tool, nullptr);
    h.Press(h.At(144, 42));
    h.Release(h.At(144, 42));
    EXPECT_EQ(h.Text(), "480,0|90,35120001,18,2A,64");
    EXPECT_EQ(h.Layout().GetRowLabels().front(), "Drum #36");
}

TEST(SegmentEditorMouse, TheMelodyGridTipsTheHoveredRowWithItsPitchNameUntilRecording)
{
    for (bool drums : {false, true}) {
        Harness h(drums);
        h.Load();
        const int32_t pitch = drums ? 38 : 64;
        h.Move(h.At(100, pitch));
        const int32_t row = h.Grid()->Model().PitchToRow(pitch);
        ASSERT_GE(row, 0);
        // Only a keyboard header makes the grid tip its rows.
        EXPECT_EQ(h.Grid()->GetRowTip(), drums ? std::string() : h.Layout().GetRowLabels()[size_t(row)]) << drums;
        if (!drums) {
            // Shown in the interface font, whatever tip was shown before.
            QToolTip::setFont(QFont("DejaVu Sans Mono", 31));
            const QPoint at = h.At(100, pitch);
            QCursor::setPos(h.Grid()->mapToGlobal(at));
            h.Move(h.At(101, pitch));
            h.Move(at);
            QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
            EXPECT_EQ(QToolTip::font(), VrxGetAppFont(false, false));
            QToolTip::hideText();
        }
        h.editor->SetRecordMode(true);
        EXPECT_EQ(h.Grid()->GetRowTip(), std::string());
        h.editor->SetRecordMode(false);
        EXPECT_EQ(h.Grid()->GetRowTip().empty(), drums);
    }
}

// The header marks the row under the pointer, but not while recording: then its rows show
// what is being played.
TEST(SegmentEditorMouse, RecordingKeepsTheHoveredRowUnmarked)
{
    Harness h(false);
    h.Load();
    const CRynEventGridModel& model = h.Grid()->Model();
    h.Move(h.At(100, 64));
    EXPECT_EQ(h.Grid()->GetRowMark(false), model.PitchToRow(64));
    h.editor->SetRecordMode(true);
    h.Move(h.At(100, 67));
    EXPECT_NE(h.Grid()->GetRowMark(false), model.PitchToRow(67));
    h.editor->SetRecordMode(false);
    h.Move(h.At(100, 69));
    EXPECT_EQ(h.Grid()->GetRowMark(false), model.PitchToRow(69));
}

// The wheel scrolls the rows a line a notch, and a fine wheel its share of a line.
TEST(SegmentEditorMouse, TheWheelScrollsALineANotchAndAFineWheelItsShare)
{
    Harness h;
    h.Load();
    SegmentViewSettings view = DefaultSegmentView();
    view.verticalZoom = 400;
    h.editor->ApplyViewSettings(view, 0x000000, 0xFFFFFF);
    CRynSegmentDataCtrl* grid = h.Grid();
    ASSERT_GT(h.Layout().GetMaxScrollY(), 4 * h.Layout().GetLineY());
    const int32_t line = h.Layout().GetLineY();
    for (int delta : {120, 60, -40}) {
        SCOPED_TRACE(delta);
        h.editor->ScrollTo(grid->GetScrollX(), h.Layout().GetMaxScrollY() / 2);
        const int32_t before = grid->GetScrollY();
        const QPointF at(grid->width() / 2, grid->height() / 2);
        QWheelEvent wheel(at, grid->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid, &wheel);
        EXPECT_NEAR(before - grid->GetScrollY(), double(line) * delta / 120, 1.0);
    }
}

// The grid's row tip waits 800 ms at rest (500 ms when the pointer moves on from a tip), stays
// 5 seconds, and stands over the header's keys at the hovered row's centre.
TEST(SegmentEditorMouse, TheGridRowTipWaitsThenStandsOverTheKeysAtItsRow)
{
    Harness h(false);
    h.Load();
    CRynSegmentDataCtrl* grid = h.Grid();
    QToolTip::hideText();
    const auto moveTo = [&h, grid](QPoint at) {
        QCursor::setPos(grid->mapToGlobal(at));
        h.Move(at);
    };
    moveTo(h.At(100, 64));
    const int32_t row = grid->Model().PitchToRow(64);
    EXPECT_EQ(grid->GetPendingTipDelay(), CRynSegmentDataCtrl::kTipInitialMs);
    EXPECT_FALSE(QToolTip::isVisible());
    // A request from Qt's own shorter delay waits for the grid's.
    const QPoint at = h.At(100, 64);
    QHelpEvent help(QEvent::ToolTip, at, grid->mapToGlobal(at));
    QApplication::sendEvent(grid, &help);
    EXPECT_FALSE(QToolTip::isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    EXPECT_EQ(QToolTip::text().toStdString(), Cp1252ToUtf8(h.Layout().GetRowLabels()[size_t(row)]));
    const QPoint expected = grid->mapToGlobal(
        QPoint(-h.Layout().GetHeaderRect().Width() / 4 - h.Layout().GetMargin(),
               h.Layout().RowToViewY(row, grid->GetScrollY()) - h.Layout().GetRowHeight() / 2));
    QWidget* tip = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("QTipLabel") && window->isVisible())
            tip = window;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->pos(), expected);
    // Moving on pops it at once, and the next row's tip follows sooner.
    moveTo(h.At(100, 67));
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(grid->GetPendingTipDelay(), CRynSegmentDataCtrl::kTipReshowMs);
    QToolTip::hideText();
}

// A press on the ruler holds the pointer: on a chosen bar inside its box; while drag-scrolling
// on its row and only as far sideways as the view can scroll, so the view stops exactly at its end.
TEST(SegmentEditorMouse, TheRulerHoldsThePointerWhileItIsPressed)
{
    Harness h;
    h.Load(1);
    SegmentViewSettings view = h.editor->GetViewSettings();
    view.horizontalZoom = 400;
    h.editor->ApplyViewSettings(view, 0x000000, 0xFFFFFF);
    CRynSegmentTimeCtrl* ruler = h.editor->GetRuler();
    const auto send = [&](QEvent::Type type, const QPoint& at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), ruler->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(ruler, &event);
        KepDeliverPosted();
    };
    const KepRect box = ruler->GetBarBox(2, ruler->GetScrollX());
    const QPoint onBar((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    send(QEvent::MouseButtonPress, onBar);
    ASSERT_EQ(h.editor->GetCursor(), 2);
    EXPECT_EQ(ruler->GetPointerArea(), QRect(box.left, box.top, box.Width(), box.Height()));
    send(QEvent::MouseMove, onBar + QPoint(0, 300));
    EXPECT_EQ(ruler->mapFromGlobal(QCursor::pos()), QPoint(onBar.x(), box.bottom - 1));
    send(QEvent::MouseButtonRelease, onBar);
    EXPECT_TRUE(ruler->GetPointerArea().isEmpty());

    const int32_t origin = ruler->GetScrollX();
    const int32_t maxX = h.Layout().GetMaxScrollX();
    ASSERT_GT(maxX, ruler->width());
    const QPoint off(ruler->width() / 2, ruler->height() - 1);
    ASSERT_EQ(ruler->HitBar(off.x(), off.y()), KEP_NONE);
    send(QEvent::MouseButtonPress, off);
    const QRect band = ruler->GetPointerArea();
    EXPECT_EQ(band, QRect(QPoint(off.x() - std::min(off.x(), maxX - origin), off.y()),
                          QPoint(off.x() + std::min(ruler->width() - off.x(), origin), off.y())));
    send(QEvent::MouseMove, QPoint(-5000, 0));
    EXPECT_EQ(ruler->mapFromGlobal(QCursor::pos()), band.topLeft());
    EXPECT_EQ(ruler->GetScrollX(), origin + off.x() - band.left());
    send(QEvent::MouseMove, QPoint(5000, 0));
    EXPECT_EQ(ruler->mapFromGlobal(QCursor::pos()), band.topRight());
    EXPECT_EQ(ruler->GetScrollX(), origin - (band.right() - off.x()));
    send(QEvent::MouseButtonRelease, band.topRight());
    EXPECT_TRUE(ruler->GetPointerArea().isEmpty());
}

} // namespace

TEST(SegmentEditorMouse, OnlyTheKeyboardHeaderTipsItsRowNames)
{
    for (bool drums : {false, true}) {
        Harness h(drums);
        h.Load();
        CRynSegmentHeaderCtrl* header = h.editor->GetHeader();
        QToolTip::hideText();
        const QPoint at(header->width() / 2, header->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, header->mapToGlobal(at));
        QApplication::sendEvent(header, &help);
        EXPECT_EQ(QToolTip::isVisible(), !drums) << drums;
        QToolTip::hideText();
    }
}

// The keyboard's tip names the row the pointer rests on, beside the keys at that row, in the
// small interface font; it waits 800 ms, 500 ms when the pointer moves on from a tip, and
// goes when the pointer moves.
TEST(SegmentEditorMouse, TheKeyboardTipWaitsThenStandsBesideTheKeysAtItsRow)
{
    Harness h(false);
    h.Load();
    CRynSegmentHeaderCtrl* header = h.editor->GetHeader();
    QToolTip::hideText();
    QToolTip::setFont(QFont("DejaVu Sans Mono", 31));
    const auto moveTo = [header](int y) {
        const QPoint at(header->width() / 4, y);
        QCursor::setPos(header->mapToGlobal(at));
        QMouseEvent move(QEvent::MouseMove, QPointF(at), header->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header, &move);
    };
    moveTo(header->height() / 2);
    const int32_t row = header->GetHoverRow();
    ASSERT_NE(row, KEP_NONE);
    EXPECT_EQ(header->GetPendingTipDelay(), CRynSegmentHeaderCtrl::kTipInitialMs);
    EXPECT_FALSE(QToolTip::isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    EXPECT_EQ(QToolTip::text().toStdString(), Cp1252ToUtf8(h.Layout().GetRowLabels()[size_t(row)]));
    EXPECT_EQ(QToolTip::font(), VrxGetAppFont(false, false));
    const QPoint expected = header->GetTipPosition(QCursor::pos());
    EXPECT_EQ(expected.x(), header->mapToGlobal(QPoint(header->width() * 3 / 4, 0)).x());
    QWidget* tip = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("QTipLabel") && window->isVisible())
            tip = window;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->pos(), expected);
    // Moving on hides it, and the next row's tip follows sooner.
    moveTo(header->height() / 2 - 3 * h.Layout().GetRowHeight());
    EXPECT_FALSE(QToolTip::isVisible());
    ASSERT_NE(header->GetHoverRow(), KEP_NONE);
    EXPECT_EQ(header->GetPendingTipDelay(), CRynSegmentHeaderCtrl::kTipReshowMs);
    QToolTip::hideText();
}

// A press on the row header holds the pointer on the rows until the button is let go, so a
// drag along the keys cannot wander off them.
TEST(SegmentEditorMouse, AHeaderPressHoldsThePointerOnTheRows)
{
    Harness h(false);
    h.Load();
    CRynSegmentHeaderCtrl* header = h.editor->GetHeader();
    const QPoint at(header->width() / 2, header->height() / 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), header->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(header, &move);
    ASSERT_NE(header->GetHoverRow(), KEP_NONE);
    EXPECT_TRUE(header->GetPointerArea().isEmpty());
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
        QTest::mousePress(header, button, Qt::NoModifier, at);
        const QRect area = header->GetPointerArea();
        EXPECT_EQ(area.left(), 0);
        EXPECT_EQ(area.width(), header->width());
        const CRynSegmentLayout& layout = h.Layout();
        EXPECT_EQ(area.top(), std::max(0, layout.RowToViewY(layout.GetRows(), header->GetScrollY())));
        EXPECT_EQ(area.bottom() + 1, std::min(header->height(), layout.RowToViewY(0, header->GetScrollY())));
        QTest::mouseRelease(header, button, Qt::NoModifier, at);
        EXPECT_TRUE(header->GetPointerArea().isEmpty());
        KepDeliverPosted();
    }
}

// The row header's cursor tells what a press will do: audition the row, select its events
// with Shift, nothing while recording.
// Over a selected note the pointer says what a press would do; Ctrl and Shift change that
// at once, without a mouse move, and a middle press shows the audition pointer.
TEST(SegmentEditorMouse, TheGridCursorFollowsCtrlAndShiftAsTheyGoDownAndUp)
{
    Harness h;
    h.AddNote(0, 72, 60);
    h.Load();
    CRynSegmentDataCtrl* grid = h.Grid();
    const QPoint on = h.At(36, 60);
    h.Press(on);
    h.Release(on);
    ASSERT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{0}));
    QCursor::setPos(grid->mapToGlobal(on));
    h.Move(on);
    ASSERT_EQ(grid->cursor().shape(), Qt::SizeAllCursor) << "a press would move it";
    const struct {
        Qt::Key key;
        Qt::KeyboardModifier modifier;
        Qt::CursorShape held;
    } cases[] = {
        {Qt::Key_Control, Qt::ControlModifier, Qt::DragCopyCursor},
        {Qt::Key_Shift, Qt::ShiftModifier, Qt::PointingHandCursor},
    };
    for (const auto& c : cases) {
        QTest::keyPress(grid, c.key, c.modifier);
        EXPECT_EQ(grid->cursor().shape(), c.held) << c.key;
        QTest::keyRelease(grid, c.key, Qt::NoModifier);
        EXPECT_EQ(grid->cursor().shape(), Qt::SizeAllCursor) << c.key;
    }
    QTest::mousePress(grid, Qt::MiddleButton, Qt::NoModifier, on);
    EXPECT_EQ(grid->cursor().shape(), Qt::PointingHandCursor) << "auditioning";
    QTest::mouseRelease(grid, Qt::MiddleButton, Qt::NoModifier, on);
}

// Each creation tool shows its own cursor over the grid, and while it drags out its event; the
// selection tool shows the arrow there.
TEST(SegmentEditorMouse, EachCreationToolShowsItsOwnCursor)
{
    const struct {
        bool drums;
        uint32_t tool;
        int pitch;
    } tools[] = {{false, RYN_SEG_NOTE, 64}, {false, RYN_SEG_NOTE_ROLL, 64}, {false, RYN_SEG_SLIDE_NOTE, 64},
                 {true, RYN_SEG_DRUM_BEAT, 38}};
    std::vector<qint64> pictures;
    for (const auto& t : tools) {
        Harness h(t.drums);
        h.Load();
        CRynSegmentDataCtrl* grid = h.Grid();
        const QPoint at = h.At(100, t.pitch);
        QCursor::setPos(grid->mapToGlobal(at));
        h.Move(at);
        EXPECT_EQ(grid->cursor().shape(), Qt::ArrowCursor);
        h.editor->SetToolState(&t.tool, nullptr);
        h.Move(at);
        ASSERT_EQ(grid->cursor().shape(), Qt::BitmapCursor) << t.tool;
        const qint64 picture = grid->cursor().pixmap().cacheKey();
        for (qint64 other : pictures)
            EXPECT_NE(picture, other) << t.tool;
        pictures.push_back(picture);
        h.Press(at);
        h.Move(h.At(300, t.pitch));
        EXPECT_EQ(grid->cursor().pixmap().cacheKey(), picture) << "while creating";
        h.Release(h.At(300, t.pitch));
    }
}

TEST(SegmentEditorMouse, TheRowHeaderCursorFollowsShiftAndRecordMode)
{
    Harness h;
    h.Load();
    CRynSegmentHeaderCtrl* header = h.editor->GetHeader();
    const QPointF at(header->width() / 2.0, header->height() / 2.0);
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, header->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(header, &event);
    };
    const auto shows = [&](int id) {
        const QCursor expected = RynGridCursor(id);
        return header->cursor().shape() == expected.shape() && header->cursor().hotSpot() == expected.hotSpot();
    };
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(header->cursor().shape(), Qt::PointingHandCursor) << "a row to audition";
    send(QEvent::MouseMove, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_TRUE(shows(CRynSegmentHeaderCtrl::kSelectCursor)) << "Shift held";
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::ShiftModifier);
    send(QEvent::MouseMove, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(shows(CRynSegmentHeaderCtrl::kSelectCursor)) << "a Shift press lasts after Shift is let go";
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::ShiftModifier);
    EXPECT_EQ(header->cursor().shape(), Qt::PointingHandCursor) << "a middle press auditions";
    send(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoModifier);
    h.editor->SetRecordMode(true);
    send(QEvent::MouseMove, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(header->cursor().shape(), Qt::ArrowCursor) << "recording";
}

// The ruler's pointer: the bar-choosing hand over another bar's box and for as long as that bar
// is pressed, the scrolling hand elsewhere while the cell is wider than the view.
TEST(SegmentEditorMouse, TheRulerKeepsTheBarHandWhileABarIsPressed)
{
    Harness h;
    h.Load(1);
    SegmentViewSettings view = h.editor->GetViewSettings();
    view.horizontalZoom = 400; // wider than the view: the ruler can scroll it
    h.editor->ApplyViewSettings(view, 0x000000, 0xFFFFFF);
    CRynSegmentTimeCtrl* ruler = h.editor->GetRuler();
    const KepRect box = ruler->GetBarBox(2, ruler->GetScrollX());
    ASSERT_GT(box.Width(), 0);
    const QPointF onBar((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, const QPointF& at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, ruler->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(ruler, &event);
        KepDeliverPosted();
    };
    send(QEvent::MouseMove, Qt::NoButton, onBar);
    EXPECT_EQ(ruler->cursor().shape(), Qt::PointingHandCursor) << "another bar to choose";
    send(QEvent::MouseButtonPress, Qt::LeftButton, onBar);
    ASSERT_EQ(h.editor->GetCursor(), 2) << "the pressed bar is chosen";
    EXPECT_EQ(ruler->cursor().shape(), Qt::PointingHandCursor) << "pressed";
    send(QEvent::MouseMove, Qt::LeftButton, onBar + QPointF(1, 0));
    EXPECT_EQ(ruler->cursor().shape(), Qt::PointingHandCursor) << "still pressed";
    send(QEvent::MouseButtonRelease, Qt::LeftButton, onBar + QPointF(1, 0));
    EXPECT_EQ(ruler->cursor().shape(), Qt::OpenHandCursor) << "released over the cursor bar: the view scrolls from here";
    // Dragging the view along keeps the scrolling hand it showed before the press.
    const QPointF offBars(onBar.x(), ruler->height() - 1.0);
    ASSERT_EQ(ruler->HitBar(int32_t(offBars.x()), int32_t(offBars.y())), KEP_NONE);
    send(QEvent::MouseMove, Qt::NoButton, offBars);
    EXPECT_EQ(ruler->cursor().shape(), Qt::OpenHandCursor);
    send(QEvent::MouseButtonPress, Qt::LeftButton, offBars);
    EXPECT_EQ(ruler->cursor().shape(), Qt::OpenHandCursor) << "drag-scrolling";
    send(QEvent::MouseButtonRelease, Qt::LeftButton, offBars);
    // While recording the ruler takes no presses and keeps the arrow, released or not.
    h.editor->SetRecordMode(true);
    for (const QPointF& at : {onBar, offBars}) {
        send(QEvent::MouseButtonPress, Qt::LeftButton, at);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, at);
        EXPECT_EQ(ruler->cursor().shape(), Qt::ArrowCursor) << "recording";
    }
}

namespace {

// Deleting the events under the pointer leaves it showing what a press does there now.
TEST(SegmentEditorMouse, DeleteChoosesThePointerAgain)
{
    segtest::Harness h(false);
    h.AddNote(0, 144, 64);
    h.Load();
    const QPoint at = h.At(40, 64);
    h.Press(at);
    h.Release(at);
    ASSERT_TRUE(h.editor->HasSelection());
    QCursor::setPos(h.Grid()->mapToGlobal(at));
    h.Move(at);
    ASSERT_EQ(h.Grid()->cursor().shape(), Qt::SizeAllCursor);
    h.Key(Qt::Key_Delete);
    ASSERT_FALSE(h.editor->HasSelection());
    EXPECT_EQ(h.Grid()->cursor().shape(), Qt::ArrowCursor);
}

} // namespace

// A selection holding a note in the last grid step of the cell can go no later: a drag to the
// right leaves every note where it is, and none goes before the cell's start.
TEST(SegmentEditorMouse, ASelectionEndingInTheLastGridStepStaysPutWhenDraggedRight)
{
    for (const int32_t back : {1, 12, 23}) {
        SCOPED_TRACE(back);
        Harness h;
        const int32_t length = h.segment->GetLength();
        h.AddNote(0, 72, 60);
        h.AddNote(length - back, back, 62);
        h.Load();
        const std::string before = h.Text();
        const QPoint at = h.At(36, 60);
        h.Press(at);
        h.Release(at);
        h.Press(h.At(length - back, 62), Qt::ShiftModifier);
        h.Release(h.At(length - back, 62), Qt::ShiftModifier);
        ASSERT_EQ(h.editor->GetSelection().size(), 2u);
        h.Press(at);
        h.Move(QPoint(at.x() + 1, at.y()));
        h.Move(QPoint(at.x() + 40, at.y()));
        h.Release(QPoint(at.x() + 40, at.y()));
        EXPECT_EQ(h.Text(), before);
        EXPECT_TRUE(h.host.steps.empty());
    }
}
