/*
 * Draws the small preview picture for a print element, so that a change of its font, colour or
 * size can be seen. DrawSample lets the base class try first, then picks a picture by id; related
 * elements share one picture, each part taking the colour of its own element. Dimensions derive
 * from the height of the target rectangle in integer arithmetic, which is why products come before
 * divisions. The helpers put back the pens, brushes, fonts and colours they select, so the
 * pictures can call them in any order.
 */
#include <algorithm>
#include <cmath>

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepGlyph.h"
#include "music/events/RynCellDrawing.h"
#include "music/settings/RynFormatSettings.h"

namespace {
// The same number as in RynFormatSettings.cpp; the scopes here count from 60, which keeps them
// apart from 1 to 3 there.
constexpr uint16_t kFileId = 2203;
constexpr KepColor kWhite = 0xFFFFFF;

// Saves the background colour around the fill, so that later output does not pick up the fill
// colour.
void Fill(KepDC& dc, const KepRect& rect, KepColor color) {
    CVrxTraceScope trace(kFileId, 61);
    KepColor bk = dc.GetBkColor();
    dc.FillSolidRect(rect, color);
    dc.SetBkColor(bk);
}

void Line(KepDC& dc, KepColor color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    CVrxTraceScope trace(kFileId, 62);
    KepPen previous = dc.SelectPen(KepPen{PS_SOLID, 1, color});
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectPen(previous);
}

// A glyph with its origin at a point, at a height, in a colour; answers its width.
int32_t GlyphAt(KepDC& dc, uint32_t id, int32_t x, int32_t y, int32_t height, KepColor color) {
    CVrxTraceScope trace(kFileId, 63);
    CKepGlyph glyph;
    // A width of 0 lets the caller go on: what it places next to the glyph simply moves up to the
    // glyph's own position.
    if (!glyph.Load(id) || height <= 0) return 0;
    const int32_t width = glyph.GetSizeForHeight(height).cx;
    KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, color});
    KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(color));
    glyph.Draw(dc, x, y, width, height);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    return width;
}

// Measures without drawing, for callers that need the width before they can choose the position.
int32_t GlyphWidth(uint32_t id, int32_t height) {
    CVrxTraceScope trace(kFileId, 64);
    CKepGlyph glyph;
    return glyph.Load(id) ? glyph.GetSizeForHeight(height).cx : 0;
}

}  // namespace

