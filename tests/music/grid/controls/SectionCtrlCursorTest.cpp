#include <gtest/gtest.h>

#include "tests/music/grid/controls/GridHarness.h"
#include "framework/controls/KepButton.h"
#include "platform/ui/KepDispatch.h"

#include "music/grid/controls/RynGridCursors.h"

#include <QMouseEvent>
#include <QStyle>

namespace {

using gridtest::GridHarness;

void MoveTo(CRynSectionCtrl* grid, QPoint point, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, point, grid->mapToGlobal(point), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
}

bool Shows(const CRynSectionCtrl* grid, int id)
{
    const QCursor expected = RynGridCursor(id);
    if (expected.shape() != Qt::BitmapCursor)
        return grid->cursor().shape() == expected.shape();
    return grid->cursor().shape() == Qt::BitmapCursor &&
           grid->cursor().pixmap().toImage() == expected.pixmap().toImage();
}

TEST(SectionCtrlCursor, TheCursorSaysWhatAClickWouldPick)
{
    GridHarness h;
    const int bar1 = h.grid->GetDrawer().GetBarRect(1, 1).left;
    const QPoint cell(bar1 + 20, 130);
    // The track's label: left of the first bar, where a click selects the whole track.
    QPoint label(-1, 130);
    for (int x = 0; x < bar1 && label.x() < 0; ++x) {
        RynCell probe;
        if (h.grid->GetDrawer().HitTestCell(probe, x, 130) && probe.track >= 0 && probe.bar == KEP_NONE)
            label.setX(x);
    }
    ASSERT_GE(label.x(), 0);
    RynCell hit;
    ASSERT_TRUE(h.grid->GetDrawer().HitTestCell(hit, cell.x() + h.grid->GetScrollX(), cell.y() + h.grid->GetScrollY()));
    ASSERT_GE(hit.track, 0);
    ASSERT_NE(hit.bar, KEP_NONE);
    MoveTo(h.grid, cell);
    EXPECT_TRUE(Shows(h.grid, 8326));
    ASSERT_TRUE(h.grid->GetDrawer().HitTestCell(hit, label.x(), label.y()));
    ASSERT_EQ(hit.bar, KEP_NONE);
    MoveTo(h.grid, label);
    EXPECT_TRUE(Shows(h.grid, 8329));
    // A range dragged from a cell has no place on a track label.
    QTest::mousePress(h.grid, Qt::LeftButton, Qt::NoModifier, cell);
    MoveTo(h.grid, label, Qt::LeftButton);
    EXPECT_TRUE(Shows(h.grid, 8330));
    MoveTo(h.grid, QPoint(cell.x() + 60, cell.y()), Qt::LeftButton);
    EXPECT_TRUE(Shows(h.grid, 8326));
    QTest::mouseRelease(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(cell.x() + 60, cell.y()));
}

// The pointer changes as a drag starts and ends, not only at the next move.
TEST(SectionCtrlCursor, TheCursorFollowsTheStartAndEndOfADrag)
{
    GridHarness h;
    h.grid->Refresh(false, true, 0, 0);  // auditions are for the song's own grid
    const KepRect bar1 = h.grid->GetDrawer().GetBarRect(1, 1);
    const QPoint cell(bar1.left + 20 - h.grid->GetScrollX(), bar1.bottom - 10 - h.grid->GetScrollY());
    RynCell hit;
    ASSERT_TRUE(h.grid->GetDrawer().HitTestCell(hit, cell.x() + h.grid->GetScrollX(), cell.y() + h.grid->GetScrollY()));
    ASSERT_GE(hit.track, 0);
    ASSERT_NE(hit.bar, KEP_NONE);
    const QPoint outside(cell.x(), h.grid->height() - 2);
    ASSERT_FALSE(h.grid->GetDrawer().HitTestCell(hit, outside.x() + h.grid->GetScrollX(),
                                                  outside.y() + h.grid->GetScrollY()));

    // A range drag let go off the cells: the arrow, no longer the "nothing to take" cursor.
    QTest::mousePress(h.grid, Qt::LeftButton, Qt::NoModifier, cell);
    MoveTo(h.grid, outside, Qt::LeftButton);
    EXPECT_TRUE(Shows(h.grid, 8330));
    QTest::mouseRelease(h.grid, Qt::LeftButton, Qt::NoModifier, outside);
    EXPECT_FALSE(h.grid->testAttribute(Qt::WA_SetCursor));

    // An audition drag with the middle button shows its cursor from the press on.
    QTest::mousePress(h.grid, Qt::MiddleButton, Qt::NoModifier, cell);
    EXPECT_TRUE(Shows(h.grid, 4224));
    // The right button does not end it; the middle one does.
    QTest::mouseRelease(h.grid, Qt::RightButton, Qt::NoModifier, cell);
    EXPECT_TRUE(Shows(h.grid, 4224));
    QTest::mouseRelease(h.grid, Qt::MiddleButton, Qt::NoModifier, cell);
    EXPECT_TRUE(Shows(h.grid, 8326));
}

// A range drag held below the grid scrolls it: the pointer follows what comes under it.
TEST(SectionCtrlCursor, AutoScrollShowsWhatComesUnderThePointer)
{
    GridHarness h(16, false, 800, 250);
    const KepRect bar1 = h.grid->GetDrawer().GetBarRect(1, 1);
    const QPoint cell(bar1.left + 20, bar1.bottom - 10);
    const int extent = h.grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QPoint below(cell.x(), h.grid->height() - extent / 2);
    // What a range drag from a cell shows over a point: cells, or nothing to take.
    const auto expected = [&] {
        RynCell hit;
        const bool onCell = h.grid->GetDrawer().HitTestCell(hit, below.x() + h.grid->GetScrollX(),
                                                            below.y() + h.grid->GetScrollY()) &&
                            hit.track >= 0 && hit.bar != KEP_NONE;
        return onCell ? 8326 : 8330;
    };
    QTest::mousePress(h.grid, Qt::LeftButton, Qt::NoModifier, cell);
    QCursor::setPos(h.grid->mapToGlobal(below));
    MoveTo(h.grid, below, Qt::LeftButton);
    const int first = expected();
    ASSERT_TRUE(Shows(h.grid, first));
    // The grid scrolls a little each tick until the content under the pointer changes.
    const int32_t startY = h.grid->GetScrollY();
    for (int tick = 0; tick < 60 && expected() == first; ++tick)
        QTest::qWait(110);
    ASSERT_GT(h.grid->GetScrollY(), startY);
    ASSERT_NE(expected(), first);
    EXPECT_TRUE(Shows(h.grid, expected()));
    QTest::mouseRelease(h.grid, Qt::LeftButton, Qt::NoModifier, below);
}

// A cell whose name is cut off shows it whole as its tip; a name that fits shows none.
TEST(SectionCtrlTips, ACellsTipIsItsNameOnlyWhenTheCellCutsIt)
{
    GridHarness h(4, false, 120, 600);
    const int chords = h.song.Track(0x100);
    std::unique_ptr<CRynSegment> cell = h.song.section->GetTrackArray(chords)->CreateSegment();
    cell->Copy(*h.song.section->GetSegment(chords, 0), true);
    cell->SetPattern(0x92200001);  // C half-diminished seventh: a long name in a narrow bar
    h.song.section->SetSegment(chords, 0, *cell);
    h.Show();
    const auto centre = [&](int bar) {
        const KepRect r = h.grid->GetDrawer().GetSegmentCellRect(h.song.section->CellAtBar(chords, bar, false));
        return QPoint((r.left + r.right) / 2 - h.grid->GetScrollX(), (r.top + r.bottom) / 2 - h.grid->GetScrollY());
    };
    EXPECT_EQ(h.grid->ToolTipAt(centre(0)), "Cm7b5");
    EXPECT_EQ(h.grid->ToolTipAt(centre(1)), "") << "F fits its cell";
}

// The button at the end of a melody cursor cell shows its picture, fitted to the cell's height,
// and names itself in a tip.
TEST(SectionCtrlTips, TheEditButtonShowsItsPictureAndTip)
{
    GridHarness h;
    h.sink.show();
    const RynCell melody = h.song.section->CellAtBar(h.song.Track(0x400), 1, false);
    h.grid->SetSelection(melody, kRynNoneCellRange, false);
    auto* button = dynamic_cast<CKepButton*>(KepGetDlgItem(h.grid, CRynSectionCtrl::kEditButtonId));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    KepRect image;
    KepRect text;
    button->CalcLayout({0, 0, button->width(), button->height()}, image, text);
    EXPECT_GT(image.right - image.left, 0);
    EXPECT_GT(image.bottom - image.top, 0);
    EXPECT_LE(image.bottom - image.top, button->height());
    EXPECT_EQ(h.grid->ToolTipAt(button->geometry().center()), "Edit Segment");
}

} // namespace
