/*
 * Draws and measures element text with the fonts and colours held by the settings object.
 * DrawSample picks the element, scale and line for a sample, DrawElementText fills the background
 * and writes the centred text, and DrawLine adds an edge or frame around the box that comes back.
 * Whatever is selected into the device context is put back before these methods return.
 */
#include <algorithm>

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/settings/KepFormatSettings.h"

namespace {
// The same number as in the other source file of this class, so trace numbers must stay distinct
// across both.
constexpr uint16_t kFileId = 1100;
// A fontSource with this value selects the interface font instead of naming another element.
constexpr uint16_t kInterfaceFont = 0xFFFF;
}  // namespace

KepLogFont CKepFormatSettings::GetFont(uint16_t id) const {
    CVrxTraceScope trace(kFileId, 62);
    const CKepPrintElement* element = GetElement(id);
    if (element == nullptr) {
        AssertFail(1676);
        // The fallback has an empty face name and is neither bold nor italic, so callers get a
        // usable structure after the fault.
        return KepPrintLogFont({}, false, false);
    }
    return element->GetLogFont();
}

int32_t CKepFormatSettings::MeasureText(uint16_t id, int32_t height, std::string_view text, KepDC& dc) const {
    CVrxTraceScope trace(kFileId, 73);
    KepLogFont font = GetFont(id);
    // GetFont leaves the height to its caller, so it must be set before the font is selected and
    // measured.
    font.height = height;
    KepLogFont previous = dc.SelectFont(font);
    int32_t width = dc.GetTextExtent(text).cx;
    dc.SelectFont(previous);
    return width;
}

void CKepFormatSettings::DrawLine(KepDC& dc, const KepRect& r, KepColor color, int sides) {
    CVrxTraceScope trace(kFileId, 74);
    KepPen previous = dc.SelectPen(KepPen{PS_SOLID, 1, color});
    auto line = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        dc.MoveTo(x1, y1);
        dc.LineTo(x2, y2);
    };
    // The value is matched whole and is not a bit mask: 3 draws nothing, not left plus top.
    switch (sides) {
    case 1: line(r.left, r.top, r.left, r.bottom); break;
    case 2: line(r.left, r.top, r.right, r.top); break;
    // Right and bottom lie just outside the rectangle, so these edges are drawn one unit inside.
    // With left 0 and right 100 the line is at x = 99.
    case 4: line(r.right - 1, r.top, r.right - 1, r.bottom); break;
    case 8: line(r.left, r.bottom - 1, r.right, r.bottom - 1); break;
    case 15: {
        // The null brush leaves the inside unfilled, which keeps the sample text that DrawSample
        // has already drawn there.
        KepBrush oldBrush = dc.SelectBrush(KepBrush::Null());
        dc.Rectangle(r);
        dc.SelectBrush(oldBrush);
        break;
    }
    default: break;
    }
    dc.SelectPen(previous);
}

KepRect CKepFormatSettings::DrawElementText(KepDC& dc, const KepRect& r, uint16_t id, int percent,
                                            uint32_t flags) const {
    CVrxTraceScope trace(kFileId, 60);
    const KepPrintElementDef* def = GetElementDef(id);
    if (def == nullptr) return {};
    KepColor bk = dc.GetBkColor();
    dc.FillSolidRect(r, (def->fields & kKepPrintBackColor) != 0 ? GetColor(id, false) : GetStandardColor(15));
    dc.SetBkColor(bk);
    KepLogFont font;
    int16_t alignment = 0;
    const bool ownFace = (def->fields & kKepPrintFace) != 0;
    // With neither a face nor a font source there is no text to write, so an inner box is returned
    // for the caller's line. A rectangle of 0, 0, 120, 40 gives 20, 10, 100, 30.
    if (!ownFace && def->fontSource == 0)
        return {r.left + r.Width() / 6, r.top + r.Height() / 4, r.right - r.Width() / 6, r.bottom - r.Height() / 4};
    if (!ownFace && def->fontSource == kInterfaceFont) {
        // The program's own small interface font, not the desktop's.
        font = GetInterfaceLogFont(0, false);
    } else {
        // A borrowed font brings its alignment along, and the source element must be in this group
        // too. Height, colours and sample text still come from id.
        const uint16_t source = ownFace ? id : def->fontSource;
        const CKepPrintElement* element = GetElement(source);
        if (element == nullptr) {
            AssertFail(1677);
            return {};
        }
        font = GetFont(source);
        alignment = element->GetAlignment();
    }
    // At 100 percent the starting height is a third of the rectangle: a height of 60 gives 20, and
    // 140 percent gives 28. ScaleHeight then applies the element's own scaling.
    font.height = ScaleHeight(id, r.Height() * percent / 300, 50);
    if ((flags & 2) != 0) font.weight = FW_BOLD;
    if ((flags & 4) != 0) font.italic = 1;
    const std::string text = GetElementSample(id);
    KepLogFont previous = dc.SelectFont(font);
    const KepSize size = dc.GetTextExtent(text);
    // Centres the measured text: 40 wide in a rectangle 100 wide runs from 30 to 70. Wider text
    // sticks out equally on both sides.
    const KepRect box{r.left + (r.Width() - size.cx) / 2, r.top + (r.Height() - size.cy) / 2,
                      r.left + (r.Width() - size.cx) / 2 + size.cx, r.top + (r.Height() - size.cy) / 2 + size.cy};
    // The alignment flag and the anchor x must come from the same alignment, or the text would
    // miss the box.
    uint32_t align = KepTextAlignOf(alignment);
    int32_t x = KepAnchorX(alignment, box.left, box.right);
    uint32_t oldAlign = dc.SetTextAlign(align | TA_TOP);
    KepColor oldColor = dc.SetTextColor((def->fields & kKepPrintTextColor) != 0 ? GetColor(id, true) : GetStandardColor(0));
    // Transparent mode keeps the text from painting the restored background colour over the fill.
    int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.TextOut(x, box.top, text);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    dc.SetTextAlign(oldAlign);
    dc.SelectFont(previous);
    return box;
}

bool CKepFormatSettings::DrawSample(KepDC& dc, const KepRect& rect, uint16_t id) const {
    CVrxTraceScope trace(kFileId, 61);
    if (id < 101 || id > 108) return false;
    auto widened = [](const KepRect& box) { return KepRect{box.left - 8, box.top - 3, box.right + 8, box.bottom + 3}; };
    // The element is checked first because GetColor treats a missing one as a fault; here it
    // simply gives black.
    auto textColor = [&](uint16_t which) { return GetElement(which) != nullptr ? GetColor(which, true) : 0u; };
    switch (id) {
    // The text call is an argument of DrawLine, so its background fill comes before the line and
    // can't cover it.
    case 101: DrawLine(dc, widened(DrawElementText(dc, rect, 101, 100, 0)), textColor(101), 2); break;
    case 102: DrawElementText(dc, rect, 102, 140, 0); break;
    case 103: DrawElementText(dc, rect, 103, 100, 0); break;
    case 104: DrawLine(dc, widened(DrawElementText(dc, rect, 104, 100, 0)), textColor(104), 15); break;
    // 105 and 106 share a sample: the text of 106 in a frame coloured by 105. The default case
    // pairs 108 and 107 the same way, with a line at the right.
    case 105:
    case 106: DrawLine(dc, widened(DrawElementText(dc, rect, 106, 100, 0)), textColor(105), 15); break;
    default: DrawLine(dc, widened(DrawElementText(dc, rect, 108, 100, 0)), textColor(107), 4); break;
    }
    return true;
}
