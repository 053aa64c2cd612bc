/*
 * Paints the preview of one display element inside a given rectangle. DrawSample lets the base
 * class try first, then picks a picture by element id; it returns true when the id was dealt with
 * and false when the id or its element is unknown. Sizes are integer fractions of the rectangle,
 * so the pictures scale with it. All drawing shares one device context, so whatever selects a pen,
 * brush, font, text colour or mode puts the old one back before returning. DrawNoteSample is a
 * separate entry that places a real segment event's symbol beside the text.
 */
#include <algorithm>
#include <cmath>

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepGlyph.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSymbolContext.h"
#include "music/settings/RynDisplaySettings.h"
#include "platform/gdi/KepSysColors.h"

namespace {
constexpr uint16_t kFileId = 2204;

// FillSolidRect leaves its colour behind as the context's background colour, so the old one is
// saved and restored.
void Fill(KepDC& dc, const KepRect& rect, KepColor color) {
    CVrxTraceScope trace(kFileId, 62);
    KepColor bk = dc.GetBkColor();
    dc.FillSolidRect(rect, color);
    dc.SetBkColor(bk);
}

// Negative amounts enlarge the rectangle, which the outer bevel of the border sample relies on.
// Nothing stops a small rectangle from turning inside out.
KepRect Shrunk(const KepRect& r, int32_t dx, int32_t dy) {
    CVrxTraceScope trace(kFileId, 63);
    return {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
}

void Line(KepDC& dc, KepColor color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    CVrxTraceScope trace(kFileId, 64);
    KepPen previous = dc.SelectPen(KepPen{PS_SOLID, 1, color});
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectPen(previous);
}

// Text in an element's font at a height, in a colour, its top-left at a point.
KepSize TextAt(KepDC& dc, const CKepDisplayElement& element, int32_t height, KepColor color, int32_t x, int32_t y,
               std::string_view text, uint32_t align = TA_LEFT | TA_TOP) {
    CVrxTraceScope trace(kFileId, 65);
    KepLogFont font = CKepDisplaySettings::GetElementLogFont(element);
    font.height = height;
    KepLogFont previous = dc.SelectFont(font);
    KepColor oldColor = dc.SetTextColor(color);
    int oldMode = dc.SetBkMode(TRANSPARENT);
    uint32_t oldAlign = dc.SetTextAlign(align);
    // Measured while the font is still selected; the caller uses the width to place the next text
    // to the right of this one.
    KepSize size = dc.GetTextExtent(text);
    dc.TextOut(x, y, text);
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    dc.SelectFont(previous);
    return size;
}

// The width follows from the height through the glyph itself, so its proportions are kept. A glyph
// that does not load draws nothing.
void DrawGlyphAt(KepDC& dc, uint32_t id, int32_t x, int32_t y, int32_t height, KepColor color) {
    CVrxTraceScope trace(kFileId, 66);
    CKepGlyph glyph;
    if (!glyph.Load(id)) return;
    KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, color});
    KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(color));
    glyph.Draw(dc, x, y, glyph.GetSizeForHeight(height).cx, height);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

}  // namespace

std::string RepeatChar(char character, int count) {
    CVrxTraceScope trace(kFileId, 67);
    // The sign is tested before the cast, because a negative count would become a huge size_t.
    return count <= 0 ? std::string() : std::string(size_t(count), character);
}

