/*
 * Checks how dynamics are turned into colours, symbol points and list items. Build sets the levels
 * first, BuildColors then derives a pen and a brush for them, and the symbol points feed the
 * polygon of an owner-drawn item. A recording device context keeps the drawing calls as text, so
 * that coordinates and colours can be compared exactly.
 */
#include <gtest/gtest.h>

#include "AssertCapture.h"
#include "framework/drawing/KepColors.h"
#include "music/theory/RynDynamic.h"
#include "platform/gdi/KepRecordingDC.h"

namespace {

TEST(RynDynamicDraw, LouderLevelsAreDarker) {
    CRynDynamic dynamic;
    dynamic.Build(1, 1, 5, 0, 0, 127, 100);  // Rise: 0, 32, 64, 95, 127
    dynamic.BuildColors(MakeHls(80, 240, 0), 0);
    EXPECT_EQ(dynamic.GetColor(0), HlsToColor(MakeHls(80, 240, 216)));
    EXPECT_EQ(dynamic.GetColor(4), HlsToColor(MakeHls(80, 240, 24)));
    // Luminance falls from 216 at value 0 to 24 at 127, a span of 192. The middle value 64 gives
    // 192 * 64 / 127 = 96.8, rounded to 97.
    EXPECT_EQ(dynamic.GetPen(2), (KepPen{PS_SOLID, 1, HlsToColor(MakeHls(80, 240, 216 - 97))}));
    dynamic.BuildColors(MakeHls(80, 240, 0), 40);
    EXPECT_EQ(dynamic.GetBrush(0).color, HlsToColor(MakeHls(80, 240, 240))) << "offset luminance is limited to 240";

    AssertCapture capture;
    CRynDynamic unbuilt;
    unbuilt.BuildColors(0, 0);
    unbuilt.GetPen(0);
    dynamic.GetBrush(5);
    ASSERT_EQ(capture.Count(), 3u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A435@");
    EXPECT_EQ(capture.Faults()[1].substr(0, 5), "A508@");
    EXPECT_EQ(capture.Faults()[2].substr(0, 5), "A519@");
}

TEST(RynDynamicDraw, ShapeSymbolPoints) {
    struct Case {
        int shape;
        // True gives the open line of the shape, false an area closed along the bottom of the box.
        // Shape 0 in a box of 20 has its line at y 10, but its area starts at y 5.
        bool outline;
        std::vector<KepPoint> points;
    } cases[] = {
        {0, true, {{0, 10}, {20, 10}}},
        {0, false, {{0, 5}, {20, 5}, {20, 20}, {0, 20}}},
        {3, true, {{0, 15}, {10, 5}, {20, 15}}},
        {4, false, {{0, 0}, {10, 10}, {20, 0}, {20, 20}, {0, 20}}},
        {5, true, {{0, 10}, {10, 5}, {10, 15}, {20, 10}}},
    };
    for (const Case& c : cases) {
        std::vector<KepPoint> points;
        EXPECT_EQ(RynDynamicGlyph(points, c.shape, {0, 0, 20, 20}, c.outline), int(c.points.size()));
        EXPECT_EQ(points, c.points) << c.shape;
    }
    AssertCapture capture;
    // The point already in the vector must be gone after a shape that is out of range, so a caller
    // cannot draw stale points.
    std::vector<KepPoint> points{{1, 1}};
    EXPECT_EQ(RynDynamicGlyph(points, 6, {0, 0, 20, 20}, true), 0);
    EXPECT_TRUE(points.empty());
}

TEST(RynDynamicDraw, OwnerDrawnItemShowsSymbolAndName) {
    KepRecordingDC dc;
    dc.SetTextColor(0x000000);
    dc.SetBkColor(0xFFFFFF);
    RynOwnerDrawItem item;
    item.dc = &dc;
    item.rect = {0, 0, 100, 20};
    item.itemData = 1;
    RynDrawDynamicItem(item, false);
    std::vector<std::string> lines = dc.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "FillSolidRect(0,0,100,20) 0xFFFFFF");
    // The symbol fills x 10 to 22 and y 4 to 16, rising from mid height to the top right corner.
    // The name starts at x 32, 10 past the symbol.
    EXPECT_EQ(lines[1], "Polygon(10,10,22,4,22,16,10,16) pen=0x000000 brush=0x000000");
    EXPECT_EQ(dc.Calls()[2].text, RynDynamicName(1, false));
    EXPECT_EQ(dc.Calls()[2].args[0], 32);
    dc.Clear();
    item.itemData = 0x80000000;
    item.focused = true;
    RynDrawDynamicItem(item, true);
    EXPECT_EQ(dc.Lines().back(), "DrawFocusRect(1,1,99,19)");
}

}  // namespace
