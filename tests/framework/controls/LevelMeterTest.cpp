#include "framework/controls/KepLevelMeter.h"
#include "platform/gdi/KepRecordingDC.h"

#include <gtest/gtest.h>

#include "GoldenImage.h"

namespace {

TEST(LevelMeter, LayoutFollowsTheWidthAndHeight) {
    CKepLevelMeter meter;
    meter.resize(40, 200);
    EXPECT_EQ(meter.GetMeterRect().left, 6);
    EXPECT_EQ(meter.GetMeterRect().right, 34);
    EXPECT_EQ(meter.height() - meter.GetMeterRect().bottom, 30);
    EXPECT_EQ(meter.GetLedHeight(), 4);

    // A column of 50 pixels holds 12 LEDs of 3; one of 51 holds 10 of 4.
    // With width 4: bottom = h - 3; top = (h - 3) / 20; H = bottom - top.
    struct Column {
        int height;
        int ledHeight, ledCount;
    };
    const Column columns[] = {{55, 3, 12}, {56, 4, 10}};
    for (const Column& c : columns) {
        CKepLevelMeter m;
        m.resize(4, c.height);
        EXPECT_EQ(m.GetLedHeight(), c.ledHeight) << c.height;
        EXPECT_EQ(m.GetLedCount(), c.ledCount) << c.height;
        EXPECT_EQ(m.GetGreenCount(), (c.ledCount * 60 + 50) / 100);
        EXPECT_EQ(m.GetMeterRect().Height(), (c.ledHeight + 1) * c.ledCount + 1);
    }
}

TEST(LevelMeter, LitLedsShareTheLevelsFromZeroToTheMaximum) {
    CKepLevelMeter meter;
    meter.resize(40, 200);
    const int n = meter.GetLedCount();
    ASSERT_EQ(n, 32);
    struct Case {
        int32_t maximum, level, lit;
    };
    const Case cases[] = {
        {100, 100, 32},     // 32 x 100 / 101 rounds to every LED
        {1, 1, 16},         // a scale of 1: its top level lights half of them
        {100, 80, 25},      // 25.3 (over the maximum alone it would be 25.6, so 26)
        {100, 150, 32},     // clamped to the maximum
        {100, -5, 0},       // clamped to 0
        {0, 10, 0},         // no scale, nothing lit
    };
    for (const Case& c : cases) {
        meter.SetScale(c.maximum, 0);
        meter.SetLevel(c.level);
        EXPECT_EQ(meter.GetLitCount(), c.lit) << c.maximum << " " << c.level;
    }
}

TEST(LevelMeter, DrawsZonesInTheirColoursAndTheLabel) {
    CKepLevelMeter meter;
    meter.resize(40, 200);
    meter.SetLabel("L");
    meter.SetScale(100, 0x000000);
    meter.SetLevel(100);
    KepRecordingDC dc(40, 200);
    meter.Render(dc);
    const auto fills = dc.CallsOf("FillSolidRect");
    // Background, column, then two fills per LED.
    ASSERT_EQ(fills.size(), 2u + 2u * static_cast<size_t>(meter.GetLedCount()));
    EXPECT_EQ(fills[2].color, 0x008000u);  // bottom LED, lit green outer
    EXPECT_EQ(fills[3].color, 0x00FF00u);  // lime inner
    EXPECT_EQ(fills.back().color, 0x0000FFu);  // top LED lit red inner
    const auto texts = dc.CallsOf("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "L");
    EXPECT_EQ(texts[0].flags, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

TEST(LevelMeter, Picture) {
    CKepLevelMeter meter;
    meter.resize(24, 120);
    meter.SetLabel("");
    meter.SetScale(100, 0);
    meter.SetLevel(70);
    EXPECT_TRUE(MatchesGolden(meter.PaintedFace(), "level_meter_70"));
}

}  // namespace
