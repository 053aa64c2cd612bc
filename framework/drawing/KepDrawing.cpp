/*
 * Draws borders, frames, gradients, tiled or recoloured pictures and text with embedded pictures
 * on a KepDC, and adds small helpers for geometry, packed coordinates and list items. The
 * functions are free and keep nothing between calls; what they share is the state of the DC, so
 * the exported ones that select a pen or change the background colour put the old one back.
 * DrawRectBorder hands its work to DrawPathBorder, and TintRect to ColorizeBitmap. The two text
 * functions each measure the whole line first and draw it in a second pass.
 */
#include "framework/drawing/KepDrawing.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepGlyph.h"
#include "framework/drawing/KepIcon.h"
#include "platform/gdi/KepScreens.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepImageCodec.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/VrxApp.h"

namespace {
constexpr uint16_t kFileId = 1035;

enum Direction { kRight, kDown, kLeft, kUp, kDiagonal };

// Takes y as growing downward. Two equal points come out as kUp, because the x test comes first
// and b.y is not greater.
Direction DirectionOf(KepPoint a, KepPoint b) {
    CVrxTraceScope trace(kFileId, 30);
    if (a.x == b.x) return b.y > a.y ? kDown : kUp;
    if (a.y == b.y) return b.x > a.x ? kRight : kLeft;
    return kDiagonal;
}

bool IsClockwiseTurn(Direction from, Direction to) {
    CVrxTraceScope trace(kFileId, 31);
    // The enum runs clockwise, so a right turn is the next value modulo 4: kUp (3) is followed by
    // kRight (0). kDiagonal must not come in as from, since 4 + 1 would wrap to kDown.
    return to == (from + 1) % 4;
}

// The coordinate of a ring's line beside a corner coordinate: sides whose outside lies
// toward smaller coordinates (top, left) sit at c - offset, the others at c + offset - 1.
int32_t RingLine(int32_t c, int32_t offset, bool topOrLeft) {
    CVrxTraceScope trace(kFileId, 32);
    // The minus one is there because right and bottom edges are exclusive. For an edge at 10,
    // offset 1 gives 9 on a left side and 10 on a right one, the first pixels outside; offset 0
    // gives 10 and 9, the first inside.
    return topOrLeft ? c - offset : c + offset - 1;
}

void Line(KepDC& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    CVrxTraceScope trace(kFileId, 33);
    dc.MoveTo(x1, y1);
    // LineTo leaves out its end pixel, so callers pass an end one step past the last pixel they
    // want.
    dc.LineTo(x2, y2);
}

}  // namespace

