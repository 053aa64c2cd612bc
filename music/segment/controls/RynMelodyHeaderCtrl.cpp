#include "music/segment/controls/RynSegmentHeaderCtrl.h"

#include "framework/drawing/KepColors.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "platform/gdi/KepSavedDC.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2306;
}  // namespace

namespace {
// Semitones above C that are black keys.
bool IsBlack(int pitch)
{
    CVrxTraceScope trace(kFileId, 1);
    switch (pitch % 12) {
    case 1: case 3: case 6: case 8: case 10:
        return true;
    default:
        return false;
    }
}
} // namespace

CRynMelodyHeaderCtrl::CRynMelodyHeaderCtrl(QWidget* parent)
    : CRynSegmentHeaderCtrl(parent)
{
}

int32_t CRynMelodyHeaderCtrl::RowOverlap() const
{
    CVrxTraceScope trace(kFileId, 2);
    return layout_ != nullptr ? layout_->GetRowHeight() / 2 : 0;
}

void CRynMelodyHeaderCtrl::PaintContent(KepDC& dc, const KepRect& rect, int32_t, int32_t scrollY)
{
    CVrxTraceScope trace(kFileId, 3);
    const KepColor back = layout_ != nullptr ? layout_->GetColour(false) : 0xFFFFFF;
    dc.FillSolidRect(rect, back);
    if (layout_ == nullptr || !layout_->IsValid() || layout_->GetRows() == 0 || layout_->GetRowBytes().empty())
        return;
    const CRynSegmentLayout& l = *layout_;
    const int32_t rows = l.GetRows();
    const int32_t rh = l.GetRowHeight();
    const int32_t w = width();
    const int lowest = l.GetRowBytes()[0];
    const int32_t bottomRow = l.ViewYToRow(rect.bottom - 1, scrollY);
    const int32_t topRow = l.ViewYToRow(rect.top, scrollY);
    const int32_t first = bottomRow == KEP_NONE ? 0 : std::max(bottomRow - 2, 0);
    const int32_t last = topRow == KEP_NONE ? rows - 1 : std::min(topRow + 1, rows - 1);
    const KepSavedDC saved(dc);
    const KepPen pen{PS_SOLID, 1, l.GetLineColour(false)};
    dc.SelectPen(pen);

    // White keys reach half a row into their black neighbours' rows.
    for (int32_t row = first; row <= last; ++row) {
        const int pitch = lowest + row;
        if (IsBlack(pitch))
            continue;
        const int32_t y = l.RowToViewY(row, scrollY);
        KepRect key{0, y - rh, w, y + 1};
        switch (pitch % 12) {
        case 0: case 5: key.top -= rh / 2; break;           // C, F
        case 4: case 11: key.bottom += rh - rh / 2; break;  // E, B
        default: key.top -= rh / 2; key.bottom += rh - rh / 2; break;
        }
        if (row == 0)
            key.bottom = std::min(key.bottom, y + 1);
        if (row == rows - 1)
            key.top = std::max(key.top, y - rh);
        dc.SelectBrush(KepBrush::Solid(IsRowHighlighted(row) ? l.GetLightFore() : GetStandardColor(15)));
        dc.Rectangle(key);
    }
    for (int32_t row = first; row <= last; ++row) {
        const int pitch = lowest + row;
        if (!IsBlack(pitch))
            continue;
        const int32_t y = l.RowToViewY(row, scrollY);
        const KepRect key{0, y - rh, w * 70 / 100, y + 1};
        const bool lit = IsRowHighlighted(row);
        dc.SelectBrush(KepBrush::Solid(lit ? l.GetLightFore() : GetStandardColor(0)));
        dc.Rectangle(key);
        const int32_t s = rh / 5;
        if (!lit && s > 0) {
            const KepColor shade = GetStandardColor(7);
            dc.FillSolidRect(KepRect{key.left + 1, key.bottom - 1 - s, key.right - 1, key.bottom - 1}, shade);
            for (int32_t i = 0; i < s; ++i)
                dc.FillSolidRect(KepRect{key.right - 2 - i, key.top + i + 1, key.right - 1 - i, key.bottom - i - 1},
                                 shade);
        }
    }
    if (60 >= lowest && 60 < lowest + rows) {
        const int32_t d = std::clamp(rh * 5 / 7, 3, 8);
        const int32_t bottom = l.RowToViewY(60 - lowest, scrollY) - (3 * rh - 2 * d) / 5;
        dc.SelectBrush(KepBrush::Solid(0x000000));
        dc.SelectPen(KepPen{PS_SOLID, 1, 0x000000});
        dc.Ellipse(KepRect{w - d / 2 - d, bottom - d, w - d / 2, bottom});
    }
}
