#include <gtest/gtest.h>

#include "common/VrxFaceText.h"
#include "platform/gdi/KepRecordingDC.h"

namespace {

TEST(VrxFaceTextTest, PickTakesTheFirstInstalledCandidate) {
    std::string face;
    EXPECT_TRUE(VrxPickInstalledFace(face, "No Such Face|DejaVu Sans|DejaVu Serif"));
    EXPECT_EQ(face, "DejaVu Sans");
    EXPECT_FALSE(VrxPickInstalledFace(face, "No Such Face||Another Missing Face"));
    EXPECT_EQ(face, "Another Missing Face") << "the last candidate tried";
    EXPECT_STREQ(VrxGetUiFaceList(), "Tahoma|MS Sans Serif|Arial");
}

TEST(VrxFaceTextTest, MnemonicMarkers) {
    struct Case {
        const char* text;
        int removed;
        const char* shown;
        int underlines;
    } cases[] = {{"A&&B", 1, "A&B", 0}, {"&File", 1, "File", 1}, {"Save&", 0, "Save&", 0}, {"Plain", 0, "Plain", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(VrxCountMnemonics(c.text), c.removed) << c.text;
        KepRecordingDC dc;
        VrxDrawMnemonicText(dc, 10, 0, {0, 0, 200, 20}, c.text, false);
        ASSERT_FALSE(dc.CallsOf("ExtTextOut").empty()) << c.text;
        EXPECT_EQ(dc.CallsOf("ExtTextOut")[0].text, c.shown);
        EXPECT_EQ(int(dc.CallsOf("Rectangle").size()), c.underlines) << c.text;
    }
    KepRecordingDC dc;
    EXPECT_EQ(VrxGetMnemonicTextExtent(dc, "&File"), (KepSize{32, 16}));
    VrxDrawMnemonicText(dc, 10, 0, {0, 0, 200, 20}, "&File", false);
    // 8-pixel characters at 16 pixels: thickness 1, at the bottom less one, 8 - 1 long.
    EXPECT_EQ(dc.CallsOf("Rectangle")[0].args, (std::vector<int32_t>{10, 14, 17, 15}));
}

}  // namespace
