#include "music/views/RynStaffCtrl.h"
#include "music/grid/controls/RynGridCursors.h"
#include "framework/drawing/KepIconProvider.h"
#include "music/grid/controls/RynPlayMarker.h"
#include "music/grid/drawer/RynBannerDrawer.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepReadableText.h"
#include "tests/framework/controls/ControlTestSupport.h"
#include "tests/music/staff/StaffSongFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

constexpr int kStaffId = 17;

// A staff view over a small section, in a window that records what the view tells it.
struct StaffHarness {
    staffsong::Song song {{{0x100, "Chords"}, {0x400, "Melody"}, {0x401, "Bass"}}, 6};
    NotifySink sink;
    CRynStaffCtrl* staff = nullptr;

    explicit StaffHarness(int width = 900)
    {
        song.settings.m_staveSize = 100;
        song.settings.m_multiLine = false;
        sink.resize(width, 500);
        staff = new CRynStaffCtrl(&sink);
        staff->Create(0, {0, 0, width, 500}, &sink, kStaffId);
        staff->SetDisplaySettings(&song.display);
        staff->SetStaffSettings(&song.settings);
        const std::vector<uint16_t> colours(3, 239);
        staff->SetSection(song.section.get(), colours, colours, false, true);
        Sent();
    }
    std::vector<uint16_t> Sent()
    {
        KepDeliverPosted();
        std::vector<uint16_t> codes;
        for (const auto& [id, code] : sink.commands)
            if (id == kStaffId) codes.push_back(code);
        sink.commands.clear();
        return codes;
    }
    // The client point at the middle of a cell of a part and bar.
    QPoint CellPoint(int track, int bar) const
    {
        const KepRect r = staff->GetDrawer().GetCellRect(staff->TrackToLine(track), bar);
        return {(r.left + r.right) / 2 - staff->GetScrollX(), (r.top + r.bottom) / 2 - staff->GetScrollY()};
    }
};

