/*
 * Keeps the chord cells' custom voicings in step with the voicing setting and feeds chords to an
 * inverter for other code. A part change of the voicing type leads to Revoice, which swaps altered
 * copies into the array and returns the range that changed. The track itself renders as empty.
 */
#include "music/tracks/RynChordArray.h"

#include "common/VrxTraceScope.h"
#include "music/events/RynChordSegment.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynMusicTrack.h"

namespace {
constexpr uint16_t kFileId = 2143;
constexpr uint32_t kVoicingSetting = 0x31050000;
}  // namespace

std::unique_ptr<CRynMusicTrack> CRynChordArray::Render(const RynRenderRequest& request) const {
    CVrxTraceScope trace(kFileId, 5);
    return RenderEmpty(request);
}

KepRange CRynChordArray::ApplyPartChange(const CKepEventKernel* setting, bool, const CRynFormulaSettings* formulas) {
    CVrxTraceScope trace(kFileId, 6);
    if (formulas == nullptr || setting == nullptr || setting->GetType() != kVoicingSetting)
        return KepNoneRange;
    return Revoice(false, *formulas, setting);
}

void CRynChordArray::VoiceChords(CRynInverter& inverter, int count, const CRynFormulaSettings& formulas,
                                 const CKepEventKernel* voicingSetting) const {
    CVrxTraceScope trace(kFileId, 1);
    inverter.Setup(&formulas, voicingSetting);
    // A count beyond the end of the track is cut off at the last cell.
    for (int i = 0; i < count && i < GetCount(); ++i) {
        const CRynSegment& cell = *GetAt(i);
        if (cell.GetFillMode() == CRynSegment::kFillRepeat)
            continue;
        // An empty cell is passed on as null rather than skipped, so the inverter is told about it
        // as well.
        inverter.VoiceChord(cell.IsEmpty() ? nullptr : cell.GetEvent(0));
    }
}

KepRange CRynChordArray::Revoice(bool checkOnly, const CRynFormulaSettings& formulas,
                                 const CKepEventKernel* voicingSetting) {
    CVrxTraceScope trace(kFileId, 2);
    KepRange changed = KepNoneRange;
    CRynInverter inverter;
    inverter.Setup(&formulas, voicingSetting);
    for (int i = 0; i < GetCount(); ++i) {
        auto* cell = dynamic_cast<CRynChordSegment*>(GetAt(i));
        if (cell == nullptr)
            continue;
        const int chord = cell->FindType(CRynChordSegment::kChord, 0, true);
        if (chord == KEP_NONE)
            continue;
        const CKepEventKernel* event = cell->GetEvent(chord);
        // The event's data holds the custom voicing; a chord without data has none to renew.
        if (event->GetDataSize() == 0)
            continue;
        // A voicing that already has the right number of pitches keeps them, even if the setting
        // changed in other ways.
        if (event->GetDataSize() == inverter.GetVoiceCount())
            continue;
        // The repeat range is used instead of the cell's own, because cells that repeat this chord
        // are affected too.
        changed.Union(GetRepeatRange(i));
        if (checkOnly)
            return changed;
        inverter.VoiceChord(event);
        // The change goes into a copy that SetAt then puts in place, so the stored cell is not
        // edited directly.
        auto copy = CreateSegment();
        copy->Copy(*cell, true);
        static_cast<CRynChordSegment*>(copy.get())->SetVoicing(&inverter.GetVoicing());
        SetAt(i, *copy);
    }
    return changed;
}
