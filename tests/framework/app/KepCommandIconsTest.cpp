#include "framework/app/KepCommandIcons.h"
#include "framework/icons/KepIconManager.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

TEST(KepCommandIconsTest, QtIconsCarryEverySizeAndADisabledLook)
{
    // The green triangle of the program's art, on a command of its own.
    const KepIconEntry play{9486, 64100, kKepNoVariant};
    CKepIconManager::RegisterIcons(1, &play);
    CKepIconManager icons;
    icons.LoadRegisteredIcons(0);
    const QIcon save = KepMakeCommandIcon(icons, 64100);
    ASSERT_FALSE(save.isNull());
    EXPECT_EQ(save.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}}));
    const QImage normal = save.pixmap(QSize(32, 32)).toImage();
    const QImage disabled = save.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0);          // transparent around the picture
    EXPECT_EQ(qAlpha(normal.pixel(14, 16)), 255);
    EXPECT_NE(normal.pixel(14, 16), disabled.pixel(14, 16));

    EXPECT_TRUE(KepMakeCommandIcon(icons, 58540).isNull());  // a command without an icon
    EXPECT_TRUE(KepMakeIcon(icons, 5409).isNull());          // an icon the program has no picture of
    EXPECT_TRUE(KepMakeIconSource(nullptr)(5393).isNull());
    EXPECT_FALSE(KepMakeIconSource(&icons)(5393).isNull());
}

} // namespace
