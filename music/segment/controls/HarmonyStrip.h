#pragma once
#include "platform/gdi/KepGdiTypes.h"
#include "platform/core/KepRect.h"

#include <cstdint>

class CRynFormulaSettings;
class CRynLinkContext;
class CRynSegmentLayout;

// What the grids that show the linked harmony (the melody grid's background, the rhythm
// grid's chord strip, the lyric grid's link strip) share.

// The harmony items that meet the ticks at the rectangle's left and right edges; false when
// none does.
bool RynVisibleHarmonyItems(const CRynSegmentLayout& layout, const CRynLinkContext& harmony, const KepRect& rect,
                            int32_t scrollX, int& first, int& last);
// Colour of the workspace scheme's element (scheme of general item 108).
KepColor RynSchemeColour(uint16_t element);
// Colour of a display element of the linked track, with a fallback without settings.
KepColor RynHarmonyElementColour(const CRynLinkContext& harmony, bool first, KepColor fallback);
// The active chord or scale formulas; null without the application.
const CRynFormulaSettings* RynActiveFormulas(bool chords);
// The note-name options (general items 202 and 203) and the octave numbering (item 212).
uint16_t RynNoteNaming();
uint16_t RynHarmonyNaming();
bool RynLowerOctaves();
// The shading switch of display element 243.
bool RynCellShading();
