#include "framework/app/KepView.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepViewZone.h"
#include "framework/frame/KepDialogBar.h"
#include "framework/frame/KepViewLayout.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/ui/KepDispatch.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A zone that records the hooks the view calls and lays one panel out at the right.
class RecordingZone : public CKepViewZone {
public:
    RecordingZone(CKepView* view, uint16_t layoutId)
        : CKepViewZone(view)
        , layoutId_(layoutId)
        , main(new QWidget(view))
        , panel(new QWidget(view))
    {
    }
    void CreateLayouts() override
    {
        auto* layout = new CKepViewLayout(false);
        layout->AddItem(panel, 3, 1, panelPercent);
        layout->AddItem(main, 0, 2, 0);
        GetView()->SetLayout(layoutId_, layout);
    }
    bool CanActivate(int group, int entry) override
    {
        calls.push_back("can " + std::to_string(group) + "," + std::to_string(entry));
        return allowLeaving;
    }
    void OnActivate(int group, int entry) override
    {
        calls.push_back("activate " + std::to_string(group) + "," + std::to_string(entry));
        CKepViewZone::OnActivate(group, entry);
    }
    bool GetDividerLimits(uint32_t& limits, uint16_t, int) override
    {
        return allowDrag && (limits == kKepDefaultDividerLimits);
    }
    void OnDividerMoved(uint16_t layoutId, int item, int percent) override
    {
        moved.push_back({layoutId, item, percent});
    }
    bool OnControlCommand(int id, uint16_t code) override
    {
        calls.push_back("control " + std::to_string(id) + "," + std::to_string(code));
        return id == 12;
    }
    bool OnCmdMsg(int id) override
    {
        calls.push_back("command " + std::to_string(id));
        return id == 500;
    }
    void OnViewFocus(QWidget* lost) override
    {
        focusLost.push_back(lost);
    }

    struct Move {
        uint16_t layout;
        int item;
        int percent;
    };
    uint16_t layoutId_;
    QWidget* main;
    QWidget* panel;
    int panelPercent = 30;
    bool allowLeaving = true;
    bool allowDrag = true;
    std::vector<std::string> calls;
    std::vector<Move> moved;
    std::vector<QWidget*> focusLost;
};

// A laid-out window that counts its paints.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// A bar that counts the command-state passes it is given.
class RecordingBar : public CKepDialogBar {
public:
    using CKepDialogBar::CKepDialogBar;
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kKepWmIdleUpdateCmdUI)
            ++idleUpdates;
        return CKepDialogBar::WindowProc(message, wParam, lParam);
    }
    int idleUpdates = 0;
};

// A zone with a bar along the top and one control filling the rest.
class BarZone : public CKepViewZone {
public:
    explicit BarZone(CKepView* view)
        : CKepViewZone(view)
        , bar(new RecordingBar(view))
        , main(new QWidget(view))
    {
    }
    void CreateLayouts() override
    {
        auto* layout = new CKepViewLayout(false);
        layout->AddItem(bar, 2, 0, -10);
        layout->AddItem(main, 0, 2, 0);
        GetView()->SetLayout(301, layout);
    }
    RecordingBar* bar;
    QWidget* main;
};

KepViewFonts Fonts(int textHeight, int charWidth)
{
    KepViewFonts fonts;
    fonts.normal.faceName = "DejaVu Sans";
    fonts.normal.height = -11;
    fonts.bold = fonts.normal;
    fonts.bold.weight = FW_BOLD;
    fonts.averageCharWidth = charWidth;
    fonts.textHeight = textHeight;
    return fonts;
}

class KepViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(1000, 600);
        view.show();
        view.SetFonts(Fonts(13, 6));
    }
    // One group without a group strip, eleven entry tabs, the first one current: more than fit.
    void ElevenTabsInOneGroup()
    {
        view.SetGroupTabSide(0);
        view.AddGroup("");
        for (int i = 0; i < 11; ++i)
            view.AddEntry(0, "Tab " + std::to_string(i), static_cast<uint16_t>(300 + i), 1, nullptr);
        view.SelectEntry(0, 0, false);
    }
    CKepView view;
};

