#include <gtest/gtest.h>

#include "framework/drawing/KepIcon.h"
#include "platform/resources/KepResources.h"

namespace {

// The icons of the main frame's and the tutorials' button bars and of the framework's
// own buttons: each is compiled in with a 16 pixel image (the bars' size) and a real mask.
TEST(ProgramIcons, BarIconsLoadAtTheBarSize) {
    const uint32_t ids[] = {9478, 5394, 5395, 5396, 5389, 5397, 5398, 5399, 5400, 5401, 9571, 9521, 9513, 9542,
                            9580, 9581, 9511, 9520, 9519, 9514, 9711, 9537, 9534, 9535, 9536, 9481, 5410, 5411,
                            5383, 5384, 5424, 5390, 5402, 5393, 5385, 5391, 5408, 5425, 9528, 9529};
    for (uint32_t id : ids) {
        CKepIcon icon;
        ASSERT_TRUE(icon.Load(id, 0x808080, 0xFFFFFF, 0x808080, 0xFFFFFF)) << id;
        const int index = icon.FindBestImage(16, 16, 32);
        ASSERT_GE(index, 0) << id;
        CKepIconImage* image = icon.GetImage(index);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 16) << id;
        ASSERT_TRUE(icon.PrepareImage(index)) << id;
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += image->mask.GetPixel(x, y) == 0 ? 1 : 0;
        EXPECT_GT(opaque, 16 * 16 / 10) << id << " shows something";
        EXPECT_LT(opaque, 16 * 16) << id << " has a clear background";
    }
}

// The accidental signs drawn in text: narrower than high, at the text heights asked.
TEST(ProgramIcons, AccidentalSignsFitTextHeights) {
    for (uint32_t id : {9690u, 9691u}) {
        CKepIcon icon;
        ASSERT_TRUE(icon.Load(id, 0x808080, 0xFFFFFF, 0x808080, 0xFFFFFF)) << id;
        for (int height : {9, 12, 16, 24}) {
            const int index = icon.FindBestImageForHeight(height, 32);
            ASSERT_GE(index, 0);
            EXPECT_EQ(icon.GetImage(index)->height, height) << id;
            EXPECT_LT(icon.GetImage(index)->width, height) << id;
        }
    }
}

TEST(ProgramIcons, TheWindowIconHasTheDesktopSizes) {
    CKepIcon icon;
    ASSERT_TRUE(icon.Load(128, 0x808080, 0xFFFFFF, 0x808080, 0xFFFFFF));
    EXPECT_EQ(icon.GetImageCount(), 4);
    EXPECT_FALSE(KepFindResource("ICON", 128).empty());
}

}  // namespace
