#pragma once
#include "platform/gdi/KepBitmap.h"
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>

// The pictures that display elements show as their background, by image id: the program's
// IMAGE resources. An id without a picture is not known.

// Loads the picture and, when asked, its average colour; with turn set, a copy turned a
// quarter turn counter-clockwise. False for a null bitmap or an unknown id.
bool KepLoadElementImage(KepBitmap* bitmap, KepColor* average, uint16_t imageId, bool turn);
// Loads the picture with every pixel given the hue and saturation of the colour, keeping its
// luminance. False for a null bitmap or an unknown id.
bool KepLoadTintedImage(KepBitmap* bitmap, uint16_t imageId, KepColor color);
// A copy of the same size in which pixel (x, y) takes the source's (height - 1 - y, x): a
// quarter turn counter-clockwise for square tiles.
KepBitmap KepTurnElementImage(const KepBitmap& source);
