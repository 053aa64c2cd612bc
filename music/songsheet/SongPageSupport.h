#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct KepDrawItemStruct;

// What the song sheet's pages share: lengths in bars as the grid lists them, and meters
// drawn in bold in a grid's value cell and open list.
namespace rynsong {

// "1 Bar", "2 Bars"... with the bar word the options choose.
std::string BarCountText(int32_t bars);
// The counts with their texts; 0 is "(none)".
void FillBarCounts(const std::vector<int32_t>& counts, std::vector<int32_t>& values, std::vector<std::string>& texts);
// The table of allowed meters, after a "(none)" entry of value 0 when asked.
void FillMeters(bool withNone, std::vector<int32_t>& values, std::vector<std::string>& texts);
KepLogFont BoldOf(const KepLogFont& font);
// Draws a meter value or list entry of a grid's owner-drawn row: 0 as "(none)" in the grid's
// font, a meter in bold; selected items in the selection colours, others in display element 217.
void DrawMeterItem(const KepDrawItemStruct& item, const KepLogFont& normal, const KepLogFont& bold);

} // namespace rynsong
