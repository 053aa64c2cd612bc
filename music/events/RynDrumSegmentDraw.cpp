/*
 * Draws the preview of a drum cell with one line per kit row, building the kit index from the
 * context's part setting on each call and placing every beat by the row of its pitch.
 */
#include "common/VrxTraceScope.h"
#include "music/events/RynDrumSegment.h"
#include "music/events/RynRowPreview.h"
#include "music/theory/RynDrumKitIndex.h"

namespace {
constexpr uint16_t kFileId = 2051;
}  // namespace

void CRynDrumSegment::DrawPreview(const RynCellRunContext& context) const {
    CVrxTraceScope trace(kFileId, 60);
    // Only a cell holding its own events draws itself; otherwise the context supplies the content,
    // possibly none.
    const CRynSegment* source = GetFillMode() == kFillEvents ? this : context.content;
    const KepColor color = GetFillMode() == kFillEvents ? context.ownColor : context.repeatColor;
    if (source == nullptr || source->GetCount() == 0) return;
    CRynDrumKitIndex kit;
    kit.Build(context.partSetting, nullptr);
    RynDrawRowEvents(context, *this, *source, kit.GetCount(), color,
                     [&](const CRynSegmentEvent& beat) { return int(kit.GetRow(beat.GetPitch())); });
}
