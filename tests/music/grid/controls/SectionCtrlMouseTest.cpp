#include <gtest/gtest.h>

#include "tests/music/grid/controls/GridHarness.h"

#include "framework/frame/KepDialogBar.h"
#include "music/grid/drawer/GridRects.h"
#include "music/grid/controls/RynGridCursors.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using gridtest::GridHarness;

// The test section in an 800 x 600 grid: bars 176 wide (22 pixels an eighth), rows 20 high,
// the header row of line 0 at y = 40 and the chord row below it.
constexpr int kChordRowY = 70;
constexpr int kDrumRowY = 130;

int Bar1Left(const GridHarness& h) { return h.grid->GetDrawer().GetBarRect(1, 1).left; }

TEST(SectionCtrlMouse, ClicksMoveTheCursorAndAskToPlayTheCell)
{
    GridHarness h;
    const int kBar1Left = Bar1Left(h);
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(kBar1Left + 20, kDrumRowY));
    EXPECT_EQ(h.grid->GetCursor(), h.song.section->CellAtBar(3, 1, false));
    EXPECT_EQ(h.Posted(), (std::vector<uint16_t> {RYN_SCN_CURSOR, RYN_SCN_PLAYCELL}));
    // Shift + click makes a range from the cursor without moving it.
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::ShiftModifier, QPoint(kBar1Left + 200, kChordRowY));
    EXPECT_EQ(h.grid->GetCursor(), h.song.section->CellAtBar(3, 1, false));
    EXPECT_EQ(h.Posted(), std::vector<uint16_t> {RYN_SCN_RANGE});
    EXPECT_FALSE(IsNoneRange(h.grid->GetRange()));
    // A plain click inside the range clears it first.
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(kBar1Left + 20, kChordRowY));
    EXPECT_EQ(h.Posted(), (std::vector<uint16_t> {RYN_SCN_CURSOR, RYN_SCN_RANGE, RYN_SCN_PLAYCELL}));
    // The header row selects the bar over every track.
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(kBar1Left + 20, 50));
    EXPECT_EQ(h.grid->GetRange().firstTrack, 0);
    EXPECT_EQ(h.grid->GetRange().lastTrack, 3);
    EXPECT_EQ(h.grid->GetRange().firstPosition, sectiontest::kBar);
    h.Posted();
    QTest::mouseDClick(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(kBar1Left + 20, 50));
    const std::vector<uint16_t> posted = h.Posted();
    EXPECT_NE(std::find(posted.begin(), posted.end(), RYN_SCN_MARKER), posted.end());
}

// In a section of one bar a track's label selects no more than its one cell: that cell plays.
TEST(SectionCtrlMouse, ALabelOverASingleCellPlaysIt)
{
    GridHarness h(1);
    int labelX = -1;
    for (int x = 0; x < h.grid->GetDrawer().GetBarRect(0, 1).left && labelX < 0; ++x) {
        RynCell probe;
        if (h.grid->GetDrawer().HitTestCell(probe, x, kDrumRowY) && probe.track == 3 && probe.bar == KEP_NONE)
            labelX = x;
    }
    ASSERT_GE(labelX, 0);
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(labelX, kDrumRowY));
    EXPECT_EQ(h.grid->GetCursor(), h.song.section->CellAtBar(3, 0, false));
    EXPECT_TRUE(IsNoneRange(h.grid->GetRange()));
    EXPECT_EQ(h.Posted(), (std::vector<uint16_t> {RYN_SCN_CURSOR, RYN_SCN_PLAYCELL}));
}

