#include "music/tracks/RynRhythmArray.h"

#include "music/events/RynRhythmSegment.h"

namespace {
constexpr uint32_t kVoicingSetting = 0x31050000;
}  // namespace

KepRange CRynRhythmArray::ApplyPartChange(const CKepEventKernel* setting, bool flag, const CRynFormulaSettings*) {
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
        range.Offset(GetStart(i));
        changed.Union(range);
    }
    return changed;
}

CRynRhythmSegment* CRynRhythmArray::GetRhythmSegment(int index) const {
    return dynamic_cast<CRynRhythmSegment*>(GetAt(index));
}