TEST(RynStaffCtrl, ClickMovesTheCursorAndAsksToPlayTheBar)
{
    StaffHarness h;
    QTest::mouseClick(h.staff, Qt::LeftButton, Qt::NoModifier, h.CellPoint(1, 2));
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {1, 2}));
    EXPECT_EQ(h.staff->GetCurrentTrackId(), 0x400);
    const std::vector<uint16_t> sent = h.Sent();
    EXPECT_EQ(sent, (std::vector<uint16_t> {CRynStaffCtrl::kNotifyCursor, CRynStaffCtrl::kNotifyPlayCell}));
    // Shift and a click select the span from the cursor; no drag and no play request.
    QTest::mouseClick(h.staff, Qt::LeftButton, Qt::ShiftModifier, h.CellPoint(2, 4));
    EXPECT_EQ(h.staff->GetSelection(), (StaffRange {2, 1, 4, 2}));
    EXPECT_EQ(h.Sent(), (std::vector<uint16_t> {CRynStaffCtrl::kNotifySelection}));
    int first = 0, last = 0;
    EXPECT_TRUE(h.staff->GetBarSpan(first, last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
}

// Over a cell the staff shows the song grid's cell cursor, and with Ctrl held the hand that
// auditions, as the grid does.
TEST(RynStaffCtrl, ThePointerShowsTheGridsCursors)
{
    StaffHarness h;
    h.sink.show();
    const auto shows = [&](int id) {
        const QCursor expected = RynGridCursor(id);
        return h.staff->cursor().shape() == expected.shape() && h.staff->cursor().hotSpot() == expected.hotSpot();
    };
    const QPoint cell = h.CellPoint(1, 2);
    QMouseEvent over(QEvent::MouseMove, cell, h.staff->mapToGlobal(cell), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(h.staff, &over);
    EXPECT_TRUE(shows(8326)) << "a cell";
    QMouseEvent control(QEvent::MouseMove, cell + QPoint(1, 0), h.staff->mapToGlobal(cell + QPoint(1, 0)), Qt::NoButton,
                        Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(h.staff, &control);
    EXPECT_EQ(h.staff->cursor().shape(), Qt::PointingHandCursor) << "Ctrl held";
}

// In a small view the staves are shown larger so that the standard size stays readable;
// every zoom step still changes them, and Zoom To Height still fills the height.
TEST(RynStaffCtrl, EveryZoomStepChangesTheStavesOfASmallView)
{
    StaffHarness h(300);
    h.sink.resize(300, 200);
    h.staff->setGeometry(0, 0, 300, 200);
    const auto spaceAt = [&](int32_t size) {
        h.song.settings.m_staveSize = size;
        h.staff->RefreshLayout();
        return h.staff->GetDrawer().GetStaffSpace();
    };
    const int32_t standard = spaceAt(100);
    EXPECT_GE(standard, KepReadableTextHeight() * 2 / 3) << "the standard size stays readable";
    const int32_t half = spaceAt(50);
    const int32_t quarter = spaceAt(25);
    EXPECT_LT(half, standard);
    EXPECT_LT(quarter, half);
    EXPECT_GT(spaceAt(125), standard);

    h.song.settings.m_multiLine = false;
    const int32_t fit = h.staff->GetFitStaveSize();
    ASSERT_GT(fit, 25);
    ASSERT_LT(fit, 140);
    spaceAt(fit);
    const KepRect page = h.staff->GetAvailableClientRect();
    const int32_t margin = page.Width() * 5 / 100;
    EXPECT_LE(h.staff->GetDrawer().GetSystemRect(0).Height(), page.Height() - 2 * margin);
    spaceAt(fit + 20);
    EXPECT_GT(h.staff->GetDrawer().GetSystemRect(0).Height(), page.Height() - 2 * margin) << "the fit is the largest";
}

TEST(RynStaffCtrl, KeysMoveStepAndNotify)
{
    StaffHarness h;
    h.staff->setFocus();
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {0, 0}));
    QTest::keyClick(h.staff, Qt::Key_Left);
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {0, 0}));
    EXPECT_TRUE(h.Sent().empty());
    QTest::keyClick(h.staff, Qt::Key_Right);
    QTest::keyClick(h.staff, Qt::Key_Down);
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {1, 1}));
    QTest::keyClick(h.staff, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {1, 5}));
    QTest::keyClick(h.staff, Qt::Key_Right);
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {1, 5}));
    h.Sent();
    QTest::keyClick(h.staff, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(h.staff->GetSelection(), (StaffRange {4, 1, 5, 1}));
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {1, 5}));
    QTest::keyClick(h.staff, Qt::Key_Return);
    QTest::keyClick(h.staff, Qt::Key_Delete);
    EXPECT_EQ(h.Sent(), (std::vector<uint16_t> {CRynStaffCtrl::kNotifySelection, CRynStaffCtrl::kNotifyEnter,
                                                CRynStaffCtrl::kNotifyClear}));
    QTest::keyClick(h.staff, Qt::Key_Escape);
    EXPECT_FALSE(h.staff->HasSelectionRange());
    // One bar of part of the tracks gives no last bar.
    h.staff->SetSelection({5, 0, 5, 1});
    int first = 0, last = 0;
    EXPECT_TRUE(h.staff->GetBarSpan(first, last));
    EXPECT_EQ(last, INT32_MIN);
    h.staff->SelectBarColumn(3, false);
    EXPECT_TRUE(h.staff->GetBarSpan(first, last));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 3);
}

