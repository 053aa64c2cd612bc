/*
 * Does the colour arithmetic for the drawing code and looks up the colours of interface elements.
 * A colour keeps red in its low byte, then green, then blue; Channel and Compose take it apart and
 * rebuild it for the other functions. Lightening, blending and gradients work on these channels
 * directly, while graying and hue, saturation and luminance changes go through a packed form whose
 * parts run from 0 to 240. Scheme colours come from a fixed table or are mixed from the current
 * system colours.
 */
#include "framework/drawing/KepColors.h"

#include <algorithm>
#include <cstdlib>

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"

namespace {
constexpr uint16_t kFileId = 1035;

// With red in the low byte, 0x0000FF is pure red and 0x800000 a dark blue.
constexpr KepColor kStandard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Fixed schemes 1-3, element 1-33.
constexpr KepColor kFixed[33][3] = {
    {0xFEEBDC, 0xCCCCCC, 0xE6F1F3}, {0xF5BE9E, 0x989898, 0xC2D2D6}, {0xF9D9C4, 0xC6C6C6, 0xD8E9EC},
    {0xCB8C6A, 0x6A6A6A, 0x99A8AC}, {0xFDF1E8, 0xE0E0E0, 0xFFFFFF}, {0x800000, 0x404040, 0x000000},
    {0xAE9990, 0x7E7E7E, 0x99A8AC}, {0xFCE7D8, 0xD8D8D8, 0xD8E9EC}, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
    {0xF9D9C4, 0xC6C6C6, 0xD8E9EC}, {0xF6F6F6, 0xF6F6F6, 0xFFFFFF}, {0x800000, 0x606060, 0xC56A31},
    {0xC2EEFF, 0xDCFFFF, 0xF6E9E0}, {0x6FC0FF, 0xBEFFFF, 0xEED2C1}, {0x3E80FF, 0xA0FFFF, 0xE5BCA2},
    {0xFEEBDC, 0xE0E0E0, 0xF3F8F9}, {0xF9D9C4, 0xBCBCBC, 0xD8E9EC}, {0xF5BE9E, 0x989898, 0xC5D5D9},
    {0x800000, 0x404040, 0x99A8AC}, {0xCB8C6A, 0x6A6A6A, 0xACBBBF}, {0x7B472B, 0x000000, 0x646F71},
    {0xFCE7D8, 0xD8D8D8, 0xE6F1F3}, {0xFEEBDC, 0xEAEAEA, 0xE2EFF1}, {0xF9D9C4, 0xDADADA, 0xD8E9EC},
    {0xF8D2B6, 0xBEBEBE, 0xCBDCDF}, {0x7B472B, 0x525252, 0x646F71}, {0xFDF1E8, 0xD6D6D6, 0xFFFFFF},
    {0xCB8C6A, 0x6A6A6A, 0x99A8AC}, {0xFCE7D8, 0xD8D8D8, 0xE2EFF1}, {0xF1AD85, 0x858585, 0x99A8AC},
    {0xCB8C6A, 0x6A6A6A, 0x99A8AC}, {0xCB8C6A, 0x6A6A6A, 0x99A8AC}, {0x785847, 0x606060, 0x646F71},
};

int Channel(KepColor color, int shift) {
    CVrxTraceScope trace(kFileId, 16);
    return int((color >> shift) & 0xFF);
}

KepColor Compose(int red, int green, int blue) {
    CVrxTraceScope trace(kFileId, 17);
    return uint32_t(red & 0xFF) | (uint32_t(green & 0xFF) << 8) | (uint32_t(blue & 0xFF) << 16);
}

uint8_t ToByte(double value, double scale) {
    CVrxTraceScope trace(kFileId, 18);
    // Adding 0.5 before the cut rounds to nearest, which holds for values that are not negative:
    // 0.5 at scale 255 is 127.5 and gives 128.
    return uint8_t(int(value * scale + 0.5));
}

// Gives one channel's strength for hue position t, counted in turns. HlsToColor passes t a third
// of a turn up or down for red and blue, so it is first wrapped into 0 to 1. The channel then
// rises from m1 to m2 over the first sixth, stays at m2 until one half, falls back until two
// thirds and stays at m1.
double HueToChannel(double m1, double m2, double t) {
    CVrxTraceScope trace(kFileId, 19);
    if (t < 0)
        t += 1;
    else if (t >= 1)
        t -= 1;
    if (6 * t < 1) return m1 + (m2 - m1) * 6 * t;
    if (2 * t < 1) return m2;
    if (3 * t < 2) return m1 + (m2 - m1) * (2.0 / 3.0 - t) * 6;
    return m1;
}

// A positive percentage covers that share of the way to 240, a negative one that share of the way
// to 0: 120 becomes 180 at 50 and 60 at -50. Zero and values beyond 100 either way change nothing.
int AdjustPart(int value, int percent) {
    CVrxTraceScope trace(kFileId, 20);
    if (percent >= 1 && percent <= 100) return value + MulDiv(240 - value, percent, 100);
    if (percent >= -100 && percent <= -1) return value + MulDiv(value, percent, 100);
    return value;
}

}  // namespace