TEST_F(KepViewTest, StripsTakeTheirThicknessFromTheFontAndLeaveTheRestToTheZone)
{
    // Entry strip at the bottom, group strip at the left: 13 + 2 + 7 = 22 pixels, slope 9.
    EXPECT_EQ(view.GetEntryStrip(), (KepRect{22, 578, 1000, 600}));
    EXPECT_EQ(view.GetGroupStrip(), (KepRect{0, 0, 22, 578}));
    EXPECT_EQ(view.GetCorner(), (KepRect{0, 578, 22, 600}));
    EXPECT_EQ(view.GetZoneArea(), (KepRect{22, 0, 1000, 578}));
    EXPECT_EQ(view.GetEntrySlope(), 9);
    EXPECT_EQ(view.GetGroupSlope(), 9);

    view.SetEntryTabSide(0);
    view.SetGroupTabSide(0);
    EXPECT_EQ(view.GetZoneArea(), (KepRect{0, 0, 1000, 600}));
    EXPECT_EQ(view.GetEntryStrip(), KepRect{});
    view.AddGroup("Songs");
    view.AddEntry(0, "Mixer", 201, 201, nullptr);
    int group = 0;
    int entry = 0;
    EXPECT_FALSE(view.HitTestTab({30, 590}, group, entry)) << "no strip reacts when both are hidden";
}

TEST_F(KepViewTest, SelectingCallsTheZonesOnlyWhenSomethingChanges)
{
    RecordingZone mixer(&view, 201);
    RecordingZone track(&view, 202);
    ASSERT_TRUE(view.AddGroup("Songs"));
    ASSERT_TRUE(view.AddGroup("Empty"));
    ASSERT_TRUE(view.AddEntry(0, "Mixer", 201, 201, &mixer));
    ASSERT_TRUE(view.AddEntry(0, "Track", 202, 202, &track));
    EXPECT_FALSE(view.AddEntry(1, "Again", 202, 202, nullptr)) << "keys are unique";
    mixer.CreateLayouts();
    track.CreateLayouts();

    ASSERT_TRUE(view.SelectEntryByKey(201, true));
    EXPECT_EQ(mixer.calls, (std::vector<std::string>{"activate 0,0"}));
    EXPECT_FALSE(mixer.main->isHidden());
    EXPECT_TRUE(track.main->isHidden());

    mixer.calls.clear();
    EXPECT_TRUE(view.SelectEntry(0, 0, true));
    EXPECT_TRUE(mixer.calls.empty()) << "the current entry again: no hook";

    mixer.allowLeaving = false;
    EXPECT_FALSE(view.SelectEntry(0, 1, true));
    EXPECT_EQ(view.GetCurrentKey(), 201);
    mixer.allowLeaving = true;
    mixer.calls.clear();
    ASSERT_TRUE(view.SelectEntry(0, 1, true));
    EXPECT_EQ(mixer.calls, (std::vector<std::string>{"can 0,1"}));
    EXPECT_EQ(track.calls, (std::vector<std::string>{"activate 0,1"}));
    EXPECT_TRUE(mixer.main->isHidden());
    EXPECT_FALSE(track.main->isHidden());

    // A group that never had a current entry: nothing is activated and the zone area empties.
    track.calls.clear();
    ASSERT_TRUE(view.SelectEntry(1, CKepView::kNone, true));
    EXPECT_EQ(view.GetCurrentEntry(), nullptr);
    EXPECT_EQ(track.calls, (std::vector<std::string>{"can 1," + std::to_string(CKepView::kNone)}));
    EXPECT_TRUE(track.main->isHidden());
    EXPECT_TRUE(view.GetLaidOutWindows().empty());
    // Back to the first group: its remembered entry.
    ASSERT_TRUE(view.SelectEntry(0, CKepView::kNone, true));
    EXPECT_EQ(view.GetCurrentKey(), 202);
}

