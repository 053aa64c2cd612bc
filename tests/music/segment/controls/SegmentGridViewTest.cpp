// Where the segment editor puts its view and marks: a tick brought half a quarter note inside
// the nearer edge, the row kept at the centre across layouts, the play marker sized by the
// program's main window rather than by a dialog holding the editor, and the piano header's
// end keys and marked row.
#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "platform/ui/VrxApp.h"

#include "platform/core/MulDiv.h"

#include <QScrollBar>
#include <QWidget>

#include <functional>

namespace {

using segtest::Harness;
using segtest::kRes;

SegmentViewSettings Zoomed(int32_t horizontal)
{
    SegmentViewSettings view = DefaultSegmentView();
    view.horizontalZoom = horizontal;
    return view;
}

TEST(SegmentGridView, ATickNearOrPastAnEdgeStandsHalfAQuarterInsideIt)
{
    Harness h(false, 400, 300);
    h.Load();
    h.editor->ApplyViewSettings(Zoomed(400), 0x000000, 0xFFFFFF);
    const CRynSegmentLayout& layout = h.Layout();
    ASSERT_GT(layout.GetRangeX(), 0);
    CRynSegmentDataCtrl& grid = *h.Grid();
    const int32_t q = layout.TicksToPixels(kRes / 2);
    const auto xOf = [&](int32_t tick) { return layout.TickToViewX(tick, grid.GetScrollX()); };
    const auto home = [&] { h.editor->ScrollTo(layout.TicksToPixels(2 * kRes), grid.GetScrollY()); };

    // Well inside: the view stays.
    home();
    const int32_t middle = grid.TickAtX(grid.width() / 2);
    const int32_t before = grid.GetScrollX();
    EXPECT_FALSE(grid.ScrollTickIntoView(middle, true));
    EXPECT_EQ(grid.GetScrollX(), before);

    struct Case {
        const char* what;
        int32_t tick;   // from the view's left edge tick
        bool fromLeft;  // it comes to stand by the left edge
    };
    const int32_t left = grid.TickAtX(0);
    const int32_t right = grid.TickAtX(grid.width());
    const Case cases[] = {
        {"just inside the left edge", left + kRes / 8, true},
        {"left of the view", left - kRes, true},
        {"just inside the right edge", right - kRes / 8, false},
        {"right of the view", right + kRes, false},
    };
    for (const Case& c : cases) {
        home();
        EXPECT_TRUE(grid.ScrollTickIntoView(c.tick, true)) << c.what;
        EXPECT_NEAR(xOf(c.tick), c.fromLeft ? q : grid.width() - q, 2) << c.what;
    }
}

TEST(SegmentGridView, TheCentreRowIsTheRowAtTheGridsMiddleOrTheEndNextToTheRuler)
{
    Harness h(false, 400, 300);
    h.Load();
    const CRynSegmentLayout& layout = h.Layout();
    CRynSegmentDataCtrl& grid = *h.Grid();
    ASSERT_TRUE(layout.IsRulerOnTop());
    const int32_t middle = layout.ViewYToRow(grid.height() / 2, grid.GetScrollY());
    ASSERT_NE(middle, KEP_NONE);
    EXPECT_EQ(grid.GetCentreRow(), middle);
    // Shown taller than its rows, the grid's middle is below them all: the bottom row counts.
    grid.resize(grid.width(), 2 * layout.RowToViewY(0, grid.GetScrollY()) + 40);
    ASSERT_EQ(layout.ViewYToRow(grid.height() / 2, grid.GetScrollY()), KEP_NONE);
    EXPECT_EQ(grid.GetCentreRow(), 0);
}

TEST(SegmentGridView, ThePlayMarkerWidensWithTheMainWindowAlsoInADialog)
{
    CVrxApp app("Kestrova Test");
    QWidget main;
    main.resize(1600, 900);
    app.SetMainWindow(&main);
    Harness h(false, 400, 300);
    h.Load();
    h.Grid()->UpdateLayout();
    h.Grid()->MovePlayMarker(kRes);
    EXPECT_EQ(h.Grid()->GetPlayMarkerRect().Width(), 2 * (1600 / 400));
    main.resize(700, 500);
    h.Grid()->UpdateLayout();
    EXPECT_EQ(h.Grid()->GetPlayMarkerRect().Width(), 2 * 1);
    app.SetMainWindow(nullptr);
}

// The keyboard's lowest key E reaches half a row below the rows: that half is cut back to the
// black keys' width and closed by an edge, its right part still white; the marked row of the
// record keyboard stays lit under the pointer's hover and goes with record mode.
TEST(SegmentGridView, TheKeyboardsEndKeyIsCutBackAndTheMarkedRowOutlivesTheHover)
{
    Harness h(false, 400, 300);
    CRynSegmentEvent maker;
    h.setting.Copy(*maker.MakeNoteRange(64, 76));
    h.part.rangeSetting.Copy(h.setting);
    h.Load();
    CRynSegmentHeaderCtrl& header = *h.editor->GetHeader();
    const CRynSegmentLayout& layout = h.Layout();
    ASSERT_EQ(layout.GetRowBytes()[0], 64);
    const QImage image = h.editor->RenderImage(1.0);
    const KepRect& box = layout.GetHeaderRect();
    const int32_t rh = layout.GetRowHeight();
    const int32_t y0 = box.top + layout.RowToViewY(0, header.GetScrollY());
    const int32_t below = y0 + (rh - rh / 2) / 2; // inside the half row under row 0
    ASSERT_LT(below, box.bottom);
    const int32_t edge = box.left + header.width() * 70 / 100 - 1;
    const auto colour = [&](int32_t x, int32_t y) { return image.pixel(x, y) & 0xFFFFFF; };
    const QRgb back = QColor(int(layout.GetColour(false) & 0xFF), int(layout.GetColour(false) >> 8 & 0xFF),
                             int(layout.GetColour(false) >> 16 & 0xFF)).rgb() & 0xFFFFFF;
    EXPECT_EQ(colour(box.left + 3, below), back) << "cut back under the black keys' width";
    EXPECT_EQ(colour(box.right - 4, below), 0xFFFFFFu) << "the key's right part stays";
    EXPECT_NE(colour(edge, below), back) << "closed by an edge";
    EXPECT_NE(colour(edge, below), 0xFFFFFFu) << "closed by an edge";

    const int32_t row = 5;
    header.SetMarkedRow(row);
    header.SetHoverRow(row + 2);
    EXPECT_TRUE(header.IsRowHighlighted(row));
    EXPECT_TRUE(header.IsRowHighlighted(row + 2));
    header.SetHoverRow(KEP_NONE);
    EXPECT_TRUE(header.IsRowHighlighted(row));
    header.SetRecordMode(true);
    EXPECT_EQ(header.GetMarkedRow(), KEP_NONE);
    EXPECT_FALSE(header.IsRowHighlighted(row));
}


// The editor's scroll bars step as the grid's own would: an arrow by one line step in pixels,
// the trough by 95 % of the view, so a strip of what was shown stays in sight, each clamped at
// the end of the range. The ruler and the row header follow the grid.
TEST(SegmentGridView, ScrollBarArrowsMoveALineAndTheTroughNinetyFivePercentOfTheView)
{
    Harness h;
    h.Load();
    SegmentViewSettings view = Zoomed(400);
    view.verticalZoom = 400;
    h.editor->ApplyViewSettings(view, 0x000000, 0xFFFFFF);
    const CRynSegmentLayout& layout = h.Layout();
    ASSERT_GT(layout.GetRangeX(), 0);
    ASSERT_GT(layout.GetRangeY(), 0);
    QScrollBar* bars[2] = {};
    for (QScrollBar* bar : h.editor->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        bars[bar->orientation() == Qt::Horizontal ? 0 : 1] = bar;
    ASSERT_NE(bars[0], nullptr);
    ASSERT_NE(bars[1], nullptr);
    CRynSegmentDataCtrl* grid = h.Grid();

    struct Axis {
        QScrollBar* bar;
        std::function<int32_t()> position;
        int32_t line, page, end, unit;
    };
    const Axis axes[] = {
        {bars[0], [grid] { return grid->GetScrollX(); }, layout.GetLineX(),
         MulDiv(layout.GetPageX() * layout.GetUnitX(), 95, 100), layout.GetMaxScrollX(), layout.GetUnitX()},
        {bars[1], [grid] { return grid->GetScrollY(); }, layout.GetLineY(),
         MulDiv(layout.GetPageY() * layout.GetUnitY(), 95, 100), layout.GetMaxScrollY(), layout.GetUnitY()},
    };
    for (const Axis& axis : axes) {
        SCOPED_TRACE(axis.bar->orientation() == Qt::Horizontal ? "horizontal" : "vertical");
        h.editor->ScrollTo(0, 0);
        axis.bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        KepDeliverPosted();
        EXPECT_EQ(axis.position(), std::min(axis.page, axis.end));
        axis.bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        KepDeliverPosted();
        EXPECT_EQ(axis.position(), std::min(axis.page + axis.line, axis.end));
        EXPECT_EQ(axis.bar->value(), axis.position() / axis.unit);
        axis.bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        axis.bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        KepDeliverPosted();
        EXPECT_EQ(axis.position(), 0);
        EXPECT_EQ(axis.bar->value(), 0);
        for (int i = 0; i < 200 && axis.position() < axis.end; ++i)
            axis.bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(axis.position(), axis.end);
    }
    EXPECT_EQ(h.editor->GetRuler()->GetScrollX(), grid->GetScrollX());
    EXPECT_EQ(h.editor->GetHeader()->GetScrollY(), grid->GetScrollY());
}

} // namespace
