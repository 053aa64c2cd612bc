// The Track view's panes in a window of 1280 x 800: the grid shows the bars around the cursor,
// and the property lane stands docked beside the editor, wide and tall enough to read.
#include "tests/app/shell/SongViewHarness.h"

#include "GoldenImage.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/grid/drawer/RynSectionDrawer.h"
#include "framework/frame/KepViewLayout.h"
#include "framework/settings/KepLayoutSettings.h"
#include "music/segment/controls/RynPatrelPanel.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/controls/RynSegmentPropCtrl.h"
#include "music/views/RynSectionTrackZone.h"

namespace {

using songview::SongViewTest;

constexpr uint16_t kLaneTrackZone = 202;
constexpr int kLaneProperties = 60005;
constexpr uint16_t kGridHeight = 20202;
constexpr uint16_t kPanelWidth = 20205;

TEST_F(SongViewTest, TheTrackViewShowsFourBarsAndADockedPropertyLaneAt1280By800)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    frame.setGeometry(0, 0, 1280, 800);
    // The picture is taken once the window has its size and its panes their places, however busy
    // the machine.
    ASSERT_TRUE(QTest::qWaitFor([&frame] { return frame.size() == QSize(1280, 800); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    CKestrovaView& view = View();
    CRynSection& section = Section();
    const int melody = section.FindTrack(0x0400);
    Grid().SetSelection(section.CellAtBar(melody, 0, true), kRynNoneCellRange, true);
    ASSERT_TRUE(view.SelectEntryByKey(kLaneTrackZone, true));
    KepDeliverPosted();
    CRynSegmentCtrl* editor = view.GetTrackZone()->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    if (editor->GetViewSettings().properties == 0) {
        ASSERT_TRUE(Command(kLaneProperties));
    }
    KepDeliverPosted();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_TRUE(RunTimersDueWithin(20));

    // Bars 1 to 4 stand wholly inside the grid's window.
    CRynSectionCtrl& grid = Grid();
    const CRynSectionDrawer& drawer = grid.GetDrawer();
    for (int bar = 0; bar < 4; ++bar) {
        const KepRect r = drawer.GetBarRect(bar, 0);
        EXPECT_GE(r.left - grid.GetScrollX(), 0) << "bar " << bar + 1;
        EXPECT_LE(r.right - grid.GetScrollX(), grid.width()) << "bar " << bar + 1;
    }
    // The lane is a pane of the editor: as tall as the grid of notes, wide enough for its texts.
    CRynSegmentPropCtrl* lane = editor->GetLane();
    ASSERT_NE(lane, nullptr);
    EXPECT_TRUE(lane->isVisible());
    EXPECT_GE(lane->width(), 160);
    EXPECT_GE(lane->height(), editor->GetGrid()->height() - 2);

    const QImage shot = view.grab().toImage();
    EXPECT_TRUE(MatchesGolden(shot, "../app/track_view_1280", 24, 1500));
}

// Each divider of the Track view keeps the size of its own pane: the grid's height in one
// layout item, the relation panel's width in another, each within its own limits.
TEST_F(SongViewTest, TheGridAndTheRelationPanelKeepTheirOwnDividers)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kLaneTrackZone, true));
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0100), 1, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    const CKepViewLayout* layout = view.GetLayout(kLaneTrackZone);
    ASSERT_NE(layout, nullptr);
    const QWidget* panelWindow = view.GetTrackZone()->GetRelationPanel();
    int grid = -1;
    int panel = -1;
    for (int i = 0; i < layout->GetItemCount(); ++i) {
        grid = layout->GetItem(i)->window == &Grid() ? i : grid;
        panel = layout->GetItem(i)->window == panelWindow ? i : panel;
    }
    ASSERT_GE(grid, 0);
    ASSERT_GE(panel, 0) << "a chord cell shows the relation panel";
    uint32_t limits = 0;
    ASSERT_TRUE(view.GetDividerLimits(limits, kLaneTrackZone, grid));
    EXPECT_EQ(limits, CKepLayoutSettings::GetItemDef(kGridHeight)->maskOrRange);
    ASSERT_TRUE(view.GetDividerLimits(limits, kLaneTrackZone, panel));
    EXPECT_EQ(limits, CKepLayoutSettings::GetItemDef(kPanelWidth)->maskOrRange);

    const CKepLayoutSettings& live = *app_->GetMusicConfig()->GetLayoutSettings();
    const uint32_t gridHeight = live.GetItem(kGridHeight);
    ASSERT_NE(gridHeight, 55u);
    view.OnDividerMoved(kLaneTrackZone, panel, 55);
    EXPECT_EQ(live.GetItem(kPanelWidth), 55u);
    EXPECT_EQ(live.GetItem(kGridHeight), gridHeight) << "the grid keeps its height";
    view.OnDividerMoved(kLaneTrackZone, grid, 30);
    EXPECT_EQ(live.GetItem(kGridHeight), 30u);
    EXPECT_EQ(live.GetItem(kPanelWidth), 55u);
}

} // namespace