TEST(SectionCtrlMouse, DraggingAChordBoundarySnapsAndReportsTheMove)
{
    GridHarness h;
    const int kBar1Left = Bar1Left(h);
    ASSERT_EQ(h.grid->GetDrawer().GetUnitWidth(), 22);
    QTest::mousePress(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(kBar1Left, kChordRowY));
    // 22 pixels are one eighth (72 ticks); 9 pixels (29 ticks) snap to 24.
    QMouseEvent move(QEvent::MouseMove, QPointF(kBar1Left + 9, kChordRowY), QPointF(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(h.grid, &move);
    QTest::mouseRelease(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(kBar1Left + 22, kChordRowY));
    EXPECT_EQ(h.Posted(), std::vector<uint16_t> {RYN_SCN_BOUNDARY});
    const RynBoundaryMove move72 = h.grid->GetBoundaryMove();
    EXPECT_EQ(move72.firstTrack, 0);
    EXPECT_EQ(move72.lastTrack, 0);
    EXPECT_EQ(move72.tick, sectiontest::kBar);
    EXPECT_EQ(move72.delta, 72);
    // Released where it started: nothing to report.
    QTest::mousePress(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(kBar1Left, kChordRowY));
    QTest::mouseRelease(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(kBar1Left, kChordRowY));
    EXPECT_TRUE(h.Posted().empty());
}

// A drag holds the pointer where it can act: a boundary within the span it may move in, on its
// own row; a range within the view. Letting go frees it.
TEST(SectionCtrlMouse, DragsHoldThePointerWhereTheyCanAct)
{
    GridHarness h;
    const int kBar1Left = Bar1Left(h);
    QTest::mousePress(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(kBar1Left, kChordRowY));
    const QRect boundary = h.grid->GetPointerArea();
    ASSERT_FALSE(boundary.isEmpty());
    EXPECT_TRUE(boundary.contains(kBar1Left, kChordRowY));
    EXPECT_FALSE(boundary.contains(kBar1Left, kDrumRowY)) << "the drum row has no boundary here";
    EXPECT_TRUE(h.grid->rect().contains(boundary));
    QMouseEvent far(QEvent::MouseMove, QPointF(h.grid->width() + 300, kChordRowY), QPointF(), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.grid, &far);
    QTest::mouseRelease(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(h.grid->width() + 300, kChordRowY));
    EXPECT_TRUE(h.grid->GetPointerArea().isEmpty());
    // Dragged past its limits, the boundary stops at the last place it may go.
    EXPECT_EQ(h.grid->GetBoundaryMove().tick, sectiontest::kBar);
    EXPECT_GT(h.grid->GetBoundaryMove().delta, 0);
    h.Posted();

    QTest::mousePress(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(kBar1Left + 20, kDrumRowY));
    const QRect range = h.grid->GetPointerArea();
    EXPECT_TRUE(range.contains(kBar1Left + 20, kChordRowY));
    EXPECT_TRUE(range.contains(kBar1Left + 20, kDrumRowY));
    EXPECT_TRUE(h.grid->rect().contains(range));
    QTest::mouseRelease(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(kBar1Left + 20, kDrumRowY));
    EXPECT_TRUE(h.grid->GetPointerArea().isEmpty());
}

TEST(SectionCtrlMouse, ContextMenuSelectsUnderThePointerAndSendsTheCommand)
{
    GridHarness h;
    const int kBar1Left = Bar1Left(h);
    h.grid->menuChoice = 57632;
    // Drawn as the program's menus, in the workspace colour scheme.
    const KepBarLook saved = CKepDialogBar::GetLook();
    KepBarLook beige = saved;
    beige.scheme = 3;
    CKepDialogBar::SetLook(beige);
    QTest::mouseClick(h.grid, Qt::RightButton, Qt::NoModifier, QPoint(kBar1Left + 20, kDrumRowY));
    CKepDialogBar::SetLook(saved);
    EXPECT_EQ(h.grid->menuScheme, 3);
    EXPECT_EQ(h.grid->GetCursor(), h.song.section->CellAtBar(3, 1, false));
    const std::vector<std::string> items = {"Cu&t", "&Copy", "&Paste", "-", "&Insert #Bar#s...", "&Delete #Bar#s...",
                                            "-", "&Split Segments", "&Join Segments", "-", "C&lear", "-",
                                            "Select T&racks"};
    EXPECT_EQ(h.grid->menuItems, items);
    KepDeliverPosted();
    const auto sent = std::find(h.sink.commands.begin(), h.sink.commands.end(), std::pair<int, uint16_t> {57632, 0});
    EXPECT_NE(sent, h.sink.commands.end());
}

// Ctrl over the grid shows the audition pointer as soon as it goes down, and the cell pointer
// again once it is let go, without a mouse move.
TEST(SectionCtrlMouse, CtrlShowsTheAuditionPointerWithoutAMouseMove)
{
    GridHarness h;
    const QPoint cell(Bar1Left(h) + 20, kDrumRowY);
    QCursor::setPos(h.grid->mapToGlobal(cell));
    QMouseEvent move(QEvent::MouseMove, cell, h.grid->mapToGlobal(cell), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(h.grid, &move);
    const auto shows = [&](int id) {
        const QCursor expected = RynGridCursor(id);
        return h.grid->cursor().hotSpot() == expected.hotSpot() &&
               h.grid->cursor().pixmap().toImage() == expected.pixmap().toImage();
    };
    ASSERT_TRUE(shows(8326));
    QTest::keyPress(h.grid, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(shows(4224));
    QTest::keyRelease(h.grid, Qt::Key_Control, Qt::NoModifier);
    EXPECT_TRUE(shows(8326));
}

// The title of a protected and published song has two icons: each opens its own page, names
// it in a tip and shows the pointing hand; the rest of the title does none of this.
TEST(SectionCtrlMouse, TheTitleIconsOpenProtectionAndPublisherEachOverItsOwn)
{
    GridHarness h;
    h.grid->SetTitle("Sunday Morning", true, true, {});
    h.grid->Refresh(false, true, 0, 0);
    h.Posted();
    const CRynSectionDrawer& drawer = h.grid->GetDrawer();
    const auto centre = [&](const KepRect& r) {
        return QPoint((r.left + r.right) / 2 - h.grid->GetScrollX(), (r.top + r.bottom) / 2 - h.grid->GetScrollY());
    };
    const KepRect lock = drawer.GetBannerIconRect(false);
    const KepRect seal = drawer.GetBannerIconRect(true);
    ASSERT_FALSE(gridrect::IsEmpty(lock));
    ASSERT_FALSE(gridrect::IsEmpty(seal));
    const KepRect banner = drawer.GetBannerRect();
    const QPoint title = centre(banner);
    ASSERT_FALSE(gridrect::Contains(lock, (banner.left + banner.right) / 2, (banner.top + banner.bottom) / 2));
    ASSERT_FALSE(gridrect::Contains(seal, (banner.left + banner.right) / 2, (banner.top + banner.bottom) / 2));

    const auto pointerAt = [&](const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, h.grid->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(h.grid, &move);
        const QCursor hand = RynGridCursor(4224);
        return h.grid->testAttribute(Qt::WA_SetCursor) && h.grid->cursor().shape() == hand.shape() &&
               h.grid->cursor().pixmap().toImage() == hand.pixmap().toImage();
    };
    struct Case {
        QPoint at;
        std::vector<uint16_t> posted;
        std::string tip;
        bool hand;
    };
    const Case cases[] = {
        {centre(seal), {RYN_SCN_PUBLISHER}, "Song Publisher", true},
        {centre(lock), {RYN_SCN_PROTECTION}, "Song Protection", true},
        {title, {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip.empty() ? std::string("title") : c.tip);
        EXPECT_EQ(h.grid->ToolTipAt(c.at), c.tip);
        EXPECT_EQ(pointerAt(c.at), c.hand);
        QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, c.at);
        EXPECT_EQ(h.Posted(), c.posted);
    }
    // A song that is only published: its lock place is plain title.
    h.grid->SetTitle("Sunday Morning", false, true, {});
    EXPECT_EQ(h.grid->ToolTipAt(centre(lock)), "");
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, centre(lock));
    EXPECT_EQ(h.Posted(), std::vector<uint16_t> {});
}

} // namespace
