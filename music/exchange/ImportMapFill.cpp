#include "music/exchange/ImportMapFill.h"
#include "music/exchange/ImportNotes.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepValueMap.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/exchange/RynImportMap.h"
#include "music/theory/RynPitchArray.h"
#include "music/tracks/RynMelodyArray.h"
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2254;

} // namespace

bool IsMelodyNoteKind(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 71);
    const uint32_t variant = kind & 0xFFFF;
    return (kind >> 24) == 0x34 && variant >= 1 && variant <= 7;
}

void FillImportMap(const CRynMelodyArray& melody, CRynImportMap& map)
{
    CVrxTraceScope trace(kFileId, 1);
    // The melody track sweeps its own notes: cells as stored, a note cut at its cell's end, a
    // pitch struck again released by its new note. The sweep ends on the release of its last
    // notes, which changes the sounding set too when the track goes on after it.
    const int32_t end = melody.GetTotalLength();
    map.Clear(end);
    if (end <= 0)
        return;
    const int32_t stop = melody.CollectSoundingChanges(map);
    if (stop < end && map.GetCount() > 0 && stop > map.GetSlice(map.GetCount() - 1).start)
        map.AddSlice(stop, CRynPitchArray(), CRynPitchArray());
}

int32_t CollectNoteWeights(const CRynSegmentArray& melody, CKepValueMap& weights, int32_t from, int32_t to,
                           bool weighted)
{
    CVrxTraceScope trace(kFileId, 2);
    int64_t velocitySum = 0;
    int64_t lengthSum = 0;
    ForEachNote(melody, [&](const NoteSpan& note) {
        const int32_t overlap = std::min(note.end, to) - std::max(note.start, from);
        if (overlap <= 0)
            return;
        const int32_t weight = weighted ? int32_t(int64_t(overlap) * note.velocity / 127) : overlap;
        weights.Add(uint32_t(note.pitch % 12 + 1), weight);
        velocitySum += int64_t(note.velocity) * overlap;
        lengthSum += overlap;
    });
    if (!weighted)
        return 127;
    return lengthSum != 0 ? int32_t(velocitySum / lengthSum) : 0;
}
