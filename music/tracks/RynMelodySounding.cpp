// The sounding-note changes of a melody track, for chord extraction.
#include "common/VrxTraceScope.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/theory/RynNoteOffArray.h"
#include "music/theory/RynPitchArray.h"
#include "music/tracks/RynMelodyArray.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2340;

// Removes every copy of the pitch, searching again after each removal because the indexes shift.
void RemovePitch(CRynPitchArray& pitches, uint8_t pitch) {
    CVrxTraceScope trace(kFileId, 2);
    for (int32_t at = pitches.Find(pitch); at != KEP_NONE && at >= 0; at = pitches.Find(pitch))
        pitches.RemoveAt(at);
}
}  // namespace

int32_t CRynMelodyArray::CollectSoundingChanges(const SoundingChange& addChange) const {
    CVrxTraceScope trace(kFileId, 1);
    int32_t last = 0;
    bool any = false;
    CRynPitchArray held;
    CRynPitchArray struck;
    CRynNoteOffArray offs;
    // Reports the position that is being left, once time moves past it. Until then, events at the
    // same tick gather in one change. Afterwards the struck notes count as held.
    const auto advance = [&](int32_t at) {
        if (at == last)
            return;
        struck.Sort();
        addChange(last, held, struck);
        any = true;
        held.MergeSorted(struck, true);
        struck.RemoveAll();
        last = at;
    };
    for (int i = 0; i < GetCount(); ++i) {
        const CRynSegment& cell = *GetAt(i);
        if (cell.IsEmpty() || cell.GetFillMode() != CRynSegment::kFillEvents)
            continue;
        const int32_t start = GetStart(i);
        const int32_t length = cell.GetLength();
        // Notes do not sound across a cell border: each cell starts with nothing held, struck or
        // waiting to end.
        offs.RemoveAll();
        held.RemoveAll();
        struck.RemoveAll();
        int k = cell.FindTime(0);
        while (k < cell.GetCount() || !offs.IsEmpty()) {
            // At equal ticks, note ends go before new events. If 60 lasts from 0 to 480 and 64
            // starts at 480, the change at 480 has 64 struck and nothing held.
            const bool takeOff = !offs.IsEmpty() && (k >= cell.GetCount() || offs.GetFirstTick() <= cell.GetTime(k));
            const int32_t x = std::min(takeOff ? offs.GetFirstTick() : cell.GetTime(k), length);
            advance(start + x);
            // The cell's end has been passed to advance by now; later events and ends are dropped.
            if (x >= length)
                break;
            if (takeOff) {
                const uint8_t pitch = offs.GetFirstPitch();
                RemovePitch(held, pitch);
                RemovePitch(struck, pitch);
                offs.RemoveFirst();
                continue;
            }
            const CKepEventKernel& event = *cell.GetEvent(k++);
            if (!RynIsMelodyNoteKind(event.GetType()))
                continue;
            const int32_t pitch = RynGetValue(event, RYN_ATTR_PITCH);
            if (pitch < 0 || pitch > 127)
                continue;
            const int32_t noteLength = std::min(RynGetDuration(event), length - x);
            // Striking a pitch that still sounds cancels its waiting end, which would otherwise
            // cut the new note short.
            for (int at = offs.FindPitch(uint8_t(pitch)); at != KEP_NONE; at = offs.FindPitch(uint8_t(pitch)))
                offs.RemoveAt(at);
            RemovePitch(held, uint8_t(pitch));
            RemovePitch(struck, uint8_t(pitch));
            struck.InsertSorted(uint8_t(pitch));
            // A note of zero length ends at its own tick and is taken out of struck before that
            // position is reported.
            offs.Add(uint8_t(pitch), x + std::max(0, noteLength));
        }
    }
    // The receiver gets at least one call: without any change, an empty one at tick 0.
    if (!any) {
        CRynPitchArray none;
        addChange(0, none, none);
    }
    return last;
}