bool CRynDisplaySettings::DrawSample(KepDC& dc, const KepRect& r, uint16_t id, uint16_t scheme,
                                     const CKepDisplayElement* text, const CKepDisplayElement* background) const {
    CVrxTraceScope trace(kFileId, 60);
    if (CKepDisplaySettings::DrawSample(dc, r, id, scheme, text, background)) return true;
    const CKepDisplayElement* element = GetElement(id);
    if (element == nullptr) return false;
    // Draws the sample text of any element, not just the one asked for, and returns the rectangle
    // it took. A missing element gives an empty rectangle.
    auto sample = [&](uint16_t which, int size) {
        const CKepDisplayElement* e = GetElement(which);
        return e != nullptr ? DrawElementText(dc, r, *e, size, 0, false, 0xFFFFFFFF) : KepRect{};
    };
    const int32_t w = r.Width();
    const int32_t h = r.Height();
    switch (id) {
    case 214: case 215: case 218: case 220: case 225: case 235: case 236: case 237: case 241:
        sample(id, 100);
        return true;
    // Related elements share one picture, so either id of the pair shows the same sample.
    case 202: case 203: sample(203, 100); return true;
    case 206: case 207: sample(207, 100); return true;
    case 222: case 223: sample(222, 100); return true;
    case 204: case 208: {
        KepRect box = sample(id, 100);
        const int32_t side = h / 4;
        // The square is centred half a text height left of the text. With h 40, box.left 50 and a
        // text height of 20, cx is 40 and the square runs from 35 to 45.
        const int32_t cx = box.left - box.Height() / 2;
        const int32_t cy = (r.top + r.bottom) / 2;
        Fill(dc, {cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side}, element->GetColor());
        return true;
    }
    case 224: {
        KepRect box = sample(id, 100);
        KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, element->GetColor()});
        // The text is already drawn, so the frame needs an empty brush or it would paint over it.
        // Half a text width is added on both sides, making the frame twice as wide as the text.
        KepBrush oldBrush = dc.SelectBrush(KepBrush::Null());
        dc.Rectangle({box.left - box.Width() / 2, box.top, box.right + box.Width() / 2, box.bottom});
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
        return true;
    }
    case 201: {
        KepRect box = Shrunk(r, w / 3, h / 7);
        KepColor fill = element->GetColor();
        Fill(dc, box, fill);
        // The fill is the element's own colour, so the ink is chosen by its lightness to keep the
        // text readable.
        KepColor ink = IsLightColor(fill) ? KepGetSysColor(COLOR_WINDOWTEXT) : KepGetSysColor(COLOR_WINDOW);
        KepLogFont font = GetElementLogFont(*element);
        font.height = box.Height();
        KepLogFont previous = dc.SelectFont(font);
        KepColor oldColor = dc.SetTextColor(ink);
        int oldMode = dc.SetBkMode(TRANSPARENT);
        dc.DrawText(GetElementSample(id), box, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColor);
        dc.SelectFont(previous);
        return true;
    }
    case 205: case 209: case 227: case 228: {
        KepRect box = Shrunk(r, h / 5, h / 5);
        const CKepDisplayElement* fillElement = GetElement(209);
        // 0xFFFFFFFF stands for no colour here, and the fill is then skipped.
        if (fillElement != nullptr && fillElement->GetColor() != 0xFFFFFFFF) Fill(dc, box, fillElement->GetColor());
        const CKepDisplayElement* border = GetElement(228);
        const KepColor edge = border != nullptr ? border->GetColor() : 0;
        const bool shaded = border != nullptr && border->Is3D();
        const int32_t width = shaded ? 1 : 2;
        KepBrush edgeBrush = KepBrush::Solid(edge);
        // A flat border is two nested one-pixel frames. A 3D one has a single frame, with a bevel
        // line added outside and inside it below.
        for (int32_t i = 0; i < width; ++i) dc.FrameRect(Shrunk(box, i, i), edgeBrush);
        if (shaded) {
            uint32_t hls = ColorToHls(edge);
            KepColor light = HlsToColor(AdjustHls(hls, -50, 50));
            KepColor dark = HlsToColor(AdjustHls(hls, 0, -30));
            KepColor bk = dc.GetBkColor();
            // The inner rectangle swaps the two colours of the outer one, so the border looks like
            // a raised ridge.
            dc.Draw3dRect(Shrunk(box, -1, -1), light, dark);
            dc.Draw3dRect(Shrunk(box, 1, 1), dark, light);
            dc.SetBkColor(bk);
        }
        // Id 205 shows its own text at a smaller size; 209, 227 and 228 all show the text of 227.
        if (id == 205)
            sample(205, 60);
        else
            sample(227, 100);
        return true;
    }
    case 210: case 211: {
        const int32_t c = h * 7 / 20;
        const int32_t q = c / 4;
        const KepRect box = Shrunk(r, c, c);
        const KepColor rule = GetSchemeElementColor(33, scheme);
        const int32_t y = box.bottom + 2 * q;
        Line(dc, rule, box.left, y, box.right, y);
        // Five ticks mark the ends and quarters of the line. Multiplying before dividing puts the
        // last one exactly at box.right.
        for (int i = 0; i <= 4; ++i) {
            const int32_t x = box.left + box.Width() * i / 4;
            Line(dc, rule, x, y, x, y - q);
        }
        const CKepDisplayElement* bar = GetElement(211);
        const CKepDisplayElement* volume = GetElement(220);
        const CKepDisplayElement* tempo = GetElement(221);
        // The ruler is already drawn, so the sample still counts as handled without its texts.
        if (bar == nullptr || volume == nullptr || tempo == nullptr) return true;
        KepSize first = TextAt(dc, *bar, box.Height(), bar->GetColor(), box.left, box.top, GetElementSample(211),
                               TA_CENTER | TA_TOP);
        // The first text is centred on the left tick, so only half its width lies to the right.
        // Adding the full width leaves a gap: for a width of 8 and a box height of 12, x2 is 11
        // past the tick and the text ends at 4.
        const int32_t x2 = box.left + box.Height() / 4 + first.cx;
        KepSize second = TextAt(dc, *volume, box.Height(), volume->GetColor(), x2, box.top, GetElementSample(220));
        TextAt(dc, *tempo, box.Height(), tempo->GetColor(), x2 + second.cx + box.Height() / 2, box.top,
               "T" + GetElementSample(221));
        return true;
    }
    case 221: {
        KepRect box = Shrunk(r, w / 4, h / 4);
        // Moves the text right to leave room for the note icon in front of it.
        box.left += box.Width() / 4;
        const std::string label = RepeatChar('=', 1) + GetElementSample(221);
        KepLogFont font = GetElementLogFont(*element);
        font.height = box.Height() * 2 / 3;
        KepLogFont previous = dc.SelectFont(font);
        KepColor oldColor = dc.SetTextColor(element->GetColor());
        int oldMode = dc.SetBkMode(TRANSPARENT);
        KepRect textBox = box;
        dc.DrawText(label, textBox, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        const int32_t textRight = textBox.left + dc.GetTextExtent(label).cx;
        // The icon ends where the label starts. For a label 40 wide, x0 lies 13 to its left and
        // the icon is (40 + 13) / 4 = 13 wide.
        const int32_t x0 = textBox.left - (textRight - textBox.left) / 3;
        const int32_t iconWidth = (textRight - x0) / 4;
        const int32_t rise = box.Height() / 8;
        DrawNoteIcon(dc, {x0, box.top + box.Height() / 6 - rise, x0 + iconWidth, box.bottom - box.Height() / 6 - rise},
                     element->GetColor());
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColor);
        dc.SelectFont(previous);
        return true;
    }
    case 212: case 213: case 238: case 239: case 240: case 242: {
        // s is the distance between staff lines. With h 80 it is 10, so the staff is 40 high and
        // starts 20 below the top.
        const int32_t s = h / 8;
        const int32_t top = r.top + (h - 4 * s) / 2;
        const int32_t left = r.left + 3 * s;
        const int32_t right = r.right - 3 * s;
        const KepColor lines = GetColor(212);
        for (int i = 0; i < 5; ++i) Line(dc, lines, left, top + i * s, right, top + i * s);
        // Id 242 paints the rest, accidental and note in its one colour. The other ids share a
        // single picture in which those three keep their own colours.
        const bool mute = id == 242;
        const KepColor restColor = mute ? GetColor(242) : GetColor(240);
        const KepColor accidentalColor = mute ? GetColor(242) : GetColor(238);
        const KepColor noteColor = mute ? GetColor(242) : GetColor(239);
        DrawGlyphAt(dc, 8980, left + 4 * s, top + 2 * s, 3 * s, restColor);
        const int32_t accidentalHeight = s * 5 / 2;
        const int32_t accidentalX = right - 8 * s;
        const int32_t line4 = top + 3 * s;
        DrawGlyphAt(dc, 8965, accidentalX, line4, accidentalHeight, accidentalColor);
        CKepGlyph sharp;
        // The glyph is loaded again just to learn its width, which sets the distance to the note.
        // If it does not load, one line distance is used instead.
        const int32_t accidentalWidth = sharp.Load(8965) ? sharp.GetSizeForHeight(accidentalHeight).cx : s;
        const int32_t noteX = accidentalX + 2 * accidentalWidth;
        DrawGlyphAt(dc, 8961, noteX, line4, s * 5 / 4, noteColor);
        // The stem rises three and a half line distances from the note, 35 for an s of 10.
        Line(dc, noteColor, noteX, line4, noteX, line4 - s * 7 / 2);
        return true;
    }
    case 217: {
        // f is the step between the two digits. With h 44 it is 16, so their tops lie 19 above the
        // centre and 3 above it.
        const int32_t f = int32_t(std::lround(h * 4.0 / 11.0));
        const int32_t cy = (r.top + r.bottom) / 2;
        const int32_t cx = (r.left + r.right) / 2;
        const std::string digit = GetElementSample(217);
        TextAt(dc, *element, h / 2, element->GetColor(), cx, cy - int32_t(std::lround(f * 6.0 / 5.0)), digit,
               TA_CENTER | TA_TOP);
        TextAt(dc, *element, h / 2, element->GetColor(), cx, cy - int32_t(std::lround(f * 6.0 / 5.0)) + f, digit,
               TA_CENTER | TA_TOP);
        return true;
    }
    case 219: case 226: {
        // Cutting 48 percent from both sides leaves a thin bar: 4 wide for a w of 100.
        const int32_t cut = w * 48 / 100;
        KepRect bar{r.left + cut, r.top + h / 8, r.right - cut, r.top + h / 8 + h * 3 / 4};
        const KepColor color = element->GetColor();
        Fill(dc, bar, color);
        if (element->Is3D()) {
            const KepColor dark = HlsToColor(AdjustHls(ColorToHls(color), 0, -30));
            // A narrow bar would give a strip of 0, so at least one pixel is kept for the dark
            // edges to show.
            const int32_t strip = std::max(1, bar.Width() / 4);
            Fill(dc, {bar.left, bar.top, bar.left + strip, bar.bottom}, dark);
            Fill(dc, {bar.right - strip, bar.top, bar.right, bar.bottom}, dark);
        }
        return true;
    }
    case 229: case 230: {
        KepRect box = Shrunk(r, h / 3, h / 3);
        Fill(dc, box, GetSchemeElementColor(33, scheme));
        // The second fill is one pixel smaller on all sides, so the first remains visible as a
        // border.
        Fill(dc, Shrunk(box, 1, 1), GetColor(230));
        for (int i = 0; i < 3; ++i) {
            const int32_t y = box.top + box.Height() / 2 - 2 + 2 * i;
            Line(dc, GetColor(229), box.left + h / 3, y, (r.left + r.right) / 2, y);
        }
        return true;
    }
    case 231: case 243: {
        KepRect box = Shrunk(r, h / 4, h / 4);
        Fill(dc, box, GetSchemeElementColor(33, scheme));
        // The shading flag comes from element 243 for both ids; the id changes only the cell's
        // colour.
        const CKepDisplayElement* shading = GetElement(243);
        FillCellBackground(dc, Shrunk(box, 1, 1), id == 231 ? GetColor(231) : GetColor(202),
                           shading != nullptr && shading->Is3D());
        return true;
    }
    case 234: {
        KepRect box = sample(234, 100);
        const int32_t grow = box.Height() / 4;
        KepRect tag{box.left - grow, box.top, box.right + grow, box.bottom};
        // An even height puts the tip exactly halfway. A tag from 10 to 31 is extended to 32, so
        // mid is 21 with 11 on both sides.
        if (tag.Height() % 2 != 0) tag.bottom += 1;
        const KepColor color = element->GetColor();
        KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 2, color});
        const int32_t mid = (tag.top + tag.bottom) / 2;
        const KepPoint outline[5] = {{tag.left, tag.top}, {tag.right, tag.top}, {tag.right + tag.Height() / 2, mid},
                                     {tag.right, tag.bottom}, {tag.left, tag.bottom}};
        dc.Polyline(outline, 5);
        dc.SelectPen(oldPen);
        // The outline is open on the left, as its first point is not repeated, and this block
        // closes it. It reaches one pixel further up and down to cover the two-pixel pen.
        Fill(dc, {tag.left - 5, tag.top - 1, tag.left, tag.bottom + 1}, color);
        return true;
    }
    default:
        return false;
    }
}

