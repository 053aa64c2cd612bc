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
#include <array>
#include <vector>

namespace {
constexpr uint16_t kFileId = 2254;

} // namespace

bool IsMelodyNoteKind(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 71);
    const uint32_t variant = kind & 0xFFFF;
    return (kind >> 24) == 0x34 && variant >= 1 && variant <= 7;
}

void FillImportMap(const CRynSegmentArray& melody, CRynImportMap& map)
{
    CVrxTraceScope trace(kFileId, 1);
    const int32_t end = melody.GetTotalLength();
    map.Clear(end);
    if (end <= 0)
        return;
    // A melody track sweeps its own notes: cells as stored, a note cut at its cell's end, a
    // pitch struck again released by its new note. The sweep ends on the release of its last
    // notes, which changes the sounding set too when the track goes on after it.
    if (const auto* notes = dynamic_cast<const CRynMelodyArray*>(&melody)) {
        const int32_t stop = notes->CollectSoundingChanges(map);
        if (stop < end && map.GetCount() > 0 && stop > map.GetSlice(map.GetCount() - 1).start)
            map.AddSlice(stop, CRynPitchArray(), CRynPitchArray());
        return;
    }
    // Changes as (tick, order, pitch): releases (order 0) before onsets (order 1).
    struct Change {
        int32_t tick;
        int order;
        uint8_t pitch;
    };
    std::vector<Change> changes;
    ForEachNote(melody, [&](const NoteSpan& note) {
        if (note.start < 0 || note.start >= end || note.end <= note.start)
            return;
        changes.push_back({note.start, 1, note.pitch});
        changes.push_back({note.end, 0, note.pitch});
    });
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::array<int, 128> sounding{};
    CRynPitchArray held;
    CRynPitchArray attacked;
    size_t i = 0;
    while (i < changes.size()) {
        const int32_t tick = changes[i].tick;
        std::array<bool, 128> attackedNow{};
        bool changed = false;
        for (; i < changes.size() && changes[i].tick == tick; ++i) {
            int& count = sounding[changes[i].pitch];
            if (changes[i].order == 0) {
                --count;
                changed = changed || count == 0;
            } else {
                changed = true;
                ++count;
                attackedNow[changes[i].pitch] = true;
            }
        }
        if (!changed || tick >= end)
            continue;
        if (map.GetCount() == 0 && tick != 0)
            map.AddSlice(0, held, attacked);
        held.RemoveAll();
        attacked.RemoveAll();
        for (int p = 0; p < 128; ++p) {
            if (attackedNow[size_t(p)])
                attacked.Add(uint8_t(p));
            else if (sounding[size_t(p)] > 0)
                held.Add(uint8_t(p));
        }
        map.AddSlice(tick, held, attacked);
    }
    if (map.GetCount() == 0) {
        held.RemoveAll();
        attacked.RemoveAll();
        map.AddSlice(0, held, attacked);
    }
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
