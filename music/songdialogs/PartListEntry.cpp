/*
 * Paints one owner-drawn list row in layers: background, then text, then the focus frame. The
 * font, text colour and background mode found in the device context are put back at the end, as
 * the context is the caller's.
 */
#include "music/songdialogs/PartListEntry.h"

#include "framework/controls/KepDrawItem.h"
#include "platform/gdi/KepDC.h"
#include "platform/gdi/KepSysColors.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2039;
}  // namespace

void RynDrawPartListEntry(const KepDrawItemStruct& item, const std::string& text, const KepLogFont& font,
                          KepColor ink, KepColor back)
{
    CVrxTraceScope trace(kFileId, 1);
    KepDC& dc = *item.dc;
    // Selection overrides both colours passed in, before anything is painted with them.
    if ((item.itemState & ODS_SELECTED) != 0) {
        ink = KepGetSysColor(COLOR_HIGHLIGHTTEXT);
        back = KepGetSysColor(COLOR_HIGHLIGHT);
    }
    const int height = item.rcItem.bottom - item.rcItem.top;
    dc.FillSolidRect(item.rcItem, back);
    const KepLogFont oldFont = dc.SelectFont(font);
    const KepColor oldInk = dc.SetTextColor(ink);
    dc.SetBkColor(back);
    const int oldMode = dc.SetBkMode(OPAQUE);
    // The indent follows the row height: a row 20 pixels high starts its text 10 pixels in.
    KepRect textRect {item.rcItem.left + height / 2, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
    dc.DrawText(text, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Drawn after the text, and one pixel inside the row on each side.
    if ((item.itemState & ODS_FOCUS) != 0) {
        dc.SetTextColor(KepColor(0));
        dc.SetBkColor(KepColor(0xFFFFFF));
        dc.DrawFocusRect({item.rcItem.left + 1, item.rcItem.top + 1, item.rcItem.right - 1, item.rcItem.bottom - 1});
    }
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldInk);
    dc.SelectFont(oldFont);
}
