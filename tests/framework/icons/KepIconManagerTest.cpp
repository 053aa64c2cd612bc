#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepIcon.h"
#include "framework/icons/KepIconManager.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"

namespace {

// Icons of the program's own art used below: 5393 (a new page, registered by the framework),
// 9486 (a green triangle) and 9688 (blue, the hue that variant colours replace).
constexpr uint32_t kPlay = 9486;
constexpr uint32_t kTrack = 9688;

const KepIconEntry kTestIcons[] = {
    {kTrack, 0, 0xA0},
    {kPlay, 0, kKepNoVariant},
    {kPlay, 64001, 0xA0},  // a second entry keeps the first's group but binds its command
};

class IconManagerTest : public ::testing::Test {
protected:
    void SetUp() override { CKepIconManager::RegisterIcons(3, kTestIcons); }

    // The colour at the middle of a 16 x 16 drawing on white.
    static KepColor DrawCentre(CKepIconManager& icons, uint32_t id, int state = 1) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        KepPainterDC dc(image);
        EXPECT_TRUE(icons.DrawIcon(dc, id, KepRect{0, 0, 16, 16}, state, 0));
        const QRgb pixel = image.pixel(8, 10);
        return KepRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
    }
};

TEST_F(IconManagerTest, CommandIconsWithOverrides) {
    CKepIconManager icons;
    EXPECT_EQ(icons.GetCommandIcon(57600), 5393u);
    EXPECT_EQ(icons.GetCommandIcon(58537), 5425u);
    EXPECT_EQ(icons.GetCommandIcon(12345), 0u);
    const uint32_t command = 58537;
    uint32_t icon = 5400;
    icons.SetCommandIcons(1, &command, &icon);
    EXPECT_EQ(icons.GetCommandIcon(58537), 5400u);
    EXPECT_EQ(icons.GetCommandIcon(58536), 5425u);  // other commands of that icon unchanged
    icon = 0;
    icons.SetCommandIcons(1, &command, &icon);
    EXPECT_EQ(icons.GetCommandIcon(58537), 5425u);
    // Overrides belong to one manager; Clear drops them.
    icon = 5401;
    icons.SetCommandIcons(1, &command, &icon);
    EXPECT_EQ(CKepIconManager().GetCommandIcon(58537), 5425u);
    icons.Clear();
    EXPECT_EQ(icons.GetCommandIcon(58537), 5425u);
}

TEST_F(IconManagerTest, RegistryKeepsTheFirstEntryOfAnIcon) {
    EXPECT_EQ(CKepIconManager::GetVariantGroup(kPlay), kKepNoVariant);
    EXPECT_EQ(CKepIconManager::GetVariantGroup(kTrack), 0xA0u);
    EXPECT_EQ(CKepIconManager::GetVariantGroup(777777), kKepNoVariant);
    EXPECT_EQ(CKepIconManager().GetCommandIcon(64001), kPlay);
}

TEST_F(IconManagerTest, LoadingRegisteredIcons) {
    CKepIconManager icons;
    icons.LoadRegisteredIcons(0);
    EXPECT_NE(icons.FindIcon(5393), nullptr);
    EXPECT_NE(icons.FindIcon(kPlay), nullptr);
    EXPECT_NE(icons.FindIcon(5409), nullptr);  // the tutorial's next-topic button
    {
        AssertCapture capture;
        EXPECT_FALSE(icons.LoadIcon(5393, 0)); // loading twice is refused, as the caller's fault
        EXPECT_EQ(capture.Faults(), std::vector<std::string>{"A1146@1161002"});
    }
    EXPECT_FALSE(icons.LoadIcon(888888, 0));
    icons.Recolor(2);
    EXPECT_NE(icons.FindIcon(5393), nullptr);
    icons.Clear();
    EXPECT_EQ(icons.FindIcon(5393), nullptr);
}

TEST_F(IconManagerTest, ImageSizes) {
    CKepIconManager icons;
    ASSERT_TRUE(icons.LoadIcon(kPlay, 0));
    struct Case {
        int32_t wanted;
        int32_t size;
    } cases[] = {{16, 16}, {20, 16}, {24, 24}, {31, 24}, {32, 32}, {64, 32}, {8, 16}};
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        icons.GetIconSize(w, h, kPlay, c.wanted, c.wanted);
        EXPECT_EQ(w, c.size) << c.wanted;
        EXPECT_EQ(h, c.size) << c.wanted;
    }
    int32_t w = 0, h = 0;
    icons.GetIconSize(w, h, kTrack, 16, 16);  // registered but not loaded
    EXPECT_EQ(w, KEP_NONE);
    EXPECT_EQ(h, KEP_NONE);
}

TEST_F(IconManagerTest, DeviceDepthSwitchChoosesTheSixteenColourImage) {
    CKepIconManager icons;
    ASSERT_TRUE(icons.LoadIcon(kPlay, 0));
    EXPECT_EQ(DrawCentre(icons, kPlay), KepRgb(0x10, 0x90, 0x20));
    icons.SetUseDeviceDepth(false);
    EXPECT_EQ(DrawCentre(icons, kPlay), KepRgb(0x00, 0x80, 0x00));
}

