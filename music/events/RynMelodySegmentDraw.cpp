/*
 * Draws the preview of a melody cell with one row per semitone of the part's note range.
 */
#include "common/VrxTraceScope.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRowPreview.h"

namespace {
constexpr uint16_t kFileId = 2050;
}  // namespace

void CRynMelodySegment::DrawPreview(const RynCellRunContext& context) const {
    CVrxTraceScope trace(kFileId, 60);
    const CRynSegment* source = GetFillMode() == kFillEvents ? this : context.content;
    // Transient content comes from the context too, yet is drawn in the cell's own color.
    const KepColor color =
        GetFillMode() == kFillEvents || GetFillMode() == kFillTransient ? context.ownColor : context.repeatColor;
    if (source == nullptr || source->GetCount() == 0) return;
    if (context.partSetting == nullptr || context.partSetting->GetType() != RYN_SEG_NOTE_RANGE) {
        AssertFail(624);
        return;
    }
    // Both ends count: a range of 48 to 72 gives 25 rows, with pitch 60 on row 12.
    const int lowest = context.partSetting->GetByte(0);
    const int highest = context.partSetting->GetByte(1);
    RynDrawRowEvents(context, *this, *source, highest - lowest + 1, color,
                     [&](const CRynSegmentEvent& note) { return note.GetPitch() - lowest; });
}
