#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>

// The colour and font of a display element of the settings in force, with fallbacks for a
// program without settings (tests, a first start).
KepColor SegmentElementColour(uint16_t element, KepColor fallback);
// Whether the element is drawn shaded (three-dimensional); false without settings.
bool SegmentElementIs3D(uint16_t element);
// The face, weight and slant of an element that has a face of its own; false for an element
// without one, or without settings.
bool SegmentElementOwnFont(uint16_t element, KepLogFont& font);
// A positive height is the character cell's, a negative one the characters' own. A weight of 0
// keeps the element's own (bold or not, as the display settings say).
KepLogFont SegmentElementFont(uint16_t element, int32_t height, int32_t weight);