// Draws one line per ring for each side of the path. The path must run clockwise around the
// region, and for a closed border its last point repeats the first, so that the wrap-around finds
// the true neighbours. The two outer rings use c. Kind 1 gives e to the innermost ring; kind 2
// shades the two inner rings, with e and f on top and left sides and d and c on the others. A
// slanted side ends the drawing.
void DrawPathBorder(KepDC& dc, int count, const KepPoint* points, bool outerRing, int kind, bool firstConvex,
                    KepColor c, KepColor d, KepColor e, KepColor f) {
    CVrxTraceScope trace(kFileId, 10);
    if (points == nullptr || count < 2) return;
    int segments = count - 1;
    std::vector<Direction> directions(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) directions[size_t(i)] = DirectionOf(points[i], points[i + 1]);
    KepPen previous = dc.GetPen();
    KepPoint position = dc.GetCurrentPosition();
    // Ring offsets outward from the region: 2, 1, 0 (the region's own pixels), -1.
    const int offsets[4] = {2, 1, 0, -1};
    for (int s = 0; s < segments; ++s) {
        Direction dir = directions[size_t(s)];
        if (dir == kDiagonal) break;
        Direction next = directions[size_t((s + 1) % segments)];
        Direction prev = directions[size_t((s + segments - 1) % segments)];
        // The corner at points[0] is taken from the caller, not worked out from the last side.
        bool startConvex = s == 0 ? firstConvex : IsClockwiseTurn(prev, dir);
        bool endConvex = next != kDiagonal && IsClockwiseTurn(dir, next);
        bool topOrLeftSide = dir == kRight || dir == kUp;
        for (int ring = outerRing ? 0 : 1; ring < 4; ++ring) {
            int32_t o = offsets[ring];
            KepColor color = c;
            if (ring == 2) color = kind == 1 ? c : kind == 2 ? (topOrLeftSide ? e : d) : c;
            if (ring == 3) color = kind == 1 ? e : kind == 2 ? (topOrLeftSide ? f : c) : c;
            dc.SelectPen(KepPen{PS_SOLID, 1, color});
            KepPoint a = points[s];
            KepPoint b = points[s + 1];
            // The neighbour at a convex start is the anticlockwise-previous side, at a concave
            // start the opposite one; which of them lies top or left decides the line.
            switch (dir) {
            // Traced for a square from 8 to 22 at offset 1: this side draws row 7 from x 7 to 21,
            // the right side column 22 from y 7 to 21, the bottom row 22 from x 22 back to 7, and
            // the left side column 7 from y 21 up to 8. Each corner pixel is drawn once.
            case kRight: {  // top side
                int32_t row = a.y - o;
                int32_t from = RingLine(a.x, o, startConvex);  // left side or right side before
                int32_t to = RingLine(b.x, o, !endConvex);      // right side (convex) or left side after
                if (endConvex) --to;                             // the right side owns that corner
                if (to >= from) Line(dc, from, row, to + 1, row);
                break;
            }
            case kDown: {  // right side
                int32_t column = a.x + o - 1;
                int32_t from = RingLine(a.y, o, startConvex);  // top side (convex) or bottom side before
                int32_t to = RingLine(b.y, o, !endConvex) - 1;  // the side after owns the end
                // At a concave start the bottom side before has already drawn the corner pixel, so
                // the column begins one lower.
                if (!startConvex) ++from;
                if (to >= from) Line(dc, column, from, column, to + 1);
                break;
            }
            case kLeft: {  // bottom side
                int32_t row = a.y + o - 1;
                int32_t from = RingLine(a.x, o, !startConvex);  // right side (convex) before
                int32_t to = RingLine(b.x, o, endConvex);        // left side (convex) after
                if (from >= to) Line(dc, from, row, to - 1, row);
                break;
            }
            case kUp: {  // left side
                int32_t column = a.x - o;
                int32_t from = RingLine(a.y, o, !startConvex) - 1;  // both ends belong to the rows
                int32_t to = RingLine(b.y, o, endConvex) + 1;
                if (from >= to) Line(dc, column, from, column, to - 1);
                break;
            }
            default: break;
            }
        }
    }
    dc.SelectPen(previous);
    dc.MoveTo(position.x, position.y);
}

// Grows the rectangle by 2 so that the rings at offsets 1, 0 and -1 stay outside it: for a left
// edge at 10 the path runs at 8 and the rings lie at 7, 8 and 9.
void DrawRectBorder(KepDC& dc, const KepRect& rect, bool flat, KepColor c, KepColor d, KepColor e, KepColor f) {
    CVrxTraceScope trace(kFileId, 11);
    KepRect r{rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2};
    KepPoint path[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    DrawPathBorder(dc, 5, path, false, flat ? 1 : 2, true, c, d, e, f);
}

namespace {
// Leaves the pen selected and the position at cpt, whose pixel is still undrawn. Callers go on
// from there with LineTo in another colour, which so gets that corner, and restore the pen
// themselves.
void Polyline3(KepDC& dc, KepColor color, KepPoint a, KepPoint b, KepPoint cpt) {
    CVrxTraceScope trace(kFileId, 34);
    dc.SelectPen(KepPen{PS_SOLID, 1, color});
    dc.MoveTo(a.x, a.y);
    dc.LineTo(b.x, b.y);
    dc.LineTo(cpt.x, cpt.y);
}
}  // namespace

// Draws two one-pixel rings inside r, each with one colour on left and top and another on right
// and bottom. The left lines begin above the bottom row because the second colour owns the bottom
// left corner.
void DrawRaisedBorder(KepDC& dc, const KepRect& r) {
    CVrxTraceScope trace(kFileId, 35);
    KepPen previous = dc.GetPen();
    Polyline3(dc, KepGetSysColor(COLOR_BTNFACE), {r.left, r.bottom - 2}, {r.left, r.top}, {r.right - 1, r.top});
    dc.SelectPen(KepPen{PS_SOLID, 1, KepGetSysColor(COLOR_WINDOWFRAME)});
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left - 1, r.bottom - 1);
    Polyline3(dc, KepGetSysColor(COLOR_BTNHIGHLIGHT), {r.left + 1, r.bottom - 3}, {r.left + 1, r.top + 1},
              {r.right - 2, r.top + 1});
    dc.SelectPen(KepPen{PS_SOLID, 1, KepGetSysColor(COLOR_BTNSHADOW)});
    dc.LineTo(r.right - 2, r.bottom - 2);
    dc.LineTo(r.left, r.bottom - 2);
    dc.SelectPen(previous);
}

