/*
 * Checks loading a background picture by its number into a bitmap, with an optional average
 * colour, an optional quarter turn or a tint. The tests compare a changed bitmap with a plain load
 * of the same picture, so they need no fixed pixel values. They do need picture 1001 to be present
 * in the program's resources.
 */
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepElementImage.h"

#include <gtest/gtest.h>

namespace {
// A background picture of the image library.
constexpr uint16_t kKnownImage = 1001;
constexpr uint16_t kUnknownImage = 65000;
// The splash picture: one of the program's pictures, but no background of the image library.
constexpr uint16_t kSplashImage = 10;
} // namespace

TEST(KepElementImageTest, OnlyAKnownImageLoadsIntoABitmap)
{
    KepBitmap bitmap;
    // A marker value: the refused loads below must leave it as it is, and the successful one must
    // replace it.
    KepColor average = 0x123456;
    EXPECT_FALSE(KepLoadElementImage(nullptr, &average, kKnownImage, false));
    EXPECT_FALSE(KepLoadElementImage(&bitmap, &average, 0, false));
    EXPECT_FALSE(KepLoadElementImage(&bitmap, &average, kUnknownImage, false));
    EXPECT_FALSE(KepLoadElementImage(&bitmap, &average, kSplashImage, false));
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(average, 0x123456u);
    EXPECT_FALSE(KepLoadTintedImage(&bitmap, kUnknownImage, 0x0000FF));
    EXPECT_FALSE(KepLoadTintedImage(nullptr, kKnownImage, 0x0000FF));

    ASSERT_TRUE(KepLoadElementImage(&bitmap, &average, kKnownImage, false));
    EXPECT_FALSE(bitmap.IsEmpty());
    EXPECT_NE(average, 0x123456u) << "the average colour is filled in";
    KepBitmap plain;
    // The average colour is optional, and a null pointer for it does not change the pixels loaded.
    ASSERT_TRUE(KepLoadElementImage(&plain, nullptr, kKnownImage, false));
    EXPECT_EQ(plain.GetPixel(3, 5), bitmap.GetPixel(3, 5));
}

TEST(KepElementImageTest, ATurnedImageKeepsItsSizeAndTakesPixelsAQuarterTurnOn)
{
    KepBitmap plain;
    KepBitmap turned;
    ASSERT_TRUE(KepLoadElementImage(&plain, nullptr, kKnownImage, false));
    ASSERT_TRUE(KepLoadElementImage(&turned, nullptr, kKnownImage, true));
    EXPECT_EQ(turned.Width(), plain.Width());
    EXPECT_EQ(turned.Height(), plain.Height());
    // Coordinates below the shorter side are valid as source rows as well as columns, which the
    // swapped lookup below needs. For example, turned (0, 0) comes from column Height - 1 of row
    // 0.
    const int32_t side = std::min(plain.Width(), plain.Height());
    for (const auto& [x, y] : {std::pair {0, 0}, {side - 1, 0}, {2, side - 3}, {side / 2, side / 3}})
        EXPECT_EQ(turned.GetPixel(x, y), plain.GetPixel(plain.Height() - 1 - y, x)) << x << "," << y;
}

TEST(KepElementImageTest, ATintedImageTakesTheHueAndSaturationAndKeepsTheLuminance)
{
    KepBitmap plain;
    KepBitmap tinted;
    const KepColor blue = 0xFF0000;
    ASSERT_TRUE(KepLoadElementImage(&plain, nullptr, kKnownImage, false));
    ASSERT_TRUE(KepLoadTintedImage(&tinted, kKnownImage, blue));
    // The packed value holds the hue in the low byte, the saturation in the next and the luminance
    // in the third.
    const uint32_t target = ColorToHls(blue);
    for (const auto& [x, y] : {std::pair {1, 1}, {plain.Width() / 2, plain.Height() / 2}, {plain.Width() - 2, 4}}) {
        const uint32_t before = ColorToHls(plain.GetPixel(x, y));
        const uint32_t after = ColorToHls(tinted.GetPixel(x, y));
        const int luminance = int((after >> 16) & 0xFF);
        EXPECT_NEAR(luminance, int((before >> 16) & 0xFF), 2) << x << "," << y;
        // Close to black or white a colour has too few distinct channel values left to carry hue
        // and saturation through the rounding, so those pixels are checked for luminance alone.
        if (luminance > 5 && luminance < 235) {
            EXPECT_NEAR(int(after & 0xFF), int(target & 0xFF), 2) << "hue at " << x << "," << y;
            EXPECT_NEAR(int((after >> 8) & 0xFF), int((target >> 8) & 0xFF), 3) << "saturation at " << x << "," << y;
        }
    }
}
