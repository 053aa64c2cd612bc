/*
 * Gives a repeating or autostyled segment its own events: the matching rendering from the
 * placement is copied in, and the fill mode is switched afterwards.
 */
#include "music/segment/model/RynFillTakeOver.h"

#include "music/events/RynSegment.h"
#include "common/VrxTraceScope.h"

#include <typeinfo>

namespace {
constexpr uint16_t kFileId = 2295;
}  // namespace

bool RynTakeOverFill(CRynSegment& segment, const SegmentPlacement* placement)
{
    CVrxTraceScope trace(kFileId, 1);
    const uint16_t mode = segment.GetFillMode();
    if (mode != CRynSegment::kFillRepeat && mode != CRynSegment::kFillAutostyle)
        return false;
    const CKepEventArray* source = nullptr;
    if (placement != nullptr)
        source = mode == CRynSegment::kFillAutostyle ? placement->autostyleSource : placement->repeatSource;
    const auto* played = dynamic_cast<const CRynSegment*>(source);
    // Only a rendering of exactly the segment's own class is copied, and never the segment onto
    // itself. With no such source the mode still changes, and the segment keeps the events it
    // already holds.
    if (played != nullptr && played != &segment && typeid(*played) == typeid(segment))
        segment.FillFrom(played, false);
    segment.SetFillMode(CRynSegment::kFillEvents);
    // The taken-over events start unselected: the editor's selection lists only what the user chose.
    for (int i = 0; i < segment.GetCount(); ++i)
        if (segment.TestFlagsAt(i, kSegFlagSelected))
            segment.SetFlagsAt(i, kSegFlagSelected, false);
    return true;
}