KepColor GetStandardColor(int index) {
    CVrxTraceScope trace(kFileId, 1);
    if (index < 0 || index > 15) {
        AssertFail(658);
        return 0;
    }
    return kStandard[index];
}

KepColor LightenColor(KepColor color) {
    CVrxTraceScope trace(kFileId, 21);
    // Averages each channel with 255, rounding down: 0 becomes 127, 128 becomes 191 and 255 stays.
    return Compose((Channel(color, 0) + 255) >> 1, (Channel(color, 8) + 255) >> 1, (Channel(color, 16) + 255) >> 1);
}

bool IsLightColor(KepColor color) {
    CVrxTraceScope trace(kFileId, 22);
    // 384 is three times 128, so a medium gray of 0x808080 does not yet count as light.
    return Channel(color, 0) + Channel(color, 8) + Channel(color, 16) > 384;
}

bool ColorsAreClose(KepColor a, KepColor b, int tolerancePercent) {
    CVrxTraceScope trace(kFileId, 23);
    int difference = std::abs(Channel(a, 0) - Channel(b, 0)) + std::abs(Channel(a, 8) - Channel(b, 8)) +
                     std::abs(Channel(a, 16) - Channel(b, 16));
    // The tolerance limits the sum of the three channel differences, not each one: 25 percent
    // allows a sum below 64. The comparison is strict, so a tolerance of 0 rejects even equal
    // colours.
    return difference < MulDiv(tolerancePercent, 256, 100);
}

KepColor BlendColors(KepColor a, KepColor b, int percent) {
    CVrxTraceScope trace(kFileId, 24);
    percent = std::clamp(percent, 0, 100);
    auto blend = [&](int shift) {
        // The percentage is the share of b: 0 gives a, 100 gives b, and channels of 0 and 200 at
        // 35 give 70.
        return Channel(a, shift) + MulDiv(Channel(b, shift) - Channel(a, shift), percent, 100);
    };
    return Compose(blend(0), blend(8), blend(16));
}

