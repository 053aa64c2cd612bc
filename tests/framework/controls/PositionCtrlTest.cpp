/*
 * Checks how a position text becomes items and markers and where these are drawn. SetText splits
 * the text at each bar into two parallel lists, Items and Markers, and Render draws them centred
 * in the control. Most drawing checks use a recording DC, whose calls can be read back as exact
 * coordinates; the last test compares real pixels.
 */
#include "framework/controls/KepPositionCtrl.h"
#include "platform/gdi/KepRecordingDC.h"

#include <gtest/gtest.h>

#include "GoldenImage.h"

namespace {

TEST(PositionCtrl, ItemsAndMarkersFromTheText) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
        std::vector<int> markers;
    };
    // A leading capital becomes a marker counted from A = 0 and leaves the item text: B2 gives
    // item 2 with marker 1. A small letter stays in the text, and -1 means no marker. Empty text
    // and a closing bar each still yield an empty item.
    const Case cases[] = {
        {"1|B2|3", {"1", "2", "3"}, {-1, 1, -1}},
        {"A", {""}, {0}},
        {"b2", {"b2"}, {-1}},
        {"", {""}, {-1}},
        {"12|", {"12", ""}, {-1, -1}},
    };
    // One control serves all cases, so each SetText must replace the items of the case before.
    CKepPositionCtrl ctrl;
    for (const Case& c : cases) {
        ctrl.SetText(c.text);
        EXPECT_EQ(ctrl.Items(), c.items) << c.text;
        EXPECT_EQ(ctrl.Markers(), c.markers) << c.text;
    }
}

TEST(PositionCtrl, SlotsAreCentredAndMarkedDigitsCentredInThirteenPixels) {
    CKepPositionCtrl ctrl;
    ctrl.resize(100, 20);
    KepLogFont font;
    font.height = 10;
    font.width = 5;  // recording metrics: every character 5 wide, 10 high
    ctrl.SetTextFont(font);
    ctrl.SetText("1|B2|3");
    KepRecordingDC dc(100, 20);
    ctrl.Render(dc);
    const auto texts = dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 3u);
    // Slots 5 + 13 + 5 = 23 wide from x = (100 - 23) / 2 = 38; y = (20 - 10) / 2 = 5.
    EXPECT_EQ(texts[0].args, (std::vector<int32_t>{38, 5}));
    // The second slot starts at 38 + 5 = 43, and (13 - 5) / 2 = 4 centres the digit in it. The
    // third slot starts at 43 + 13 = 56.
    EXPECT_EQ(texts[1].args, (std::vector<int32_t>{43 + 4, 5}));
    EXPECT_EQ(texts[2].args, (std::vector<int32_t>{56, 5}));
    // The marker lies 4 pixels into its slot, 3 below the text top, in the text colour.
    const auto pixels = dc.CallsOf("SetPixel");
    ASSERT_FALSE(pixels.empty());
    for (const auto& p : pixels) {
        EXPECT_GE(p.args[0], 47);
        EXPECT_LT(p.args[0], 52);
        EXPECT_GE(p.args[1], 8);
        EXPECT_LT(p.args[1], 13);
    }
}

TEST(PositionCtrl, EmptyTextShowsOnlyTheBackground) {
    CKepPositionCtrl ctrl;
    ctrl.resize(60, 16);
    ctrl.SetText("");
    KepRecordingDC dc(60, 16);
    ctrl.Render(dc);
    EXPECT_EQ(dc.CallsOf("FillSolidRect").size(), 1u);
    EXPECT_TRUE(dc.CallsOf("SetPixel").empty());
}

TEST(PositionCtrl, Picture) {
    CKepPositionCtrl ctrl;
    ctrl.resize(90, 20);
    ctrl.SetText("12|B3|480");
    EXPECT_TRUE(MatchesGolden(ctrl.PaintedFace(), "position_ctrl"));
}

}  // namespace
