/*
 * Pins the colour functions to exact packed values, covering conversion, blending, gradients and
 * table lookups. Many cases sit on a limit, where rounding or range handling would show a change
 * first. Colours hold red in the low byte, and hue, saturation and luminance run on a scale of
 * 240.
 */
#include <gtest/gtest.h>

#include "AssertCapture.h"
#include "framework/drawing/KepColors.h"

namespace {

TEST(KepColorsTest, HueLuminanceSaturationRoundTrips) {
    EXPECT_EQ(ColorToHls(0xFFFFFF), MakeHls(0, 0, 240));
    EXPECT_EQ(ColorToHls(0x0000FF), MakeHls(0, 240, 120));
    EXPECT_EQ(HlsToColor(MakeHls(80, 240, 120)), 0x00FF00u);
    for (uint32_t luminance : {0u, 60u, 120u, 239u}) {
        // For luminance 60 this is 30840 / 480, which gives 64.
        uint32_t channel = (luminance * 255 * 2 + 240) / 480;  // rounded
        EXPECT_EQ(HlsToColor(MakeHls(17, 0, luminance)), KepRgb(channel, channel, channel)) << luminance;
    }
    EXPECT_EQ(GrayColor(0x0000FF), HlsToColor(MakeHls(0, 0, 120)));
}

TEST(KepColorsTest, AdjustHlsMovesInProportionToTheRoomLeft) {
    struct Case {
        int percent;
        uint32_t saturation;
    } cases[] = {{50, 220}, {-50, 100}, {0, 200}, {150, 200}, {-101, 200}};
    for (const Case& c : cases)
        EXPECT_EQ((AdjustHls(MakeHls(10, 200, 30), c.percent, 0) >> 8) & 0xFF, c.saturation) << c.percent;
    EXPECT_EQ(AdjustHls(MakeHls(10, 200, 30), 0, 100), MakeHls(10, 200, 240));
}

TEST(KepColorsTest, ChannelArithmetic) {
    EXPECT_EQ(BlendColors(0x000000, 0xFFFFFF, 50), 0x808080u);
    // A percentage above 100 counts as 100.
    EXPECT_EQ(BlendColors(0x000000, 0xFFFFFF, 120), 0xFFFFFFu);
    EXPECT_EQ(BlendColors(0x102030, 0xFFFFFF, 0), 0x102030u);
    EXPECT_EQ(LightenColor(0x000000), 0x7F7F7Fu);
    EXPECT_FALSE(IsLightColor(0x808080));
    EXPECT_TRUE(IsLightColor(0x808081));
    EXPECT_TRUE(ColorsAreClose(0x000000, 0x010101, 2));   // 3 < 5
    EXPECT_FALSE(ColorsAreClose(0x000000, 0x020202, 2));  // 6 is not below 5
}

TEST(KepColorsTest, GradientsEndOnTheEndColourForAnOddCount) {
    KepColorArray colors;
    // A middle colour of 0xFFFFFFFF means none is given, so entry 11 is the even blend of both
    // ends.
    MakeGradient(colors, 23, 0x000000, 0xFFFFFFFF, 0xFFFFFF);
    ASSERT_EQ(colors.size(), 23u);
    EXPECT_EQ(colors[11], BlendColors(0x000000, 0xFFFFFF, 50));
    EXPECT_EQ(colors[22], 0xFFFFFFu);
    MakeGradient(colors, 4, 0x000000, 0x808080, 0xFFFFFF);
    EXPECT_NE(colors.back(), 0xFFFFFFu) << "an even count stops one step short";
    MakeGradient(colors, 0, 0, 0, 0);
    EXPECT_TRUE(colors.empty());
    // A single entry takes the middle colour.
    MakeGradient(colors, 1, 0x000000, 0x123456, 0xFFFFFF);
    EXPECT_EQ(colors, KepColorArray{0x123456});
}

TEST(KepColorsTest, SchemeTable) {
    EXPECT_EQ(GetSchemeElementColor(9, 2), 0xFFFFFFu);
    EXPECT_EQ(GetSchemeElementColor(9, 0), 0xFFFFFFu);
    EXPECT_EQ(GetSchemeElementColor(31, 0), 0u);
    EXPECT_EQ(GetSchemeElementColor(5, 3), 0xFFFFFFu);
    EXPECT_EQ(GetSchemeElementColor(34, 1), 0u);
    EXPECT_EQ(GetSchemeElementColor(1, 1), 0xFEEBDCu);
    EXPECT_EQ(GetSchemeElementColor(33, 2), 0x606060u);
    // An unknown scheme number falls back to scheme 0.
    EXPECT_EQ(GetSchemeElementColor(3, 7), GetSchemeElementColor(3, 0));
}

TEST(KepColorsTest, StandardColoursByIndexAndTheCheckOutsideThem) {
    EXPECT_EQ(GetStandardColor(15), 0xFFFFFFu);
    EXPECT_EQ(GetStandardColor(1), 0x800000u);
    AssertCapture capture;
    // Index 16 is one past the last colour: it returns 0 and raises one fault.
    EXPECT_EQ(GetStandardColor(16), 0u);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A658@");
}

}  // namespace