// Both rings lie outside r, the outer at left - 2 and right + 1, the inner at left - 1 and right,
// so the contents of r stay untouched.
void DrawEditBorder(KepDC& dc, const KepRect& r) {
    CVrxTraceScope trace(kFileId, 36);
    KepPen previous = dc.GetPen();
    Polyline3(dc, KepGetSysColor(COLOR_BTNSHADOW), {r.left - 2, r.bottom}, {r.left - 2, r.top - 2},
              {r.right + 1, r.top - 2});
    dc.SelectPen(KepPen{PS_SOLID, 1, KepGetSysColor(COLOR_BTNHIGHLIGHT)});
    dc.LineTo(r.right + 1, r.bottom + 1);
    dc.LineTo(r.left - 3, r.bottom + 1);
    Polyline3(dc, KepGetSysColor(COLOR_WINDOWFRAME), {r.left - 1, r.bottom - 1}, {r.left - 1, r.top - 1},
              {r.right, r.top - 1});
    dc.SelectPen(KepPen{PS_SOLID, 1, KepGetSysColor(COLOR_BTNFACE)});
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left - 2, r.bottom);
    dc.SelectPen(previous);
}

// Draws a single ring on r's own edge pixels; the top right and bottom left corners go to the
// highlight colour.
void DrawSunkenFrame(KepDC& dc, const KepRect& r) {
    CVrxTraceScope trace(kFileId, 37);
    KepPen previous = dc.GetPen();
    Polyline3(dc, KepGetSysColor(COLOR_BTNSHADOW), {r.left, r.bottom - 1}, {r.left, r.top}, {r.right - 1, r.top});
    dc.SelectPen(KepPen{PS_SOLID, 1, KepGetSysColor(COLOR_BTNHIGHLIGHT)});
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    dc.SelectPen(previous);
}

// Lays four bands, w thick, inside r without overlap. The top right and bottom left corners belong
// to the color2 bands; 0xFFFFFFFF as color2 gives a frame of one colour.
void DrawFrame(KepDC& dc, const KepRect& r, int32_t w, KepColor color1, KepColor color2) {
    CVrxTraceScope trace(kFileId, 38);
    if (color2 == 0xFFFFFFFF) color2 = color1;
    KepColor bk = dc.GetBkColor();
    dc.FillSolidRect({r.left, r.top, r.right - w, r.top + w}, color1);
    dc.FillSolidRect({r.left, r.top + w, r.left + w, r.bottom - w}, color1);
    dc.FillSolidRect({r.right - w, r.top, r.right, r.bottom - w}, color2);
    dc.FillSolidRect({r.left, r.bottom - w, r.right, r.bottom}, color2);
    dc.SetBkColor(bk);
}

void FillFrameArea(KepDC& dc, const KepRect& o, const KepRect& i, KepColor color) {
    CVrxTraceScope trace(kFileId, 39);
    // An inner rectangle that is empty or reaches outside the outer one paints nothing at all.
    if (KepRegion::IntersectRects(o, i) != i || KepRegion::IsEmptyRect(i)) return;
    KepColor bk = dc.GetBkColor();
    dc.FillSolidRect({o.left, o.top, o.right, i.top}, color);
    dc.FillSolidRect({o.left, i.top, i.left, i.bottom}, color);
    dc.FillSolidRect({i.right, i.top, o.right, i.bottom}, color);
    dc.FillSolidRect({o.left, i.bottom, o.right, o.bottom}, color);
    dc.SetBkColor(bk);
}