// A staff view whose settings show no part has no lines: playing, the keys and the mouse
// still work on it (the harness fails on any internal check), and no marker shows.
TEST(RynStaffCtrl, AStaffThatShowsNoPartStillTakesPlayKeysAndClicks)
{
    StaffHarness h;
    h.staff->SetPlayState(1, 0x400);
    h.staff->SetPlayPosition(2, 100);
    h.staff->SetCurrentCell({1, 3}, false, true);
    for (int i = 0; i < h.song.settings.GetItemCount(); ++i)
        h.song.settings.SetItemActive(i, false);
    const std::vector<uint16_t> colours(3, 239);
    h.staff->SetSection(h.song.section.get(), colours, colours, false, true);
    ASSERT_EQ(h.staff->GetDrawer().GetSystemCount(), 0);
    h.Sent();
    h.staff->SetPlayPosition(4, 0);
    const auto* marker = KepGetDlgItem(h.staff, CRynStaffCtrl::kMarkerId);
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->isVisible());
    h.staff->SetPlayState(2, 0);
    h.staff->setFocus();
    h.staff->SetCurrentCell({0, 0}, false, false);
    QTest::keyClick(h.staff, Qt::Key_Right);
    EXPECT_EQ(h.staff->GetCurrentCell().bar, 1);
    for (const int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Home})
        QTest::keyClick(h.staff, Qt::Key(key));
    QTest::keyClick(h.staff, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(h.staff, Qt::Key_Down, Qt::ShiftModifier);
    QTest::mouseClick(h.staff, Qt::LeftButton, {}, QPoint(100, 100));
}

TEST(RynStaffCtrl, PlayPositionShowsAndHidesTheMarker)
{
    StaffHarness h;
    h.staff->SetPlayState(1, 0x400);
    EXPECT_TRUE(h.staff->IsPlaying());
    h.staff->SetPlayPosition(2, 100);
    h.staff->SetPlayPosition(6, 0);
    h.staff->SetPlayState(2, 0);
    EXPECT_FALSE(h.staff->IsPlaying());
    EXPECT_EQ(h.staff->GetLayoutStatusText(), "0 ignored events, 0 octaved events");
}

// The background picture is anchored to the notation, so a view moved inside its window is
// painted again whole rather than shifted as it stood.
TEST(RynStaffCtrl, AMovedViewIsPaintedAgainWhole)
{
    StaffHarness h;
    h.sink.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.sink));
    QApplication::processEvents();
    struct PaintLog : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } log;
    h.staff->installEventFilter(&log);
    h.staff->move(10, 0);
    QApplication::processEvents();
    ASSERT_FALSE(h.staff->visibleRegion().isEmpty());
    EXPECT_EQ(log.painted, h.staff->visibleRegion());
    h.staff->removeEventFilter(&log);
}

// The marker wears the play marker element's colour and, with its 3-D effect, its shading.
TEST(RynStaffCtrl, TheMarkerTakesThePlayMarkerElementsLook)
{
    StaffHarness h;
    CKepDisplayElement* element = h.song.display.GetElement(219);
    ASSERT_NE(element, nullptr);
    const auto* marker = dynamic_cast<const CRynPlayMarker*>(KepGetDlgItem(h.staff, CRynStaffCtrl::kMarkerId));
    ASSERT_NE(marker, nullptr);
    for (const bool shaded : {true, false}) {
        element->Set3D(shaded);
        element->SetColor(shaded ? 0x0000C0 : 0x00C000);
        h.staff->RefreshColors();
        EXPECT_EQ(marker->IsShaded(), shaded);
        EXPECT_EQ(marker->GetMarkerColor(), shaded ? 0x0000C0u : 0x00C000u);
    }
}

// The marker of a part played alone stays on that part's staff when the staves are laid out
// again for another song whose parts are fewer or in another order.
TEST(RynStaffCtrl, ThePlayedPartsMarkerFollowsItsStaffWhenAnotherSongIsShown)
{
    StaffHarness h;
    h.staff->SetPlayState(1, 0x401);
    h.staff->SetPlayPosition(1, 0);
    staffsong::Song other {{{0x401, "Bass"}}, 6};
    const std::vector<uint16_t> colours(1, 239);
    h.staff->SetSection(other.section.get(), colours, colours, false, false);
    h.staff->SetPlayPosition(2, 100);
    ASSERT_NE(h.staff->GetDrawer().FindTrack(0x401), INT32_MIN);
    h.staff->SetPlayState(0, 0);
}

