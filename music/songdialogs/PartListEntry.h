#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <string>

struct KepDrawItemStruct;

// Draws one entry of a track list: the text in the font and colours given (the selection's
// colours when selected), indented half a row, and the focus frame when focused.
void RynDrawPartListEntry(const KepDrawItemStruct& item, const std::string& text, const KepLogFont& font,
                          KepColor ink, KepColor back);
