#pragma once
#include <string_view>

#include "platform/gdi/KepBitmap.h"

// Decodes an image file held in memory (PNG, BMP, ...) into a bitmap; false for data that
// is not a picture.
bool KepDecodeImage(std::string_view bytes, KepBitmap& bitmap);
// Encodes a bitmap as PNG.
bool KepEncodePng(const KepBitmap& bitmap, std::string& bytes);
