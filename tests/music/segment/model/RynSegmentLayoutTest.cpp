/*
 * Checks the arithmetic of the segment layout: ticks to pixels and bars, snapping, row positions,
 * scroll ranges, and whether a change of view settings calls for a repaint or a new layout. The
 * expected values follow from the numbers the fixture passes to Compute, so a change there shifts
 * them here. Two tests set a new context and compute again with other sizes.
 */
#include "SegmentModelFixture.h"

#include "music/segment/model/RynSegmentLayout.h"

namespace {

using LayoutTest = SegmentModelFixture;

TEST_F(LayoutTest, QuarterNoteIsTwoHalfQuartersWideAndBarLinesAreThreePixels)
{
    // Two 4/4 bars of 144-tick quarters give 2 x 4 x 144 = 1152. Song bars count from 0, so bar 1
    // starts at 576, while the conversions below count ticks from the start of the segment.
    EXPECT_EQ(layout.GetLength(), 1152);
    EXPECT_EQ(layout.GetStart(), 576);
    EXPECT_EQ(layout.TicksToPixels(144), 100);
    EXPECT_EQ(layout.TicksToPixels(576), 400);
    EXPECT_EQ(layout.PixelsToTicks(100), 144);
    EXPECT_EQ(layout.TickToX(0), 50);
    // The left margin takes 50 pixels and a quarter 100, so x 150 is (150 - 50) x 144 / 100 = 144.
    EXPECT_EQ(layout.XToTick(150), 144);
    EXPECT_EQ(layout.GetLineWidth(), 3);
    EXPECT_EQ(layout.BarToTick(2), 576);
    EXPECT_EQ(layout.TickToBar(575), 1);
    EXPECT_EQ(layout.TickToBar(576), 2);
    // The end tick is exclusive: 1151 is the last one inside bar 2.
    EXPECT_EQ(layout.TickToBar(1152), KEP_NONE);
    EXPECT_EQ(layout.TickToBar(-1), KEP_NONE);
    EXPECT_EQ(layout.TickInBar(600), 24);
    EXPECT_EQ(layout.TickInBar(1152), KEP_NONE);
}

TEST_F(LayoutTest, SnapsDownAndUpToTheGridStep)
{
    EXPECT_EQ(layout.GetGridStep(), 18);
    // 35 lies between the steps 18 and 36; a tick already on a step stays there even when rounding
    // up.
    EXPECT_EQ(layout.SnapTick(35, false), 18);
    EXPECT_EQ(layout.SnapTick(35, true), 36);
    EXPECT_EQ(layout.SnapTick(36, true), 36);
    EXPECT_EQ(layout.SnapTick(KEP_NONE, true), KEP_NONE);
}

TEST_F(LayoutTest, RowsFitWithTheRulerOnTopStartFortyPercentOfTheTopSpaceDown)
{
    // 40 x 4 / 10 = 16 pixels of top space. The 13 rows of 10 pixels then end at 146, well inside
    // the grid, so there is nothing to scroll.
    EXPECT_EQ(layout.GetRowsTop(), 16);
    EXPECT_EQ(layout.GetRangeY(), 0);
    // The grid takes the absent vertical scroll bar's width.
    EXPECT_EQ(layout.GetGridRect(), (KepRect{75, 70, 991, 600}));
    // Ruler and grid share their sides: 20 + 45 + 10 = 75 on the left, 75 + 900 + 16 = 991 on the
    // right.
    EXPECT_EQ(layout.GetRulerRect(), (KepRect{75, 0, 991, 60}));
    EXPECT_EQ(layout.GetHeaderRect(), (KepRect{20, 70, 65, 600}));
    EXPECT_EQ(layout.GetRangeX(), 0);
    // Row boundaries: row 0's lower edge is the bottom of the rows.
    EXPECT_EQ(layout.RowToY(13), 16);
    EXPECT_EQ(layout.RowToY(0), 146);
    // A row owns the pixels below its upper edge down to and including its lower one: (146 - y) /
    // 10 gives 129 / 10 = 12 for y 17 and 119 / 10 = 11 for y 27. The clamped form below gives the
    // nearest row instead of KEP_NONE.
    const struct {
        int32_t y;
        int32_t row;
    } cases[] = {{16, KEP_NONE}, {17, 12}, {26, 12}, {27, 11}, {146, 0}, {147, KEP_NONE}};
    for (const auto& c : cases)
        EXPECT_EQ(layout.YToRow(c.y), c.row) << "y " << c.y;
    EXPECT_EQ(layout.ViewYToRowClamped(5, 0), 12);
    EXPECT_EQ(layout.ViewYToRowClamped(300, 0), 0);
}

TEST_F(LayoutTest, RowsThatFitBelowTheGridSitAgainstARulerUnderneath)
{
    // The layout's own labels and bytes are passed back in, which keeps the same 13 rows.
    layout.SetContext(nullptr, &placement, nullptr, &layout.GetRowLabels(), &layout.GetRowBytes());
    layout.Compute(1000, 600, 10, 20, 60, 40, 530, 10, 45, 900, 0, 50, 50, false, 16);
    // e - rows x RH - t x 4 / 10 - 1
    EXPECT_EQ(layout.GetRowsTop(), 530 - 130 - 16 - 1);
    EXPECT_EQ(layout.GetRulerRect().top, 540);
    EXPECT_EQ(layout.GetGridRect().top, 0);
}

TEST_F(LayoutTest, WideContentGetsAPowerOfTwoScrollUnitBelow32700Units)
{
    // 70000 pixels of content over a 600-pixel grid: 69400 / 4 = 17350.
    placement.lastBar = 1;
    layout.SetContext(nullptr, &placement, nullptr, nullptr, nullptr);
    // One bar of 400 pixels plus two margins of 34800 makes 70000. Units of 1 and 2 would leave
    // 69400 and 34700 steps, both above 32700, so 4 is the first that fits.
    layout.Compute(1000, 600, 10, 20, 60, 40, 30, 10, 45, 600, 0, 50, (70000 - 400) / 2, true, 16);
    EXPECT_EQ(layout.GetContentWidth(), 70000);
    EXPECT_EQ(layout.GetUnitX(), 4);
    EXPECT_EQ(layout.GetRangeX(), 17350);
}

TEST_F(LayoutTest, ViewChangesSayWhetherToRepaintOrLayOutAgain)
{
    SegmentViewSettings view = layout.GetView();
    // The answer describes the difference from the settings of the call before, so the order of
    // these calls matters.
    EXPECT_EQ(layout.SetView(view, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, nullptr), CRynSegmentLayout::kViewSame);
    view.snap = 0;
    view.flag2 = 1;
    EXPECT_EQ(layout.SetView(view, 0, 0, 0, 0xFFFFFF, 0x123456, nullptr), CRynSegmentLayout::kViewSame);
    view.grid = 1;
    EXPECT_EQ(layout.SetView(view, 0, 0, 0, 0xFFFFFF, 0x123456, nullptr), CRynSegmentLayout::kViewRepaint);
    EXPECT_EQ(layout.SetView(view, 0, 0, 0x0000FF, 0xFFFFFF, 0x123456, nullptr), CRynSegmentLayout::kViewRepaint);
    EXPECT_TRUE(layout.IsValid());
    view.horizontalZoom = 200;
    EXPECT_EQ(layout.SetView(view, 0, 0, 0x0000FF, 0xFFFFFF, 0x123456, nullptr), CRynSegmentLayout::kViewRelayout);
    EXPECT_FALSE(layout.IsValid());
    KepLogFont font;
    font.faceName = "DejaVu Sans";
    EXPECT_EQ(layout.SetView(view, 0, 0, 0x0000FF, 0xFFFFFF, 0x123456, &font), CRynSegmentLayout::kViewRelayout);
    // A new face asks for a new layout, but a new height of the same face for a repaint.
    font.height = 12;
    EXPECT_EQ(layout.SetView(view, 0, 0, 0x0000FF, 0xFFFFFF, 0x123456, &font), CRynSegmentLayout::kViewRepaint);
}

TEST(SegmentColours, RaisingKeepsHueAndMovesLuminanceTowardsWhite)
{
    EXPECT_EQ(RynRaiseColour(0x000000, 100), 0xFFFFFFu);
    EXPECT_EQ(RynRaiseColour(0xFFFFFF, 70), 0xFFFFFFu);
    EXPECT_EQ(RynRaiseColour(0x000000, 0), 0x000000u);
}

} // namespace
