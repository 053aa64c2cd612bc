/*
 * Picks an installed interface face and counts, measures and draws texts with "&" markers.
 * Displayed is the shared step: it strips the markers and notes which characters they mark.
 * Drawing walks the same advances twice, first for the characters and then for the underlines, and
 * puts back the alignment, background mode, pen and brush it changed.
 */
#include "common/VrxFaceText.h"

#include <algorithm>
#include <vector>

#include "common/VrxResourceText.h"

const char* VrxGetUiFaceList() { return "Tahoma|MS Sans Serif|Arial"; }

bool VrxPickInstalledFace(std::string& face, std::string_view list) {
    std::string last;
    while (!list.empty()) {
        size_t bar = list.find('|');
        std::string_view candidate = list.substr(0, bar);
        list = bar == std::string_view::npos ? std::string_view() : list.substr(bar + 1);
        if (candidate.empty()) continue;
        // A Windows face name holds at most 31 characters before its terminator, so the check and
        // the result both use the cut name.
        last.assign(candidate.substr(0, 31));
        if (VrxIsFaceInstalled(last)) {
            face = last;
            return true;
        }
    }
    // A list without a candidate leaves face empty.
    face = last;
    return false;
}

namespace {

// The displayed characters and which of them carry a marker.
std::string Displayed(std::string_view text, std::vector<bool>& marked) {
    // "Save && E&xit" gives "Save & Exit" with only the x marked; a lone "&" at the end is shown.
    // shown and marked stay equally long, as the drawing loops index both.
    std::string shown;
    marked.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            shown.push_back(text[i]);
            marked.push_back(text[i] != '&');
            continue;
        }
        shown.push_back(text[i]);
        marked.push_back(false);
    }
    return shown;
}

}  // namespace

int VrxCountMnemonics(std::string_view text) {
    std::vector<bool> marked;
    return int(text.size() - Displayed(text, marked).size());
}

KepSize VrxGetMnemonicTextExtent(KepDC& dc, std::string_view text) {
    KepSize whole = dc.GetTextExtent(text);
    whole.cx -= VrxCountMnemonics(text) * dc.GetTextExtent("&").cx;
    return whole;
}

void VrxDrawMnemonicText(KepDC& dc, int32_t x, int32_t y, const KepRect& clip, std::string_view text, bool opaque) {
    std::vector<bool> marked;
    const std::string shown = Displayed(text, marked);
    std::vector<int32_t> advances;
    int32_t total = 0;
    for (char c : shown) {
        advances.push_back(dc.GetTextExtent(std::string_view(&c, 1)).cx);
        total += advances.back();
    }
    const uint32_t align = dc.GetTextAlign();
    int32_t left = x;
    // TA_CENTER contains the bit of TA_RIGHT, so it must be tested first and as a whole mask.
    // Clearing it below removes both, and without TA_UPDATECP the given x counts.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= total / 2;
    else if ((align & TA_RIGHT) == TA_RIGHT)
        left -= total;
    // Every character at its own advance from the left end, so that each underline lies under
    // the character it marks however the font would space the whole text.
    const uint32_t oldAlign = dc.SetTextAlign(align & ~uint32_t(TA_CENTER | TA_UPDATECP));
    const int oldMode = dc.SetBkMode(opaque ? OPAQUE : TRANSPARENT);
    // The empty text makes this call fill the whole clip rectangle, even where no character falls.
    if (opaque)
        dc.ExtTextOut(left, y, ETO_OPAQUE | ETO_CLIPPED, &clip, {});
    int32_t at = left;
    for (size_t i = 0; i < shown.size(); ++i) {
        dc.ExtTextOut(at, y, ETO_CLIPPED, &clip, std::string_view(&shown[i], 1));
        at += advances[i];
    }
    dc.SetBkMode(oldMode);
    dc.SetTextAlign(oldAlign);
    if (std::find(marked.begin(), marked.end(), true) == marked.end()) return;

    const KepColor color = dc.GetTextColor();
    KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, color});
    KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(color));
    const int32_t height = dc.GetTextMetrics().tmHeight;
    // A height of 24 gives thickness 2 and a bottom at y + 23.
    const int32_t thickness = std::max(1, height / 12);
    const int32_t bottom = y + height - (height > 14 ? 1 : 0);
    at = left;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (marked[i]) {
            // The underline stops short of the next character: an advance of 30 gives 27, one of 8
            // gives 7, and the smallest length is 2.
            int32_t length = advances[i] - std::max(advances[i] / 10, 1);
            if (length < 3) length = 2;
            dc.Rectangle({at, bottom - thickness, at + length, bottom});
        }
        at += advances[i];
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}