// Switching to a zone brings the states of its bar's commands up to date at once.
TEST_F(KepViewTest, SelectingAZoneUpdatesTheCommandsOfItsBars)
{
    RecordingZone mixer(&view, 201);
    BarZone barred(&view);
    ASSERT_TRUE(view.AddGroup("Songs"));
    ASSERT_TRUE(view.AddEntry(0, "Mixer", 201, 201, &mixer));
    ASSERT_TRUE(view.AddEntry(0, "Staff", 301, 301, &barred));
    mixer.CreateLayouts();
    barred.CreateLayouts();
    ASSERT_TRUE(view.SelectEntryByKey(201, true));
    EXPECT_EQ(barred.bar->idleUpdates, 0);
    ASSERT_TRUE(view.SelectEntryByKey(301, true));
    EXPECT_FALSE(barred.bar->isHidden());
    EXPECT_EQ(barred.bar->idleUpdates, 1);
}

TEST_F(KepViewTest, FocusAndRefreshReachTheZoneAndItsWindowsAtOnce)
{
    RecordingZone mixer(&view, 201);
    auto* painted = new PaintCounter(&view);
    mixer.panel = painted;
    painted->setFocusPolicy(Qt::StrongFocus);
    view.AddGroup("");
    view.AddEntry(0, "Mixer", 201, 201, &mixer);
    mixer.CreateLayouts();
    view.SelectEntry(0, 0, false);
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    // The zone learns which of its windows the view took the focus from.
    painted->setFocus();
    view.setFocus();
    ASSERT_FALSE(mixer.focusLost.empty());
    EXPECT_EQ(mixer.focusLost.back(), painted);

    // A refresh paints the laid-out windows before it returns, without a pass of the event loop.
    QCoreApplication::processEvents();
    const int before = painted->paints;
    view.Refresh(true, false);
    EXPECT_GT(painted->paints, before);
}

TEST_F(KepViewTest, ControlsReachTheCurrentZoneThroughTheView)
{
    RecordingZone mixer(&view, 201);
    view.AddGroup("");
    view.AddEntry(0, "Mixer", 201, 201, &mixer);
    view.SelectEntry(0, 0, false);
    mixer.calls.clear();
    EXPECT_EQ(KepSendMessage(&view, WM_COMMAND, MakeWParam(12, 0x4B8), 0), 1);
    EXPECT_EQ(KepSendMessage(&view, WM_COMMAND, MakeWParam(13, 0x4B8), 0), 0);
    EXPECT_EQ(KepSendMessage(&view, WM_COMMAND, MakeWParam(500, 0), 0), 1);
    EXPECT_EQ(mixer.calls, (std::vector<std::string>{"control 12,1208", "control 13,1208", "command 500"}));

    // A "DYNMENU" placeholder is the current zone's to fill; without a zone the view leaves it.
    QMenu menu;
    menu.addAction("DYNMENU");
    EXPECT_TRUE(view.FillDynamicMenu(&menu, 0));
    EXPECT_TRUE(menu.actions().isEmpty());
    CKepView bare;
    menu.addAction("DYNMENU");
    EXPECT_FALSE(bare.FillDynamicMenu(&menu, 0));
    EXPECT_EQ(menu.actions().size(), 1);
}

TEST_F(KepViewTest, AnEqualLayoutKeepsTheStoredOneAndNullRemovesIt)
{
    RecordingZone mixer(&view, 201);
    view.AddGroup("");
    view.AddEntry(0, "Mixer", 201, 201, &mixer);
    mixer.CreateLayouts();
    const CKepViewLayout* stored = view.GetLayout(201);
    ASSERT_NE(stored, nullptr);
    mixer.CreateLayouts();
    EXPECT_EQ(view.GetLayout(201), stored);
    mixer.panelPercent = 40;
    mixer.CreateLayouts();
    EXPECT_NE(view.GetLayout(201), stored);
    EXPECT_EQ(view.GetLayout(201)->GetItem(0)->sizePercent, 40);
    view.SetLayout(201, nullptr);
    EXPECT_EQ(view.GetLayout(201), nullptr);
}

