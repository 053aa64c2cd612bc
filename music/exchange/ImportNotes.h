#pragma once
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/exchange/ImportMapFill.h"
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>
#include <cstdint>

// One melody note at its tick in the track.
struct NoteSpan {
    int32_t start;
    int32_t end;
    uint8_t pitch;
    uint8_t velocity;
};

// Every note of the array at its tick in the array, at least shortest ticks long, cut at its
// segment's end.
template <typename Visit>
void ForEachNote(const CRynSegmentArray& array, Visit visit, int32_t shortest = 0)
{
    CRynSegmentEvent reader;
    for (int s = 0; s < array.GetCount(); ++s) {
        const CRynSegment* segment = array.GetAt(s);
        const int32_t segmentStart = array.GetStart(s);
        const int32_t segmentEnd = segmentStart + array.GetLength(s);
        for (int e = 0; e < segment->GetCount(); ++e) {
            if (!IsMelodyNoteKind(segment->GetTypeAt(e)))
                continue;
            reader.AttachKernel(segment->GetEvent(e));
            const int32_t start = segmentStart + segment->GetTime(e);
            const int32_t end = int32_t(
                std::min<int64_t>(int64_t(start) + std::max(shortest, reader.GetDuration()), segmentEnd));
            visit(NoteSpan{start, end, uint8_t(std::clamp(reader.GetPitch(), 0, 127)),
                           uint8_t(std::clamp(reader.GetVelocity(), 0, 127))});
        }
        reader.AttachKernel(nullptr);
    }
}
