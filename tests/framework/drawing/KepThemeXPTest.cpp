/*
 * Checks the theme drawing when no widget style is active. Colours then come from the system or
 * from scheme 0, and faces and frames are drawn with plain fills and lines, which the recording
 * device logs. The log grows from call to call, so a test clears it before it counts the next
 * drawing.
 */
#include <gtest/gtest.h>

#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepThemeXP.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/gdi/KepSysColors.h"

namespace {

// Tests run without a widget style, so every call takes the classic path.
TEST(KepThemeXPTest, WithoutAStyleSchemesFallBackToTheSystemColours) {
    CKepThemeXP theme;
    ASSERT_FALSE(theme.IsAppThemed());
    for (uint16_t element = 1; element <= 33; ++element)
        EXPECT_EQ(theme.GetSchemeColor(element, 2), GetSchemeElementColor(element, 0)) << element;
    EXPECT_EQ(theme.GetGroupTextColor(), KepGetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(theme.GetReadOnlyFillColor(), KepGetSysColor(COLOR_BTNFACE));
}

TEST(KepThemeXPTest, ClassicToolButtonFaces) {
    CKepThemeXP theme;
    KepRecordingDC dc;
    theme.DrawToolButtonFace(dc, {0, 0, 20, 20}, false, false, false, true, 1);
    EXPECT_TRUE(dc.Calls().empty()) << "a flat face that is neither checked nor hot draws nothing";
    theme.DrawToolButtonFace(dc, {0, 0, 20, 20}, true, false, false, true, 1);
    ASSERT_EQ(dc.Calls().size(), 2u);
    // The second call is drawn one pixel inside the first, which takes 20 to 19.
    EXPECT_EQ(dc.Calls()[1].args, (std::vector<int32_t>{1, 1, 19, 19}));
    dc.Clear();
    theme.DrawToolButtonFace(dc, {0, 0, 20, 20}, false, true, false, true, 1);
    EXPECT_EQ(dc.Calls()[0].op, "FillSolidRect");
    EXPECT_EQ(dc.Calls()[0].color, LightenColor(KepGetSysColor(COLOR_BTNFACE)));
}

TEST(KepThemeXPTest, FramesByScheme) {
    CKepThemeXP theme;
    KepRecordingDC dc;
    theme.DrawPanelFrames(dc, 0, {}, 1, 1);
    EXPECT_TRUE(dc.Calls().empty()) << "no rectangles, nothing drawn";
    theme.DrawPanelFrames(dc, 3, {{10, 10, 20, 20}}, 1, 1);
    ASSERT_EQ(dc.Calls().size(), 1u);
    // The frame lies one pixel outside the rectangle, so 10 becomes 9 and 20 becomes 21.
    EXPECT_EQ(dc.Calls()[0].args, (std::vector<int32_t>{9, 9, 21, 21}));
    EXPECT_EQ(dc.Calls()[0].color, GetSchemeElementColor(4, 0)) << "the scheme's colours need a style";
    dc.Clear();
    theme.DrawGroupFrames(dc, 2, {{10, 10, 20, 20}}, 1);
    EXPECT_EQ(dc.Calls().size(), 4u) << "without a style a group frame is the plain sunken frame";
}

}  // namespace
