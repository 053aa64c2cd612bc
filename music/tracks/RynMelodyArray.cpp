/*
 * Applies a note range setting to each melody cell of the track and gathers the touched spans into
 * one range; a null setting or one of another type changes nothing.
 */
#include "music/tracks/RynMelodyArray.h"

#include "music/events/RynMelodySegment.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2147;
}  // namespace

KepRange CRynMelodyArray::ApplyPartChange(const CKepEventKernel* setting, bool flag, const CRynFormulaSettings*) {
    CVrxTraceScope trace(kFileId, 2);
    if (setting == nullptr || setting->GetType() != CRynMelodySegment::kNoteRange)
        return KepNoneRange;
    const uint8_t lowest = setting->GetByte(0);
    const uint8_t highest = setting->GetByte(1);
    KepRange changed = KepNoneRange;
    for (int i = 0; i < GetCount(); ++i) {
        CRynMelodySegment* cell = GetMelodySegment(i);
        // The cast yields null for a cell of another type, which is left alone.
        if (cell == nullptr)
            continue;
        KepRange range = cell->FitPitchRange(lowest, highest, flag);
        if (range.IsNone())
            continue;
        // The cell reports its change in its own ticks, so the cell's start is added before the
        // union.
        range.Offset(GetStart(i));
        changed.Union(range);
    }
    return changed;
}

CRynMelodySegment* CRynMelodyArray::GetMelodySegment(int index) const {
    CVrxTraceScope trace(kFileId, 3);
    return dynamic_cast<CRynMelodySegment*>(GetAt(index));
}
