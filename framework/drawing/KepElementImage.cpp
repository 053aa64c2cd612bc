/*
 * Loads a background picture by image id into the caller's bitmap, optionally turned or
 * recoloured. Both loads go through KepLoadElementImage, which works on a local bitmap and
 * replaces the caller's only once decoding has succeeded; the tinted load then recolours that
 * result in place.
 */
#include "framework/drawing/KepElementImage.h"

#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "common/VrxTraceScope.h"
#include "platform/vrimage/Vrimage.h"

namespace {
constexpr uint16_t kFileId = 1072;
}  // namespace

bool KepLoadElementImage(KepBitmap* bitmap, KepColor* average, uint16_t imageId, bool turn)
{
    CVrxTraceScope trace(kFileId, 1);
    // Only the image library's pictures are backgrounds; other pictures of the program are not.
    if (bitmap == nullptr || Vri_IsExistImageID(imageId) == 0)
        return false;
    KepBitmap loaded;
    if (!LoadBitmapResource(loaded, average, imageId) || loaded.IsEmpty())
        return false;
    *bitmap = turn ? KepTurnElementImage(loaded) : std::move(loaded);
    return true;
}

bool KepLoadTintedImage(KepBitmap* bitmap, uint16_t imageId, KepColor color)
{
    CVrxTraceScope trace(kFileId, 2);
    if (!KepLoadElementImage(bitmap, nullptr, imageId, false))
        return false;
    const uint32_t hls = ColorToHls(color);
    return ColorizeBitmap(*bitmap, uint8_t(hls & 0xFF), uint8_t((hls >> 8) & 0xFF));
}

KepBitmap KepTurnElementImage(const KepBitmap& source)
{
    CVrxTraceScope trace(kFileId, 3);
    KepBitmap turned(source.Width(), source.Height());
    for (int32_t y = 0; y < source.Height(); ++y) {
        for (int32_t x = 0; x < source.Width(); ++x) {
            // On a 4 by 4 tile, target (0, 0) takes source (3, 0), so the top right corner moves
            // to the top left. Pixels read as kInvalidColor leave the target as it was created.
            const KepColor color = source.GetPixel(source.Height() - 1 - y, x);
            if (color != KepBitmap::kInvalidColor)
                turned.SetPixel(x, y, color);
        }
    }
    return turned;
}
