#include "tests/support/AssertCapture.h"
#include <gtest/gtest.h>

#include "tests/music/grid/controls/GridHarness.h"
#include "platform/core/MulDiv.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace {

using gridtest::GridHarness;

TEST(SectionCtrlContent, TheCursorSurvivesANewSectionRepaired)
{
    GridHarness h(16);
    h.grid->SetSelection(h.song.section->CellAtBar(3, 12, false), kRynNoneCellRange, false);
    // The same tracks over 8 bars: the cursor keeps its track and lands on the last bar.
    sectiontest::Fixture shorter(8);
    const std::vector<uint16_t> looks(4, 228);
    h.grid->SetSection(shorter.section.get(), looks, looks, false, 16, 100, false);
    const RynCell cursor = h.grid->GetCursor();
    EXPECT_EQ(cursor.track, 3);
    EXPECT_EQ(cursor.bar, 7);
    EXPECT_EQ(cursor.segment, shorter.section->GetSegmentCount(3) - 1);
    EXPECT_EQ(h.Posted(), std::vector<uint16_t> {RYN_SCN_CURSOR});
    // Element arrays that do not match the tracks are the caller's fault and show nothing new.
    sectiontest::Fixture other(4, true);
    {
        AssertCapture capture;
        h.grid->SetSection(other.section.get(), looks, looks, false, 16, 100, true);
        EXPECT_EQ(capture.Faults(), std::vector<std::string>{"A367@3134001"});
    }
    EXPECT_EQ(h.grid->GetDrawer().GetSection(), shorter.section.get());
    h.grid->ClearSection();
    EXPECT_FALSE(h.grid->HasSection());
    EXPECT_EQ(h.grid->GetCursorTrack(), 0);
    QTest::keyClick(h.grid, Qt::Key_Right);  // nothing to move in
    EXPECT_TRUE(h.Posted().empty());
}

// The line length and row ratio reach the layout as the caller gives them: the song's own
// settings, and the import previews' shorter, taller lines.
TEST(SectionCtrlContent, LineLengthAndRowRatioReachTheLayoutAsGiven)
{
    struct Case {
        int32_t quarters;
        int32_t ratio;
        bool barPerLine; // 4/4 bars stand one to a line
    };
    const Case cases[] = {{16, 100, false}, {7, 250, true}, {9, 200, false}};
    GridHarness h(8);
    const std::vector<uint16_t> looks(4, 228);
    const int last = h.song.section->GetBarCount() - 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quarters);
        h.grid->SetSection(h.song.section.get(), looks, looks, false, c.quarters, c.ratio, true);
        const CRynSectionDrawer& drawer = h.grid->GetDrawer();
        ASSERT_TRUE(drawer.IsMultiLine());
        const int32_t gridWidth = drawer.GetUnitWidth() * 2 * c.quarters;
        EXPECT_EQ(drawer.GetRowHeight(), MulDiv(gridWidth, c.ratio, 3600));
        EXPECT_EQ(drawer.GetLineOfBar(last) - drawer.GetLineOfBar(last - 1), c.barPerLine ? 1 : 0);
    }
}

TEST(SectionCtrlContent, PlayPositionAtTheStartTwiceMovesOnlyOnce)
{
    GridHarness h(64);
    h.grid->Refresh(false, true, 1, 0);
    h.grid->SetPlayPosition(40, 0);
    const int32_t scrolled = h.grid->GetScrollY();
    EXPECT_GT(scrolled, 0);  // followed the play position down
    h.grid->SetPlayPosition(0, 0);
    EXPECT_EQ(h.grid->GetScrollY() < scrolled, true);
    h.grid->ScrollBy(0, -40, false);
    const int32_t moved = h.grid->GetScrollY();
    h.grid->SetPlayPosition(0, 0);  // already there: nothing happens
    EXPECT_EQ(h.grid->GetScrollY(), moved);
    // The user cannot scroll while playing; the play position can.
    EXPECT_FALSE(h.grid->ScrollBy(0, -40, true));
}