TEST_F(IconManagerTest, WithoutTheDeviceDepthAGroupWithNoSixteenColourImageIsDrawnInVgaColours) {
    // 5393 (New Song) holds 32-bit images only.
    constexpr uint32_t kNewSong = 5393;
    CKepIconManager icons;
    ASSERT_TRUE(icons.LoadIcon(kNewSong, 0));
    const auto opaqueColours = [&](int state) {
        KepBitmap bitmap;
        EXPECT_TRUE(icons.RenderIcon(kNewSong, 16, 16, state, bitmap));
        std::set<KepColor> colours;
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                if (bitmap.GetAlpha(x, y) == 255)
                    colours.insert(bitmap.GetPixel(x, y));
        return colours;
    };
    std::set<KepColor> vga;
    for (int index = 0; index < 16; ++index)
        vga.insert(GetStandardColor(index));
    const auto outsideVga = [&](const std::set<KepColor>& colours) {
        return std::count_if(colours.begin(), colours.end(), [&](KepColor c) { return vga.count(c) == 0; });
    };

    const std::set<KepColor> full = opaqueColours(1);
    ASSERT_GT(outsideVga(full), 0);
    icons.SetUseDeviceDepth(false);
    const std::set<KepColor> reduced = opaqueColours(1);
    EXPECT_FALSE(reduced.empty());
    EXPECT_EQ(outsideVga(reduced), 0);
    icons.SetUseDeviceDepth(true);
    EXPECT_EQ(opaqueColours(1), full) << "the full-colour image comes back with the switch";
}

TEST_F(IconManagerTest, VariantColoursOnlyForIconsWithAGroup) {
    CKepIconManager icons;
    ASSERT_TRUE(icons.LoadIcon(kTrack, 0));
    ASSERT_TRUE(icons.LoadIcon(kPlay, 0));
    const KepColor plainTrack = DrawCentre(icons, kTrack);
    const KepColor plainPlay = DrawCentre(icons, kPlay);
    const uint32_t ids[] = {kTrack, kPlay};
    icons.SetIconVariant(2, ids, KepRgb(0xFF, 0, 0));
    const KepColor tinted = DrawCentre(icons, kTrack);
    EXPECT_NE(tinted, plainTrack);
    EXPECT_GT(KepRed(tinted), KepBlue(tinted));
    EXPECT_EQ(DrawCentre(icons, kPlay), plainPlay);  // group 255: always plain
}

TEST_F(IconManagerTest, NothingIsDrawnForUnknownIcons) {
    CKepIconManager icons;
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    KepPainterDC dc(image);
    EXPECT_FALSE(icons.DrawIcon(dc, 5393, KepRect{0, 0, 16, 16}, 1, 0));  // not loaded
    EXPECT_FALSE(icons.DrawIcon(dc, 999999, KepRect{0, 0, 16, 16}, 1, 0));
    EXPECT_EQ(image.pixel(8, 8), QColor(Qt::white).rgb());
    KepBitmap bitmap;
    EXPECT_FALSE(icons.RenderIcon(999999, 16, 16, 1, bitmap));
}

TEST_F(IconManagerTest, RenderedImagesAreTransparentOutsideTheIcon) {
    CKepIconManager icons;
    ASSERT_TRUE(icons.LoadIcon(kPlay, 0));
    KepBitmap bitmap;
    ASSERT_TRUE(icons.RenderIcon(kPlay, 32, 32, 1, bitmap));
    EXPECT_EQ(bitmap.Width(), 32);
    EXPECT_EQ(bitmap.GetAlpha(0, 0), 0);
    EXPECT_EQ(bitmap.GetAlpha(14, 16), 255);
    EXPECT_EQ(bitmap.GetPixel(14, 16), KepRgb(0x10, 0x90, 0x20));
    KepBitmap disabled;
    ASSERT_TRUE(icons.RenderIcon(kPlay, 32, 32, 3, disabled));
    EXPECT_NE(disabled.GetPixel(14, 16), bitmap.GetPixel(14, 16));
}

}  // namespace

TEST_F(IconManagerTest, IconsKeepTheirTransparencyOnAWindowsOwnSurface) {
    // A menu paints straight onto its window, where no raster operation applies: the
    // transparent points of each look must leave the background as it was.
    CKepIconManager icons;
    ASSERT_TRUE(icons.LoadIcon(5393, 0));  // New Song: transparent corners
    for (int state : {0, 1, 2, 3, 4}) {
        // Recorded as on a window (no raster operations), then played onto white.
        QPicture recorded;
        {
            QPainter painter(&recorded);
            KepPainterDC dc(painter);
            ASSERT_TRUE(icons.DrawIcon(dc, 5393, KepRect{0, 0, 16, 16}, state, 0));
        }
        QImage drawn(16, 16, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter player(&drawn);
            recorded.play(&player);
        }
        EXPECT_EQ(drawn.pixel(0, 15) & 0xFFFFFF, 0xFFFFFFu) << "state " << state;
        EXPECT_EQ(drawn.pixel(15, 0) & 0xFFFFFF, 0xFFFFFFu) << "state " << state;
        EXPECT_EQ(drawn.pixel(15, 15) & 0xFFFFFF, 0xFFFFFFu) << "state " << state;
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += (drawn.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        EXPECT_GT(opaque, 10) << "state " << state;
    }
}
