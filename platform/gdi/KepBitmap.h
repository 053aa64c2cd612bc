#pragma once
#include <cstdint>
#include <vector>

#include "platform/gdi/KepGdiTypes.h"

// A device-independent image held in memory: rows from the top, each pixel 32 bits as
// 0xAARRGGBB (alpha 0xFF is opaque). Drawing code reads and writes it through colours;
// a device context can draw into it (KepCreateBitmapDC) and blit from it.
class KepBitmap {
public:
    KepBitmap() = default;
    KepBitmap(int32_t width, int32_t height, KepColor fill = 0xFFFFFF);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }

    // Discards the contents and makes an image of that size filled with the colour.
    void Create(int32_t width, int32_t height, KepColor fill = 0xFFFFFF);

    // Colour of a pixel; 0xFFFFFFFF (CLR_INVALID) outside the image.
    KepColor GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, KepColor color);
    uint8_t GetAlpha(int32_t x, int32_t y) const;
    void SetAlpha(int32_t x, int32_t y, uint8_t alpha);

    uint32_t* Bits() { return pixels_.data(); }
    const uint32_t* Bits() const { return pixels_.data(); }
    int32_t BytesPerLine() const { return width_ * 4; }

    static constexpr KepColor kInvalidColor = 0xFFFFFFFF;
    static uint32_t ToArgb(KepColor color) { return 0xFF000000 | (KepRed(color) << 16) | (KepGreen(color) << 8) | KepBlue(color); }
    static KepColor FromArgb(uint32_t argb) { return KepRgb((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> pixels_;
};
