/*
 * Refits the drum segments of a track to a kit built from a setting event and reports, in track
 * ticks, what changed; a null setting or one of another type changes nothing.
 */
#include "music/tracks/RynDrumArray.h"

#include "music/events/RynDrumSegment.h"
#include "music/theory/RynDrumKitIndex.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2148;
}  // namespace

namespace {
constexpr uint32_t kKitSetting = 0x35800000;
}  // namespace

KepRange CRynDrumArray::ApplyPartChange(const CKepEventKernel* setting, bool flag, const CRynFormulaSettings*) {
    CVrxTraceScope trace(kFileId, 2);
    if (setting == nullptr || setting->GetType() != kKitSetting)
        return KepNoneRange;
    CRynDrumKitIndex kit;
    kit.Build(setting, nullptr);
    KepRange changed = KepNoneRange;
    for (int i = 0; i < GetCount(); ++i) {
        CRynDrumSegment* cell = GetDrumSegment(i);
        if (cell == nullptr)
            continue;
        KepRange range = cell->FitKit(&kit, flag);
        if (range.IsNone())
            continue;
        // FitKit reports ticks counted from the segment's own start, so the range is moved to
        // track ticks before it joins the others.
        range.Offset(GetStart(i));
        changed.Union(range);
    }
    return changed;
}

CRynDrumSegment* CRynDrumArray::GetDrumSegment(int index) const {
    CVrxTraceScope trace(kFileId, 3);
    return dynamic_cast<CRynDrumSegment*>(GetAt(index));
}
