#pragma once
#include <vector>

#include "music/events/RynCellDrawing.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"

// The steps that every kind's cell preview shares: the clip, the time window of the run,
// the tiling of a shorter source over it and the horizontal extent of one event.
class RynPreviewScope {
public:
    explicit RynPreviewScope(const RynCellRunContext& context);
    ~RynPreviewScope();
    RynPreviewScope(const RynPreviewScope&) = delete;
    RynPreviewScope& operator=(const RynPreviewScope&) = delete;
    const KepRect& Clip() const { return m_clip; }

private:
    KepDC& m_dc;
    int m_saved;
    KepRect m_clip;
};

// Calls draw(event, tick, duration) for each event of source that reaches the run's time
// window, with the tick moved into the tile it is drawn in. own is the segment whose
// length maps ticks onto the segment rectangle.
template <typename Draw>
void RynForEachTiled(const RynCellRunContext& context, const CRynSegment& own, const CRynSegment& source, Draw draw) {
    const int32_t length = own.GetLength();
    const int32_t width = context.segment.Width();
    const int32_t tileLength = source.GetLength();
    if (length <= 0 || width <= 0 || tileLength <= 0) return;
    const int32_t t0 = MulDiv(context.run.left - context.segment.left, length, width);
    const int32_t t1 = MulDiv(context.run.right - context.segment.left, length, width);
    std::vector<int> indices;
    CRynSegmentEvent event;
    for (int32_t a = t0 - t0 % tileLength; a < t1; a += tileLength) {
        source.GetIndicesReaching(indices, t0 - a, t1 - a);
        for (int index : indices) {
            event.AttachKernel(source.GetEvent(index));
            draw(event, source.GetTime(index) + a);
        }
    }
}

// x1..x2 of an event at a tick (already tiled) lasting duration ticks; at least one pixel.
void RynEventExtent(const RynCellRunContext& context, int32_t length, int32_t tick, int32_t duration, int32_t& x1,
                    int32_t& x2);

// The font of a run's labels at a height and weight.
KepLogFont RynLabelFont(const KepLogFont& base, int32_t height, int32_t weight);

// The chord label's normal and bold fonts, made from a base font at a height and kept for
// the process until the base font or the height changes.
struct RynChordFonts {
    KepLogFont base;
    int32_t height = 0;
    KepLogFont normal;
    KepLogFont bold;
};
const RynChordFonts& RynSetChordFonts(const KepLogFont& base, int32_t height);

// The scale label's font (weight 400) made from a base font at a height, kept for the
// process until the base font or the height changes.
const KepLogFont& RynSetScaleFont(const KepLogFont& base, int32_t height);

// The autostyle mark's font: the interface font at a height, kept for the process until
// the height or the interface face changes.
const KepLogFont& RynSetFillMarkFont(int32_t height);

// DrawText flags of song texts: one line, vertically centred, drawn as they are.
constexpr uint32_t kRynLabelFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_NOCLIP;