uint32_t ColorToHls(KepColor color) {
    CVrxTraceScope trace(kFileId, 25);
    double r = Channel(color, 0) / 255.0;
    double g = Channel(color, 8) / 255.0;
    double b = Channel(color, 16) / 255.0;
    double max = std::max({r, g, b});
    double min = std::min({r, g, b});
    double l = (max + min) / 2;
    double s = 0;
    double h = 0;
    // Grays skip this block and keep hue and saturation 0, as d would be zero and is divided by
    // below.
    if (max != min) {
        double d = max - min;
        s = l < 0.5 ? d / (max + min) : d / (2 - max - min);
        // The strongest channel picks the third of the colour circle, counted in sixths. Pure blue
        // gives 0 + 4, divided by 6 is two thirds, and is stored as hue 160 with saturation 240
        // and luminance 120.
        if (max == r)
            h = (g - b) / d;
        else if (max == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
        if (h < 0)
            h += 1;
        else if (h >= 1)
            h -= 1;
    }
    return MakeHls(ToByte(h, 240), ToByte(s, 240), ToByte(l, 240));
}

KepColor HlsToColor(uint32_t hls) {
    CVrxTraceScope trace(kFileId, 26);
    double h = (hls & 0xFF) / 240.0;
    double s = ((hls >> 8) & 0xFF) / 240.0;
    double l = ((hls >> 16) & 0xFF) / 240.0;
    double r = l, g = l, b = l;
    // Without saturation all three channels keep the luminance and the hue has no effect.
    if (s != 0) {
        double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
        double m1 = 2 * l - m2;
        r = HueToChannel(m1, m2, h + 1.0 / 3.0);
        g = HueToChannel(m1, m2, h);
        b = HueToChannel(m1, m2, h - 1.0 / 3.0);
    }
    return Compose(ToByte(r, 255), ToByte(g, 255), ToByte(b, 255));
}

uint32_t AdjustHls(uint32_t hls, int saturationPercent, int luminancePercent) {
    CVrxTraceScope trace(kFileId, 27);
    int saturation = AdjustPart(int((hls >> 8) & 0xFF), saturationPercent);
    int luminance = AdjustPart(int((hls >> 16) & 0xFF), luminancePercent);
    return MakeHls(hls & 0xFF, uint32_t(saturation), uint32_t(luminance));
}

KepColor GrayColor(KepColor color) {
    CVrxTraceScope trace(kFileId, 28);
    // The mask clears the middle byte, the saturation, so each channel becomes the mean of the
    // strongest and weakest one. Pure red has luminance 120 and turns into 0x808080.
    return HlsToColor(ColorToHls(color) & 0xFF00FF);
}

// Fills the array from start through middle to end, with the middle colour at index count / 2.
// Five entries give start, a half step, middle, a half step and end; with an even count the last
// entry lies one step before end. A count of zero or less leaves the array empty.
void MakeGradient(KepColorArray& colors, int count, KepColor start, KepColor middle, KepColor end) {
    CVrxTraceScope trace(kFileId, 2);
    // 0xFFFFFFFF cannot be a colour, which uses 24 bits, so it asks for the even mix of both ends.
    if (middle == 0xFFFFFFFF) middle = BlendColors(start, end, 50);
    colors.clear();
    if (count <= 0) return;
    colors.reserve(size_t(count));
    int half = count / 2;
    if (half == 0) {
        // One entry: the middle colour.
        colors.push_back(middle & 0xFFFFFF);
        return;
    }
    auto step = [&](KepColor from, KepColor to, int i) {
        auto channel = [&](int shift) { return Channel(from, shift) + MulDiv(Channel(to, shift) - Channel(from, shift), i, half); };
        return Compose(channel(0), channel(8), channel(16));
    };
    for (int i = 0; i < count; ++i) colors.push_back(i < half ? step(start, middle, i) : step(middle, end, i - half));
}

KepColor GetSchemeElementColor(uint16_t element, uint16_t scheme) {
    CVrxTraceScope trace(kFileId, 29);
    if (element < 1 || element > 33) return 0;
    // Elements and schemes count from 1, the table from 0. Any other scheme number, 0 included,
    // falls through to the system colours, which are asked for on each call and so follow a change
    // of theirs.
    if (scheme >= 1 && scheme <= 3) return kFixed[element - 1][scheme - 1];
    const KepColor white = 0xFFFFFF;
    switch (element) {
    case 1: return BlendColors(KepGetSysColor(COLOR_BTNFACE), KepGetSysColor(COLOR_BTNHIGHLIGHT), 35);
    case 2: return BlendColors(KepGetSysColor(COLOR_BTNFACE), KepGetSysColor(COLOR_BTNSHADOW), 35);
    case 3:
    case 8:
    case 17:
    case 24: return KepGetSysColor(COLOR_BTNFACE);
    case 4:
    case 7:
    case 19:
    case 21:
    case 28: return KepGetSysColor(COLOR_BTNSHADOW);
    case 5:
    case 22:
    case 27: return KepGetSysColor(COLOR_BTNHIGHLIGHT);
    case 6: return KepGetSysColor(COLOR_WINDOWFRAME);
    case 9: return white;
    case 10: return KepGetSysColor(COLOR_MENUBAR);
    case 11: return KepGetSysColor(COLOR_MENU);
    case 12: return KepGetSysColor(COLOR_HIGHLIGHT);
    // Elements 13 to 15 are the highlight colour with 85, 70 and 55 percent white, so they grow
    // stronger in that order.
    case 13: return BlendColors(KepGetSysColor(COLOR_HIGHLIGHT), white, 85);
    case 14: return BlendColors(KepGetSysColor(COLOR_HIGHLIGHT), white, 70);
    case 15: return BlendColors(KepGetSysColor(COLOR_HIGHLIGHT), white, 55);
    case 16: return BlendColors(KepGetSysColor(COLOR_BTNHIGHLIGHT), KepGetSysColor(COLOR_BTNFACE), 30);
    case 18: return BlendColors(KepGetSysColor(COLOR_BTNFACE), KepGetSysColor(COLOR_BTNSHADOW), 30);
    case 20: return BlendColors(KepGetSysColor(COLOR_BTNFACE), KepGetSysColor(COLOR_BTNSHADOW), 70);
    case 23: return BlendColors(KepGetSysColor(COLOR_BTNFACE), KepGetSysColor(COLOR_BTNHIGHLIGHT), 25);
    case 25: return BlendColors(KepGetSysColor(COLOR_BTNFACE), KepGetSysColor(COLOR_BTNSHADOW), 20);
    case 26:
    case 33: return KepGetSysColor(COLOR_3DDKSHADOW);
    case 29: return KepGetSysColor(COLOR_3DLIGHT);
    case 30: return KepGetSysColor(COLOR_GRAYTEXT);
    default: return 0;  // 31 and 32: black in the Standard scheme
    }
}
