/*
 * Refits the chord-rhythm cells when the part's voicing setting changes and reports which ticks
 * changed. Any other setting, or none, leaves the cells alone and gives KepNoneRange, and a cell
 * that is not a CRynRhythmSegment is skipped.
 */
#include "music/tracks/RynRhythmArray.h"

#include "music/events/RynRhythmSegment.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2145;
}  // namespace

namespace {
constexpr uint32_t kVoicingSetting = 0x31050000;
}  // namespace

KepRange CRynRhythmArray::ApplyPartChange(const CKepEventKernel* setting, bool flag, const CRynFormulaSettings*) {
    CVrxTraceScope trace(kFileId, 2);
    if (setting == nullptr || setting->GetType() != kVoicingSetting)
        return KepNoneRange;
    const int32_t voices = setting->GetLong(0);
    KepRange changed = KepNoneRange;
    for (int i = 0; i < GetCount(); ++i) {
        CRynRhythmSegment* cell = GetRhythmSegment(i);
        if (cell == nullptr)
            continue;
        KepRange range = cell->FitToneRange(voices, flag);
        if (range.IsNone())
            continue;
        // FitToneRange answers in ticks of its own cell: 0-480 in a cell starting at 1920 becomes
        // 1920-2400.
        range.Offset(GetStart(i));
        changed.Union(range);
    }
    return changed;
}

CRynRhythmSegment* CRynRhythmArray::GetRhythmSegment(int index) const {
    CVrxTraceScope trace(kFileId, 3);
    return dynamic_cast<CRynRhythmSegment*>(GetAt(index));
}