TEST(RynStaffCtrl, PlaybackScrollsAOneLineStaffToKeepThePlayedBarInView)
{
    StaffHarness h(300);
    h.staff->SetPlayState(1, 0x400);
    for (int bar = 1; bar < 6; ++bar) {
        h.staff->SetPlayPosition(bar, 0);
        const KepRect column = h.staff->GetDrawer().GetBarRect(bar);
        const int32_t x = column.left - h.staff->GetScrollX();
        EXPECT_GE(x, 0) << bar;
        EXPECT_LT(x, 300) << bar;
    }
    EXPECT_GT(h.staff->GetScrollX(), 0);
    h.staff->SetPlayState(0, 0);
    // Back at the start, the cursor cell is scrolled into view again.
    h.staff->ScrollTo(0, 0);
    h.staff->SetCurrentCell({1, 5}, false, true);
    const KepRect cell = h.staff->GetDrawer().GetCellRect(h.staff->TrackToLine(1), 5);
    EXPECT_GE(cell.left - h.staff->GetScrollX(), 0);
    EXPECT_LE(cell.right - h.staff->GetScrollX(), 300);
}

// While a song plays the staff follows the played bar: the wheel and the scroll bars leave
// it where it is; stopped, they scroll it again.
TEST(RynStaffCtrl, TheWheelAndTheScrollBarsRestWhilePlaying)
{
    StaffHarness h(300);
    h.song.settings.m_multiLine = true;
    h.staff->RefreshLayout();
    QScrollBar* bar = h.staff->GetScrollBar(false);
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->maximum(), 1) << "the staff needs room to scroll down";
    const auto roll = [&] {
        QWheelEvent down(QPointF(50, 50), h.staff->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(h.staff, &down);
    };
    for (const bool playing : {true, false}) {
        h.staff->ScrollTo(0, 0);
        h.staff->SetPlayState(playing ? 1 : 0, 0);
        roll();
        EXPECT_EQ(h.staff->GetScrollY() > 0, !playing) << "the wheel, playing " << playing;
        const int32_t before = h.staff->GetScrollY();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(h.staff->GetScrollY() > before, !playing) << "a page down, playing " << playing;
    }
}

// Records which icons are drawn and where.
struct IconLog : KepIconProvider {
    std::vector<std::pair<uint32_t, KepRect>> drawn;
    bool DrawIcon(KepDC&, uint32_t id, const KepRect& rect, int, int) override
    {
        drawn.emplace_back(id, rect);
        return true;
    }
    void GetIconSize(int32_t& w, int32_t& h, uint32_t, int32_t ww, int32_t wh) const override
    {
        w = ww;
        h = wh;
    }
};

// A protected, published song shows the lock and the published icon in the banner, at the
// rectangles a click on them is tested against.
// A selected cell is a light tint of its part's colour, so the notes and chord symbols drawn over
// it in that colour stay readable, also where the staff shows a picture behind them (whose
// element colour may be dark or unset).
TEST(RynStaffCtrl, ASelectedCellStaysLightOverAPictureBackground)
{
    StaffHarness h;
    CKepDisplayElement* back = h.song.display.GetElement(213);
    ASSERT_NE(back, nullptr);
    back->SetColor(0x000000);
    back->SetImage(1003);
    h.staff->SetCursorAndSelection({0, 2}, StaffRange {2, 0, 2, 0}, false);
    const QImage picture = h.staff->grab().toImage();
    const KepRect cell = h.staff->GetDrawer().GetCellRect(h.staff->TrackToLine(0), 2);
    const QPoint inside {cell.right - 4 - h.staff->GetScrollX(), cell.bottom - 4 - h.staff->GetScrollY()};
    ASSERT_TRUE(picture.rect().contains(inside));
    EXPECT_GT(qGray(picture.pixel(inside)), 128) << std::hex << picture.pixel(inside);
}