void CRynDisplaySettings::DrawNoteSample(KepDC& dc, const KepRect& rect, const CKepDisplayElement& element) const {
    CVrxTraceScope trace(kFileId, 61);
    KepRect box = DrawElementText(dc, rect, element, 75, 2, true, 0xFFFFFFFF);
    // Without text there is no height to size the note by, so nothing more is drawn.
    if (box.Height() <= 0) return;
    CRynSegmentEvent note;
    note.MakeNote(1, 60, 100);
    RynSymbolContext context;
    context.dc = &dc;
    // The note gets a square as high as the text, half a text height to its right.
    const int32_t left = box.right + box.Height() / 2;
    context.area.SetFromRect({left, box.top, left + box.Height(), box.bottom});
    const uint32_t hls = ColorToHls(element.GetColor());
    // The packed colour holds hue and saturation in its low 16 bits and luminance in the next 8.
    // They are passed separately so the symbol can be drawn in shades of one colour.
    context.hueSaturation = uint16_t(hls & 0xFFFF);
    context.luminance = uint8_t((hls >> 16) & 0xFF);
    context.background = 0xFFFFFF;
    // An eighth of the height, 3 for 24, but never 0 for small text.
    context.bevel = std::max(1, box.Height() / 8);
    // The area is painted in the same white that the context names as background, and before the
    // symbol, which it would otherwise cover.
    Fill(dc, context.area.GetBoundingRect(), 0xFFFFFF);
    note.DrawSymbol(context);
}
