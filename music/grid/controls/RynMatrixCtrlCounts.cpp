// The chooser's per-cell counts: which patterns a host marks, as numbers or dots.
#include "music/grid/controls/RynMatrixCtrl.h"

#include "framework/app/KepApp.h"
#include "framework/foundation/KepValueMap.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/theory/RynPattern.h"
#include "platform/gdi/KepDC.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/ui/VrxApp.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <string>

namespace {
constexpr uint16_t kFileId = 3136;
}  // namespace

// The grid is rebuilt from scratch on each call. Weights pass through marks_, so only patterns
// that have a row in the chooser reach counts_.
void CRynMatrixCtrl::SetCellCounts(const CKepValueMap* counts, bool dotsMode, uint32_t reference,
                                   uint16_t countColour, uint16_t matchColour)
{
    CVrxTraceScope trace(kFileId, 6);
    // The marks grid takes the weights of the cells its rows hold.
    marks_.SetValues(counts);
    // Zero weights are skipped below, so without this clear a cell marked by an earlier call would
    // keep its old count.
    counts_.clear();
    // Keys hold the row as the chooser numbers it, one above the index in marks_ because row 0 is
    // the headings, and the pitch class rather than the column, so they stay valid when the note
    // order changes.
    for (int row = 0; row < marks_.GetRowCount(); ++row)
        for (int pitchClass = 1; pitchClass <= 12; ++pitchClass)
            if (const uint16_t count = marks_.GetCell(row, pitchClass); count != 0)
                counts_[{row + 1, pitchClass}] = count;
    // A null map also resets the mode, reference and colours, whatever the other arguments say.
    const bool given = counts != nullptr;
    dotsMode_ = given && dotsMode;
    reference_ = given ? reference : 0;
    countColour_ = given ? countColour : 0;
    matchColour_ = given ? matchColour : 0;
    update();
}

int32_t CRynMatrixCtrl::GetCellCount(const RynMatrixCell& cell) const
{
    CVrxTraceScope trace(kFileId, 7);
    // The cell's column is turned into a pitch class to match the keys. Using find keeps a lookup
    // from adding empty entries.
    const auto it = counts_.find({cell.row, PitchClassOfColumn(cell.column)});
    return it != counts_.end() ? it->second : 0;
}

KepColor CRynMatrixCtrl::ElementColour(uint16_t id, KepColor fallback) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (id == 0)
        return fallback;
    // Settings given to this control win over those of the application's store, and each step to
    // the store may yield null.
    const CKepDisplaySettings* display = display_;
    if (display == nullptr)
        if (CKepApp* app = KepGetApp())
            if (const auto* store = app->GetSettingsStore())
                display = store->GetDisplaySettings();
    // Without display settings the chooser's own indicator colour stands in.
    return display != nullptr ? display->GetColor(id) : Element(204, 208);
}

void CRynMatrixCtrl::DrawCounts(KepDC& dc, KepColor background)
{
    CVrxTraceScope trace(kFileId, 9);
    // A disabled chooser keeps its counts but does not paint them.
    if (counts_.empty() || !isEnabled())
        return;
    const KepColor countColour = ElementColour(countColour_, background);
    // A match colour of 0 falls back to the count colour, so matches then differ by size alone.
    const KepColor matchColour = ElementColour(matchColour_ != 0 ? matchColour_ : countColour_, background);
    const int h = rowHeight_;
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    dc.SelectFont(fitFonts_ ? valueFont_ : KepLogFontOf(VrxGetAppFont(false, true)));
    for (const auto& [cellKey, count] : counts_) {
        const int row = cellKey.first;
        if (count == 0 || row < top_)
            continue;
        int column = 0;
        // Searches for the column that shows this pitch class under the current note order.
        for (int c = 1; c <= 12 && column == 0; ++c)
            if (PitchClassOfColumn(c) == cellKey.second)
                column = c;
        const KepRect r = GetCellRect({column, row});
        if (r.top >= height())
            continue;
        // Rows are placed relative to the first visible one, below a heading line of one row
        // height. With top_ 3, row 5 and height 18, i is 2 and the square's centre is at 3 * 18 +
        // 9 + 2 = 65.
        const int i = row - top_;
        const int middle = (r.left + r.right) / 2;
        if (dotsMode_) {
            const bool match = RynPatternFitsFilter(CellToPattern({column, row}), reference_);
            const int half = match ? 4 : 3;
            const int y = (i + 1) * h + h / 2 + 2;
            dc.FillSolidRect({middle - half, y - half, middle + half, y + half}, match ? matchColour : countColour);
        } else {
            // White is for the filled chosen cell; in box style the cell is only outlined, so the
            // number keeps its colour.
            const bool chosen = !boxStyle_ && chosen_.column == column && chosen_.row == row;
            dc.SetTextColor(chosen ? KepColor(0xFFFFFF) : countColour);
            dc.TextOut(middle, (i + 1) * h + 3, std::to_string(count));
        }
    }
    // Puts back left alignment for whatever is drawn next on this dc.
    dc.SetTextAlign(TA_LEFT | TA_TOP);
}