TEST(RynStaffCtrl, TheBannerShowsTheProtectedAndPublishedIcons)
{
    IconLog icons;
    CKepCtrl::SetGlobals(nullptr, &icons);
    StaffHarness h;
    const std::vector<uint16_t> colours(3, 239);
    h.staff->SetSection(h.song.section.get(), colours, colours, true, true);
    h.staff->SetTitle("Song", true, {});
    h.staff->grab();
    CKepCtrl::SetGlobals(nullptr, nullptr);
    ASSERT_EQ(icons.drawn.size(), 2u);
    const KepRect scroll {h.staff->GetScrollX(), h.staff->GetScrollY(), 0, 0};
    auto shifted = [&](KepRect r) {
        return KepRect {r.left - scroll.left, r.top - scroll.top, r.right - scroll.left, r.bottom - scroll.top};
    };
    EXPECT_EQ(icons.drawn[0].first, CRynBannerDrawer::kLeftIcon);
    EXPECT_EQ(icons.drawn[0].second, shifted(h.staff->GetDrawer().GetBannerIconRect(false)));
    EXPECT_EQ(icons.drawn[1].first, CRynBannerDrawer::kRightIcon);
    EXPECT_EQ(icons.drawn[1].second, shifted(h.staff->GetDrawer().GetBannerIconRect(true)));
}

} // namespace

#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "music/views/RynStaffBar.h"

namespace {

TEST(RynStaffBar, ListsAndStepButtonsSendOnlyListedSteps)
{
    NotifySink sink;
    auto* bar = new CRynStaffBar(&sink);
    bar->Create(&sink, 16);
    auto* size = dynamic_cast<CKepDropValueCtrl*>(KepGetDlgItem(bar, CRynStaffBar::kStaveSizeId));
    auto* kerning = dynamic_cast<CKepDropValueCtrl*>(KepGetDlgItem(bar, CRynStaffBar::kKerningId));
    ASSERT_NE(size, nullptr);
    ASSERT_NE(kerning, nullptr);
    size->SetValue(100);
    EXPECT_EQ(bar->CommandFor(CRynStaffBar::kStaveSizeId), 59858 + 6);
    EXPECT_EQ(bar->CommandFor(11777), 59858 + 7); // larger: 125 %
    EXPECT_EQ(bar->CommandFor(11778), 59858 + 5); // smaller: 80 %
    // A size that is no step: the buttons send nothing.
    size->SetValue(110);
    EXPECT_EQ(bar->CommandFor(CRynStaffBar::kStaveSizeId), 0);
    EXPECT_EQ(bar->CommandFor(11778), 0);
    EXPECT_EQ(bar->CommandFor(11777), 0);
    kerning->SetValue(400);
    EXPECT_EQ(bar->CommandFor(11780), 0); // no step after the last
    EXPECT_EQ(bar->CommandFor(11779), 59840);
    EXPECT_EQ(bar->CommandFor(11782), 59873);
    EXPECT_FALSE(bar->IsFixedBarsMode());
}

} // namespace

#include "platform/ui/KepTipNow.h"
#include "platform/ui/VrxApp.h"

#include <QElapsedTimer>
#include <QToolTip>