KepPen CreateDottedPen(KepColor color) {
    CVrxTraceScope trace(kFileId, 40);
    return KepPen{PS_ALTERNATE, 1, color};
}

// Paints one stripe, a pixel thick, per colour from colors[offset] on, so the table limits the
// length: 100 colours with offset 90 paint 10 stripes even in a rectangle 50 wide, and the rest
// stays as it was.
void DrawGradient(KepDC& dc, const KepRect& rect, const KepColorArray* colors, int offset, bool vertical) {
    CVrxTraceScope trace(kFileId, 12);
    if (colors == nullptr) {
        AssertFail(1975);
        return;
    }
    int available = int(colors->size()) - offset;
    int stripes = std::min(available, vertical ? rect.Height() : rect.Width());
    KepColor bk = dc.GetBkColor();
    for (int i = 0; i < stripes; ++i) {
        int index = offset + i;
        // With a negative offset the first stripes have no colour and are left unpainted.
        if (index < 0 || index >= int(colors->size())) continue;
        KepColor color = (*colors)[size_t(index)];
        if (vertical)
            dc.FillSolidRect({rect.left, rect.top + i, rect.right, rect.top + i + 1}, color);
        else
            dc.FillSolidRect({rect.left + i, rect.top, rect.left + i + 1, rect.bottom}, color);
    }
    dc.SetBkColor(bk);
}

KepBitmap RotateBitmap(const KepBitmap& source, bool anticlockwise) {
    CVrxTraceScope trace(kFileId, 41);
    int32_t w = source.Width();
    int32_t h = source.Height();
    KepBitmap rotated(h, w);
    const uint32_t* from = source.Bits();
    uint32_t* to = rotated.Bits();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Clockwise, the top row becomes the rightmost column: in a picture 3 wide and 2 high,
            // pixel (0, 0) moves to (1, 0), or anticlockwise to (0, 2).
            int32_t nx = anticlockwise ? y : h - 1 - y;
            int32_t ny = anticlockwise ? w - 1 - x : x;
            to[size_t(ny) * size_t(h) + size_t(nx)] = from[size_t(y) * size_t(w) + size_t(x)];
        }
    return rotated;
}

// Keeps each pixel's luminance and replaces hue and saturation, so the shading survives in a
// single tint.
bool ColorizeBitmap(KepBitmap& bitmap, uint8_t hue, uint8_t saturation) {
    CVrxTraceScope trace(kFileId, 42);
    if (bitmap.IsEmpty()) return false;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            uint32_t luminance = (ColorToHls(bitmap.GetPixel(x, y)) >> 16) & 0xFF;
            // Read before SetPixel and written back after it, so the alpha holds whatever SetPixel
            // does to it.
            uint8_t alpha = bitmap.GetAlpha(x, y);
            bitmap.SetPixel(x, y, HlsToColor(MakeHls(hue, saturation, luminance)));
            bitmap.SetAlpha(x, y, alpha);
        }
    return true;
}

// Recolours what is already on the DC by reading it, tinting the copy and copying it back. Only
// the hue and saturation bytes of hls count; its luminance byte is ignored.
bool TintRect(KepDC& dc, const KepRect& rect, uint32_t hls) {
    CVrxTraceScope trace(kFileId, 43);
    if (KepRegion::IsEmptyRect(rect)) return false;
    KepBitmap copy = dc.ReadPixels(rect);
    if (!ColorizeBitmap(copy, uint8_t(hls & 0xFF), uint8_t((hls >> 8) & 0xFF))) return false;
    dc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), copy, 0, 0, SRCCOPY);
    return true;
}

