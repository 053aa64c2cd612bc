/*
 * Turns the icon manager's rendered bitmaps into Qt icons. A command id is first mapped to an icon
 * id, that icon is rendered at several sizes in a normal and a disabled look, and each bitmap is
 * copied pixel by pixel into a pixmap for the QIcon.
 */
#include "framework/app/KepCommandIcons.h"

#include "framework/icons/KepIconManager.h"
#include "platform/gdi/KepBitmap.h"
#include "common/VrxTraceScope.h"

#include <QImage>
#include <QPixmap>

namespace {
constexpr uint16_t kFileId = 1028;
}  // namespace

namespace {

QPixmap ToPixmap(const KepBitmap& bitmap)
{
    CVrxTraceScope trace(kFileId, 1);
    // A new QImage has undefined contents; the loops set every pixel, so no fill is needed.
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const KepColor color = bitmap.GetPixel(x, y);
            image.setPixel(x, y, qRgba(KepRed(color), KepGreen(color), KepBlue(color), bitmap.GetAlpha(x, y)));
        }
    return QPixmap::fromImage(image);
}

}  // namespace

QIcon KepMakeIcon(CKepIconManager& icons, uint32_t iconId)
{
    CVrxTraceScope trace(kFileId, 2);
    QIcon icon;
    for (int32_t size : {16, 24, 32}) {
        KepBitmap bitmap;
        // Only images of the asked size: a smaller one chosen for a larger size is already in.
        if (!icons.RenderIcon(iconId, size, size, 1, bitmap) || bitmap.Width() != size)
            continue;
        icon.addPixmap(ToPixmap(bitmap), QIcon::Normal);
        // If the disabled look fails, the normal image stays in and Qt derives a greyed one from
        // it.
        if (icons.RenderIcon(iconId, size, size, 3, bitmap))
            icon.addPixmap(ToPixmap(bitmap), QIcon::Disabled);
    }
    return icon;
}

QIcon KepMakeCommandIcon(CKepIconManager& icons, uint32_t commandId)
{
    CVrxTraceScope trace(kFileId, 3);
    const uint32_t iconId = icons.GetCommandIcon(commandId);
    return iconId != 0 ? KepMakeIcon(icons, iconId) : QIcon();
}

KepIconSource KepMakeIconSource(CKepIconManager* icons)
{
    CVrxTraceScope trace(kFileId, 4);
    // The source keeps the raw pointer, so the manager must outlive it.
    return [icons](uint32_t iconId) { return icons != nullptr ? KepMakeIcon(*icons, iconId) : QIcon(); };
}
