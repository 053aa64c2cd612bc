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

// The characters drawn, joined, and where each one starts.
std::string DrawnText(const KepRecordingDC& dc, std::vector<int32_t>& starts) {
    std::string text;
    starts.clear();
    for (const auto& call : dc.CallsOf("ExtTextOut")) {
        if (call.text.empty()) continue;
        text += call.text;
        starts.push_back(call.args[0]);
    }
    return text;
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
        std::vector<int32_t> starts;
        EXPECT_EQ(DrawnText(dc, starts), c.shown);
        EXPECT_EQ(int(dc.CallsOf("Rectangle").size()), c.underlines) << c.text;
    }
    KepRecordingDC dc;
    EXPECT_EQ(VrxGetMnemonicTextExtent(dc, "&File"), (KepSize{32, 16}));
    VrxDrawMnemonicText(dc, 10, 0, {0, 0, 200, 20}, "&File", false);
    // 8-pixel characters at 16 pixels: thickness 1, at the bottom less one, 8 - 1 long.
    EXPECT_EQ(dc.CallsOf("Rectangle")[0].args, (std::vector<int32_t>{10, 14, 17, 15}));
}

// Each character stands at the sum of the single-character advances before it, the same
// places the underlines are measured from, also when the text is aligned on its right end
// or its centre.
TEST(VrxFaceTextTest, CharactersAndUnderlinesShareTheirAdvances) {
    struct Case {
        uint32_t align;
        int32_t left;
    } cases[] = {{TA_LEFT, 40}, {TA_RIGHT, 8}, {TA_CENTER, 24}};
    for (const Case& c : cases) {
        KepRecordingDC dc;
        dc.SetTextAlign(c.align);
        VrxDrawMnemonicText(dc, 40, 0, {0, 0, 200, 20}, "W&AVE", false);
        std::vector<int32_t> starts;
        EXPECT_EQ(DrawnText(dc, starts), "WAVE");
        EXPECT_EQ(starts, (std::vector<int32_t>{c.left, c.left + 8, c.left + 16, c.left + 24})) << c.align;
        ASSERT_EQ(dc.CallsOf("Rectangle").size(), 1u);
        EXPECT_EQ(dc.CallsOf("Rectangle")[0].args[0], c.left + 8) << "under the A";
        EXPECT_EQ(dc.GetTextAlign(), c.align) << "the caller's alignment comes back";
    }
    // Opaque: the clip rectangle is filled once, before the characters.
    KepRecordingDC dc;
    VrxDrawMnemonicText(dc, 10, 0, {0, 0, 200, 20}, "&Ok", true);
    const auto calls = dc.CallsOf("ExtTextOut");
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(calls[0].flags & ETO_OPAQUE, 0u);
    EXPECT_EQ(calls[0].args, (std::vector<int32_t>{10, 0, 0, 0, 200, 20}));
}

}  // namespace
