#pragma once

#include "platform/gdi/KepGdiTypes.h"

class QFont;

// The font a widget was given, in the terms the drawing code selects fonts in: its face in the
// program's code page, its pixel height, weight and slant.
KepLogFont KepLogFontOf(const QFont& font);
// The desktop's fixed-pitch font as it stands: its face and pixel height.
KepLogFont KepSystemFixedLogFont();
