/*
 * Stores an image as one vector of rows and translates between KepColor and the stored pixels. The
 * per-pixel methods check their coordinates first: reads outside the image give a fixed value,
 * writes outside do nothing.
 */
#include "platform/gdi/KepBitmap.h"

KepBitmap::KepBitmap(int32_t width, int32_t height, KepColor fill) { Create(width, height, fill); }

void KepBitmap::Create(int32_t width, int32_t height, KepColor fill) {
    // Negative sizes become 0, because the casts to size_t below would turn them into huge counts.
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), ToArgb(fill));
}

KepColor KepBitmap::GetPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kInvalidColor;
    return FromArgb(pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)]);
}

void KepBitmap::SetPixel(int32_t x, int32_t y, KepColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // ToArgb sets alpha to 0xFF, so this makes the pixel opaque; a different alpha has to be set
    // afterwards.
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = ToArgb(color);
}

uint8_t KepBitmap::GetAlpha(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return static_cast<uint8_t>(pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] >> 24);
}

void KepBitmap::SetAlpha(int32_t x, int32_t y, uint8_t alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint32_t& pixel = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    pixel = (pixel & 0x00FFFFFF) | (static_cast<uint32_t>(alpha) << 24);
}
