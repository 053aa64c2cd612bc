/*
 * Draws display elements as samples and turns an element into a logical font. DrawSample paints
 * the background first, then lets DrawElementText choose a font, measure the sample text and place
 * it. The box that comes back is used to frame one of the samples. Each drawing function puts back
 * the device context settings it changes, so calls can follow one another on the same context.
 */
#include <algorithm>

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepElementImage.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepSampleDrawing.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepSysColors.h"

namespace {
// The same id as in KepDisplaySettings.cpp, so the trace numbers of both files must stay distinct.
constexpr uint16_t kFileId = 1168;
constexpr uint16_t kFixedFont = 0xFFFE;
constexpr uint16_t kInterfaceFont = 0xFFFF;
}  // namespace

void KepPaintElementBackground(KepDC& dc, const KepRect& rect, const CKepDisplayElement* element) {
    CVrxTraceScope trace(kFileId, 71);
    KepColor bk = dc.GetBkColor();
    if (element == nullptr) {
        dc.FillSolidRect(rect, KepGetSysColor(COLOR_WINDOW));
    } else if (KepBitmap image; element->GetImage() != 0 && KepLoadElementImage(&image, nullptr, element->GetImage(), false)) {
        // Reached only when the element has an image and it loads; otherwise the colour below
        // fills the rectangle.
        TileBitmap(dc, image, rect.left, rect.top, rect);
    } else {
        // The default colour is the button face.
        dc.FillSolidRect(rect, element->GetColor() == 0xFFFFFFFF ? KepGetSysColor(COLOR_BTNFACE) : element->GetColor());
    }
    dc.SetBkColor(bk);
}

KepLogFont CKepDisplaySettings::GetElementLogFont(const CKepDisplayElement& element) {
    CVrxTraceScope trace(kFileId, 72);
    KepLogFont font;
    font.weight = element.IsBold() ? FW_BOLD : FW_NORMAL;
    font.italic = element.IsItalic() ? 1 : 0;
    font.faceName = element.GetFace();
    return font;
}

KepRect CKepDisplaySettings::DrawElementText(KepDC& dc, const KepRect& rect, const CKepDisplayElement& element,
                                             int percent, uint32_t flags, bool indent, KepColor color) const {
    CVrxTraceScope trace(kFileId, 60);
    const KepDisplayElementDef* def = GetElementDef(element.GetId());
    if (def == nullptr) return {};
    KepLogFont font;
    const bool ownFace = (def->kindAndFields & kKepElementFace) != 0;
    // Elements with neither a face nor a font source, such as 102, draw nothing and give an empty
    // box.
    if (!ownFace && def->fontSource == 0) return {};
    if (!ownFace && def->fontSource == kFixedFont) {
        // The fixed font keeps its own height and style: percent and flags do not touch it.
        font = KepSystemFixedLogFont();
    } else {
        if (!ownFace && def->fontSource == kInterfaceFont) {
            font = GetInterfaceLogFont(0, false);
        } else {
            // If the source element cannot be found, the element's own values are used.
            const CKepDisplayElement* source = ownFace ? &element : GetElement(def->fontSource);
            font = GetElementLogFont(source != nullptr ? *source : element);
        }
        // A rectangle 40 high at 100 percent gives 40 * 100 / 200 = 20. Multiplying first keeps
        // the integer division from losing the percentage.
        font.height = rect.Height() * percent / 200;
        // The flags can only add bold or italic, not take them away.
        if ((flags & 2) != 0) font.weight = FW_BOLD;
        if ((flags & 4) != 0) font.italic = 1;
    }
    const std::string text = GetElementSample(element.GetId());
    // The font must be selected before measuring, as the extent depends on it.
    KepLogFont previous = dc.SelectFont(font);
    const KepSize size = dc.GetTextExtent(text);
    // Text wider than the rectangle starts left of it: width 60 and text 80 give left - 10, and
    // the clipping cuts both ends.
    const int32_t x = indent ? rect.left + size.cy : rect.left + (rect.Width() - size.cx) / 2;
    const int32_t y = rect.top + (rect.Height() - size.cy) / 2;
    if (color == 0xFFFFFFFF)
        color = (def->kindAndFields & kKepElementColor) != 0 ? element.GetColor() : GetStandardColor(0);
    KepColor oldColor = dc.SetTextColor(color);
    int oldMode = dc.SetBkMode(TRANSPARENT);
    uint32_t oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    // Saved after the colour, mode and alignment are set, so RestoreDC undoes just the clipping
    // and those three are put back by hand.
    int saved = dc.SaveDC();
    dc.IntersectClipRect(rect);
    dc.TextOut(x, y, text);
    dc.RestoreDC(saved);
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    dc.SelectFont(previous);
    // The full text box, not cut to the rectangle.
    return {x, y, x + size.cx, y + size.cy};
}

bool CKepDisplaySettings::DrawSample(KepDC& dc, const KepRect& rect, uint16_t id, uint16_t, const CKepDisplayElement* text,
                                     const CKepDisplayElement* background) const {
    CVrxTraceScope trace(kFileId, 61);
    // Painted before the id is tested, so a derived level that gets false finds the background
    // already there.
    KepPaintElementBackground(dc, rect, background);
    if (id < 101 || id > 109) return false;
    if (text == nullptr) return true;
    if (id == 107) {
        KepRect box = DrawElementText(dc, rect, *text, 100, 0, false, 0xFFFFFFFF);
        KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, text->GetColor()});
        // The null brush keeps the frame from filling over the text just drawn.
        KepBrush oldBrush = dc.SelectBrush(KepBrush::Null());
        dc.Rectangle({box.left - 8, box.top - 3, box.right + 8, box.bottom + 3});
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
    } else if (id != 108 && id != 109) {
        // Ids 101 to 106 get plain text; 108 and 109 show the background alone.
        DrawElementText(dc, rect, *text, 100, 0, false, 0xFFFFFFFF);
    }
    return true;
}