// The grid's scroll bar steps by half a row, pages by 95 % of the view, and the wheel moves one
// step a notch; while the song plays the user's scrolling is refused and the bar stays put.
TEST(SectionCtrlContent, TheScrollBarAndWheelStepByHalfARow)
{
    GridHarness h(64);
    QScrollBar& bar = *h.grid->GetScrollBar(false);
    ASSERT_TRUE(bar.isVisibleTo(h.grid));
    const int step = std::max(1, h.grid->GetDrawer().GetRowHeight() / 2);
    ASSERT_GT(step, 1);
    QTest::keyClick(&bar, Qt::Key_Down);
    EXPECT_EQ(h.grid->GetScrollY(), step);
    QTest::keyClick(&bar, Qt::Key_PageDown);
    const int page = MulDiv(h.grid->PageY(), 95, 100);
    EXPECT_EQ(h.grid->GetScrollY(), step + page);
    QWheelEvent notch(QPointF(5, 5), h.grid->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(h.grid, &notch);
    EXPECT_EQ(h.grid->GetScrollY(), 2 * step + page);
    EXPECT_EQ(bar.value(), h.grid->GetScrollY());
    // A fine-step wheel's eighths of a notch add up to the notch's step.
    for (int i = 0; i < 8; ++i) {
        QWheelEvent eighth(QPointF(5, 5), h.grid->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -15), Qt::NoButton,
                           {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(h.grid, &eighth);
    }
    EXPECT_EQ(h.grid->GetScrollY(), 3 * step + page);
    h.grid->Refresh(false, true, 1, 0);
    const int32_t playing = h.grid->GetScrollY();
    QTest::keyClick(&bar, Qt::Key_Down);
    EXPECT_EQ(h.grid->GetScrollY(), playing);
    EXPECT_EQ(bar.value(), playing);
}

bool HasCode(const std::vector<uint16_t>& codes, uint16_t code)
{
    return std::count(codes.begin(), codes.end(), code) != 0;
}

// On one line the user's horizontal scroll tells the parent (the track view lines its editor up
// with it); during playback the user cannot scroll, and following the play tells nobody.
TEST(SectionCtrlContent, OneLineScrollTellsTheParentOnlyWhenTheUserScrolls)
{
    GridHarness h(64);
    h.grid->Refresh(true, true, 0, 0);
    h.Posted();
    QScrollBar& bar = *h.grid->GetScrollBar(true);
    ASSERT_TRUE(bar.isVisibleTo(h.grid));
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);  // the bar's right arrow
    EXPECT_GT(h.grid->GetScrollX(), 0);
    EXPECT_TRUE(HasCode(h.Posted(), RYN_SCN_HSCROLL));

    h.grid->Refresh(true, true, 1, 0);
    h.Posted();
    const int32_t before = h.grid->GetScrollX();
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(h.grid->GetScrollX(), before);
    QWheelEvent notch(QPointF(5, 5), h.grid->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    notch.ignore();
    QApplication::sendEvent(h.grid, &notch);
    EXPECT_TRUE(notch.isAccepted());  // taken: not handed on to the windows around the grid
    EXPECT_EQ(h.grid->GetScrollX(), before);
    h.grid->SetPlayPosition(50, 0);
    EXPECT_NE(h.grid->GetScrollX(), before);
    EXPECT_FALSE(HasCode(h.Posted(), RYN_SCN_HSCROLL));
}

// On one line, coming back to the first bars (Ctrl+Home, or an undo giving the cursor back
// there) shows the line from its start: the track names left of bar 1 stay whole.
TEST(SectionCtrlContent, OneLineBackToTheFirstBarShowsTheTrackNamesWhole)
{
    GridHarness h(64);
    h.grid->Refresh(true, true, 0, 0);
    const CRynSection& section = *h.song.section;
    auto moveTo = [&](int bar) { h.grid->SetSelection(section.CellAtBar(0, bar, false), kRynNoneCellRange, false); };
    for (const int bar : {0, 1}) {
        moveTo(40);
        ASSERT_GT(h.grid->GetScrollX(), 0);
        moveTo(bar);
        EXPECT_EQ(h.grid->GetScrollX(), 0) << "bar " << bar;
    }
    moveTo(40);
    h.grid->setFocus();
    QTest::keyClick(h.grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(h.grid->GetScrollX(), 0);
    // A bar further on is still scrolled to just inside the view's left edge.
    moveTo(40);
    moveTo(20);
    EXPECT_GT(h.grid->GetScrollX(), 0);
    EXPECT_LT(h.grid->GetScrollX(), h.grid->GetDrawer().GetBarRect(20, 2).left);
}

// The first visible bar is the first whose bar, marker row included, is wholly in view, even
// when the line above it is scrolled away entirely.
TEST(SectionCtrlContent, FirstVisibleBarStartsAtTheMarkerRow)
{
    GridHarness h(64);
    const CRynSectionDrawer& drawer = h.grid->GetDrawer();
    ASSERT_GT(drawer.GetLineCount(), 3);
    const int bar = drawer.GetLineBar(2, true);
    const int32_t top = drawer.GetBarRect(bar, 1).top;
    h.grid->ScrollBy(0, h.grid->GetScrollY() - top, false);
    ASSERT_EQ(h.grid->GetScrollY(), top);
    EXPECT_EQ(h.grid->GetFirstVisibleBar(), bar);
}

} // namespace