TEST_F(KepViewTest, RemovingTheCurrentGroupSelectsTheOneThatTakesItsPlace)
{
    for (const char* name : {"A", "B", "C"})
        view.AddGroup(name);
    view.AddEntry(0, "a", 1, 1, nullptr);
    view.AddEntry(1, "b", 2, 1, nullptr);
    view.AddEntry(2, "c", 3, 1, nullptr);
    ASSERT_TRUE(view.SelectEntryByKey(2, false));
    ASSERT_TRUE(view.RemoveGroup(1, true));
    EXPECT_EQ(view.GetCurrentGroup(), 1);
    EXPECT_EQ(view.GetCurrentKey(), 0) << "group C never had a current entry";
    ASSERT_TRUE(view.SelectEntryByKey(3, false));
    ASSERT_TRUE(view.RemoveGroup(1, true));
    EXPECT_EQ(view.GetCurrentGroup(), 0) << "the last group went: the new last one";
    ASSERT_TRUE(view.RemoveGroup(0, true));
    EXPECT_EQ(view.GetCurrentGroup(), CKepView::kNone);
    EXPECT_FALSE(view.RemoveGroup(0, true));
}

TEST_F(KepViewTest, EntryTabsScrollWhenTheyDoNotFit)
{
    ElevenTabsInOneGroup();
    // Pitch 9 + 90 = 99: (w - 46) / 99 tabs fit; 8 at w = 850.
    view.resize(850, 300);
    EXPECT_EQ(view.GetEntryScrollLimit(), 3);
    KepRect button;
    EXPECT_TRUE(view.GetScrollButtonRect(3, button));
    for (int i = 0; i < 5; ++i)
        view.ScrollTabs(3);
    EXPECT_EQ(view.GetFirstVisibleEntry(), 3);
    view.SelectEntry(0, 1, true);
    EXPECT_EQ(view.GetFirstVisibleEntry(), 1) << "scrolled back to show the current tab";
    view.ScrollTabs(3);
    view.resize(1200, 300);
    EXPECT_EQ(view.GetEntryScrollLimit(), 0);
    EXPECT_EQ(view.GetFirstVisibleEntry(), 0);
    EXPECT_FALSE(view.GetScrollButtonRect(3, button));

    // A click on a tab's text part selects it.
    const int x = view.GetEntryStrip().left + 3 * view.GetEntrySlope() + 2 * 99 + 10;
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(x, 290));
    EXPECT_EQ(view.GetCurrentKey(), 302);
}

TEST_F(KepViewTest, DraggingAPanelDividerStopsAtTheLimitAndStoresThePercent)
{
    view.SetGroupTabSide(0);
    view.SetEntryTabSide(0);
    RecordingZone mixer(&view, 201);
    view.AddGroup("");
    view.AddEntry(0, "Mixer", 201, 201, &mixer);
    mixer.CreateLayouts();
    view.SelectEntry(0, 0, false);
    // Narrow frames, panel at the right at 30 %: (703, 3, 997, 597), divider centred on 700.
    ASSERT_EQ(view.GetLaidOutWindows().size(), 2u);
    EXPECT_EQ(view.GetLaidOutWindows()[0].rect, (KepRect{703, 3, 997, 597}));
    ASSERT_EQ(view.GetDividers().size(), 1u);
    EXPECT_EQ(view.GetDividers()[0].rect, (KepRect{697, 0, 703, 600}));

    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(700, 300));
    // The pointer is held to the limits' range, 25 % to 75 % of the width from the right.
    EXPECT_EQ(view.GetPointerArea(), QRect(QPoint(250, 3), QPoint(750, 597)));
    QTest::mouseMove(&view, QPoint(5, 300));
    // The line follows the cursor only as far as the limit: 75 % of 1000 from the right.
    ASSERT_EQ(view.GetDragLines().size(), 1u);
    EXPECT_EQ(view.GetDragLines()[0], (KepRect{248, 0, 252, 600}));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(5, 300));
    EXPECT_TRUE(view.GetDragLines().empty());
    EXPECT_TRUE(view.GetPointerArea().isEmpty()) << "the pointer is free again after the drag";
    ASSERT_EQ(mixer.moved.size(), 1u);
    EXPECT_EQ(mixer.moved[0].item, 0);
    EXPECT_EQ(mixer.moved[0].percent, 75);
    EXPECT_EQ(view.GetLayout(201)->GetItem(0)->sizePercent, 75);
    EXPECT_EQ(view.GetLaidOutWindows()[0].rect.left, 253);

    mixer.allowDrag = false;
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(249, 300));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(600, 300));
    EXPECT_EQ(mixer.moved.size(), 1u) << "a zone that refuses the limits keeps its divider still";
}

