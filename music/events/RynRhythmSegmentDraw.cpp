/*
 * Draws the preview of a rhythm cell as one filled quadrilateral per audible hit, placed by time
 * from left to right and by tone range from top to bottom, with strummed hits slanted. The hits
 * come from the cell itself or from the content named by the context, and the part setting
 * supplies the number of tones that fixes the vertical scale.
 */
#include <algorithm>

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepQuadril.h"
#include "music/events/ChordHitTiming.h"
#include "music/events/RynCellPreview.h"
#include "music/events/RynRhythmSegment.h"

namespace {
constexpr uint16_t kFileId = 2049;
}  // namespace

void CRynRhythmSegment::DrawPreview(const RynCellRunContext& context) const {
    CVrxTraceScope trace(kFileId, 60);
    const CRynSegment* source = GetFillMode() == kFillEvents ? this : context.content;
    const KepColor color = GetFillMode() == kFillEvents ? context.ownColor : context.repeatColor;
    // This check comes before the one on the part setting, so a cell with nothing to draw returns
    // without an assertion.
    if (source == nullptr || source->GetCount() == 0) return;
    if (context.partSetting == nullptr || context.partSetting->GetType() != RYN_SEG_CHORD_RANGE) {
        AssertFail(623);
        return;
    }
    const int32_t voices = int32_t(context.partSetting->GetDword(0));
    if (voices <= 0) return;
    KepDC& dc = *context.dc;
    RynPreviewScope scope(context);
    KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, color});
    KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(color));
    const KepPen backPen{PS_SOLID, 1, context.backColor};
    const KepPen colorPen{PS_SOLID, 1, color};
    const int32_t top0 = context.segment.top;
    const int32_t usable = context.segment.Height() - 1;
    const int32_t minimum = std::max(1, usable / (voices + 2) - 1);
    const int32_t length = GetLength();
    const int32_t width = context.segment.Width();
    RynForEachTiled(context, *this, *source, [&](const CRynSegmentEvent& hit, int32_t tick) {
        if (hit.GetVelocity() <= 0) return;
        const int32_t high = hit.GetHighTone();
        const int32_t low = hit.GetLowTone();
        // A hit that reaches above the available tones is left out whole, not clipped.
        if (high >= voices) return;
        int32_t x1 = 0, x2 = 0;
        RynEventExtent(context, length, tick, hit.GetDuration(), x1, x2);
        // The height is divided into voices + 2 rows, which leaves one row free above and below.
        // With usable 60 and 4 voices a row is 10 pixels, and a hit on tones 0 to 3 runs from 10
        // to 50.
        int32_t top = top0 + std::max(minimum, MulDiv(voices - high, usable, voices + 2));
        int32_t bottom = top0 + std::min(usable - minimum, std::max(minimum, MulDiv(voices - low + 1, usable, voices + 2)));
        bottom = std::max(bottom, top + 1);
        int32_t r = 0, s = 0;
        if (hit.GetAttachedKernel()->GetType() == RYN_SEG_STRUM_CHORD) {
            const int32_t tones = high - low + 1;
            r = MulDiv(tones * hit.GetTiming(), width, length);
            s = IsLongStrum(hit.GetTiming(), hit.GetDuration(), tones) ? r : 0;
        }
        CKepQuadril shape;
        // Taking off r / 2 and adding r keeps the whole slant for odd values: r = 5 puts the top
        // corner 3 pixels right and the bottom corner 2 pixels left of x1. The right edge stays
        // upright while s is 0.
        shape.SetCorners(x1 - r / 2 + r, top, x2 - s / 2 + s, top, x2 - s / 2, bottom, x1 - r / 2, bottom);
        shape.EnsureMinWidth(3);
        dc.SelectPen(colorPen);
        dc.Polygon(shape.GetCorners(), 4);
        // The left edge again, one pixel further left, parts adjacent hits.
        KepPoint topLeft = shape.GetCorner(1);
        KepPoint bottomLeft = shape.GetCorner(7);
        dc.SelectPen(backPen);
        if (bottomLeft.x < topLeft.x) {
            dc.MoveTo(bottomLeft.x - 1, bottomLeft.y);
            dc.LineTo(topLeft.x - 1, topLeft.y);
        } else {
            dc.MoveTo(topLeft.x - 1, topLeft.y);
            dc.LineTo(bottomLeft.x - 1, bottomLeft.y);
        }
    });
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}
