/*
 * Caches the pictures that display elements use as backgrounds and paints them as tiles. Get looks
 * for a picture in an allowed form and on a miss loads it, averages its colour, turns it if needed
 * and stores it. DrawBackground takes its picture from Get and hands it to KepTileBitmap, or fills
 * with the element's colour when the element has no picture. Free drops the entries, and pointers
 * obtained from Get end with them.
 */
#include "framework/app/KepElementBitmaps.h"

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepElementImage.h"
#include "framework/settings/KepDisplayElement.h"
#include "platform/gdi/KepImageCodec.h"
#include "platform/resources/KepResources.h"

#include <algorithm>

namespace {

constexpr uint16_t kFileId = 9267;
constexpr int kWhite = 15;

// Floor division, so that the grid also starts right for origins right of or below the rectangle.
int32_t FloorStep(int32_t value, int32_t step)
{
    // C++ division rounds toward zero: -10 / 16 gives 0, which the correction makes -1, while an
    // exact -32 / 16 stays -2. The step must be positive.
    CVrxTraceScope trace(kFileId, 3);
    const int32_t quotient = value / step;
    return (value % step != 0 && value < 0) ? quotient - 1 : quotient;
}

} // namespace

// An empty Loader is replaced by the resource loader, so loader_ can be called without a check.
CKepElementBitmaps::CKepElementBitmaps(Loader loader)
    : loader_(loader ? std::move(loader) : Loader(&CKepElementBitmaps::LoadResourceImage))
{
}

bool CKepElementBitmaps::LoadResourceImage(uint16_t imageId, KepBitmap& bitmap)
{
    CVrxTraceScope trace(kFileId, 4);
    return KepLoadElementImage(&bitmap, nullptr, imageId, false);
}

const KepElementBitmap* CKepElementBitmaps::Get(uint16_t imageId, bool turnedAllowed, bool plainAllowed)
{
    CVrxTraceScope trace(kFileId, 1);
    for (const auto& entry : entries_) {
        // With both forms allowed the entry stored first wins. One id can be cached twice, once in
        // each form.
        if (entry->imageId == imageId && (entry->turned ? turnedAllowed : plainAllowed))
            return entry.get();
    }
    auto entry = std::make_unique<KepElementBitmap>();
    entry->imageId = imageId;
    entry->turned = turnedAllowed && !plainAllowed;
    if (!loader_(imageId, entry->bitmap) || entry->bitmap.IsEmpty())
        return nullptr;
    // Taken before the turn, so both forms of a picture carry the same colour.
    entry->averageColor = KepAverageColor(entry->bitmap);
    if (entry->turned)
        entry->bitmap = KepRotateBitmap(entry->bitmap);
    // The vector holds pointers, so its growth does not move the entries and results handed out
    // earlier stay valid.
    entries_.push_back(std::move(entry));
    return entries_.back().get();
}

KepColor CKepElementBitmaps::GetImageColor(uint16_t imageId)
{
    CVrxTraceScope trace(kFileId, 5);
    const KepElementBitmap* entry = Get(imageId, true, true);
    return entry != nullptr ? entry->averageColor : GetStandardColor(kWhite);
}

void CKepElementBitmaps::Free()
{
    CVrxTraceScope trace(kFileId, 6);
    entries_.clear();
}

void CKepElementBitmaps::DrawBackground(KepDC& dc, int32_t xOrigin, int32_t yOrigin, const KepRect& rect,
    const CKepDisplayElement& element, bool turned)
{
    CVrxTraceScope trace(kFileId, 2);
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    if (element.GetImage() != 0) {
        // Just one form is allowed here, so a plain picture never stands in for a turned one.
        if (const KepElementBitmap* entry = Get(element.GetImage(), turned, !turned))
            KepTileBitmap(dc, entry->bitmap, xOrigin, yOrigin, rect);
        return;
    }
    dc.FillSolidRect(rect, element.GetColor());
}

KepBitmap KepRotateBitmap(const KepBitmap& source)
{
    CVrxTraceScope trace(kFileId, 7);
    return KepTurnElementImage(source);
}

KepColor KepAverageColor(const KepBitmap& bitmap)
{
    CVrxTraceScope trace(kFileId, 8);
    if (bitmap.IsEmpty())
        return GetStandardColor(kWhite);
    // 64-bit sums, since at 255 a pixel 32 bits would overflow after about 16.8 million pixels.
    // The division below drops the remainder: one black and one white pixel give 127.
    uint64_t red = 0;
    uint64_t green = 0;
    uint64_t blue = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const KepColor color = bitmap.GetPixel(x, y);
            red += KepRed(color);
            green += KepGreen(color);
            blue += KepBlue(color);
        }
    }
    const uint64_t count = static_cast<uint64_t>(bitmap.Width()) * static_cast<uint64_t>(bitmap.Height());
    return KepRgb(static_cast<uint32_t>(red / count), static_cast<uint32_t>(green / count),
        static_cast<uint32_t>(blue / count));
}

void KepTileBitmap(KepDC& dc, const KepBitmap& bitmap, int32_t xOrigin, int32_t yOrigin, const KepRect& rect)
{
    CVrxTraceScope trace(kFileId, 9);
    const int32_t width = bitmap.Width();
    const int32_t height = bitmap.Height();
    if (width <= 0 || height <= 0 || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    // The first tile starts at or before the rectangle's edge. With origin 10, left edge 0 and
    // width 16, FloorStep gives -1 and the tile starts at -6.
    const int32_t firstX = xOrigin + FloorStep(rect.left - xOrigin, width) * width;
    const int32_t firstY = yOrigin + FloorStep(rect.top - yOrigin, height) * height;
    for (int32_t top = firstY; top < rect.bottom; top += height) {
        for (int32_t left = firstX; left < rect.right; left += width) {
            const int32_t x = std::max(left, rect.left);
            const int32_t y = std::max(top, rect.top);
            const int32_t right = std::min(left + width, rect.right);
            const int32_t bottom = std::min(top + height, rect.bottom);
            // The source offset skips what was clipped at the left and top: a tile at -6 clipped
            // to 0 is read from column 6.
            dc.BitBlt(x, y, right - x, bottom - y, bitmap, x - left, y - top);
        }
    }
}