TEST_F(KepViewTest, TheDefaultZoneRemovesDynamicPlaceholdersOnly)
{
    RecordingZone zone(&view, 1);
    QMenu menu;
    menu.addAction("Open");
    menu.addAction("DYNMENU");
    menu.addAction("Save");
    menu.addAction("DYNMENU");
    zone.FillDynamicMenu(&menu, 3);
    zone.FillDynamicMenu(&menu, 1);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), "Open");
    EXPECT_EQ(menu.actions()[1]->text(), "Save");
    // A zone without panes gives the view none.
    view.AddGroup("");
    view.AddEntry(0, "Zone", 1, 1, &zone);
    view.SelectEntry(0, 0, false);
    std::vector<std::string> texts{"x"};
    std::vector<uint32_t> ids{1};
    view.GetStatusPanes(texts, ids);
    EXPECT_TRUE(texts.empty() && ids.empty());
}

TEST_F(KepViewTest, TheCurrentTabIsPaintedOverItsNeighbours)
{
    view.SetGroupTabSide(0);
    view.AddGroup("");
    for (int i = 0; i < 3; ++i)
        view.AddEntry(0, "", static_cast<uint16_t>(10 + i), 1, nullptr);
    view.SelectEntry(0, 1, false);
    QImage image(view.width(), view.height(), QImage::Format_RGB32);
    {
        KepPainterDC dc(image);
        view.Paint(dc, 0);
    }
    const KepRect strip = view.GetEntryStrip();
    const int s = view.GetEntrySlope();
    // Where tabs 0 and 1 overlap, just right of tab 1's left slant near the zone: tab 1's fill.
    const int x0 = strip.left + 3 * s + 99;
    const QRgb current = image.pixel(x0 - s / 2 + 2, strip.top + 2);
    const QRgb ordinary = image.pixel(strip.left + 3 * s + 45, strip.top + 8);
    const QRgb inside = image.pixel(x0 + 45, strip.top + 8);
    EXPECT_EQ(current, inside);
    EXPECT_NE(inside, ordinary);
}

// A strip at the bottom has its long base on top: the label runs from 2 pixels below it down to
// the short base, and is centred across the tab only (no single-line vertical centring).
TEST_F(KepViewTest, ABottomStripLabelsItsTabsBelowTheLongBase)
{
    view.SetGroupTabSide(0);
    view.AddGroup("");
    view.AddEntry(0, "Mixer", 10, 1, nullptr);
    view.AddEntry(0, "Tracks", 11, 1, nullptr);
    view.SelectEntry(0, 0, false);
    KepRecordingDC dc(view.width(), view.height());
    view.Paint(dc, 0);
    const KepRect strip = view.GetEntryStrip();
    const int s = view.GetEntrySlope();
    const int x0 = strip.left + 3 * s + s + 90;
    // Inner edge the strip's top, outer edge its bottom moved in by border - 1 = 1.
    const std::vector<int32_t> expected{x0 + 1, strip.top + 1 + 2, x0 + 90, strip.bottom - 1 - 2};
    bool found = false;
    for (const KepDrawCall& call : dc.CallsOf("DrawText")) {
        if (call.text != "Tracks")
            continue;
        found = true;
        EXPECT_EQ(call.args, expected);
        EXPECT_EQ(call.flags, uint32_t(DT_CENTER | DT_VCENTER));
    }
    EXPECT_TRUE(found);
}

// Tabs scrolled off the start are still painted under the clip: the one before the first visible
// tab shows its slant, and a current tab scrolled off is painted last all the same.
TEST_F(KepViewTest, ScrolledOffTabsArePaintedUnderTheClip)
{
    ElevenTabsInOneGroup();
    view.resize(850, 300);
    for (int i = 0; i < 3; ++i)
        view.ScrollTabs(3);
    ASSERT_EQ(view.GetFirstVisibleEntry(), 3);
    KepRecordingDC dc(view.width(), view.height());
    view.Paint(dc, 0);
    const std::vector<KepDrawCall> texts = dc.CallsOf("DrawText");
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts.front().text, "Tab 10");
    EXPECT_EQ(texts[9].text, "Tab 1");
    EXPECT_EQ(texts.back().text, "Tab 0") << "the current tab comes last";
}

} // namespace
