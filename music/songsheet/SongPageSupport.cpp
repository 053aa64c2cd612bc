/*
 * Supplies the texts, values and painting that a grid needs for lengths in bars and for meters.
 * The two fill functions build a value list and a text list side by side: entry i of one belongs
 * to entry i of the other, and the value 0 carries the "none" text. DrawMeterItem paints a single
 * meter with that same text for 0 and the same formatter as FillMeters, so a painted cell and a
 * list entry read alike.
 */
#include "music/songsheet/SongPageSupport.h"

#include "framework/controls/KepDrawItem.h"
#include "music/basics/MusicTime.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/gdi/KepSysColors.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2287;
}  // namespace

namespace {
constexpr int kBarsFormat = 10334;
constexpr int kNoneText = 6144;
constexpr uint16_t kMeterInk = 217;
} // namespace

namespace rynsong {

std::string BarCountText(int32_t bars)
{
    CVrxTraceScope trace(kFileId, 1);
    std::string text = RynDialogText(kBarsFormat);
    // The number takes the place of the first "%d", as in "12 Bars" for 12; a text without that
    // mark comes back with no number in it.
    if (const size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(bars));
    // One bar: the plural's last letter goes.
    if (bars == 1 && !text.empty())
        text.pop_back();
    return text;
}

void FillBarCounts(const std::vector<int32_t>& counts, std::vector<int32_t>& values, std::vector<std::string>& texts)
{
    CVrxTraceScope trace(kFileId, 2);
    // Both lists are emptied before counts is read, so counts must not be the same vector as
    // values.
    values.clear();
    texts.clear();
    for (int32_t count : counts) {
        values.push_back(count);
        texts.push_back(count == 0 ? RynDialogText(kNoneText) : BarCountText(count));
    }
}

void FillMeters(bool withNone, std::vector<int32_t>& values, std::vector<std::string>& texts)
{
    CVrxTraceScope trace(kFileId, 3);
    values.clear();
    texts.clear();
    if (withNone) {
        values.push_back(0);
        texts.push_back(RynDialogText(kNoneText));
    }
    for (int32_t i = 0; i < kRynTimeSigCount; ++i) {
        values.push_back(GetTimeSigAt(i));
        texts.push_back(FormatTimeSig(GetTimeSigAt(i)));
    }
}

// Works on a copy, so the caller's font keeps its weight.
KepLogFont BoldOf(const KepLogFont& font)
{
    CVrxTraceScope trace(kFileId, 4);
    KepLogFont bold = font;
    bold.weight = FW_BOLD;
    return bold;
}

void DrawMeterItem(const KepDrawItemStruct& item, const KepLogFont& normal, const KepLogFont& bold)
{
    CVrxTraceScope trace(kFileId, 5);
    if (item.dc == nullptr)
        return;
    KepDC& dc = *item.dc;
    const KepColor oldText = dc.GetTextColor();
    const KepColor oldBack = dc.GetBkColor();
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const KepLogFont oldFont = dc.GetFont();
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    // An unselected row is filled with the background colour the DC came with, which is why that
    // colour is read before anything is changed.
    dc.FillSolidRect(item.rcItem, selected ? KepGetSysColor(COLOR_HIGHLIGHT) : oldBack);
    dc.SetTextColor(selected ? KepGetSysColor(COLOR_HIGHLIGHTTEXT) : rynpart::DisplayColor(kMeterInk, 0));
    // The value cell of a row without a value stays empty.
    if (item.ctlType != 0) {
        // The row's data holds the meter itself in its low 16 bits, with 0 for none.
        const auto meter = static_cast<uint16_t>(item.itemData);
        dc.SelectFont(meter == 0 ? normal : bold);
        // Half the row's height stays free on both sides: a row 20 high from x 100 to 200 has its
        // text between 110 and 190.
        const int half = (item.rcItem.bottom - item.rcItem.top) / 2;
        KepRect text { item.rcItem.left + half, item.rcItem.top, item.rcItem.right - half, item.rcItem.bottom };
        dc.DrawText(meter == 0 ? RynDialogText(kNoneText) : FormatTimeSig(meter), text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (item.itemState & ODS_FOCUS) {
        dc.SetTextColor(0x000000);
        dc.SetBkColor(0xFFFFFF);
        dc.DrawFocusRect(
            KepRect { item.rcItem.left + 1, item.rcItem.top + 1, item.rcItem.right - 1, item.rcItem.bottom - 1 });
    }
    // The DC is the caller's, so font, mode and colours go back to what was found on entry.
    dc.SelectFont(oldFont);
    dc.SetBkMode(oldMode);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldText);
}

} // namespace rynsong