bool CRynFormatSettings::DrawSample(KepDC& dc, const KepRect& r, uint16_t id) const {
    CVrxTraceScope trace(kFileId, 60);
    if (CKepFormatSettings::DrawSample(dc, r, id)) return true;
    // Each id from 201 to 232 has a case below. Widening this range without adding a case ends in
    // the default branch and returns false.
    if (id < 201 || id > 232) return false;
    const int32_t h = r.Height();
    auto has = [&](uint16_t which) { return GetElement(which) != nullptr; };
    // A missing element gives 0, which is black, instead of asking GetColor for it.
    auto color = [&](uint16_t which) { return has(which) ? GetColor(which, true) : 0u; };
    // Draws with the element's font but at the caller's height, and returns the extent so that
    // other parts can be placed around the text. The measuring has to happen while the font is
    // selected. The four settings are restored in reverse order.
    auto textIn = [&](uint16_t which, int32_t height, KepColor ink, int32_t x, int32_t y, uint32_t align,
                      const std::string& text) {
        KepLogFont font = GetFont(which);
        font.height = height;
        KepLogFont previous = dc.SelectFont(font);
        KepColor oldColor = dc.SetTextColor(ink);
        int oldMode = dc.SetBkMode(TRANSPARENT);
        uint32_t oldAlign = dc.SetTextAlign(align);
        KepSize size = dc.GetTextExtent(text);
        dc.TextOut(x, y, text);
        dc.SetTextAlign(oldAlign);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColor);
        dc.SelectFont(previous);
        return size;
    };
    switch (id) {
    case 203: case 209: case 210: case 212: case 213: case 214: case 216: case 217: case 222: case 229:
        DrawElementText(dc, r, id, 100, 0);
        return true;
    case 226: case 227: case 228: {
        if (id == 227)
            DrawElementText(dc, r, 227, 80, 0);
        else
            DrawElementText(dc, r, 226, 100, 0);
        // The smaller text of 227 gets a flatter box: with h = 48 the inset is 16 and the box 16
        // high, against 12 and 24 for the others.
        const int32_t dy = id == 227 ? h / 3 : h / 4;
        DrawLine(dc, {r.left + h / 2, r.top + dy, r.right - h / 2, r.bottom - dy}, color(228), 15);
        return true;
    }
    case 201: case 202: case 206: case 207: {
        Fill(dc, r, kWhite);
        // With h = 60, c is 21 and q is 5: the text box runs from 21 to 39 below the top, the
        // bracket line lies at 49 and its ends rise to 44. The text is centred on the left end of
        // the bracket.
        const int32_t c = h * 7 / 20;
        const int32_t q = c / 4;
        const KepRect box{r.left + c, r.top + c, r.right - c, r.bottom - c};
        const int32_t y = box.bottom + 2 * q;
        Line(dc, color(201), box.left, y, box.right, y);
        Line(dc, color(201), box.left, y, box.left, y - q);
        Line(dc, color(201), box.right, y, box.right, y - q);
        if (has(202)) textIn(202, box.Height(), color(202), box.left, box.top, TA_CENTER | TA_TOP, GetElementSample(202));
        return true;
    }
    case 215: case 218: case 219: case 223: case 224: case 225: {
        Fill(dc, r, kWhite);
        // Five lines with four gaps of s, centred vertically. With h = 80, s is 10 and the lines
        // lie at 20, 30, 40, 50 and 60 below the top; line2 is then 30 and line4 is 50.
        const int32_t s = h / 8;
        const int32_t top = r.top + (h - 4 * s) / 2;
        const int32_t left = r.left + 3 * s;
        const int32_t right = r.right - 3 * s;
        for (int i = 0; i < 5; ++i) Line(dc, color(215), left, top + i * s, right, top + i * s);
        const int32_t line2 = top + s;
        const int32_t line4 = top + 3 * s;
        const int32_t clefHeight = s * 7 / 2;
        // The clef's width is needed before it is drawn, because half of it goes into its x
        // position. The key and time signs then follow from left to right, each placed from the
        // widths before it.
        const int32_t clefWidth = GlyphWidth(8960, clefHeight);
        const int32_t clefX = left + (s + clefWidth) / 2;
        GlyphAt(dc, 8960, clefX, line2, clefHeight, color(215));
        const int32_t keyX = clefX + clefWidth * 9 / 10;
        const int32_t keyWidth = GlyphAt(dc, 8965, keyX, line2, s * 5 / 2, color(219));
        const int32_t timeX = keyX + keyWidth * 5 / 2;
        GlyphAt(dc, 8973, timeX, line2, 2 * s, color(218));
        GlyphAt(dc, 8973, timeX, line4, 2 * s, color(218));
        // ScaleHeight is called only for an element that exists; otherwise the plain size is used.
        GlyphAt(dc, 8980, (left + right) / 2 + 4 * s / 3, top + 2 * s, has(225) ? ScaleHeight(225, 3 * s, 50) : 3 * s,
                color(225));
        // Placed from the right edge, and the note head follows from the returned width, so a
        // larger accidental pushes the head along instead of covering it.
        const int32_t accidentalX = right - 5 * s;
        const int32_t accidentalWidth = GlyphAt(dc, 8965, accidentalX, line4,
                                                has(224) ? ScaleHeight(224, s * 5 / 2, 50) : s * 5 / 2, color(224));
        const int32_t headHeight = has(223) ? ScaleHeight(223, s * 9 / 8, 50) : s * 9 / 8;
        const int32_t headWidth = GlyphWidth(8961, headHeight);
        const int32_t headX = accidentalX + accidentalWidth + headWidth * 2 / 3;
        GlyphAt(dc, 8961, headX, line4, headHeight, color(223));
        // With a head 14 wide the stem covers headX + 6 to headX + 8. The minimum of 1 keeps the
        // stem visible when the head is narrower than 7.
        const int32_t stemRight = headX + headWidth / 2 + 1;
        const int32_t stemWidth = std::max(1, headWidth / 7);
        Fill(dc, {stemRight - stemWidth, line4 - s * 7 / 2, stemRight, line4}, color(223));
        return true;
    }
    case 220: case 221: {
        Fill(dc, r, kWhite);
        const int32_t third = h / 3;
        GlyphAt(dc, 8991, r.left + h, (r.top + r.bottom) / 2, has(220) ? ScaleHeight(220, third, 50) : third, color(220));
        // The glyph is already drawn, so the sample counts as done even without the text part.
        if (!has(221)) return true;
        const int32_t fontHeight = ScaleHeight(221, third, 50);
        const int32_t boxTop = r.top + (h - fontHeight) / 2;
        const int32_t textLeft = (r.left + r.right) / 2 + h / 4;
        const KepSize size = textIn(221, fontHeight, color(221), textLeft, boxTop, TA_LEFT | TA_TOP, GetElementSample(221));
        const int32_t textRight = textLeft + size.cx;
        // The icon fills the space just left of the text. With textLeft 100 and a text 90 wide, x0
        // is 70 and the icon's right edge is 70 + 120 / 4 = 100, where the text begins.
        const int32_t x0 = textLeft - (textRight - textLeft) / 3;
        const int32_t rise = fontHeight / 8;
        DrawNoteIcon(dc, {x0, boxTop - rise, x0 + (textRight - x0) / 4, boxTop + fontHeight - rise}, color(221));
        return true;
    }
    case 230: case 231: case 232: {
        Fill(dc, r, kWhite);
        const KepRect box{r.left + h / 4, r.top + h / 4, r.right - h / 4, r.bottom - h / 4};
        DrawLine(dc, box, color(231), 15);
        // The text gets the left two thirds of the box and the coloured square is centred in the
        // last third.
        const int32_t divider = box.left + box.Width() * 2 / 3;
        Line(dc, color(231), divider, box.top, divider, box.bottom);
        if (has(232)) {
            const int32_t fontHeight = ScaleHeight(232, box.Height() * 3 / 4, 50);
            textIn(232, fontHeight, color(232), box.left + box.Height() / 4, box.top + (box.Height() - fontHeight) / 2,
                   TA_LEFT | TA_TOP, GetElementSample(232));
        }
        const int32_t side = box.Height() / 2;
        const int32_t cx = (divider + box.right) / 2;
        const int32_t cy = (box.top + box.bottom) / 2;
        // Adding side to the left and top edges, instead of half of it to the centre, keeps odd
        // sizes exact: 15 runs from cx - 7 to cx + 8.
        Fill(dc, {cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side}, color(230));
        return true;
    }
    case 208: {
        KepRect text = DrawElementText(dc, r, 208, 100, 0);
        // Half the text width is added on both sides, so a text 40 wide gets a box 80 wide.
        DrawLine(dc, {text.left - text.Width() / 2, text.top, text.right + text.Width() / 2, text.bottom}, color(208), 15);
        return true;
    }
    case 205: {
        KepRect text = DrawElementText(dc, r, 205, 100, 0);
        const int32_t grow = text.Height() / 4;
        KepRect tag{text.left - grow, text.top, text.right + grow, text.bottom};
        // An even height puts the tip exactly halfway: 15 becomes 16, and the point then reaches 8
        // to the right, giving slanted edges of 45 degrees.
        if (tag.Height() % 2 != 0) tag.bottom += 1;
        KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 2, color(205)});
        const KepPoint outline[5] = {{tag.left, tag.top}, {tag.right, tag.top}, {tag.right + tag.Height() / 2, (tag.top + tag.bottom) / 2},
                                     {tag.right, tag.bottom}, {tag.left, tag.bottom}};
        // Five points leave the left side open; the bar filled below closes it.
        dc.Polyline(outline, 5);
        dc.SelectPen(oldPen);
        Fill(dc, {tag.left - 5, tag.top - 1, tag.left, tag.bottom + 1}, color(205));
        return true;
    }
    case 211: {
        Fill(dc, r, kWhite);
        const int32_t middle = (r.top + r.bottom) / 2;
        // Line has a fixed solid pen, so the dashed one is selected here by hand.
        KepPen previous = dc.SelectPen(KepPen{PS_DASH, 1, color(211)});
        dc.MoveTo(r.left + h / 3, middle);
        dc.LineTo(r.right - h / 3, middle);
        dc.SelectPen(previous);
        return true;
    }
    case 204: {
        Fill(dc, r, kWhite);
        // Two equal digits stand one above the other, f apart. With h = 44, f is 16 and the first
        // row starts 19 above the middle, the second 3 above it.
        const int32_t f = int32_t(std::lround(h * 4.0 / 11.0));
        const int32_t y = (r.top + r.bottom) / 2 - int32_t(std::lround(f * 6.0 / 5.0));
        const std::string digit = GetElementSample(204);
        textIn(204, h / 2, color(204), (r.left + r.right) / 2, y, TA_CENTER | TA_TOP, digit);
        textIn(204, h / 2, color(204), (r.left + r.right) / 2, y + f, TA_CENTER | TA_TOP, digit);
        return true;
    }
    default:
        return false;
    }
}
