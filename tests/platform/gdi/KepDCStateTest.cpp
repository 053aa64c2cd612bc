/*
 * Exercises the state a device context carries (selected objects, colours, origins, map mode and
 * clip) together with the region arithmetic behind clipping. The drawing surface plays almost no
 * part: a recording context is put into a state and then asked for it back, or asked to convert
 * points with it. Rectangles are half-open throughout, so a right or bottom coordinate names the
 * first column or row outside.
 */
#include <gtest/gtest.h>

#include "platform/gdi/KepRecordingDC.h"
#include "platform/gdi/KepRegion.h"

namespace {

TEST(DCStateTest, SelectionsReturnWhatWasSelectedAndSaveDCRestoresAllOfIt) {
    KepRecordingDC dc;
    KepPen red{PS_SOLID, 2, 0x0000FF};
    KepPen previous = dc.SelectPen(red);
    EXPECT_EQ(previous, KepPen{});
    int level = dc.SaveDC();
    EXPECT_EQ(level, 1);
    dc.SelectPen(KepPen{PS_DOT, 1, 0});
    dc.SetTextColor(0x00FF00);
    dc.SetViewportOrg(5, 5);
    dc.IntersectClipRect({0, 0, 10, 10});
    dc.SaveDC();
    dc.SetTextAlign(TA_RIGHT);
    // A negative level counts back from the newest save, so -1 undoes just the text alignment; the
    // colour set before that second save stays green.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetTextAlign(), TA_LEFT);
    EXPECT_EQ(dc.GetTextColor(), 0x00FF00u);
    // A positive level names one save. Going back to level 1 drops it and whatever was saved after
    // it, which is why the last RestoreDC(1) fails.
    EXPECT_TRUE(dc.RestoreDC(level));
    EXPECT_EQ(dc.GetPen(), red);
    EXPECT_EQ(dc.GetTextColor(), 0u);
    EXPECT_EQ(dc.GetViewportOrg(), (KepPoint{0, 0}));
    EXPECT_FALSE(dc.HasClip());
    EXPECT_FALSE(dc.RestoreDC(1)) << "nothing left to restore";
}

struct MapCase {
    int mode;
    KepPoint windowOrg;
    KepSize windowExt;
    KepPoint viewportOrg;
    KepSize viewportExt;
    KepPoint logical;
    KepPoint device;
};

TEST(DCStateTest, MapModesConvertLogicalToDevicePoints) {
    const MapCase cases[] = {
        {MM_TEXT, {10, 20}, {0, 0}, {0, 0}, {0, 0}, {15, 25}, {5, 5}},
        {MM_ANISOTROPIC, {0, 0}, {100, 100}, {0, 0}, {200, 50}, {10, 10}, {20, 5}},
        {MM_ANISOTROPIC, {0, 0}, {100, 100}, {50, 50}, {100, -100}, {10, 10}, {60, 40}},
        // Isotropic keeps units square: the larger viewport extent shrinks to 50.
        {MM_ISOTROPIC, {0, 0}, {100, 100}, {0, 0}, {200, 50}, {10, 10}, {5, 5}},
        // One tenth of a millimetre at 254 dots per inch is one dot; y grows upward.
        {MM_LOMETRIC, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, -100}},
    };
    // Device = (logical - window origin) * viewport extent / window extent + viewport origin. In
    // the third case x is 10 * 100 / 100 + 50 = 60 and y is 10 * -100 / 100 + 50 = 40.
    for (const MapCase& c : cases) {
        KepRecordingDC dc(1000, 1000, 254);
        dc.SetMapMode(c.mode);
        dc.SetWindowOrg(c.windowOrg.x, c.windowOrg.y);
        // A zero extent in the table means the case leaves the mode's own extent alone.
        if (c.windowExt.cx != 0) dc.SetWindowExt(c.windowExt.cx, c.windowExt.cy);
        dc.SetViewportOrg(c.viewportOrg.x, c.viewportOrg.y);
        if (c.viewportExt.cx != 0) dc.SetViewportExt(c.viewportExt.cx, c.viewportExt.cy);
        EXPECT_EQ(dc.LPtoDP(c.logical), c.device) << "mode " << c.mode;
        EXPECT_EQ(dc.DPtoLP(c.device), c.logical) << "mode " << c.mode;
    }
}

TEST(DCStateTest, ClipBoxAndVisibilityFollowTheClipRegion) {
    KepRecordingDC dc(100, 100);
    EXPECT_EQ(dc.GetClipBox(), (KepRect{0, 0, 100, 100}));
    dc.IntersectClipRect({10, 10, 20, 20});
    dc.ExcludeClipRect({10, 10, 20, 15});
    // Rows 10 to 14 are cut away over the full width, so the box shrinks to start at row 15.
    EXPECT_EQ(dc.GetClipBox(), (KepRect{10, 15, 20, 20}));
    EXPECT_FALSE(dc.PtVisible(12, 12));
    EXPECT_TRUE(dc.PtVisible(12, 17));
    EXPECT_FALSE(dc.PtVisible(20, 17)) << "the right edge lies outside";
    // This rectangle shares just the pixel (10, 15) with the clip; the next one ends at column 10
    // and shares none.
    EXPECT_TRUE(dc.RectVisible({0, 0, 11, 16}));
    EXPECT_FALSE(dc.RectVisible({0, 0, 10, 100}));
}

TEST(RegionTest, SubtractLeavesTheFramePieces) {
    KepRegion region({0, 0, 10, 10});
    region.Subtract({3, 3, 6, 6});
    int area = 0;
    // The sum also shows that the pieces do not overlap, since a shared pixel would be counted
    // twice and push it above 91.
    for (const KepRect& piece : region.Rects()) area += piece.Width() * piece.Height();
    EXPECT_EQ(area, 100 - 9);
    EXPECT_FALSE(region.Contains(4, 4));
    EXPECT_TRUE(region.Contains(2, 4));
    EXPECT_TRUE(region.Contains(6, 4));
    region.Union({3, 3, 6, 6});
    EXPECT_EQ(region.Bounds(), (KepRect{0, 0, 10, 10}));
    EXPECT_TRUE(region.Contains(4, 4));
    region.Intersect(KepRect{20, 20, 30, 30});
    EXPECT_TRUE(region.IsEmpty());
}

}  // namespace
