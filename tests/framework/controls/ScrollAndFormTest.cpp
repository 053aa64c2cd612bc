/*
 * Checks a scrolling surface and a form that scales a fixed design to its client area. On the
 * surface, each way of scrolling moves one pixel position, which the bars mirror in units that may
 * be coarser than a pixel, and PaintContent receives that offset. The form fits its design
 * rectangle into the client with its aspect kept, and children and font follow the same scale.
 * Since the forms are not shown, some tests call Relayout themselves before reading the geometry.
 */
#include "framework/controls/KepButton.h"
#include "framework/controls/KepForm.h"
#include "framework/controls/KepScrollCtrl.h"
#include "platform/ui/KepDispatch.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/KepReadableText.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <functional>

#include "ControlTestSupport.h"

namespace {

// A surface that records what it was asked to paint.
class Surface : public CKepScrollCtrl {
public:
    explicit Surface(bool bars = false) : CKepScrollCtrl(bars) {}
    // One entry for each PaintContent call, so its size tells how often content was really drawn
    // and not taken from the cache.
    std::vector<std::pair<int32_t, int32_t>> painted;

protected:
    void PaintContent(KepDC& dc, const KepRect& rect, int32_t x, int32_t y) override {
        painted.emplace_back(x, y);
        dc.FillSolidRect(rect, static_cast<KepColor>((x / 10) & 0xFF));
    }
};

TEST(ScrollCtrl, WideSurfacesUseCoarserUnits) {
    Surface s;
    s.resize(1000, 200);
    s.SetScrollSizes(100000, 200, 10, 10);
    // The range counts units, not pixels: (100000 - 1000) / 4 = 24750. Content as wide as the
    // client has range 0, and ScrollBy then returns false because nothing moved.
    EXPECT_EQ(s.UnitX(), 4);
    EXPECT_EQ(s.RangeX(), 24750);
    s.SetScrollSizes(1000, 200, 10, 10);
    EXPECT_EQ(s.RangeX(), 0);
    EXPECT_FALSE(s.ScrollBy(-30, 0, true));
}

TEST(ScrollCtrl, ScrollingStaysInRangeAndPagesMoveNinetyFivePercent) {
    Surface s;
    s.resize(200, 200);
    s.SetScrollSizes(220, 1000, 5, 7);
    // Negative amounts scroll towards the end, as if the content were pushed left. The range is
    // 220 - 200 = 20, so 50 is cut to 20 and the call still reports a move.
    EXPECT_TRUE(s.ScrollBy(-50, 0, false));
    EXPECT_EQ(s.GetScrollX(), 20);  // the end of the range
    s.OnScroll(false, SB_PAGEDOWN);
    // A page is 95 % of the 200 visible pixels, 190; the line up then takes off the vertical step
    // of 7.
    EXPECT_EQ(s.GetScrollY(), 190);
    s.OnScroll(false, SB_LINEUP);
    EXPECT_EQ(s.GetScrollY(), 183);
    // The vertical range ends at 1000 - 200 = 800. A thumb position past it is ignored, whereas
    // ScrollBy above stops at the limit.
    s.OnScroll(false, SB_THUMBPOSITION, 900);  // beyond the range: nothing
    EXPECT_EQ(s.GetScrollY(), 183);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&s, &wheel);
    EXPECT_EQ(s.GetScrollY(), 190);  // a notch toward the user is one line further down
    // This is already the current position, so nothing moves and the result is false.
    EXPECT_FALSE(s.ScrollTo(20, 190));
}

// The bars follow the scroll position again after something else moved them, and points and
// rectangles pass between client and virtual coordinates by the offset given.
TEST(ScrollCtrl, BarsResyncAndCoordinatesConvertByTheOffset) {
    Surface s(true);
    s.resize(300, 300);
    s.SetScrollSizes(100000, 100000, 10, 10);
    ASSERT_TRUE(s.ScrollBy(-4000, -800, false));
    QScrollBar* across = s.GetScrollBar(true);
    QScrollBar* down = s.GetScrollBar(false);
    {
        // With signals blocked the surface does not hear of the change, so bar and position really
        // disagree until SyncScrollBars. The block ends first, so that call runs with signals
        // working again.
        const QSignalBlocker quiet(across);
        across->setValue(7);
    }
    s.SyncScrollBars();
    EXPECT_EQ(across->value(), s.GetScrollX() / s.UnitX());
    EXPECT_EQ(down->value(), s.GetScrollY() / s.UnitX());  // the same extent, so the same unit
    EXPECT_EQ(s.GetScrollX(), 4000);

    // The offset is added going to virtual coordinates and subtracted going back, so 5 with offset
    // 100 gives 105. Rectangles are moved, not resized.
    const KepPoint p = CKepScrollCtrl::ClientToVirtual(KepPoint{5, 6}, 100, 200);
    EXPECT_EQ(p.x, 105);
    EXPECT_EQ(p.y, 206);
    const KepRect r = CKepScrollCtrl::VirtualToClient(KepRect{110, 220, 130, 240}, 100, 200);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    const KepRect back = CKepScrollCtrl::ClientToVirtual(r, 100, 200);
    EXPECT_EQ(back.left, 110);
    EXPECT_EQ(back.bottom, 240);
    EXPECT_EQ(CKepScrollCtrl::ClientToVirtual(7, 100), 107);
    EXPECT_EQ(CKepScrollCtrl::VirtualToClient(107, 100), 7);
}

