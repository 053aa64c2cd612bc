/*
 * Exercises a set of fonts of one height whose widths step down, and the choice among them of the
 * first in which a text fits.
 */
#include <gtest/gtest.h>

#include "framework/drawing/KepCompressFonts.h"
#include "platform/gdi/KepRecordingDC.h"

namespace {

// The recording device gives characters half the font height as their width.
TEST(KepCompressFontsTest, WidthsStepDownToAQuarter) {
    KepRecordingDC dc;
    CKepCompressFonts fonts(5);
    EXPECT_TRUE(fonts.CreateFonts(dc, KepLogFont{}, 16));
    EXPECT_EQ(fonts.GetWidths(), (std::vector<int32_t>{8, 7, 5, 4, 2}));
    EXPECT_FALSE(fonts.CreateFonts(dc, KepLogFont{}, 16)) << "the same key rebuilds nothing";
    EXPECT_TRUE(fonts.CreateFonts(dc, KepLogFont{}, 6));
    CKepCompressFonts four(4);
    four.CreateFonts(dc, KepLogFont{}, 6);
    // Four even steps from 3 down to a quarter of it are 3, 2.25, 1.5 and 0.75. They round to 3,
    // 2, 2 and 1, and the repeated 2 is kept once.
    EXPECT_EQ(four.GetWidths(), (std::vector<int32_t>{3, 2, 1}));
}

TEST(KepCompressFontsTest, FittingIsStrictAndFallsBackToTheNarrowest) {
    KepRecordingDC dc;
    CKepCompressFonts fonts(5);
    fonts.CreateFonts(dc, KepLogFont{}, 16);
    EXPECT_EQ(fonts.FindFittingIndex(dc, 100, "abc"), 0);
    EXPECT_EQ(fonts.GetFittingPercent(dc, 100, "abc"), 100);
    EXPECT_EQ(fonts.FindFittingIndex(dc, 24, "abc"), 1) << "24 wide at 8 per character does not fit in 24";
    EXPECT_EQ(fonts.FindFittingIndex(dc, 1, "abc"), 4);
    // 70 percent of the full width 8 is 5.6, which lies between the widths 7 and 5 and gives 5.
    EXPECT_EQ(fonts.GetFontForPercent(70)->width, 5);
    EXPECT_EQ(fonts.GetFontForPercent(1)->width, 2);
    CKepCompressFonts empty(3);
    EXPECT_EQ(empty.GetFittingFont(dc, 10, "a"), nullptr);
    EXPECT_EQ(empty.GetFontForPercent(50), nullptr);
}

}  // namespace