namespace {

// The lock's tip shows half a second after the pointer rests on it, in the small interface
// font, and goes the moment the pointer moves on.
TEST(RynStaffCtrl, TheBannerTipWaitsForThePointerToRestAndGoesWithItsMove)
{
    StaffHarness h;
    const std::vector<uint16_t> colours(3, 239);
    h.staff->SetSection(h.song.section.get(), colours, colours, true, true);
    h.staff->SetTitle("Song", true, {});
    h.sink.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.sink));
    const KepRect lock = h.staff->GetDrawer().GetBannerIconRect(false);
    const QPoint at((lock.left + lock.right) / 2 - h.staff->GetScrollX(), (lock.top + lock.bottom) / 2 - h.staff->GetScrollY());
    ASSERT_FALSE(h.staff->GetTipText(at).empty());
    QToolTip::setFont(QFont(QStringLiteral("DejaVu Serif"), 23));
    QCursor::setPos(h.staff->mapToGlobal(at));
    QElapsedTimer waited;
    waited.start();
    QTest::mouseMove(h.staff, at);
    EXPECT_EQ(KepShownTip(), nullptr) << "not at once";
    ASSERT_TRUE(QTest::qWaitFor([] { return KepShownTip() != nullptr; }, 5000));
    EXPECT_GE(waited.elapsed(), 450);
    EXPECT_EQ(QToolTip::font(), VrxGetAppFont(false, false));
    QCursor::setPos(h.staff->mapToGlobal(at + QPoint(1, 0)));
    QTest::mouseMove(h.staff, at + QPoint(1, 0));
    EXPECT_EQ(KepShownTip(), nullptr);
}

} // namespace

#include "framework/frame/KepMenu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

namespace {

// The staff's context menu is one of the program's own drawn menus, with the edit commands.
TEST(RynStaffCtrl, TheContextMenuIsTheProgramsOwnDrawnMenu)
{
    StaffHarness h;
    const std::vector<uint16_t> colours(3, 239);
    h.staff->SetSection(h.song.section.get(), colours, colours, false, true);
    h.sink.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.sink));
    const CKepMenu* drawn = nullptr;
    int items = 0;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        drawn = CKepMenu::FromHandle(menu);
        items = int(menu->actions().size());
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), h.staff->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(h.staff, &event);
    EXPECT_NE(drawn, nullptr);
    EXPECT_EQ(items, 10) << "seven commands and three separators";
}

} // namespace

namespace {

// A drag holds the pointer inside the page and ends only with the button that started it:
// the right button during a drag neither ends it nor opens the menu.
TEST(RynStaffCtrl, ADragHoldsThePointerAndEndsWithItsOwnButton)
{
    StaffHarness h;
    h.sink.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.sink));
    const QPoint start = h.CellPoint(0, 1);
    QTest::mousePress(h.staff, Qt::LeftButton, {}, start);
    const QPoint outside(h.staff->width() + 400, start.y());
    QMouseEvent away(QEvent::MouseMove, outside, h.staff->mapToGlobal(outside), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(h.staff, &away);
    const QPoint held = h.staff->mapFromGlobal(QCursor::pos());
    EXPECT_EQ(held.y(), start.y());
    EXPECT_LT(held.x(), h.staff->GetAvailableClientRect().right) << "the pointer is put back inside the page";

    bool menuShown = false;
    QTimer::singleShot(0, [&] {
        if (auto* menu = QApplication::activePopupWidget()) {
            menuShown = true;
            menu->close();
        }
    });
    QTest::mousePress(h.staff, Qt::RightButton, {}, start);
    QContextMenuEvent context(QContextMenuEvent::Mouse, start, h.staff->mapToGlobal(start));
    QApplication::sendEvent(h.staff, &context);
    QTest::mouseRelease(h.staff, Qt::RightButton, {}, start);
    QApplication::processEvents();
    EXPECT_FALSE(menuShown);
    h.Sent();
    // Still dragging: a move to the next part selects the span.
    const QPoint below = h.CellPoint(1, 2);
    QMouseEvent move(QEvent::MouseMove, below, h.staff->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(h.staff, &move);
    EXPECT_EQ(h.staff->GetSelection(), (StaffRange {1, 0, 2, 1}));
    QTest::mouseRelease(h.staff, Qt::LeftButton, {}, below);
    QMouseEvent after(QEvent::MouseMove, h.CellPoint(2, 4), h.staff->mapToGlobal(h.CellPoint(2, 4)), Qt::NoButton,
                      Qt::NoButton, {});
    QApplication::sendEvent(h.staff, &after);
    EXPECT_EQ(h.staff->GetSelection(), (StaffRange {1, 0, 2, 1})) << "the drag ended with the left button";
}

// A drag held at an edge of the staff scrolls toward that edge, and back at the other one.
TEST(RynStaffCtrl, ADragAtAnEdgeScrollsTowardIt)
{
    StaffHarness h(300);
    h.sink.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.sink));
    const KepRect page = h.staff->GetAvailableClientRect();
    const auto holdAt = [&](const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, h.staff->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(h.staff, &move);
        QTest::qWait(250);
    };
    const QPoint start = h.CellPoint(1, 0);
    QTest::mousePress(h.staff, Qt::LeftButton, {}, start);
    const int32_t before = h.staff->GetScrollX();
    holdAt(QPoint(page.right - 1, start.y()));
    const int32_t scrolled = h.staff->GetScrollX();
    EXPECT_GT(scrolled, before) << "toward the right edge";
    holdAt(QPoint(page.left, start.y()));
    EXPECT_LT(h.staff->GetScrollX(), scrolled) << "back toward the left edge";
    QTest::mouseRelease(h.staff, Qt::LeftButton, {}, QPoint(page.left, start.y()));
}

} // namespace

