/*
 * Checks an icon that holds several images: choosing one by size and colour depth, preparing it in
 * changed colours, and drawing it. IconFile builds icon files in memory, so most tests do not
 * depend on the program's resources. An image has to be prepared before Draw accepts it, and new
 * colours undo that preparation. Calls with an index outside the icon report an internal fault,
 * which AssertCapture collects for comparison.
 */
#include <gtest/gtest.h>

#include "AssertCapture.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepIcon.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepImageCodec.h"
#include "platform/gdi/KepRecordingDC.h"

namespace {

// The depth goes into the icon's directory alone; the PNG image is encoded the same way whatever
// it says.
struct Entry {
    int width, height, depth;
};

// An icon file of PNG images: each a red square with a transparent one-pixel border.
std::string IconFile(const std::vector<Entry>& entries) {
    std::vector<std::string> images;
    for (const Entry& entry : entries) {
        KepBitmap bitmap(entry.width, entry.height, 0x0000FF);
        for (int x = 0; x < entry.width; ++x)
            for (int y = 0; y < entry.height; ++y)
                if (x == 0 || y == 0 || x == entry.width - 1 || y == entry.height - 1) {
                    bitmap.SetPixel(x, y, 0);
                    bitmap.SetAlpha(x, y, 0);
                }
        std::string png;
        EXPECT_TRUE(KepEncodePng(bitmap, png));
        images.push_back(png);
    }
    std::string file;
    auto put16 = [&](uint32_t v) {
        file.push_back(char(v & 0xFF));
        file.push_back(char((v >> 8) & 0xFF));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0);
    put16(1);
    put16(uint32_t(entries.size()));
    // The images start behind a 6-byte header and a 16-byte directory entry for each. With four
    // entries the first image lies at 6 + 64 = 70.
    uint32_t offset = 6 + 16 * uint32_t(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // Sizes are stored in a single byte, so an entry has to stay below 256.
        file.push_back(char(entries[i].width));
        file.push_back(char(entries[i].height));
        file.push_back(0);
        file.push_back(0);
        put16(1);
        put16(uint32_t(entries[i].depth));
        put32(uint32_t(images[i].size()));
        put32(offset);
        offset += uint32_t(images[i].size());
    }
    // Must append in the order of the directory above, since the offsets were added up in that
    // order.
    for (const std::string& image : images) file += image;
    return file;
}

TEST(KepIconTest, BestImageByDepthThenSize) {
    CKepIcon icon;
    ASSERT_TRUE(icon.LoadFromBytes(IconFile({{16, 16, 4}, {32, 32, 4}, {16, 16, 32}, {32, 32, 32}}), 0, 0, 0, 0));
    // Depth decides first: 4 is the greatest depth not above 8, which leaves images 0 and 1, and
    // the larger of them still fits into 32 by 32.
    EXPECT_EQ(icon.FindBestImage(32, 32, 8), 1);
    // Among the images of depth 32, the one of 32 pixels is too large for 20, so the one of 16 is
    // taken.
    EXPECT_EQ(icon.FindBestImage(20, 20, 32), 2);
    EXPECT_EQ(icon.FindBestImage(8, 8, 32), 2) << "nothing fits: the smallest";
    CKepIcon deep;
    ASSERT_TRUE(deep.LoadFromBytes(IconFile({{48, 48, 32}, {48, 48, 8}}), 0, 0, 0, 0));
    EXPECT_EQ(deep.FindBestImage(32, 32, 8), 1);
    EXPECT_EQ(deep.FindBestImage(32, 32, 4), 1) << "no depth qualifies: the smallest depth";
    CKepIcon broken;
    EXPECT_FALSE(broken.LoadFromBytes("\0\0\2\0\0\0", 0, 0, 0, 0));
    EXPECT_EQ(broken.FindBestImage(16, 16, 32), KEP_NONE);
}

TEST(KepIconTest, IconSquares) {
    // A square of 32 is centred: (40 - 32) / 2 = 4 and (100 - 32) / 2 = 34.
    EXPECT_EQ(GetIconRect({0, 0, 40, 100}), (KepRect{4, 34, 36, 66}));
    // The square does not shrink below 16 here, so it sticks out by (16 - 10) / 2 = 3 on each
    // side.
    EXPECT_EQ(GetIconRect({0, 0, 10, 10}), (KepRect{-3, -3, 13, 13}));
}

TEST(KepIconTest, ReplacingAnotherHueWithTheSameColourBuildsAgain) {
    CKepIcon icon;
    ASSERT_TRUE(icon.LoadFromBytes(IconFile({{8, 8, 32}}), 0x808080, 0xFFFFFF, 0x808080, 0xFFFFFF));
    ASSERT_TRUE(icon.PrepareImageHueReplaced(0, 0, 0x00FF00));  // red becomes green
    EXPECT_EQ(icon.GetImage(0)->normal.GetPixel(3, 3), 0x00FF00u);
    // The new colour is the same as before and just the hue to replace differs. If the prepared
    // image were reused on the strength of the colour alone, the pixel would still be green.
    ASSERT_TRUE(icon.PrepareImageHueReplaced(0, 160, 0x00FF00));  // blue: the red stays
    EXPECT_EQ(icon.GetImage(0)->normal.GetPixel(3, 3), 0x0000FFu);
    EXPECT_EQ(icon.GetImage(0)->normal.GetPixel(0, 0), 0u) << "transparent pixels never change";
    // The mask is white where the icon is transparent and black where it is opaque.
    EXPECT_EQ(icon.GetImage(0)->mask.GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(icon.GetImage(0)->mask.GetPixel(3, 3), 0u);
}

TEST(KepIconTest, DuotoneAndDrawing) {
    CKepIcon icon;
    ASSERT_TRUE(icon.LoadFromBytes(IconFile({{8, 8, 32}}), 0x808080, 0xFFFFFF, 0x808080, 0xFFFFFF));
    ASSERT_TRUE(icon.PrepareImageDuotone(0, 0x000000, 0xFFFFFF));
    // Pure red averages to 255 / 3 = 85, or 0x55, and a range from black to white maps a grey
    // level to itself.
    EXPECT_EQ(icon.GetImage(0)->normal.GetPixel(3, 3), 0x555555u) << "grey level 85 of pure red";
    KepRecordingDC dc;
    ASSERT_TRUE(icon.Draw(0, dc, {0, 0, 20, 20}, 1, 5));
    // One picture with the icon's transparency, whatever the surface underneath.
    std::vector<std::string> expected = {"AlphaBlend(12,12,20,20,0,0,8,8) 0xFF"};
    // The image keeps its 8 by 8 size and ends at the lower right corner of the rectangle: 20 - 8
    // = 12.
    EXPECT_EQ(dc.Lines(), expected);
    icon.SetColors(0, 0, 0, 0);
    EXPECT_FALSE(icon.Draw(0, dc, {0, 0, 20, 20}, 1, 0)) << "new colours release the prepared images";
    AssertCapture capture;
    EXPECT_FALSE(icon.Draw(3, dc, {0, 0, 20, 20}, 1, 0));
    EXPECT_EQ(capture.Faults().at(0).substr(0, 6), "A1045@");
}

// A fault report names the icon's own source file (number 1042) and function.
TEST(KepIconTest, ChecksOnAnImageOutsideTheIconReportTheIconsFile) {
    CKepIcon icon;
    KepRecordingDC dc;
    AssertCapture capture;
    EXPECT_EQ(icon.GetImage(0), nullptr);
    EXPECT_FALSE(icon.PrepareImage(0));
    EXPECT_FALSE(icon.PrepareImageHueReplaced(0, 10, 0xFF));
    EXPECT_FALSE(icon.PrepareImageDuotone(0, 0, 0xFFFFFF));
    EXPECT_FALSE(icon.Draw(0, dc, {0, 0, 16, 16}, 1, 0));
    // One fault for each call, in the order of the calls. Behind the file number 1042 stand three
    // digits for the function, so renumbering the functions changes this list.
    EXPECT_EQ(capture.Faults(),
              (std::vector<std::string>{"A1117@1042003", "A887@1042010", "A938@1042011", "A991@1042012", "A1045@1042005"}));
}

TEST(KepIconTest, IconsThatAreNotInTheProgramGiveNothing) {
    EXPECT_TRUE(LoadIconImage(1, 16, 16, true).IsEmpty());
    KepBitmap normal, variant;
    EXPECT_FALSE(MakeHueReplacedIcons(normal, variant, 1, 16, 16, 0, 0x00FF00, 0, 0xFFFFFF));
    CKepIcon icon;
    EXPECT_FALSE(icon.Load(1, 0, 0, 0, 0));
    EXPECT_EQ(icon.GetImageCount(), 0);
}

}  // namespace
