#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>
#include <string>

// How printed text is set from a print element's values: its size step scales a height,
// its alignment (-1 left, 0 centred, 1 right) places the text between two margins, and its
// face and style make the font.

// Steps -2 and -1 shrink the value by 100 / (100 + percent) and 100 / (100 + percent / 2),
// steps 1 and 2 grow it by (100 + percent / 2) / 100 and (100 + percent) / 100; any other
// step leaves it.
int32_t KepScaleBySizeStep(int32_t value, int step, int percent);
// TA_LEFT, TA_RIGHT or TA_CENTER for the alignment.
uint32_t KepTextAlignOf(int alignment);
// The x at which text drawn with KepTextAlignOf sits between the margins.
int32_t KepAnchorX(int alignment, int32_t left, int32_t right);
// The font of a print element with the height left to the caller.
KepLogFont KepPrintLogFont(const std::string& face, bool bold, bool italic);
