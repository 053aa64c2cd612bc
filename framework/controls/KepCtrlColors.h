#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>

// The colours controls draw with: the sixteen standard colours by index, and the colour
// of a numbered scheme element in a colour scheme (0 Standard, 1 Office Blue, 2 Cool
// Black, 3 XP Beige). The application may install its visual-styles object's lookup;
// until then the scheme table of the drawing library answers.
KepColor KepCtrlStandardColor(int index);
using KepSchemeColorSource = KepColor (*)(int element, uint16_t scheme);
void KepSetSchemeColorSource(KepSchemeColorSource source);
KepColor KepCtrlSchemeColor(int element, uint16_t scheme);
