/*
 * Checks the cache of element pictures and the drawing of backgrounds from it. The cache gets its
 * pictures through a loader function, which here builds two tiny ones and counts the calls per id,
 * so a test can tell a cached answer from a fresh load. Drawing tests paint into a bitmap through
 * a device context and then read single pixels.
 */
#include "framework/app/KepElementBitmaps.h"

#include "framework/settings/KepDisplayElement.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Pictures 7 (2 x 2, four colours) and 9 (3 x 2); every other id is missing.
class ElementBitmapsTest : public ::testing::Test {
protected:
    CKepElementBitmaps bitmaps_{[this](uint16_t id, KepBitmap& bitmap) {
        ++loads_[id];
        if (id == 7) {
            bitmap.Create(2, 2);
            bitmap.SetPixel(0, 0, KepRgb(255, 0, 0));
            bitmap.SetPixel(1, 0, KepRgb(0, 255, 0));
            bitmap.SetPixel(0, 1, KepRgb(0, 0, 255));
            bitmap.SetPixel(1, 1, KepRgb(1, 1, 1));
            return true;
        }
        if (id == 9) {
            bitmap.Create(3, 2, KepRgb(10, 20, 30));
            bitmap.SetPixel(2, 1, KepRgb(40, 50, 60));
            return true;
        }
        // Any other id fails to load, which is how the tests get a missing picture.
        return false;
    }};
    std::map<uint16_t, int> loads_;
};

TEST_F(ElementBitmapsTest, CacheKeepsTurnedAndPlainFormsAndAnswersTheFirstWhenEitherWillDo)
{
    const KepElementBitmap* turned = bitmaps_.Get(7, true, false);
    const KepElementBitmap* plain = bitmaps_.Get(7, false, true);
    ASSERT_NE(turned, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(turned, plain);
    EXPECT_TRUE(turned->turned);
    EXPECT_FALSE(plain->turned);
    // The two forms are separate entries, and each one calls the loader once.
    EXPECT_EQ(loads_[7], 2);
    // With both forms allowed, the turned one is answered because it was cached first; no further
    // load follows.
    EXPECT_EQ(bitmaps_.Get(7, true, true), turned);
    EXPECT_EQ(bitmaps_.Get(7, false, true), plain);
    EXPECT_EQ(loads_[7], 2);
    // A quarter turn counter-clockwise: pixel (x, y) takes the source's (1 - y, x).
    EXPECT_EQ(turned->bitmap.GetPixel(0, 0), KepRgb(0, 255, 0));
    EXPECT_EQ(turned->bitmap.GetPixel(1, 0), KepRgb(1, 1, 1));
    EXPECT_EQ(turned->bitmap.GetPixel(0, 1), KepRgb(255, 0, 0));
    EXPECT_EQ(turned->bitmap.GetPixel(1, 1), KepRgb(0, 0, 255));
    bitmaps_.Free();
    EXPECT_EQ(bitmaps_.GetCount(), 0u);
}

TEST_F(ElementBitmapsTest, MissingPicturesAreNotKeptAndGiveWhite)
{
    EXPECT_EQ(bitmaps_.Get(8, true, true), nullptr);
    EXPECT_EQ(bitmaps_.Get(8, true, true), nullptr);
    // A failed load leaves no entry, so the second request calls the loader again.
    EXPECT_EQ(loads_[8], 2);
    EXPECT_EQ(bitmaps_.GetImageColor(8), KepRgb(255, 255, 255));
    // The average of the four pixels: each channel adds up to 255 + 0 + 0 + 1 = 256, and 256 / 4 =
    // 64.
    EXPECT_EQ(bitmaps_.GetImageColor(7), KepRgb(64, 64, 64));
    // Asking for the colour of picture 7 has cached it; the missing picture 8 adds nothing.
    EXPECT_EQ(bitmaps_.GetCount(), 1u);
}

TEST_F(ElementBitmapsTest, BackgroundsTilePicturesFromTheOriginOrFillTheColour)
{
    KepBitmap target(8, 6, KepRgb(200, 200, 200));
    auto dc = KepCreateBitmapDC(target);
    CKepDisplayElement element;
    element.SetImage(9);
    // Origin (1, 1): the grid's copies start at x = 1, 4, 7 and y = 1, 3, 5 (and one copy earlier).
    bitmaps_.DrawBackground(*dc, 1, 1, KepRect{0, 0, 8, 6}, element, false);
    dc.reset();
    // Only pixel (2, 1) of the picture differs. The copy starting at (1, 1) puts it at (3, 2), the
    // one at (4, 3) puts it at (6, 4), and the earlier one at (-2, -1) puts it at (0, 0).
    EXPECT_EQ(target.GetPixel(3, 2), KepRgb(40, 50, 60));
    EXPECT_EQ(target.GetPixel(6, 4), KepRgb(40, 50, 60));
    EXPECT_EQ(target.GetPixel(0, 0), KepRgb(40, 50, 60));
    EXPECT_EQ(target.GetPixel(1, 1), KepRgb(10, 20, 30));
    EXPECT_EQ(target.GetPixel(4, 2), KepRgb(10, 20, 30));

    KepBitmap untouched(4, 4, KepRgb(200, 200, 200));
    dc = KepCreateBitmapDC(untouched);
    // A picture that cannot be loaded draws nothing at all: the element's colour is not used in
    // its place.
    element.SetImage(8);
    element.SetColor(KepRgb(1, 2, 3));
    bitmaps_.DrawBackground(*dc, 0, 0, KepRect{0, 0, 4, 4}, element, false);
    element.SetImage(0);
    // Without a picture the colour would be filled in, but this rectangle has equal left and right
    // edges and so covers no pixel.
    bitmaps_.DrawBackground(*dc, 0, 0, KepRect{2, 2, 2, 4}, element, false);
    dc.reset();
    EXPECT_EQ(untouched.GetPixel(1, 1), KepRgb(200, 200, 200));
    EXPECT_EQ(untouched.GetPixel(2, 3), KepRgb(200, 200, 200));

    dc = KepCreateBitmapDC(untouched);
    bitmaps_.DrawBackground(*dc, 0, 0, KepRect{1, 1, 3, 3}, element, false);
    dc.reset();
    // The right and bottom edges are exclusive: the rectangle from 1 to 3 fills pixels 1 and 2,
    // and (3, 3) keeps its grey.
    EXPECT_EQ(untouched.GetPixel(2, 2), KepRgb(1, 2, 3));
    EXPECT_EQ(untouched.GetPixel(3, 3), KepRgb(200, 200, 200));
}

} // namespace