// The centre of a part of a vertical scroll bar, as the style draws it.
QPoint PartOf(QScrollBar& bar, QStyle::SubControl part) {
    // The option is filled by hand because QScrollBar keeps its own initStyleOption protected. The
    // result is in the bar's coordinates, as mouseClick expects.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar).center();
}

TEST(ScrollCtrl, TheBarsArrowsTroughKeysAndWheelScrollByLinesAndPages) {
    Surface s(true);
    s.resize(300, 200);
    s.show();
    s.SetScrollSizes(300, 2000, 5, 7);
    QScrollBar& bar = *s.GetScrollBar(false);
    const int page = MulDiv(s.PageY(), 95, 100);  // 95 % of the visible height
    // Makes sure that a page cannot be mistaken for a line of 7.
    ASSERT_GT(page, 100);
    const std::function<void()> wheelOverBar = [&] {
        QWheelEvent wheel(QPointF(2, 2), bar.mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &wheel);
    };
    // The cases run in order on one surface, and each checks the distance moved from where the
    // last one ended. They stay well inside the range, so no step is cut short; the End key is
    // expected to move nothing.
    const struct {
        const char* what;
        std::function<void()> act;
        int moved;
    } cases[] = {
        {"Down key", [&] { QTest::keyClick(&bar, Qt::Key_Down); }, 7},
        {"down arrow", [&] { QTest::mouseClick(&bar, Qt::LeftButton, {}, PartOf(bar, QStyle::SC_ScrollBarAddLine)); }, 7},
        {"Page Down key", [&] { QTest::keyClick(&bar, Qt::Key_PageDown); }, page},
        {"click in the trough", [&] { QTest::mouseClick(&bar, Qt::LeftButton, {}, PartOf(bar, QStyle::SC_ScrollBarAddPage)); }, page},
        {"Up key", [&] { QTest::keyClick(&bar, Qt::Key_Up); }, -7},
        {"Page Up key", [&] { QTest::keyClick(&bar, Qt::Key_PageUp); }, -page},
        {"wheel over the bar", wheelOverBar, 7},
        {"End key", [&] { QTest::keyClick(&bar, Qt::Key_End); }, 0},
    };
    for (const auto& c : cases) {
        const int before = s.GetScrollY();
        c.act();
        EXPECT_EQ(s.GetScrollY() - before, c.moved) << c.what;
        EXPECT_EQ(bar.value(), s.GetScrollY()) << c.what << ": the bar shows the position";
    }
    // The thumb dragged goes where it is put.
    bar.setSliderDown(true);
    bar.setSliderPosition(300);
    bar.setSliderDown(false);
    EXPECT_EQ(s.GetScrollY(), 300);
}

TEST(ScrollCtrl, TilesArePaintedOnceAndTheLeastRecentGo) {
    Surface s;
    s.resize(100, 50);
    s.SetScrollSizes(900, 50, 10, 10);
    s.SetTileCache(true, 4);
    // Drops paints made during setup, so that the count below covers the loop alone.
    s.painted.clear();
    for (int x = 0; x <= 700; x += 100) {
        s.ScrollTo(x, 0);
        s.PaintedFace();
    }
    // Eight positions 100 apart show one new tile each in the 100 wide client, which makes eight
    // paints. The cache holds four, so tiles 4 to 7 remain.
    EXPECT_EQ(s.painted.size(), 8u);
    EXPECT_EQ(s.TileCount(), 4u);
    s.ScrollTo(650, 0);  // tiles 6 and 7 are cached
    s.PaintedFace();
    EXPECT_EQ(s.painted.size(), 8u);
}

