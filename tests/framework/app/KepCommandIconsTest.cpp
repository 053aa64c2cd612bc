#include "framework/app/KepCommandIcons.h"
#include "framework/icons/KepIconManager.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

TEST(KepCommandIconsTest, QtIconsCarryEverySizeAndADisabledLook)
{
    CKepIconManager icons;
    icons.LoadRegisteredIcons(0);
    const QIcon save = KepMakeCommandIcon(icons, 57603);
    ASSERT_FALSE(save.isNull());
    EXPECT_EQ(save.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}}));
    const QImage normal = save.pixmap(QSize(32, 32)).toImage();
    const QImage disabled = save.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0);          // transparent around the picture
    EXPECT_EQ(qAlpha(normal.pixel(16, 20)), 255);
    EXPECT_NE(normal.pixel(16, 24), disabled.pixel(16, 24));

    EXPECT_TRUE(KepMakeCommandIcon(icons, 58540).isNull());  // a command without an icon
    EXPECT_TRUE(KepMakeIcon(icons, 5406).isNull());          // an icon the program has no picture of
    EXPECT_TRUE(KepMakeIconSource(nullptr)(5393).isNull());
    EXPECT_FALSE(KepMakeIconSource(&icons)(5393).isNull());
}

} // namespace