namespace {

// Page Down looks right under the cursor's bar in the system below: past the end of a shorter
// last system there is no bar, and nothing moves.
TEST(RynStaffCtrl, PageKeysMoveOnlyToABarRightBelowOrAbove)
{
    StaffHarness h;
    h.song.settings.m_multiLine = true;
    h.song.settings.m_fixedBars = true;
    h.song.settings.m_staveBars = 4;
    h.staff->RefreshLayout();
    ASSERT_EQ(h.staff->GetDrawer().GetSystemCount(), 2);
    ASSERT_EQ(h.staff->GetDrawer().GetSystemBar(1, true), 4);
    h.staff->setFocus();
    h.staff->SetCurrentCell({1, 1}, false, false);
    QTest::keyClick(h.staff, Qt::Key_PageDown);
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {1, 5}));
    QTest::keyClick(h.staff, Qt::Key_PageDown);
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {1, 5})) << "on the last system";
    QTest::keyClick(h.staff, Qt::Key_PageUp);
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {1, 1}));
    h.staff->SetCurrentCell({1, 3}, false, false);
    h.Sent();
    QTest::keyClick(h.staff, Qt::Key_PageDown);
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {1, 3})) << "no bar lies below the fourth";
    EXPECT_TRUE(h.Sent().empty());
}

// Tab and Shift+Tab step the cursor through the selection, or the whole section without one,
// and leave the focus on the staff even with another control beside it.
TEST(RynStaffCtrl, TabStepsTheCursorThroughTheSelection)
{
    StaffHarness h;
    QPushButton beside("Other", &h.sink);
    h.sink.show();
    h.staff->setFocus();
    QTest::keyClick(h.staff, Qt::Key_Tab);
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {0, 1}));
    EXPECT_EQ(h.Sent(), (std::vector<uint16_t> {CRynStaffCtrl::kNotifyCursor}));
    QTest::keyClick(h.staff, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(h.staff, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {2, 5})) << "back from the first cell to the last";
    // A one-track selection: the cursor cycles through its bars and keeps the selection.
    h.staff->SetCurrentCell({1, 2}, false, false);
    h.staff->SetSelection({2, 1, 4, 1});
    for (int bar : {3, 4, 2}) {
        QTest::keyClick(h.staff, Qt::Key_Tab);
        EXPECT_EQ(h.staff->GetCurrentCell(), (StaffCell {1, bar}));
    }
    EXPECT_EQ(h.staff->GetSelection(), (StaffRange {2, 1, 4, 1}));
    EXPECT_FALSE(beside.hasFocus());
}

} // namespace