TEST(Form, DesignAreaKeepsItsAspectAndMinimum) {
    struct Case {
        int cx, cy, minimum;
        KepRect area;
    };
    // At 440x120 the height decides: 100 high, 200 wide, left edge (440 - 200) / 2 = 120. At
    // 220x400 the width decides, and the top is (400 - 100) / 2 = 150. With a minimum of 150 the
    // design grows to 300x150 and its bottom, 165, passes the client's 120.
    const Case cases[] = {
        {440, 120, 0, KepRect{120, 10, 320, 110}},
        {220, 400, 0, KepRect{10, 150, 210, 250}},
        {440, 120, 150, KepRect{70, 15, 370, 165}},
    };
    for (const Case& c : cases) {
        CKepForm form(200, 100, 10, 8, c.minimum);
        form.resize(c.cx, c.cy);
        EXPECT_EQ(form.DesignArea(), c.area) << c.cx << "x" << c.cy;
    }
    CKepForm tiny(200, 100, 10, 0, 0);
    tiny.resize(100, 50);
    // A design font of 0 would scale to nothing; the height is held at 1.
    EXPECT_EQ(tiny.ScaledFont().height, 1);
}

// A panel that keeps its writing readable grows no smaller than the interface text and
// scrolls in a client too low for it.
TEST(Form, AReadablePanelScrollsInsteadOfShrinkingItsWriting) {
    struct Readable : CKepForm {
        Readable() : CKepForm(200, 100, 10, 8, 0) { SetKeepsReadable(true); }
    } form;
    form.resize(440, 60);
    EXPECT_GE(form.ScaledFont().height, KepReadableTextHeight());
    ASSERT_FALSE(form.GetScrollBar()->isHidden());
    const KepRect first = form.DesignArea();
    form.GetScrollBar()->setValue(form.GetScrollBar()->maximum());
    EXPECT_LT(form.DesignArea().top, first.top);
    // At the end of the bar the bottom edge lies within the 60 pixels of the client, so the whole
    // panel can be reached.
    EXPECT_LE(form.DesignArea().bottom, 60);
    EXPECT_GE(form.minimumSizeHint().height(), first.Height());
    form.resize(440, 400);
    form.Relayout();
    EXPECT_TRUE(form.GetScrollBar()->isHidden());
}

TEST(Form, ChildrenFollowTheScaledDesign) {
    CKepForm form(200, 100, 0, 10, 0);
    auto* child = new QWidget(&form);
    form.AddItem(child, KepRect{50, 25, 100, 50}, true);
    form.resize(400, 200);
    // Qt holds back the resize event of a widget that is not shown, so the layout is run by hand.
    // The scale is 400 / 200 = 2: the design rectangle from 50,25 to 100,50 becomes 100 by 50
    // pixels at 100,50, and the font of 10 becomes 20.
    form.Relayout();
    EXPECT_EQ(child->geometry(), QRect(100, 50, 100, 50));
    EXPECT_EQ(child->font().pixelSize(), 20);
}

// A panel's tips show each named child's own text (a framework button's too), in the font the
// panel gives them; a new set replaces the old one.
TEST(Form, TipsShowTheChildrensTextInThePanelsFont) {
    CKepForm form(200, 100, 0, 10, 0);
    auto* setup = new CKepButton(&form);
    setup->Create("Setup Song", BS_PUSHBUTTON, 3);
    auto* label = new QLabel(QStringLiteral("Volume"), &form);
    KepSetControlId(label, 5);
    auto* quiet = new CKepButton(&form);
    quiet->Create("Mute Bass", BS_PUSHBUTTON, 400);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(17);
    // Children are found by control id. 77 matches none and is passed over; the button with id 400
    // is not named and gets no tip.
    form.CreateToolTips({3, 5, 77}, &font);
    EXPECT_EQ(setup->toolTip(), QStringLiteral("Setup Song"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("Volume"));
    EXPECT_TRUE(quiet->toolTip().isEmpty());

    // The tip font is shared by the whole application. Setting another one first proves that the
    // 17 pixels come from the form when the child is asked for its tip.
    QToolTip::setFont(QFont(QStringLiteral("DejaVu Serif")));
    QHelpEvent ask(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QCoreApplication::sendEvent(setup, &ask);
    EXPECT_EQ(QToolTip::font().pixelSize(), 17);

    form.CreateToolTips({});  // nothing named: the tips stay
    EXPECT_EQ(setup->toolTip(), QStringLiteral("Setup Song"));
    // Naming one child clears the tips of the two named before, unlike the empty list above.
    form.CreateToolTips({400});
    EXPECT_TRUE(setup->toolTip().isEmpty());
    EXPECT_TRUE(label->toolTip().isEmpty());
    EXPECT_EQ(quiet->toolTip(), QStringLiteral("Mute Bass"));
}

}  // namespace
