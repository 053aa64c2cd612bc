#pragma once
#include <cstdint>
#include <vector>

#include "platform/gdi/KepGdiTypes.h"

// Colour values and colour arithmetic of the framework's drawing library. Hue,
// saturation and luminance run from 0 to 240; a packed triple is
// hue | saturation << 8 | luminance << 16.

using KepColorArray = std::vector<KepColor>;

// Standard colour 0-15 (15 white, 0 black, 7 and 8 greys); internal check 658 otherwise.
KepColor GetStandardColor(int index);
KepColor LightenColor(KepColor color);
bool IsLightColor(KepColor color);
bool ColorsAreClose(KepColor a, KepColor b, int tolerancePercent);
KepColor BlendColors(KepColor a, KepColor b, int percent);
uint32_t ColorToHls(KepColor color);
KepColor HlsToColor(uint32_t hls);
uint32_t AdjustHls(uint32_t hls, int saturationPercent, int luminancePercent);
KepColor GrayColor(KepColor color);
// middle -1 (0xFFFFFFFF) stands for the halfway blend of start and end.
void MakeGradient(KepColorArray& colors, int count, KepColor start, KepColor middle, KepColor end);

// The colour schemes: 0 Standard (from the desktop's colours), 1 Office Blue, 2 Cool
// Black, 3 XP Beige. Element 1-33; black outside.
KepColor GetSchemeElementColor(uint16_t element, uint16_t scheme);

inline constexpr uint32_t MakeHls(uint32_t hue, uint32_t saturation, uint32_t luminance) {
    return (hue & 0xFF) | ((saturation & 0xFF) << 8) | ((luminance & 0xFF) << 16);
}
