/*
 * Splits a text at its bars into items and markers, two vectors of equal length, and paints them
 * as one centred line. SetText fills both and asks for a repaint. OnDraw first measures the items,
 * since the start of the line depends on their total width, and then draws text and marker pixels
 * item by item.
 */
#include "framework/controls/KepPositionCtrl.h"

#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1063;

// Our own marker pictures, one 5 x 5 cell per letter: small arrows, dots and bars that
// mark positions (loop ends, markers, count-in) above a digit.
constexpr uint8_t kMarkers[26][5] = {
    {0x04, 0x0E, 0x1F, 0x00, 0x00}, {0x1F, 0x0E, 0x04, 0x00, 0x00}, {0x10, 0x18, 0x1C, 0x18, 0x10},
    {0x01, 0x03, 0x07, 0x03, 0x01}, {0x0E, 0x1F, 0x1F, 0x1F, 0x0E}, {0x0E, 0x11, 0x11, 0x11, 0x0E},
    {0x1F, 0x1F, 0x1F, 0x1F, 0x1F}, {0x1F, 0x11, 0x11, 0x11, 0x1F}, {0x04, 0x04, 0x04, 0x04, 0x04},
    {0x00, 0x00, 0x1F, 0x00, 0x00}, {0x04, 0x04, 0x1F, 0x04, 0x04}, {0x11, 0x0A, 0x04, 0x0A, 0x11},
    {0x00, 0x0E, 0x0E, 0x0E, 0x00}, {0x00, 0x04, 0x0E, 0x04, 0x00}, {0x1B, 0x1B, 0x00, 0x1B, 0x1B},
    {0x10, 0x10, 0x10, 0x10, 0x1F}, {0x1F, 0x01, 0x01, 0x01, 0x01}, {0x1F, 0x10, 0x10, 0x10, 0x10},
    {0x01, 0x01, 0x01, 0x01, 0x1F}, {0x15, 0x00, 0x15, 0x00, 0x15}, {0x0A, 0x15, 0x0A, 0x15, 0x0A},
    {0x14, 0x1E, 0x1F, 0x1E, 0x14}, {0x05, 0x0F, 0x1F, 0x0F, 0x05}, {0x1F, 0x00, 0x1F, 0x00, 0x1F},
    {0x15, 0x15, 0x15, 0x15, 0x15}, {0x04, 0x0A, 0x11, 0x0A, 0x04},
};
}  // namespace

// Null for k outside 0 to 25. OnDraw reads the rows without a test because it asks for markers
// that SetText took from a capital letter, which are in range.
const uint8_t* KepPositionMarker(int k) {
    CVrxTraceScope trace(kFileId, 4);
    return k >= 0 && k < 26 ? kMarkers[k] : nullptr;
}

CKepPositionCtrl::CKepPositionCtrl(int32_t value, QWidget* parent) : CKepCtrl(parent), value_(value) {
    CVrxTraceScope trace(kFileId, 5);
    SetText("");
}

bool CKepPositionCtrl::CreateFromItem(QWidget* parent, int itemId) {
    CVrxTraceScope trace(kFileId, 1);
    SetText("");
    return ReplaceItem(parent, itemId);
}

void CKepPositionCtrl::SetColors(KepColor text, KepColor background) {
    CVrxTraceScope trace(kFileId, 6);
    textColor_ = text;
    background_ = background;
    update();
}

void CKepPositionCtrl::SetTextFont(const KepLogFont& font, bool redraw) {
    CVrxTraceScope trace(kFileId, 7);
    font_ = font;
    hasFont_ = true;
    if (redraw)
        update();
}

void CKepPositionCtrl::SetText(const std::string& text) {
    CVrxTraceScope trace(kFileId, 2);
    items_.clear();
    markers_.clear();
    // An empty text still makes one empty item without a marker, and a text ending in a bar gets
    // an empty last item.
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        const std::string field = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // "A12|7" gives the items "12" and "7" with the markers 0 and -1; the letter itself is not
        // shown.
        if (!field.empty() && field[0] >= 'A' && field[0] <= 'Z') {
            items_.push_back(field.substr(1));
            markers_.push_back(field[0] - 'A');
        } else {
            items_.push_back(field);
            markers_.push_back(-1);
        }
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    update();
}

void CKepPositionCtrl::OnDraw(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 3);
    const KepLogFont old = hasFont_ ? dc.SelectFont(font_) : dc.GetFont();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(textColor_);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    // Measured after the font is selected, so the line is centred by the height it is drawn with.
    const int32_t h = dc.GetTextExtent("0").cy;
    dc.FillSolidRect(KepRect{0, 0, width(), height()}, background_);
    std::vector<int32_t> widths;
    int32_t total = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const int32_t w = dc.GetTextExtent(items_[i]).cx;
        widths.push_back(w);
        total += markers_[i] >= 0 ? std::max(w, 13) : w;
    }
    // When the items are wider than the control, x is negative and both ends are cut about
    // equally.
    int32_t x = (width() - total) / 2;
    const int32_t y = (height() - h) / 2;
    for (size_t i = 0; i < items_.size(); ++i) {
        const int32_t w = widths[i];
        const bool marked = markers_[i] >= 0;
        const int32_t slot = marked ? std::max(w, 13) : w;
        // A marked item takes at least 13 pixels. Text 7 wide is moved in by 3 to stand in the
        // middle, and the 5 pixel marker starts at 4, the middle of the same slot.
        const int32_t dx = marked && w < 13 ? (13 - w) / 2 : 0;
        dc.TextOut(x + dx, y, items_[i]);
        if (marked) {
            // The marker's set pixels take the text colour; the rest stays as it is.
            const int32_t mx = slot == 13 ? x + 4 : x + (w - 5) / 2;
            // Without text the marker sits lower, its top 8 pixels above the end of the text line;
            // with text it starts 3 pixels below the line's top.
            const int32_t my = items_[i].empty() ? y + h - 8 : y + 3;
            const uint8_t* rows = KepPositionMarker(markers_[i]);
            for (int ry = 0; ry < 5; ++ry) {
                for (int rx = 0; rx < 5; ++rx) {
                    if ((rows[ry] >> (4 - rx)) & 1)
                        dc.SetPixel(mx + rx, my + ry, textColor_);
                }
            }
        }
        x += slot;
    }
    // The DC belongs to the caller, so a font selected here is taken out again.
    if (hasFont_)
        dc.SelectFont(old);
}