void TileBitmap(KepDC& dc, const KepBitmap& bitmap, int32_t x0, int32_t y0, const KepRect& rect) {
    CVrxTraceScope trace(kFileId, 44);
    int32_t w = bitmap.Width();
    int32_t h = bitmap.Height();
    if (w <= 0 || h <= 0 || KepRegion::IsEmptyRect(rect)) return;
    // Start at the first tile that meets the rectangle.
    auto floorDiv = [](int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // Plain division would round toward zero. With rect.left 0, x0 5 and w 8, floorDiv(-5, 8) is
    // -1 and the first tile starts at -3; a start at 5 would leave pixels 0 to 4 bare.
    int32_t firstX = x0 + floorDiv(rect.left - x0, w) * w;
    int32_t firstY = y0 + floorDiv(rect.top - y0, h) * h;
    for (int32_t y = firstY; y < rect.bottom; y += h)
        for (int32_t x = firstX; x < rect.right; x += w) {
            KepRect tile = KepRegion::IntersectRects({x, y, x + w, y + h}, rect);
            if (KepRegion::IsEmptyRect(tile)) continue;
            // The source start moves with the clipping: a tile at -3 cut off at 0 is read from
            // column 3.
            dc.BitBlt(tile.left, tile.top, tile.Width(), tile.Height(), bitmap, tile.left - x, tile.top - y, SRCCOPY);
        }
}

// Changes a pixel if it or one of its four direct neighbours has a listed colour. The outermost
// pixels of rect lack a neighbour and stay as they are, so a width or height of 2 leaves nothing
// to do.
void SmoothColors(KepDC& dc, const KepRect& rect, const KepColor* colors, int count) {
    CVrxTraceScope trace(kFileId, 45);
    if (rect.Width() <= 2 || rect.Height() <= 2 || colors == nullptr || count <= 0) return;
    // All reads come from this copy, so a pixel already smoothed does not flow into the next one.
    KepBitmap before = dc.ReadPixels(rect);
    auto listed = [&](KepColor color) { return std::find(colors, colors + count, color) != colors + count; };
    for (int32_t y = 1; y < before.Height() - 1; ++y)
        for (int32_t x = 1; x < before.Width() - 1; ++x) {
            KepColor centre = before.GetPixel(x, y);
            KepColor around[4] = {before.GetPixel(x - 1, y), before.GetPixel(x, y - 1), before.GetPixel(x + 1, y),
                                  before.GetPixel(x, y + 1)};
            if (!listed(centre) && !std::any_of(around, around + 4, listed)) continue;
            auto channel = [&](int shift) {
                // The centre weighs 4 of 8 and each neighbour 1: a centre of 255 among zeros
                // becomes 1020 / 8 = 127.
                int sum = 4 * int((centre >> shift) & 0xFF);
                for (KepColor c : around) sum += int((c >> shift) & 0xFF);
                return uint32_t(sum / 8);
            };
            dc.SetPixel(rect.left + x, rect.top + y, KepRgb(channel(0), channel(8), channel(16)));
        }
}

// Returns false when the resource is empty or cannot be decoded, and then leaves average
// unwritten. A null average skips the pixel count.
bool LoadBitmapResource(KepBitmap& bitmap, KepColor* average, uint32_t id) {
    CVrxTraceScope trace(kFileId, 13);
    // Callers name a picture; 0 names none.
    if (id == 0) {
        AssertFail(855);
        return false;
    }
    std::string_view bytes = KepFindResource("IMAGE", id);
    if (bytes.empty() || !KepDecodeImage(bytes, bitmap)) return false;
    if (average != nullptr) {
        // A 32-bit sum of 255s would overflow after about 16.8 million pixels.
        uint64_t sums[3] = {0, 0, 0};
        uint64_t pixels = uint64_t(bitmap.Width()) * uint64_t(bitmap.Height());
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x) {
                KepColor color = bitmap.GetPixel(x, y);
                sums[0] += KepRed(color);
                sums[1] += KepGreen(color);
                sums[2] += KepBlue(color);
            }
        *average = pixels == 0 ? 0 : KepRgb(uint32_t(sums[0] / pixels), uint32_t(sums[1] / pixels), uint32_t(sums[2] / pixels));
    }
    return true;
}

