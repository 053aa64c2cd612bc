/*
 * Draws a cell whose events sit on numbered rows, with the caller's rowOf turning an event into
 * its row. Silent events and rows outside 0 to rows - 1 are skipped. Row 0 lies at the bottom, and
 * the drawing state changed here is put back at the end.
 */
#pragma once
#include <algorithm>

#include "music/events/RynCellPreview.h"

// The rows of melody and drum cells: events as blocks on their row, rolls as dashes.
template <typename RowOf>
void RynDrawRowEvents(const RynCellRunContext& context, const CRynSegment& own, const CRynSegment& source, int rows,
                      KepColor color, RowOf rowOf) {
    if (rows <= 0) return;
    KepDC& dc = *context.dc;
    RynPreviewScope scope(context);
    KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, color});
    KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(color));
    KepColor oldBk = dc.GetBkColor();
    const int32_t usable = context.segment.Height() + 1 - context.separatorWidth;
    const int32_t rowHeight = std::max((context.separatorWidth + 1) / 2, usable / (rows + 2));
    const int32_t dash = std::max(1, usable / 5);
    RynForEachTiled(context, own, source, [&](const CRynSegmentEvent& event, int32_t tick) {
        if (event.GetVelocity() <= 0) return;
        int row = rowOf(event);
        if (row < 0 || row >= rows) return;
        int32_t x1 = 0, x2 = 0;
        RynEventExtent(context, own.GetLength(), tick, event.GetDuration(), x1, x2);
        // One row stays free at the top and at the bottom. With usable 70 and 5 rows a row is 10
        // pixels, so row 4 starts at 10 and row 0 at 50.
        const int32_t top = context.segment.top +
                            std::min(std::max(rowHeight, MulDiv(rows - row, usable, rows + 2)), usable - 2 * rowHeight);
        const int32_t bottom = top + rowHeight;
        auto block = [&](int32_t left, int32_t right) {
            // A row of one pixel is drawn as a line with the pen selected above.
            if (bottom - top <= 1) {
                dc.MoveTo(left, top);
                dc.LineTo(right, top);
            } else {
                dc.FillSolidRect({left, top, right, bottom}, color);
            }
        };
        const uint32_t kind = event.GetAttachedKernel()->GetType();
        const int32_t k = (x2 - x1) / dash;
        if ((kind == RYN_SEG_NOTE_ROLL || kind == RYN_SEG_DRUM_ROLL) && k > 1) {
            // Each dash fills the first half of its step. A roll 70 pixels wide with dash 14 gives
            // 5 steps, the first drawn from 0 to 7. Computing both ends from the full width keeps
            // rounding errors from adding up.
            for (int32_t j = 0; j < k; ++j)
                block(x1 + MulDiv(x2 - x1, j, k), x1 + MulDiv(x2 - x1, 2 * j + 1, 2 * k));
        } else {
            block(x1, x2);
        }
    });
    dc.SetBkColor(oldBk);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}
