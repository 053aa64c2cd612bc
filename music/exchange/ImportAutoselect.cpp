#include "music/exchange/ImportAutoselect.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/events/RynPartRecord.h"
#include "music/exchange/ImportMapFill.h"
#include "music/exchange/RynImportMap.h"
#include "music/song/RynSection.h"
#include "music/tracks/RynMelodyArray.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr uint16_t kFileId = 2361;
constexpr int32_t kRhythmKind = 2;
constexpr int32_t kMelodyKind = 4;
// Two and a half notes or more sounding on average where the track plays: chords.
constexpr int kChordalPolyphony = 150;
// A line that leaps (a minor third or more) in this share of its moves or more spells out
// chords (an arpeggio, broken chords) rather than a tune, which moves mostly by step.
constexpr int kArpeggioLeaps = 70;
// Two voices on average that leap more than a line in thirds does (power chords, dyads)
// are harmony too, as are two voices that strike the same top note again on most strokes
// (a guitar's fourths or fifths, restruck until the chord changes): a tune moves on.
constexpr int kTwoVoices = 90;
constexpr int kTwoVoiceLeaps = 25;
// A line below this average pitch (E3) that is the lowest of the file is its bass.
constexpr int kBassPitch = 52;
// A track whose range centres below this pitch (C4) is a bass track.
constexpr int kBassTrackPitch = 60;
// Fewer moves than this say nothing about a line.
constexpr int kLeastMoves = 8;
// A line in the bass register that leaps like an arpeggio and moves on this many times in
// two quarter notes or more, from its first note to its end, spells out chords rather than
// a bass.
constexpr int kArpeggioMoves = 3;

// The share of the line's moves between successive struck notes (the highest of notes
// struck together) that leap a minor third or more, repeated notes not counted; -1 for a
// line with too few moves.
int LeapPercent(const CRynImportMap& map, int* movesOut = nullptr, int* strokesOut = nullptr)
{
    CVrxTraceScope trace(kFileId, 2);
    int previous = -1;
    int moves = 0;
    int leaps = 0;
    int strokes = 0;
    for (int i = 0; i < map.GetCount(); ++i) {
        const ImportSlice& slice = map.GetSlice(i);
        int struck = -1;
        for (int n = 0; n < slice.noteCount; ++n)
            if (slice.attacks[n] != 0)
                struck = slice.pitches[n];
        if (struck < 0)
            continue;
        ++strokes;
        if (previous >= 0 && struck != previous) {
            ++moves;
            leaps += std::abs(struck - previous) >= 3 ? 1 : 0;
        }
        previous = struck;
    }
    if (movesOut != nullptr)
        *movesOut = moves;
    if (strokesOut != nullptr)
        *strokesOut = strokes;
    return moves >= kLeastMoves ? leaps * 100 / moves : -1;
}

int32_t KindOf(uint32_t key)
{
    CVrxTraceScope trace(kFileId, 3);
    return RynTrackKind(uint16_t(key & 0xFFFF));
}

} // namespace