// Replaces each character found in specials by the glyph whose id stands at the same position, so
// ids needs at least specials.size() entries. Both passes must use the same run and glyph widths,
// or right-aligned and centred lines start in the wrong place.
void DrawTextWithGlyphs(KepDC& dc, std::string_view text, const KepRect& rect, std::string_view specials,
                        const uint16_t* ids, int percent) {
    CVrxTraceScope trace(kFileId, 14);
    if (text.empty() || specials.empty() || ids == nullptr) return;
    int32_t height = dc.GetTextMetrics().tmHeight;
    KepColor color = dc.GetTextColor();
    KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, color});
    KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(color));
    uint32_t oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    int oldMode = dc.SetBkMode(TRANSPARENT);
    // Pen, brush, alignment and background mode were changed before this point, so RestoreDC does
    // not bring them back and they are restored one by one at the end.
    int saved = dc.SaveDC();
    dc.IntersectClipRect(rect);

    std::vector<std::unique_ptr<CKepGlyph>> glyphs(specials.size());
    for (size_t i = 0; i < specials.size(); ++i) {
        glyphs[i] = std::make_unique<CKepGlyph>();
        glyphs[i]->Load(ids[i]);
    }
    auto glyphWidth = [&](size_t special) {
        // Only the width is scaled by percent; the height stays that of the text.
        return MulDiv(glyphs[special]->GetSizeForHeight(height).cx, percent, 100);
    };
    // Pass one measures; pass two draws from the start that the old alignment asks for.
    int32_t total = 0;
    size_t runStart = 0;
    // Runs one step past the end so that the last run is handled by the same code as the others.
    for (size_t i = 0; i <= text.size(); ++i) {
        size_t special = i < text.size() ? specials.find(text[i]) : std::string_view::npos;
        if (i == text.size() || special != std::string_view::npos) {
            if (i > runStart) total += dc.GetTextExtent(text.substr(runStart, i - runStart)).cx;
            if (i < text.size()) {
                int32_t w = glyphWidth(special);
                // A sixth of the width is left free on each side: a glyph 12 wide takes 16.
                total += w + 2 * MulDiv(w, 1, 6);
            }
            runStart = i + 1;
        }
    }
    KepRect remaining = rect;
    if (oldAlign == TA_RIGHT)
        remaining.left += rect.Width() - total;
    else if (oldAlign == TA_CENTER)
        remaining.left += (rect.Width() - total) / 2;
    runStart = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        size_t special = i < text.size() ? specials.find(text[i]) : std::string_view::npos;
        if (i != text.size() && special == std::string_view::npos) continue;
        if (i > runStart) {
            std::string_view run = text.substr(runStart, i - runStart);
            KepRect box = remaining;
            dc.DrawText(run, box, DT_SINGLELINE | DT_VCENTER);
            remaining.left = std::min(remaining.right, remaining.left + dc.GetTextExtent(run).cx);
        }
        if (i < text.size()) {
            int32_t w = glyphWidth(special);
            int32_t gap = MulDiv(w, 1, 6);
            int32_t inset = (rect.Height() - height) / 2;
            glyphs[special]->DrawInRect(dc, {remaining.left + gap, rect.top + inset, remaining.left + gap + w,
                                             rect.bottom - inset});
            remaining.left += w + 2 * gap;
        }
        runStart = i + 1;
    }
    dc.RestoreDC(saved);
    dc.SetBkMode(oldMode);
    dc.SetTextAlign(oldAlign);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// The result has exactly the given size, even where that sticks out of rect. For a span of 0 to 11
// and width 4 the left edge is 5 - 2 = 3.
KepRect CenterRect(const KepRect& rect, int32_t width, int32_t height) {
    CVrxTraceScope trace(kFileId, 46);
    int32_t left = (rect.left + rect.right) / 2 - width / 2;
    int32_t top = (rect.top + rect.bottom) / 2 - height / 2;
    return {left, top, left + width, top + height};
}

// A numerator of 0 gives the first point and one equal to the denominator the second; 1 over 2
// between 10 and 20 gives 15.
KepPoint InterpolatePoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t numerator, int32_t denominator) {
    CVrxTraceScope trace(kFileId, 47);
    return {x1 + MulDiv(x2 - x1, numerator, denominator), y1 + MulDiv(y2 - y1, numerator, denominator)};
}

