/*
 * Paints an upright piano keyboard beside the pitch rows, lowest pitch at the bottom. The order of
 * painting matters: white keys come first and spread into the rows of their black neighbours,
 * black keys then cover the middle of those rows, and last the two ends are trimmed and middle C
 * is marked with a dot. Highlighted rows get the layout's light colour in place of the usual key
 * colour.
 */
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
    // The pitch must not be negative, since % keeps the sign. 61 gives 1, a black key; 60 gives 0,
    // a white one.
    switch (pitch % 12) {
    case 1: case 3: case 6: case 8: case 10:
        return true;
    default:
        return false;
    }
}

// White keys whose key reaches half a row above their own row (C, D, F, G, A) or below it
// (D, E, G, A, B).
bool ReachesUp(int pitch)
{
    CVrxTraceScope trace(kFileId, 4);
    const int note = pitch % 12;
    // E (4) and B (11) have a white key directly above them, so there is no black row to share.
    return !IsBlack(pitch) && note != 4 && note != 11;
}

bool ReachesDown(int pitch)
{
    CVrxTraceScope trace(kFileId, 5);
    const int note = pitch % 12;
    // C (0) and F (5) have a white key directly below them.
    return !IsBlack(pitch) && note != 0 && note != 5;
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
    // The strip is filled before the checks, so it is blank rather than stale when there is
    // nothing to draw.
    dc.FillSolidRect(rect, back);
    if (layout_ == nullptr || !layout_->IsValid() || layout_->GetRows() == 0 || layout_->GetRowBytes().empty())
        return;
    const CRynSegmentLayout& l = *layout_;
    const int32_t rows = l.GetRows();
    const int32_t rh = l.GetRowHeight();
    const int32_t w = width();
    // Only the lowest row's pitch is read; the rows are taken to rise by one semitone each.
    const int lowest = l.GetRowBytes()[0];
    const int32_t bottomRow = l.ViewYToRow(rect.bottom - 1, scrollY);
    const int32_t topRow = l.ViewYToRow(rect.top, scrollY);
    // The range is widened beyond the rectangle because keys of rows outside it can reach into it.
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
        // The extra pixel at the bottom lets adjoining keys share one outline instead of drawing a
        // double line.
        KepRect key{0, y - rh, w, y + 1};
        if (ReachesUp(pitch))
            key.top -= rh / 2;
        if (ReachesDown(pitch))
            key.bottom += rh - rh / 2;
        dc.SelectBrush(KepBrush::Solid(IsRowHighlighted(row) ? l.GetLightFore() : GetStandardColor(15)));
        dc.Rectangle(key);
    }
    const int32_t blackRight = w * 70 / 100;
    for (int32_t row = first; row <= last; ++row) {
        const int pitch = lowest + row;
        if (!IsBlack(pitch))
            continue;
        const int32_t y = l.RowToViewY(row, scrollY);
        const KepRect key{0, y - rh, blackRight, y};
        const bool lit = IsRowHighlighted(row);
        dc.SelectBrush(KepBrush::Solid(lit ? l.GetLightFore() : GetStandardColor(0)));
        dc.Rectangle(key);
        // Rows under 5 pixels high give s = 0 and get no shading; highlighted keys stay flat as
        // well.
        const int32_t s = rh / 5;
        if (!lit && s > 0) {
            const KepColor shade = GetStandardColor(7);
            dc.FillSolidRect(KepRect{key.left + 1, key.bottom - 1 - s, key.right - 1, key.bottom - 1}, shade);
            // The shaded columns run from the right edge inwards, each one pixel shorter at both
            // ends than the one before, which gives a slanted bevel.
            for (int32_t i = 0; i < s; ++i)
                dc.FillSolidRect(KepRect{key.right - 2 - i, key.top + i + 1, key.right - 1 - i, key.bottom - i - 1},
                                 shade);
        }
    }
    // The keyboard's ends: the half of an end key beyond the rows is cut back to the width of
    // a black key and closed by an edge.
    const int32_t edge = blackRight - 1;
    // This is needed only when the lowest row is being repainted and its key hangs below the grid.
    if (first == 0 && ReachesDown(lowest)) {
        const int32_t y = l.RowToViewY(0, scrollY);
        const int32_t bottom = y + rh - rh / 2;
        dc.FillSolidRect(KepRect{0, y + 1, edge, bottom + 1}, back);
        dc.MoveTo(0, y);
        dc.LineTo(edge, y);
        // GDI leaves out the last point of a line, so the target lies one pixel past the edge
        // wanted; the upper end below uses top - 1 for the same reason.
        dc.LineTo(edge, bottom + 1);
    }
    if (last == rows - 1 && ReachesUp(lowest + rows - 1)) {
        const int32_t y = l.RowToViewY(rows, scrollY);
        const int32_t top = y - rh / 2;
        dc.FillSolidRect(KepRect{0, top, edge, y}, back);
        dc.MoveTo(0, y);
        dc.LineTo(edge, y);
        dc.LineTo(edge, top - 1);
    }
    if (60 >= lowest && 60 < lowest + rows) {
        // The dot's diameter follows the row height within 3 to 8 pixels: a height of 7 gives 5, a
        // height of 14 would give 10 and is held at 8.
        const int32_t d = std::clamp(rh * 5 / 7, 3, 8);
        const int32_t bottom = l.RowToViewY(60 - lowest, scrollY) - (3 * rh - 2 * d) / 5;
        dc.SelectBrush(KepBrush::Solid(0x000000));
        dc.Ellipse(KepRect{w - d / 2 - d, bottom - d, w - d / 2, bottom});
    }
}
