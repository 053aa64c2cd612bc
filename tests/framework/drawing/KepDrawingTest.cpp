/*
 * Checks the drawing helpers in two ways. Where exact pixels matter, the code draws into a bitmap
 * and reads the colours back; where the device calls matter, it draws into a KepRecordingDC and
 * compares the logged operations and arguments. Each test sets up its own surfaces, so no state
 * passes from one to the next. The last two tests cover the magnifying device, which draws
 * enlarged into a work bitmap and averages the result down onto the target.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepGlyph.h"
#include "framework/drawing/KepMagnifyDC.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/gdi/KepSysColors.h"

namespace {

// The four values differ, so a ring painted with the wrong one of the colour arguments fails the
// comparison.
constexpr KepColor C = 0x0000FF, D = 0x00FF00, E = 0xFF0000, F = 0x00FFFF;

class BorderPixels : public ::testing::Test {
protected:
    void SetUp() override {
        bitmap_.Create(40, 30, 0xFFFFFF);
        dc_ = KepCreateBitmapDC(bitmap_);
    }
    // Checks one rectangular outline x0..x1, y0..y1 pixel by pixel against a colour rule.
    template <typename Rule>
    void ExpectOutline(int x0, int y0, int x1, int y1, Rule rule) {
        // Both ends are inclusive here, unlike in KepRect: {10, 10, 30, 20} ends at pixels 29 and
        // 19, so the ring one pixel outside it runs over 9..30 and 9..20.
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) {
                if (x != x0 && x != x1 && y != y0 && y != y1) continue;
                EXPECT_EQ(bitmap_.GetPixel(x, y), rule(x, y)) << "at " << x << "," << y;
            }
    }
    KepBitmap bitmap_;
    // Declared after the bitmap, so it is destroyed before the bitmap it draws on.
    std::unique_ptr<KepDC> dc_;
};

TEST_F(BorderPixels, SunkenRectBorderRings) {
    DrawRectBorder(*dc_, {10, 10, 30, 20}, false, C, D, E, F);
    ExpectOutline(7, 7, 32, 22, [](int, int) { return C; });
    // The top and left sides take E. The limits x <= 30 and y <= 20 leave the end pixels (31, 8)
    // and (8, 21) to D, the colour of the right and bottom sides.
    ExpectOutline(8, 8, 31, 21, [](int x, int y) { return (y == 8 && x <= 30) || (x == 8 && y <= 20) ? E : D; });
    ExpectOutline(9, 9, 30, 20, [](int x, int y) { return (y == 9 && x <= 29) || (x == 9 && y <= 19) ? F : C; });
    EXPECT_EQ(bitmap_.GetPixel(10, 10), 0xFFFFFFu) << "the rectangle itself stays untouched";
}

TEST_F(BorderPixels, FlatRectBorderRings) {
    DrawRectBorder(*dc_, {10, 10, 30, 20}, true, C, D, E, F);
    ExpectOutline(7, 7, 32, 22, [](int, int) { return C; });
    ExpectOutline(8, 8, 31, 21, [](int, int) { return C; });
    ExpectOutline(9, 9, 30, 20, [](int, int) { return E; });
}

TEST_F(BorderPixels, PathBorderAroundAnLShapeHasClosedRingsAtTheConcaveCorner) {
    // Region: x 10..29 for y 5..14, and x 10..19 for y 15..24.
    KepPoint path[] = {{10, 5}, {30, 5}, {30, 15}, {20, 15}, {20, 25}, {10, 25}, {10, 5}};
    // The path repeats its first point at the end, so seven points describe six edges.
    DrawPathBorder(*dc_, 7, path, true, 1, true, C, D, E, F);
    // Ring 1 (one pixel outside) passes the concave corner at (20, 15) without a gap.
    for (int x = 20; x <= 30; ++x) EXPECT_EQ(bitmap_.GetPixel(x, 15), C) << x;
    for (int y = 15; y <= 25; ++y) EXPECT_EQ(bitmap_.GetPixel(20, y), C) << y;
    // Ring 3 (one pixel inside) turns at (18, 13).
    for (int x = 18; x <= 28; ++x) EXPECT_EQ(bitmap_.GetPixel(x, 13), E) << x;
    // The last region pixels beside the concave corner are x 19 and y 14, so one pixel further in
    // is x 18 and y 13.
    for (int y = 13; y <= 23; ++y) EXPECT_EQ(bitmap_.GetPixel(18, y), E) << y;
    EXPECT_EQ(bitmap_.GetPixel(15, 10), 0xFFFFFFu);
}

TEST(KepDrawingTest, FramesAndGradientsAsFills) {
    KepRecordingDC dc;
    DrawFrame(dc, {0, 0, 10, 8}, 2, C, 0xFFFFFFFF);
    FillFrameArea(dc, {0, 0, 10, 10}, {5, 5, 12, 12}, D);  // sticks out: nothing
    KepColorArray colors(10, E);
    DrawGradient(dc, {0, 0, 20, 4}, &colors, 5, false);
    std::vector<std::string> lines = dc.Lines();
    // Four strips for the frame and five bands for the gradient: the fill colour 0xFFFFFFFF adds
    // no call of its own.
    ASSERT_EQ(lines.size(), 4u + 5u);
    EXPECT_EQ(lines[0], "FillSolidRect(0,0,8,2) 0x0000FF");
    // The top strip stops at x 8, where this one begins, and this one stops at y 6, two above the
    // bottom edge, so the strips do not overlap at these corners.
    EXPECT_EQ(lines[2], "FillSolidRect(8,0,10,6) 0x0000FF");
    // The fifth band is a single column at x 4: the argument 5 limits the gradient to five
    // columns, although the rectangle is 20 wide and ten colours are given.
    EXPECT_EQ(lines[8], "FillSolidRect(4,0,5,4) 0xFF0000");
}

TEST(KepDrawingTest, GeometryHelpers) {
    EXPECT_EQ(CountDigits(0), 1);
    // The sign is not counted as a digit.
    EXPECT_EQ(CountDigits(-123), 3);
    EXPECT_EQ(PointFromLong(0xFFFF0005), (KepPoint{5, -1}));
    // The -1 must be cut to its low 16 bits, or its sign bits would overwrite the 2 in the high
    // word.
    EXPECT_EQ(MakeLongFromWords(-1, 2), 0x0002FFFFu);
    // The free space is 11 - 4 = 7, and half of it is cut down to 3.
    EXPECT_EQ(CenterRect({0, 0, 11, 11}, 4, 4), (KepRect{3, 3, 7, 7}));
    // A quarter of 10 is 2.5 and rounds up to 3; a quarter of 20 is exactly 5.
    EXPECT_EQ(InterpolatePoint(0, 0, 10, 20, 1, 4), (KepPoint{3, 5}));
}

TEST(KepDrawingTest, RotateAndColorizeBitmaps) {
    KepBitmap source(3, 2, 0xFFFFFF);
    source.SetPixel(2, 0, 0x0000FF);
    KepBitmap left = RotateBitmap(source, true);
    EXPECT_EQ(left.Width(), 2);
    // A turn to the left carries the top right pixel (2, 0) to the top left; the turn to the right
    // below carries it to the bottom right of the 2 by 3 result.
    EXPECT_EQ(left.GetPixel(0, 0), 0x0000FFu);
    KepBitmap right = RotateBitmap(source, false);
    EXPECT_EQ(right.GetPixel(1, 2), 0x0000FFu);
    // Works in place, so it has to follow the rotations that read the same bitmap. Hue runs from 0
    // to 240, which puts green at 80, a third of the way round.
    ASSERT_TRUE(ColorizeBitmap(source, 80, 240));
    EXPECT_EQ(source.GetPixel(2, 0), 0x00FF00u) << "red at luminance 120 becomes green";
    KepBitmap empty;
    EXPECT_FALSE(ColorizeBitmap(empty, 0, 0));
}

TEST(KepDrawingTest, DisabledMaskKeepsTheFaceAndShiftsTheShape) {
    const KepColor face = KepGetSysColor(COLOR_BTNFACE);
    KepBitmap source(4, 4, face);
    source.SetPixel(1, 1, 0x000000);
    KepBitmap mask;
    MakeDisabledMask(source, mask, 4, 4, true, true);
    EXPECT_EQ(mask.GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(mask.GetPixel(1, 1), 0u);
    EXPECT_EQ(mask.GetPixel(2, 2), 0u) << "shifted one pixel right and down";
    EXPECT_EQ(mask.GetPixel(3, 3), 0xFFFFFFu);
    MakeDisabledMask(source, mask, 4, 4, false, true);
    // The mask is built anew on each call; otherwise the black pixel of the first call would still
    // be here.
    EXPECT_EQ(mask.GetPixel(2, 2), 0xFFFFFFu) << "the shift goes with the highlight";
}

TEST(KepDrawingTest, TextWithMissingIconsDrawsItsRuns) {
    KepRecordingDC dc;
    const uint16_t ids[] = {1};
    DrawTextWithIcons(dc, "a*b", {0, 0, 100, 16}, "*", ids);
    ASSERT_EQ(dc.CallsOf("DrawText").size(), 2u);
    // The run "a" is 8 wide, and "b" starts right behind it.
    EXPECT_EQ(dc.CallsOf("DrawText")[1].args[0], 8) << "a missing icon takes no room";
    KepSize pixels = DialogUnitsToPixels({8, 16});
    EXPECT_GT(pixels.cx, 0);
    EXPECT_GT(pixels.cy, 0);
}

TEST(KepDrawingTest, ComboItemsBeginWithABlank) {
    EXPECT_EQ(GetChoiceComboItems(2), (std::vector<std::string>{" (none)", " Next Page", " Odd Page"}));
    EXPECT_EQ(GetChoiceComboItems(0), (std::vector<std::string>{" (none)"}));
    std::vector<std::string> faces = GetFontComboItems(0);
    // The blank is part of the stored text, so a search for the bare face name would miss the
    // entry. DejaVu Sans has to be among the available faces.
    EXPECT_NE(std::find(faces.begin(), faces.end(), " DejaVu Sans"), faces.end());
}

TEST(KepDrawingTest, TextWithGlyphsDrawsRunsAndGlyphs) {
    KepRecordingDC dc;
    const uint16_t ids[] = {8962, 8965};
    DrawTextWithGlyphs(dc, "Bb7", {0, 0, 100, 16}, "b#", ids, 100);
    std::vector<std::string> ops;
    for (const KepDrawCall& call : dc.Calls()) ops.push_back(call.op);
    // The match is case-sensitive: "B" stays text, while "b" is drawn as a path between the two
    // runs.
    EXPECT_EQ(ops, (std::vector<std::string>{"DrawText", "StrokeAndFillPath", "DrawText"}));
    EXPECT_EQ(dc.Calls()[0].text, "B");
    EXPECT_EQ(dc.Calls()[2].text, "7");
    EXPECT_EQ(dc.GetTextAlign(), TA_LEFT);
    EXPECT_FALSE(dc.HasClip());
}

}  // namespace


namespace {

TEST(KepMagnifyDCTest, FactorFollowsTheWorkBitmap) {
    KepBitmap target(500, 100, 0xFFFFFF);
    auto dc = KepCreateBitmapDC(target);
    KepBitmap work(300, 300, 0xFFFFFF);
    CKepMagnifyDC magnify;
    magnify.BeginMagnify(dc.get(), &work, 300, 300, 3);
    ASSERT_TRUE(magnify.IsMagnifying());
    magnify.SelectPen({PS_NULL, 1, 0});
    magnify.SelectBrush(KepBrush::Solid(0));
    magnify.Ellipse({0, 0, 50, 40});
    // At factor 3 the ellipse needs 150 by 120, which fits the 300 by 300 work bitmap. The next
    // one would need 360 at factor 3 but 240 at factor 2, and the last is 400 wide even without
    // enlargement.
    EXPECT_EQ(magnify.GetLastFactor(), 3);
    magnify.Ellipse({0, 50, 120, 90});
    EXPECT_EQ(magnify.GetLastFactor(), 2);
    magnify.Ellipse({0, 90, 400, 100});
    EXPECT_EQ(magnify.GetLastFactor(), 0);
    // The ellipse's edge is smoothed: some pixels are neither black nor white.
    bool grey = false;
    for (int x = 0; x < 50 && !grey; ++x)
        for (int y = 0; y < 40 && !grey; ++y) {
            KepColor c = target.GetPixel(x, y);
            grey = c != 0 && c != 0xFFFFFF;
        }
    EXPECT_TRUE(grey);
    magnify.EndMagnify();
    EXPECT_FALSE(magnify.IsMagnifying());
}

TEST(KepMagnifyDCTest, AveragesBlocksAndDrawsDirectlyAtFactorOne) {
    KepBitmap target(4, 4, 0xFFFFFF);
    auto dc = KepCreateBitmapDC(target);
    KepBitmap work(8, 8, 0xFFFFFF);
    CKepMagnifyDC magnify;
    magnify.BeginMagnify(dc.get(), &work, 8, 8, 2);
    // A glyph whose design box is the left half of its rectangle: at factor 2 a pixel column
    // half covered averages to grey.
    CKepGlyph glyph;
    std::string bytes;
    for (int v : {0, 0, 2, 2, 0, 1, 0, 0, 1, 3, 1, 0, 1, 2, 0, 2}) {
        bytes.push_back(char(v & 0xFF));
        bytes.push_back(char((v >> 8) & 0xFF));
    }
    ASSERT_TRUE(glyph.LoadFromBytes(bytes));
    magnify.SelectPen({PS_NULL, 1, 0});
    magnify.SelectBrush(KepBrush::Solid(0));
    // The one-pixel rectangle becomes a 2 by 2 block at factor 2. Each channel then averages to (0
    // + 0 + 255 + 255) / 4 = 127, the remainder dropped, which is 0x7F.
    magnify.DrawGlyphInRect(&glyph, 1, 1, 2, 2);
    EXPECT_EQ(magnify.GetLastFactor(), 2);
    EXPECT_EQ(target.GetPixel(1, 1), 0x7F7F7Fu) << "two black and two white pixels average to 127";
    EXPECT_EQ(target.GetPixel(2, 1), 0xFFFFFFu);

    KepRecordingDC recording;
    CKepMagnifyDC direct;
    direct.BeginMagnify(&recording, &work, 8, 8, 1);
    EXPECT_FALSE(direct.IsMagnifying());
    direct.Ellipse({0, 0, 5, 5});
    direct.SetTextColor(0x0000FF);
    EXPECT_EQ(recording.GetTextColor(), 0x0000FFu);
    // One call is logged although two were made: the text colour is passed on as device state and
    // leaves no entry in the log.
    ASSERT_EQ(recording.Calls().size(), 1u);
    EXPECT_EQ(recording.Calls()[0].op, "Ellipse");
}

}  // namespace