// Maps a to b and scales the distance from a. Note that the denominator comes before the
// numerator: with a 100, b 10, denominator 4 and numerator 1, a value of 140 becomes 10 + 40 / 4 =
// 20.
int32_t ScaleOffset(int32_t a, int32_t b, int32_t denominator, int32_t numerator, int32_t value) {
    CVrxTraceScope trace(kFileId, 48);
    return b + MulDiv(numerator, value - a, denominator);
}

uint32_t MakeLongFromWords(int32_t low, int32_t high) {
    CVrxTraceScope trace(kFileId, 49);
    // The mask keeps a negative low word from spilling into the high one: low -1 and high 2 pack
    // to 0x0002FFFF.
    return (uint32_t(high) << 16) | (uint32_t(low) & 0xFFFF);
}

KepPoint PointFromLong(uint32_t value) {
    CVrxTraceScope trace(kFileId, 50);
    // Both halves are sign-extended, so negative coordinates survive: 0xFFFE0003 is (3, -2).
    return {int16_t(value & 0xFFFF), int32_t(value) >> 16};
}

int CountDigits(int32_t value) {
    CVrxTraceScope trace(kFileId, 51);
    // Widened first, since -2147483648 has no positive 32-bit counterpart. The minus sign is not
    // counted, and 0 has one digit.
    int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

// Makes a mask that is white where source shows the button face, or with highlight also the button
// highlight colour, and black elsewhere. The shift acts only together with highlight and spreads
// black one pixel right and down; row 0 and column 0 keep their values.
void MakeDisabledMask(const KepBitmap& source, KepBitmap& mask, int32_t width, int32_t height, bool highlight,
                      bool shift) {
    CVrxTraceScope trace(kFileId, 52);
    mask.Create(width, height, 0xFFFFFF);
    const KepColor face = KepGetSysColor(COLOR_BTNFACE);
    const KepColor light = KepGetSysColor(COLOR_BTNHIGHLIGHT);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const KepColor color = source.GetPixel(x, y);
            const bool white = color == face || (highlight && color == light);
            mask.SetPixel(x, y, white ? 0xFFFFFF : 0x000000);
        }
    if (highlight && shift) {
        // AND with itself moved one pixel right and down, from the far corner back so that
        // each pixel reads its neighbour before that one changes.
        for (int32_t y = height - 1; y >= 1; --y)
            for (int32_t x = width - 1; x >= 1; --x)
                if (mask.GetPixel(x - 1, y - 1) == 0) mask.SetPixel(x, y, 0);
    }
}

