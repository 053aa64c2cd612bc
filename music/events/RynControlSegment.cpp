/*
 * Reads and edits the one-bar cell of the control track. Loading lets the base class parse the
 * text, then drops or corrects events in a single pass, and last compares the bar of the time
 * signature with the segment length. Editing clears a whole kind before it inserts, so the
 * replaced kind is left with one event at most.
 */
#include "music/events/RynControlSegment.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "music/basics/NoteSpelling.h"

namespace {
constexpr uint16_t kFileId = 2045;

constexpr uint32_t kKinds[] = {CRynControlSegment::kTimeSig, CRynControlSegment::kTempoChange,
                               CRynControlSegment::kVolumeChange, CRynControlSegment::kSectionMarker};

// A change jumps (mode 0, to its start factor), ramps (mode 1, to its end factor) or both
// (mode 2); whatever plays, and the factor it leaves in force, must be there.
bool ChangeCanPlay(const CKepEventKernel& change) {
    CVrxTraceScope trace(kFileId, 5);
    const uint8_t mode = change.GetByte(0);
    if (mode > 2)
        return false;
    return (mode == 1 || change.GetLong(1) != KEP_NONE) && (mode == 0 || change.GetLong(2) != KEP_NONE);
}
}  // namespace

void CRynControlSegment::GetEventKindAt(int index, uint32_t& kind, int& iconId) const {
    CVrxTraceScope trace(kFileId, 1);
    iconId = 0;
    if (index < 0 || index >= GetEventKindCount()) {
        AssertFail(1);
        kind = 0;
        return;
    }
    kind = kKinds[index];
}

void CRynControlSegment::ReplaceEvent(uint32_t kind, const CKepEventKernel* record) {
    CVrxTraceScope trace(kFileId, 2);
    // Each removal shifts the later indices, so the search starts again at 0 until no event of the
    // kind is left.
    for (int i = FindType(kind, 0, true); i != KEP_NONE; i = FindType(kind, 0, true))
        RemoveAt(i);
    if (record != nullptr)
        Insert(0, record, false);
}

bool CRynControlSegment::FromText(int& dropped, std::string_view text) {
    CVrxTraceScope trace(kFileId, 3);
    if (!CRynSegment::FromText(dropped, text))
        return false;
    // The index moves on only past an event that stays; after a removal the next event has slid
    // into the same place.
    for (int i = 0; i < GetCount();) {
        const CKepEventKernel& event = *GetEvent(i);
        const uint32_t kind = event.GetType();
        const bool change = kind == kTempoChange || kind == kVolumeChange;
        if (GetTime(i) != 0 || (change && !ChangeCanPlay(event))) {
            RemoveAt(i);
            ++dropped;
            continue;
        }
        if (kind == kTempoChange) {
            // The limit is applied to a copy, and the segment is written only when the copy
            // differs. A factor of 100000 becomes 250000; an unset factor stays unset, as the mode
            // does not need it.
            CKepEventKernel held(event);
            for (int value = 1; value <= 2; ++value)
                if (held.GetLong(value) != KEP_NONE && held.GetLong(value) < kSlowestTempoFactor)
                    held.SetLong(value, kSlowestTempoFactor);
            if (!held.IsEqual(event))
                SetAt(i, &held);
        } else if (kind == kSectionMarker && event.GetWord(1) != 0 && FindKey(event.GetWord(1)) == KEP_NONE) {
            // A key that is no major key reads as none; the marker keeps its substyle and label.
            CKepEventKernel keyless(event);
            keyless.SetWord(1, 0);
            SetAt(i, &keyless);
        }
        ++i;
    }
    // Searched after the pass, so a time signature away from tick 0 is already dropped and cannot
    // satisfy the check. A false answer here leaves the remaining events in the segment.
    const int index = FindType(kTimeSig, 0, true);
    if (index == KEP_NONE)
        return false;
    const uint16_t timeSig = GetEvent(index)->GetWord(0);
    return GetBarTicks(timeSig, GetResolution()) == GetLength();
}

CRynSegment* CRynControlSegment::CreateObject() {
    CVrxTraceScope trace(kFileId, 4);
    return new CRynControlSegment;
}