std::vector<uint32_t> RynAutoselectDestinations(const CRynSection& imported,
                                                const std::vector<RynImportDestination>& destinations)
{
    CVrxTraceScope trace(kFileId, 1);
    const int count = imported.GetTrackCount();
    std::vector<uint32_t> values(size_t(count), 0);
    std::vector<bool> used(destinations.size(), false);

    struct Melody {
        int row;
        ImportMapStatistics statistics;
        int leapPercent = -1;
        bool arpeggio = false; // moves on like an arpeggio where it plays
        bool restriking = false; // strikes its top note again on most strokes
    };
    std::vector<Melody> melodies;
    for (int t = 0; t < count; ++t) {
        if (RynTrackKind(imported.GetTrackId(t)) != kMelodyKind)
            continue;
        Melody melody{t, {}};
        const auto* array = dynamic_cast<const CRynMelodyArray*>(imported.GetTrackArray(t));
        if (array == nullptr) {
            AssertFail(566);
        } else {
            CRynImportMap map;
            FillImportMap(*array, map);
            map.GetStatistics(melody.statistics);
            int moves = 0;
            int strokes = 0;
            melody.leapPercent = LeapPercent(map, &moves, &strokes);
            melody.restriking = strokes >= kLeastMoves && moves * 2 < strokes;
            const int64_t played = map.GetCount() > 0 ? int64_t(map.GetEndTick()) - map.GetSlice(0).start : 0;
            melody.arpeggio = melody.leapPercent >= kArpeggioLeaps && played > 0
                && int64_t(moves) * 2 * imported.GetTicksPerQuarter() >= kArpeggioMoves * played;
        }
        melodies.push_back(melody);
    }
    const int melodyDestinations = int(std::count_if(destinations.begin(), destinations.end(),
                                                     [](const RynImportDestination& d) { return KindOf(d.key) == kMelodyKind; }));

    // Drums and lyrics: the next free track of their kind, the last one shared.
    for (int t = 0; t < count; ++t) {
        const int32_t kind = RynTrackKind(imported.GetTrackId(t));
        if (kind == kMelodyKind)
            continue;
        int chosen = -1;
        for (size_t d = 0; d < destinations.size(); ++d) {
            if (KindOf(destinations[d].key) != kind)
                continue;
            chosen = int(d);
            if (!used[d])
                break;
        }
        if (chosen >= 0) {
            values[size_t(t)] = destinations[size_t(chosen)].key;
            used[size_t(chosen)] = true;
        }
    }
    // The first Rhythm track takes every chord accompaniment, so that its chords are extracted;
    // without one, the most polyphonic melody when the melodies outnumber the tracks.
    const auto rhythm = std::find_if(destinations.begin(), destinations.end(),
                                     [](const RynImportDestination& d) { return KindOf(d.key) == kRhythmKind; });
    bool chordal = false;
    for (const Melody& m : melodies) {
        if (rhythm != destinations.end() && m.statistics.polyphonyPercent >= kChordalPolyphony) {
            values[size_t(m.row)] = rhythm->key;
            used[size_t(rhythm - destinations.begin())] = true;
            chordal = true;
        }
    }
    // Lines that spell out chords (arpeggios, broken chords, dyads) carry harmony too, often the
    // sevenths the chords leave out: they feed the extraction beside the chords. The bass
    // stays out: it guides the extraction's bass from its own track.
    const Melody* bass = nullptr;
    for (const Melody& m : melodies)
        if (bass == nullptr || m.statistics.averagePitch < bass->statistics.averagePitch)
            bass = &m;
    if (bass != nullptr && (bass->statistics.averagePitch >= kBassPitch || bass->arpeggio))
        bass = nullptr;
    for (const Melody& m : melodies) {
        if (rhythm != destinations.end() && &m != bass && values[size_t(m.row)] == 0
            && (m.leapPercent >= kArpeggioLeaps
                || (m.statistics.polyphonyPercent >= kTwoVoices && (m.leapPercent >= kTwoVoiceLeaps || m.restriking)))) {
            values[size_t(m.row)] = rhythm->key;
            used[size_t(rhythm - destinations.begin())] = true;
            chordal = true;
        }
    }
    if (!chordal && int(melodies.size()) > melodyDestinations) {
        if (rhythm != destinations.end()) {
            const Melody* busiest = nullptr;
            for (const Melody& m : melodies)
                if (busiest == nullptr || m.statistics.polyphonyPercent > busiest->statistics.polyphonyPercent)
                    busiest = &m;
            if (busiest != nullptr) {
                values[size_t(busiest->row)] = rhythm->key;
                used[size_t(rhythm - destinations.begin())] = true;
            }
        }
    }
    // The remaining melodies and the free Melody tracks, each lowest first.
    std::vector<size_t> free;
    for (size_t d = 0; d < destinations.size(); ++d)
        if (KindOf(destinations[d].key) == kMelodyKind && !used[d])
            free.push_back(d);
    std::stable_sort(free.begin(), free.end(),
                     [&](size_t a, size_t b) { return destinations[a].middlePitch < destinations[b].middlePitch; });
    // Every line in the bass register (a walking bass, the bass notes a groove plays now and
    // then) goes to the lowest free track when that is a bass track: a bass is never the tune.
    if (!free.empty() && destinations[free.front()].middlePitch < kBassTrackPitch) {
        bool taken = false;
        for (const Melody& m : melodies) {
            if (values[size_t(m.row)] == 0 && m.statistics.averagePitch < kBassPitch
                && m.statistics.polyphonyPercent < kChordalPolyphony) {
                values[size_t(m.row)] = destinations[free.front()].key;
                taken = true;
            }
        }
        if (taken)
            free.erase(free.begin());
    }
    std::vector<Melody> waiting;
    for (const Melody& m : melodies)
        if (values[size_t(m.row)] == 0)
            waiting.push_back(m);
    std::stable_sort(waiting.begin(), waiting.end(), [](const Melody& a, const Melody& b) {
        return a.statistics.averagePitch < b.statistics.averagePitch;
    });
    while (waiting.size() > free.size()) {
        const auto fewest = std::min_element(waiting.begin(), waiting.end(), [](const Melody& a, const Melody& b) {
            return a.statistics.attackedNotes < b.statistics.attackedNotes;
        });
        waiting.erase(fewest);
    }
    // Each melody to a free track in the same order of pitch, the tracks chosen so that the
    // melodies land nearest their own register: a lone tune goes to the Melody track, not to the
    // lowest free one.
    const size_t m = waiting.size();
    const size_t n = free.size();
    if (m == 0)
        return values;
    const auto cost = [&](size_t k, size_t j) {
        return std::abs(int(waiting[k].statistics.averagePitch) - int(destinations[free[j]].middlePitch));
    };
    // best[k][j]: the least cost of placing melodies k.. on tracks j..
    std::vector<std::vector<int>> best(m + 1, std::vector<int>(n + 1, 0));
    for (size_t k = m; k-- > 0;) {
        best[k][n] = INT32_MAX / 2;
        for (size_t j = n; j-- > 0;)
            best[k][j] = std::min(best[k][j + 1], n - j >= m - k ? cost(k, j) + best[k + 1][j + 1] : INT32_MAX / 2);
    }
    for (size_t k = 0, j = 0; k < m; ++k, ++j) {
        while (best[k][j] != cost(k, j) + best[k + 1][j + 1])
            ++j;
        values[size_t(waiting[k].row)] = destinations[free[j]].key;
    }
    return values;
}