// Follows the same two passes as DrawTextWithGlyphs, but the pictures keep their own width and get
// no gap beside them.
void DrawTextWithIcons(KepDC& dc, std::string_view text, const KepRect& rect, std::string_view specials,
                       const uint16_t* ids) {
    CVrxTraceScope trace(kFileId, 15);
    if (text.empty() || specials.empty() || ids == nullptr) return;
    const int32_t height = dc.GetTextMetrics().tmHeight;
    uint32_t oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    int oldMode = dc.SetBkMode(TRANSPARENT);
    int saved = dc.SaveDC();
    dc.IntersectClipRect(rect);
    std::vector<std::unique_ptr<CKepIcon>> icons(specials.size());
    // KEP_NONE marks a character whose icon could not be loaded, matched to the height or
    // recoloured. It takes no width and draws nothing, so the text around it closes up.
    std::vector<int> images(specials.size(), KEP_NONE);
    for (size_t i = 0; i < specials.size(); ++i) {
        icons[i] = std::make_unique<CKepIcon>();
        const KepColor shadow = KepGetSysColor(COLOR_BTNSHADOW);
        const KepColor light = KepGetSysColor(COLOR_BTNHIGHLIGHT);
        if (!icons[i]->Load(ids[i], shadow, light, shadow, light)) continue;
        images[i] = icons[i]->FindBestImageForHeight(height, dc.GetDeviceCaps(BITSPIXEL));
        if (images[i] != KEP_NONE && !icons[i]->PrepareImageDuotone(images[i], dc.GetTextColor(), dc.GetBkColor()))
            images[i] = KEP_NONE;
    }
    auto iconWidth = [&](size_t special) {
        return images[special] == KEP_NONE ? 0 : icons[special]->GetImage(images[special])->mask.Width();
    };
    int32_t total = 0;
    size_t runStart = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        size_t special = i < text.size() ? specials.find(text[i]) : std::string_view::npos;
        if (i != text.size() && special == std::string_view::npos) continue;
        if (i > runStart) total += dc.GetTextExtent(text.substr(runStart, i - runStart)).cx;
        if (i < text.size()) total += iconWidth(special);
        runStart = i + 1;
    }
    KepRect remaining = rect;
    if (oldAlign == TA_RIGHT)
        remaining.left += rect.Width() - total;
    else if (oldAlign == TA_CENTER)
        remaining.left += (rect.Width() - total) / 2;
    runStart = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        size_t special = i < text.size() ? specials.find(text[i]) : std::string_view::npos;
        if (i != text.size() && special == std::string_view::npos) continue;
        if (i > runStart) {
            std::string_view run = text.substr(runStart, i - runStart);
            KepRect box = remaining;
            dc.DrawText(run, box, DT_SINGLELINE | DT_VCENTER);
            remaining.left = std::min(remaining.right, remaining.left + dc.GetTextExtent(run).cx);
        }
        if (i < text.size() && images[special] != KEP_NONE) {
            const int32_t w = iconWidth(special);
            const int32_t inset = (rect.Height() - height) / 2;
            icons[special]->Draw(images[special], dc, {remaining.left, rect.top + inset, remaining.left + w, rect.bottom - inset},
                                 1, 0);
            remaining.left += w;
        }
        runStart = i + 1;
    }
    dc.RestoreDC(saved);
    dc.SetBkMode(oldMode);
    dc.SetTextAlign(oldAlign);
}

KepSize DialogUnitsToPixels(const KepSize& size) {
    CVrxTraceScope trace(kFileId, 53);
    const KepSize base = KepGetDialogBaseUnits();
    // Here size.cx counts eighths of base.cx and size.cy sixteenths of base.cy, so a base of 8 by
    // 16 returns size unchanged.
    return {MulDiv(size.cx, base.cx, 8), MulDiv(size.cy, base.cy, 16)};
}

KepRect GetWorkArea() {
    CVrxTraceScope trace(kFileId, 54);
    return KepGetWorkArea();
}

KepRect GetMonitorWorkArea(KepPoint point) {
    CVrxTraceScope trace(kFileId, 55);
    return KepGetMonitorWorkArea(point);
}

std::vector<std::string> GetFontComboItems(int charset) {
    CVrxTraceScope trace(kFileId, 56);
    std::vector<std::string> items;
    // The leading space is part of the item, so code that reads a face name back from it has to
    // drop the space.
    for (const std::string& face : KepListOutlineFaces(charset == SYMBOL_CHARSET)) items.push_back(" " + face);
    return items;
}

KepLogFont GetInterfaceLogFont(int32_t height, bool bold) {
    CVrxTraceScope trace(kFileId, 57);
    KepLogFont font;
    font.height = height;
    font.weight = bold ? FW_BOLD : FW_NORMAL;
    font.faceName = CVrxApp::SetUiFaceName(nullptr);
    return font;
}

// Splits one string resource at its bars. The limit last is inclusive, so "A|B|C" with last 1
// gives " A" and " B"; a shorter text gives fewer items and a negative last none.
std::vector<std::string> GetChoiceComboItems(int last) {
    CVrxTraceScope trace(kFileId, 58);
    std::vector<std::string> items;
    std::string_view list = "";
    // The view in list points into this string, so it must live until the loop ends.
    const std::string text = KepLoadString(6173);
    list = text;
    for (int i = 0; i <= last && !list.empty(); ++i) {
        size_t bar = list.find('|');
        items.push_back(" " + std::string(list.substr(0, bar)));
        list = bar == std::string_view::npos ? std::string_view() : list.substr(bar + 1);
    }
    return items;
}
