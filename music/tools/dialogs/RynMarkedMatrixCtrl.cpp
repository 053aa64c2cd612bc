/*
 * Copies a pattern-to-weight map in SetMarks and paints it over the base matrix in OnDraw. OnDraw
 * lets the base class draw the cells first, then turns each cell back into its pattern and looks
 * that up in the copy. A weight of 0 counts as no mark, which is also what GetMark returns for a
 * pattern that is not in the map.
 */
#include "music/tools/dialogs/RynMarkedMatrixCtrl.h"

#include "framework/foundation/KepValueMap.h"
#include "music/theory/RynPattern.h"
#include "common/VrxTraceScope.h"

#include <string>

namespace {
constexpr uint16_t kFileId = 2280;
}  // namespace

void CRynMarkedMatrixCtrl::SetMarks(const CKepValueMap* marks, bool numbers, uint32_t filter, KepColor color,
                                    std::optional<KepColor> second)
{
    CVrxTraceScope trace(kFileId, 1);
    marks_.clear();
    for (int i = 0; marks != nullptr && i < marks->GetCount(); ++i)
        marks_[marks->GetKeyAt(i)] = marks->GetValue(marks->GetKeyAt(i));
    numbers_ = numbers;
    filter_ = filter;
    color_ = color;
    second_ = second;
    update();
}

bool CRynMarkedMatrixCtrl::IsLargeMark(uint32_t pattern) const
{
    CVrxTraceScope trace(kFileId, 4);
    return RynPatternFitsFilter(pattern, filter_);
}

KepColor CRynMarkedMatrixCtrl::GetMarkColor(uint32_t pattern) const
{
    CVrxTraceScope trace(kFileId, 5);
    return IsLargeMark(pattern) && second_.has_value() ? *second_ : color_;
}

int32_t CRynMarkedMatrixCtrl::GetMark(uint32_t pattern) const
{
    CVrxTraceScope trace(kFileId, 2);
    const auto it = marks_.find(pattern);
    return it != marks_.end() ? it->second : 0;
}

void CRynMarkedMatrixCtrl::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 3);
    CRynMatrixCtrl::OnDraw(dc);
    if (marks_.empty())
        return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_CENTER);
    for (int row = 1; row <= GetRowCount(); ++row) {
        for (int column = 1; column <= 12; ++column) {
            const RynMatrixCell cell{column, row};
            const auto it = marks_.find(CellToPattern(cell));
            if (it == marks_.end() || it->second == 0)
                continue;
            const KepRect r = GetCellRect(cell);
            // Cells wholly above or below the control's height are skipped before any drawing.
            if (r.bottom <= 0 || r.top >= height())
                continue;
            if (numbers_) {
                dc.SetTextColor(color_);
                dc.TextOut((r.left + r.right) / 2, r.top + 1, std::to_string(it->second));
                continue;
            }
            const bool large = IsLargeMark(it->first);
            // A cell 20 high gets a square of 10 when large and 5 when small; 2 is the floor, so a
            // mark in a very low cell still shows.
            const int size = std::max(2, (r.bottom - r.top) / (large ? 2 : 4));
            const int cx = (r.left + r.right) / 2;
            const int cy = (r.top + r.bottom) / 2;
            // The far edges are the near edges plus size, which keeps odd sizes whole: size 5
            // around 10 runs from 8 to 13.
            dc.FillSolidRect({cx - size / 2, cy - size / 2, cx - size / 2 + size, cy - size / 2 + size}, GetMarkColor(it->first));
        }
    }
}
