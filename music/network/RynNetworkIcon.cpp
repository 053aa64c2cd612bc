/*
 * Gives the network dialogs the place and the picture for icons they paint themselves.
 */
#include "music/network/RynNetworkIcon.h"

#include "framework/drawing/KepIcon.h"
#include "platform/ui/KepDispatch.h"
#include "common/VrxTraceScope.h"

#include <QImage>
#include <QWidget>

namespace {
constexpr uint16_t kFileId = 2038;
}  // namespace

QRect RynTakePlaceholder(QWidget* dialog, int controlId)
{
    CVrxTraceScope trace(kFileId, 1);
    QWidget* placeholder = KepGetDlgItem(dialog, controlId);
    if (placeholder == nullptr)
        return {};
    // mapTo gives dialog coordinates even if the placeholder sits inside another widget.
    const QRect rect(placeholder->mapTo(dialog, QPoint(0, 0)), placeholder->size());
    placeholder->hide();
    return rect;
}

QPixmap RynNetworkIcon(uint32_t imageId)
{
    CVrxTraceScope trace(kFileId, 2);
    const KepBitmap bitmap = LoadIconImage(imageId, 32, 32, true);
    if (bitmap.IsEmpty())
        return {};
    // This QImage only borrows the bitmap's pixels, at 4 bytes each (32 wide, 128 per row); copy()
    // detaches them before the bitmap goes.
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                       bitmap.Width() * 4, QImage::Format_ARGB32);
    return QPixmap::fromImage(image.copy());
}
