#include "music/exchange/ImportHarmony.h"

#include "common/VrxTraceScope.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/exchange/ImportBassFigure.h"
#include "music/exchange/ImportChordMotion.h"
#include "music/exchange/ImportHarmonyTuning.h"
#include "music/exchange/ImportNotes.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numeric>
#include <tuple>

namespace {
constexpr uint16_t kFileId = 2074;
constexpr int kSamples = 12; // moments a beat is looked at
constexpr int kWalkingShare = 7; // tenths of beats a walking bass moves on
constexpr int kLowestBass = 48; // C below middle C: notes under it are a bass
constexpr int kMostVoices = 8; // voices a chord's voicing has at most

struct Note {
    int32_t start;
    int32_t end;
    uint8_t pitch;
};

std::vector<Note> NotesOf(const CRynSegmentArray& array)
{
    CVrxTraceScope trace(kFileId, 2);
    std::vector<Note> notes;
    ForEachNote(
        array,
        [&notes](const NoteSpan& note) {
            if (note.end > note.start)
                notes.push_back({ note.start, note.end, note.pitch });
        },
        1);
    std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
    return notes;
}

constexpr uint16_t Bits(std::initializer_list<int> semitones)
{
    uint16_t bits = 0;
    for (const int n : semitones)
        bits = uint16_t(bits | (1u << n));
    return bits;
}

// A chord type: its tones and the tensions that may sound over it without changing what it
// is (semitones above the root). How much rarer each is than a plain triad or seventh is in
// ImportHarmonyTuning: a suspended chord is written where its voicing holds the suspension,
// and a bare fifth with a second or fourth passing through the bass (a walking line, an
// arpeggio) is the plain chord.
struct ChordType {
    uint16_t tones;
    uint16_t tensions;
};

const ChordType kTypes[] = {
    { Bits({ 0, 4, 7 }), Bits({ 2 }) }, // major
    { Bits({ 0, 3, 7 }), Bits({ 2 }) }, // minor
    { Bits({ 0, 3, 6 }), 0 }, // diminished
    { Bits({ 0, 4, 8 }), 0 }, // augmented
    { Bits({ 0, 5, 7 }), Bits({ 2 }) }, // suspended fourth
    { Bits({ 0, 2, 7 }), 0 }, // suspended second
    { Bits({ 0, 4, 7, 10 }), Bits({ 1, 2, 3, 6, 9 }) }, // dominant seventh
    { Bits({ 0, 3, 7, 10 }), Bits({ 2, 5 }) }, // minor seventh
    { Bits({ 0, 4, 7, 11 }), Bits({ 2, 6, 9 }) }, // major seventh
    { Bits({ 0, 3, 6, 10 }), Bits({ 2, 5 }) }, // half-diminished
    { Bits({ 0, 3, 6, 9 }), 0 }, // diminished seventh
    { Bits({ 0, 5, 7, 10 }), Bits({ 2, 9 }) }, // seventh, suspended fourth
    { Bits({ 0, 4, 7, 9 }), Bits({ 2 }) }, // sixth
    { Bits({ 0, 3, 7, 9 }), Bits({ 2 }) }, // minor sixth
    { Bits({ 0, 4, 8, 10 }), Bits({ 1, 3 }) }, // seventh, sharp fifth
    { Bits({ 0, 3, 7, 11 }), Bits({ 2 }) }, // minor, major seventh
};
constexpr int kTypeCount = int(sizeof kTypes / sizeof kTypes[0]);
static_assert(kTypeCount == int(std::tuple_size_v<decltype(ImportHarmonyTuning::rarity)>));
constexpr int kDiminished = 2; // the diminished triad's index in kTypes
constexpr int kDiminishedSeventh = 10; // its index in kTypes
// More of the types' indices in kTypes.
constexpr int kMajorTriad = 0;
constexpr int kMinorTriad = 1;
constexpr int kSeventh = 6;
constexpr int kMinorSeventh = 7;
constexpr int kMajorSeventh = 8;
constexpr int kHalfDiminished = 9;
constexpr int kSixth = 12;
constexpr int kMinorSixth = 13;
constexpr int kMinorMajorSeventh = 15;
constexpr int kAugmented = 3;
constexpr int kSuspendedFourth = 4;
constexpr int kSuspendedSecond = 5;
constexpr int kSeventhSuspended = 11;
constexpr int kSeventhSharpFive = 14;
constexpr int kStates = 12 * kTypeCount + 1; // every chord, then none
constexpr int kNone = kStates - 1;

uint32_t PatternOf(int state)
{
    CVrxTraceScope trace(kFileId, 3);
    const int root = state / kTypeCount;
    const uint16_t tones = kTypes[state % kTypeCount].tones;
    uint32_t mask = 0;
    for (int n = 0; n < 12; ++n)
        if ((tones & (1u << n)) != 0)
            mask |= 0x80000000u >> n;
    return RynMakePattern(uint8_t(root + 1), mask);
}

bool IsTone(int state, int note)
{
    CVrxTraceScope trace(kFileId, 4);
    const int root = state / kTypeCount;
    return (kTypes[state % kTypeCount].tones & (1u << ((note - root + 12) % 12))) != 0;
}

// Notes (bit n for note n) moved up by root semitones.
uint16_t Rotated(uint16_t bits, int root)
{
    CVrxTraceScope trace(kFileId, 5);
    return uint16_t(((bits << root) | (bits >> (12 - root))) & 0xFFF);
}

// The notes (bit n for note n) of a chord.
uint16_t NotesOfState(int state)
{
    CVrxTraceScope trace(kFileId, 6);
    return Rotated(kTypes[state % kTypeCount].tones, state / kTypeCount);
}

// One beat: how much each note sounds in the upper voices and in the bass.
struct Beat {
    int32_t start = 0;
    int32_t end = 0;
    // 2 on a bar line, 1 on a half bar, 3 on the last of three beats, 4 on the second beat of a
    // compound bar of two (6/8), 0 elsewhere
    int strength = 0;
    bool lastInBar = false; // the next beat begins a bar
    int32_t barLength = 0; // the length of the beat's bar
    int32_t division = 1; // the beat's own division: an eighth in 4/4 and in 6/8
    std::array<double, 12> upper {};
    std::array<double, 12> bass {}; // the other bass notes of the beat, as long as they sound
    int openingBass = -1; // the bass note sounding where the beat begins
    bool struck = false; // a note begins in the beat
    bool upperStruck = false; // an upper voice begins in the beat
    bool bassStruck = false; // the opening bass note is struck there, not held from before
    double bassWeight = 0; // what the opening bass note weighs
    double upperTotal = 0;
    double bassTotal = 0;
    uint16_t block = 0; // the notes struck together as a chord at the beat (three or more at once)
    bool revoiced = false; // that chord holds a note the one struck before it in the bar did not
    uint16_t added = 0; // the notes it holds that the one before did not
    uint16_t voiced = 0; // the full chord (three notes or more) struck or held at the beat, or sounding on alone
    bool ofThree = false; // the bar line of a bar of three beats (a waltz) or of two in a compound meter
    // The bar line of an oom-pah-pah (a waltz's, a 6/8 march's): over a bass line the upper voices
    // strike no chord there, only later in the bar; the bass alone says where the bar's chord stands.
    bool bassAlone = false;
};

void Measure(Beat& beat, const std::vector<Note>& upper, const std::vector<Note>& bass, bool separateBass)
{
    CVrxTraceScope trace(kFileId, 10);
    const ImportHarmonyTuning& tuning = CurrentImportHarmonyTuning();
    beat.bassWeight = tuning.bassWeight * kSamples;
    const int32_t length = beat.end - beat.start;
    // The chord the upper voices strike together at the beat: three notes or more struck from a
    // little before the beat to its first quarter, each within an eighth of the beat of the one
    // before (a strum rolled across the strings as much as a chord struck at once), in half a
    // beat at most.
    const int32_t together = std::max(1, length / 8);
    for (size_t i = 0; i < upper.size(); ++i) {
        const Note& first = upper[i];
        if (first.start < beat.start - length / 8 || first.start >= beat.start + length / 4)
            continue;
        uint16_t notes = 0;
        int count = 0;
        for (size_t k = i; k < upper.size() && upper[k].start <= first.start + length / 2
             && upper[k].start <= (k > i ? upper[k - 1].start : first.start) + together;
             ++k) {
            notes = uint16_t(notes | (1u << (upper[k].pitch % 12)));
            ++count;
        }
        if (count >= 3)
            beat.block = uint16_t(beat.block | notes);
    }
    for (int k = 0; k < kSamples; ++k) {
        const int32_t tick = beat.start + int32_t((int64_t(2 * k + 1) * length) / (2 * kSamples));
        int lowest = 128;
        for (const Note& note : bass) {
            if (note.start > tick)
                break;
            if (note.end > tick)
                lowest = std::min(lowest, int(note.pitch));
        }
        for (const Note& note : upper) {
            if (note.start > tick)
                break;
            if (note.end > tick && (separateBass || note.pitch != lowest)) {
                // Notes held over a bar line belong to the bar before as much as to this one. Those
                // struck a little before a beat where chords change (in the bar before a bar line,
                // in the beat before a half bar or a last of three) that the full chord struck on it
                // leaves out are the tails of the chord before: a stroke ahead of the change, then
                // the new chord on it. A note held over more bar lines (a pedal) is no tail.
                const bool held = beat.strength == 2 && note.start < beat.start;
                // At an oom-pah-pah's bar line where only the bass plays, the stroke held over it
                // from the bar before is that bar's chord ringing on: the strokes after name this one.
                const bool tail = beat.strength != 0 && note.start < beat.start
                    && note.start >= beat.start - (held ? beat.barLength : length)
                    && ((std::popcount(beat.block) >= 3 && (beat.block & (1u << (note.pitch % 12))) == 0)
                        || beat.bassAlone);
                const double weight = tail ? tuning.tailBeforeChange : held ? tuning.heldOverBarLine : 1.0;
                beat.upper[note.pitch % 12] += weight;
                beat.upperTotal += weight;
            }
        }
        if (lowest < 128) {
            beat.bass[lowest % 12] += 0.5;
            beat.bassTotal += 0.5;
        }
    }
    // A note struck in the beat is heard more than one held into it: short arpeggio notes and
    // strums as much as held chords, and where chords change (a bar line, a half bar, the last
    // of three beats) the notes struck there more than the tails of the chord before. A chord
    // pushed ahead of the bar line (struck in the second half of the bar's last beat and
    // sounding on into the next bar) belongs to the next bar, not to this one.
    const int32_t half = length / 2;
    // A chord struck a hair before a beat (two notes or more within a twenty-fourth of a beat
    // ahead of it, sounding on into it) is that beat's stroke landed early, not the beat before's.
    const int32_t hair = std::max(1, length / 24);
    const auto strokeBefore = [&upper, hair](int32_t tick) {
        int count = 0;
        for (const Note& note : upper)
            count += note.start >= tick - hair && note.start < tick && note.end > tick ? 1 : 0;
        return count >= 2;
    };
    const bool earlyAtStart = strokeBefore(beat.start);
    const bool earlyAtEnd = strokeBefore(beat.end);
    for (const Note& note : upper) {
        if (note.start >= beat.end)
            break;
        const bool pushed = beat.lastInBar && note.start >= beat.start + half && note.end > beat.end;
        const bool early = earlyAtEnd && note.start >= beat.end - hair && note.end > beat.end;
        const bool late = earlyAtStart && note.start >= beat.start - hair;
        if ((note.start >= beat.start || late) && !pushed && !early) {
            const double struck = kSamples * (beat.strength != 0 ? tuning.struckWhereChanging : tuning.struckElsewhere);
            beat.upper[note.pitch % 12] += struck;
            beat.upperTotal += struck;
        }
    }
    // The bass note struck where the beat begins (within its first twelfth: a late stroke),
    // else the one still sounding there.
    // Without a bass line of its own the bass is the lowest note struck in the beat's first
    // half: an arpeggio that starts above its lowest note is heard over that note.
    const int32_t early = beat.start + std::max(1, separateBass ? length / 12 : length * 11 / 20);
    int opening = 128;
    int held = 128;
    for (const Note& note : bass) {
        if (note.start >= early)
            break;
        // A chord pushed ahead of the next bar is no bass of this one.
        if (beat.lastInBar && note.start >= beat.start + half && note.end > beat.end)
            continue;
        if (note.start >= beat.start - std::max(1, length / 24))
            opening = std::min(opening, int(note.pitch));
        else if (note.end > beat.start + length / 4)
            held = std::min(held, int(note.pitch));
    }
    // With a bass line of its own, a chord struck on the bar line over a lower note than the
    // line plays there (a walk above the chord's slash bass, a line resting) is heard over that
    // note: one struck with it, under the C below middle C, sounding half the beat at least.
    const int line = opening < 128 ? opening : held;
    for (const Note& note : upper) {
        if (!separateBass || beat.strength != 2 || note.start >= early)
            break;
        if (note.start >= beat.start - std::max(1, length / 24) && note.end - note.start >= length / 2
            && note.pitch < kLowestBass && note.pitch < line && note.pitch < opening)
            opening = int(note.pitch);
    }
    for (const Note& note : upper)
        beat.upperStruck = beat.upperStruck || (note.start >= beat.start && note.start < beat.end);
    // A note struck up to half a beat early (an anticipation) belongs to this beat too.
    const int32_t anticipated = beat.start - length / 2;
    for (const std::vector<Note>* notes : { &upper, &bass }) {
        for (const Note& note : *notes) {
            if (note.start >= beat.end)
                break;
            beat.struck = beat.struck || note.start >= anticipated;
        }
    }
    beat.bassStruck = opening < 128;
    if (opening == 128)
        opening = held;
    beat.openingBass = opening < 128 ? opening % 12 : -1;
    if (beat.openingBass >= 0) {
        // The bass note on the beat weighs as much as two upper voices held through it; the
        // notes it passes through after count little.
        beat.bassTotal -= beat.bass[size_t(beat.openingBass)];
        beat.bass[size_t(beat.openingBass)] = 0;
        beat.bassTotal += beat.bassWeight;
    }
}

// The major scale (bit n for note n) that holds most of the piece's sound: its key, or the
// relative major of its minor key.
uint16_t KeyScale(const std::vector<Note>& upper, const std::vector<Note>& bass)
{
    CVrxTraceScope trace(kFileId, 8);
    std::array<double, 12> weight {};
    for (const std::vector<Note>* notes : { &upper, &bass })
        for (const Note& note : *notes)
            weight[note.pitch % 12] += double(note.end - note.start);
    constexpr uint16_t kMajor = Bits({ 0, 2, 4, 5, 7, 9, 11 });
    uint16_t best = kMajor;
    double bestWeight = -1;
    for (int key = 0; key < 12; ++key) {
        const uint16_t scale = uint16_t(((kMajor << key) | (kMajor >> (12 - key))) & 0xFFF);
        double sum = 0;
        for (int n = 0; n < 12; ++n)
            sum += (scale & (1u << n)) != 0 ? weight[size_t(n)] : 0;
        if (sum > bestWeight) {
            bestWeight = sum;
            best = scale;
        }
    }
    return best;
}

// A dominant seventh sharp nine on root, voiced at the beat: a chord struck with its minor third
// beside its major third (often the louder of the two, or passed through by the bass as well),
// nothing in it outside that chord, over its root and with its seventh sounding. A minor chord
// never strikes its major third; a stroke with a flat nine as well is the dominant a minor third
// above, the same notes.
bool SharpNineVoiced(const Beat& beat, int root)
{
    CVrxTraceScope trace(kFileId, 11);
    const uint16_t thirds = Rotated(Bits({ 3, 4 }), root);
    const uint16_t chord = Rotated(Bits({ 0, 3, 4, 7, 10 }), root);
    const size_t seventh = size_t((root + 10) % 12);
    return (beat.block & thirds) == thirds && (beat.block & ~chord) == 0
        && (beat.upper[size_t(root)] > 0 || beat.openingBass == root) && beat.upper[seventh] > 0;
}

double Score(const Beat& beat, int state, uint16_t key, const ImportHarmonyTuning& tuning)
{
    CVrxTraceScope trace(kFileId, 9);
    const double total = beat.upperTotal + beat.bassTotal;
    if (state == kNone)
        return -total;
    if (total == 0)
        return 0;
    const int root = state / kTypeCount;
    const ChordType& type = kTypes[state % kTypeCount];
    double score = 0;
    const double scale = beat.upperTotal > 0 ? beat.upperTotal : beat.bassTotal;
    const bool sharpNineVoiced = state % kTypeCount == kSeventh && SharpNineVoiced(beat, root);
    for (int note = 0; note < 12; ++note) {
        const int interval = (note - root + 12) % 12;
        const bool tone = (type.tones & (1u << interval)) != 0;
        const bool tension = (type.tensions & (1u << interval)) != 0;
        const bool voicedTone = tone || (sharpNineVoiced && interval == 3);
        const double upper = beat.upper[note];
        score += voicedTone ? upper : tension ? -tuning.upperTension * upper : -tuning.upperForeign * upper;
        const double passing = beat.bass[note];
        score += voicedTone ? tuning.passingTone * passing
            : tension ? -tuning.passingTension * passing
                      : -tuning.passingForeign * passing;
        if (note == beat.openingBass) {
            const double bass = beat.bassWeight;
            if (interval == 0)
                score += bass;
            else if (tone && (interval == 7 || interval == 6 || interval == 8))
                score += tuning.bassFifth * bass;
            else if (tone && interval == 5 && (type.tones & Bits({ 3, 4 })) == 0)
                // A bass on a suspended chord's fourth is the root of a chord a fourth above:
                // a bare fifth over its lower note is that note's chord.
                score -= tuning.bassSuspendedFourth * bass;
            else if (tone)
                score += tuning.bassOtherTone * bass;
            else if (tension)
                score -= tuning.bassTension * bass;
            else
                score -= (beat.strength == 1 || beat.strength == 2 || beat.strength == 4 ? tuning.bassForeignStrong
                                                                                         : tuning.bassForeignWeak)
                    * bass;
        }
        if (tone && upper == 0 && note != beat.openingBass) {
            // A chord tone nobody plays: the root, third and seventh are what make the chord;
            // a sixth chord without its fifth is the minor chord on its sixth.
            // A suspended chord without its fifth is a bare fourth: the fifth of another root.
            const bool sixth = (type.tones & (1u << 9)) != 0 && (type.tones & (1u << 6)) == 0;
            const bool suspended = (type.tones & ((1u << 3) | (1u << 4))) == 0;
            const bool fifth = interval == 7 && !sixth && !suspended;
            // A tone the comping's full chord leaves out is left out on purpose: it weighs more
            // against the chord than one nobody happens to play.
            const bool leftOut = beat.voiced != 0 && (beat.voiced & (1u << note)) == 0;
            score -= (fifth ? tuning.unplayedFifth : leftOut ? tuning.unplayedStruck : tuning.unplayedTone) * scale;
            // A tone nobody plays is heard as the key has it: a bare fifth in D major is B
            // minor, not B major.
            if ((key & (1u << note)) == 0)
                score -= tuning.foreignUnplayed * scale;
        }
    }
    return score - tuning.rarity[size_t(state % kTypeCount)] * scale;
}

// How well one chord explains a run of beats: the sum of its score on each.
double SpanScore(const std::vector<Beat>& beats, size_t from, size_t to, int state, uint16_t key,
                 const ImportHarmonyTuning& tuning)
{
    CVrxTraceScope trace(kFileId, 16);
    double total = 0;
    for (size_t k = from; k < to; ++k)
        total += Score(beats[k], state, key, tuning);
    return total;
}

// The family a chord belongs to for how it moves to the next.
ImportChordFamily FamilyOf(int state)
{
    CVrxTraceScope trace(kFileId, 14);
    switch (state % kTypeCount) {
    case kMinorTriad:
    case kMinorSeventh:
    case kMinorSixth:
    case kMinorMajorSeventh:
        return ImportChordFamily::Minor;
    case kSeventh:
    case kSeventhSuspended:
    case kSeventhSharpFive:
    case kAugmented:
        return ImportChordFamily::Dominant;
    case kDiminished:
    case kHalfDiminished:
    case kDiminishedSeventh:
        return ImportChordFamily::Diminished;
    default:
        return ImportChordFamily::Major;
    }
}

// How likely chord to is to follow chord from; nothing before or after says nothing.
double Motion(int from, int to)
{
    CVrxTraceScope trace(kFileId, 15);
    if (from == kNone || to == kNone)
        return 0;
    return ImportChordMotion(FamilyOf(from), to / kTypeCount - from / kTypeCount, FamilyOf(to));
}

// The most a move of chord can weigh either way (ImportChordMotion's table is cut off there).
constexpr double kMotionMost = 2.0;

// Where the run of beats from b that hold beat b's chord ends.
size_t RunEnd(const std::vector<int>& chosen, size_t b, size_t count)
{
    CVrxTraceScope trace(kFileId, 12);
    size_t after = b;
    while (after < count && chosen[after] == chosen[b])
        ++after;
    return after;
}

// What the bass does from the note beat b's chord comes in on, its opening bass, to the end of
// the chord's part of the bar, and the lowest note the upper voices strike there or hold into it.
void ReadBassFigure(const std::vector<Beat>& beats, const std::vector<int>& chosen, size_t b,
    const std::vector<Note>& upper, const std::vector<Note>& bass, ImportBassFigure& shape)
{
    CVrxTraceScope trace(kFileId, 13);
    const int s = chosen[b];
    const int root = s / kTypeCount;
    const int opening = beats[b].openingBass;
    size_t last = b;
    while (last + 1 < beats.size() && chosen[last + 1] == s && beats[last + 1].strength != 2)
        ++last;
    const int32_t start = beats[b].start;
    const int32_t length = std::max(1, beats[b].end - start);
    // The bass note the chord begins on, then the next struck in its part of the bar (from a
    // sixth of the beat on: the first note's late stroke is no move).
    // Only the notes near the beat are looked at: none is held for longer than 64 beats.
    const auto near = [start, length](const std::vector<Note>& notes) {
        return std::lower_bound(notes.begin(), notes.end(), start - 64 * length,
            [](const Note& note, int32_t tick) { return note.start < tick; });
    };
    int first = -1;
    int then = -1;
    for (auto note = near(bass); note != bass.end(); ++note) {
        if (note->start >= beats[last].end)
            break;
        if (note->end <= start)
            continue;
        const bool late = int64_t(note->start - start) * 12 >= 2 * int64_t(length);
        if (!late && first < 0 && note->pitch % 12 == opening)
            first = note->pitch;
        else if (late && then < 0)
            then = note->pitch;
        shape.returns = shape.returns || (late && note->pitch % 12 == opening);
    }
    shape.move = ImportBassMove(first, first >= 0 ? then : -1);
    shape.staysAfter = last + 1 < beats.size() && beats[last + 1].openingBass == opening;
    int lowest = 128;
    int held = 128;
    for (auto note = near(upper); note != upper.end() && note->start < start + length / 4; ++note) {
        if (note->start >= start - length / 8)
            lowest = std::min(lowest, int(note->pitch));
        else if (note->end > start + length / 4)
            held = std::min(held, int(note->pitch));
    }
    lowest = lowest < 128 ? lowest : held;
    const int above = lowest < 128 ? (lowest - root + 12) % 12 : -1;
    shape.lowest = lowest == 128 ? ImportBassFigure::Lowest::None
        : lowest % 12 == opening ? ImportBassFigure::Lowest::Bass
        : above == 0             ? ImportBassFigure::Lowest::Root
        : above == 7             ? ImportBassFigure::Lowest::Fifth
                                 : ImportBassFigure::Lowest::Other;
}
} // namespace

std::vector<ImportHarmonySpan> ReadImportHarmony(
    const CRynSegmentArray& melody, const CRynSegmentArray* guide, const CRynTimeSigArray& bars, int32_t end)
{
    CVrxTraceScope trace(kFileId, 1);
    const ImportHarmonyTuning& tuning = CurrentImportHarmonyTuning();
    std::vector<ImportHarmonySpan> spans;
    if (end <= 0)
        return spans;
    const std::vector<Note> upper = NotesOf(melody);
    const std::vector<Note> bass = guide != nullptr ? NotesOf(*guide) : upper;
    // The beats a musician counts, bar by bar: a dotted quarter in compound meters.
    std::vector<Beat> beats;
    for (int32_t bar = 0; bar < bars.GetBarCount(); ++bar) {
        const KepRange span = bars.GetBarSpan(bar);
        if (span.first >= end)
            break;
        const int32_t written = std::max(1, bars.GetBeatTicks(bar));
        const int32_t count = std::max(1, span.Length() / written);
        const bool compound = written < bars.GetResolution() && count % 3 == 0 && count > 3;
        const int32_t unit = compound ? written * 3 : written;
        const int32_t units = std::max(1, span.Length() / unit);
        for (int32_t u = 0; u < units; ++u) {
            Beat beat;
            beat.start = span.first + u * unit;
            beat.end = u + 1 == units ? span.last : beat.start + unit;
            // The last beat of a bar of three is where it changes chord if it does within
            // the bar (two beats and one), a little likelier than elsewhere.
            beat.strength = u == 0                 ? 2
                : compound && units == 2 && u == 1 ? 4
                : units % 2 == 0 && u == units / 2 ? 1
                : units == 3 && u == 2             ? 3
                                                   : 0;
            beat.barLength = span.Length();
            beat.division = std::max(1, compound ? written : unit / 2);
            beat.ofThree = u == 0 && (units == 3 ? !compound : units == 2 && compound);
            beats.push_back(beat);
        }
    }
    if (beats.empty()) {
        Beat beat;
        beat.end = end;
        beat.strength = 2;
        beats.push_back(beat);
    }
    beats.back().end = std::max(beats.back().end, end);
    for (size_t b = 0; b + 1 < beats.size(); ++b)
        beats[b].lastInBar = beats[b + 1].strength == 2;
    for (Beat& beat : beats) {
        // Only the notes near the beat are looked at.
        const auto from = std::lower_bound(upper.begin(), upper.end(), beat.start - 64 * bars.GetResolution(),
            [](const Note& note, int32_t tick) { return note.start < tick; });
        std::vector<Note> nearUpper;
        for (auto it = from; it != upper.end() && it->start < beat.end; ++it)
            if (it->end > beat.start)
                nearUpper.push_back(*it);
        std::vector<Note> nearBass;
        for (const Note& note : bass) {
            if (note.start >= beat.end)
                break;
            if (note.end > beat.start)
                nearBass.push_back(note);
        }
        if (beat.ofThree && guide != nullptr) {
            // Two notes or more struck together at the bar line are a chord there; a lone note
            // (an arpeggio's first), or one note doubled by two lines, is none. What is struck
            // after the line's first quarter beat, a stroke landing a hair ahead of the next
            // beat among it, is the bar's own.
            const int32_t length = beat.end - beat.start;
            const int32_t barEnd = beat.start + beat.barLength;
            uint16_t onTheLine = 0;
            int later = 0;
            for (auto it = from; it != upper.end() && it->start < barEnd; ++it) {
                if (it->start >= beat.start - length / 24 && it->start < beat.start + length / 4)
                    onTheLine = uint16_t(onTheLine | (1u << (it->pitch % 12)));
                later += it->start >= beat.start + length / 4 ? 1 : 0;
            }
            beat.bassAlone = std::popcount(onTheLine) < 2 && later >= 2;
        }
        Measure(beat, nearUpper, nearBass, guide != nullptr);
    }
    // A comping part that strikes a chord with a note its last chord did not have, leaving out
    // one it had, is likely to change chord there: a new voicing is what a player strikes where
    // the chart changes. So is a full chord struck again with notes added (G major, then G
    // major with F and B flat: G seven); a bare fifth filled in is the same chord voiced
    // whole. Only a chord struck earlier in the same bar counts: where the part strikes nothing
    // on the bar line its first chord of the bar belongs to the bar line.
    uint16_t lastBlock = 0;
    for (Beat& beat : beats) {
        if (beat.strength == 2)
            lastBlock = 0;
        if (beat.block == 0)
            continue;
        beat.added = uint16_t(beat.block & ~lastBlock);
        beat.revoiced = lastBlock != 0 && beat.added != 0
            && ((lastBlock & ~beat.block) != 0 || std::popcount(lastBlock) >= 3);
        lastBlock = beat.block;
    }
    // A full chord struck on a beat is the voicing the comping chose, as long as it sounds on
    // alone (G, B and D struck, then held: no G seven). So is a full chord held through a beat,
    // nothing struck over it (without a bass line its lowest note is one of it).
    for (size_t b = 0; b < beats.size(); ++b) {
        Beat& beat = beats[b];
        uint16_t sounding = 0;
        for (size_t n = 0; n < 12; ++n)
            sounding = uint16_t(sounding | (beat.upper[n] > 0 ? 1u << n : 0u));
        const uint16_t lowest = guide == nullptr && beat.openingBass >= 0 ? uint16_t(1u << beat.openingBass) : 0;
        const uint16_t held = uint16_t(sounding | lowest);
        if (std::popcount(beat.block) >= 3)
            beat.voiced = beat.block;
        else if (b > 0 && beats[b - 1].voiced != 0 && sounding == beats[b - 1].voiced)
            beat.voiced = beats[b - 1].voiced;
        else if (!beat.upperStruck && std::popcount(held) >= 3)
            beat.voiced = held;
    }
    // A walking bass strikes another note on nearly every beat, passing notes among them: its
    // note on the beat says less of the chord than a bass that plays the root and fifth.
    int moves = 0;
    int strikes = 0;
    for (size_t b = 1; b < beats.size(); ++b) {
        if (!beats[b].bassStruck || !beats[b - 1].bassStruck)
            continue;
        ++strikes;
        moves += beats[b].openingBass != beats[b - 1].openingBass ? 1 : 0;
    }
    if (strikes > 8 && moves * 10 >= strikes * kWalkingShare) {
        for (Beat& beat : beats) {
            if (beat.openingBass < 0)
                continue;
            beat.bassTotal -= beat.bassWeight - tuning.walkingBass * kSamples;
            beat.bassWeight = tuning.walkingBass * kSamples;
        }
    }
    // A bass line that strikes the fifth above its note after it, within the bar, plays a
    // figure on that note (C over E: E, then B): the fifth says nothing of the chord.
    if (guide != nullptr) {
        for (size_t b = 1; b < beats.size(); ++b) {
            Beat& beat = beats[b];
            const Beat& before = beats[b - 1];
            if (beat.strength == 2 || !beat.bassStruck || before.openingBass < 0
                || beat.openingBass != (before.openingBass + 7) % 12)
                continue;
            beat.bassTotal -= beat.bassWeight;
            beat.bassWeight = 0;
        }
    }
    // A beat where the upper voices are silent (a stab on the bar line, then the bass alone)
    // still hears the chord last struck, fading. Not a bar line where the bass line moves to a note
    // that chord left out while the upper voices strike again, if only one note: the bar has
    // begun its own chord there, though the comping fills it in on a later beat.
    for (size_t b = 1; b < beats.size(); ++b) {
        Beat& beat = beats[b];
        const Beat& before = beats[b - 1];
        if (beat.upperTotal * 4 >= before.upperTotal || beat.bassAlone)
            continue;
        if (guide != nullptr && beat.strength == 2 && beat.bassStruck && beat.upperStruck && beat.openingBass >= 0
            && before.openingBass != beat.openingBass && before.upper[size_t(beat.openingBass)] == 0)
            continue;
        for (size_t n = 0; n < 12; ++n) {
            const double echo = tuning.echo * before.upper[n] - beat.upper[n];
            if (echo > 0) {
                beat.upper[n] += echo;
                beat.upperTotal += echo;
            }
        }
    }
    // What a change of chord costs, against the notes a typical beat holds.
    double typical = 0;
    int sounding = 0;
    for (const Beat& beat : beats) {
        if (beat.upperTotal + beat.bassTotal > 0) {
            typical += beat.upperTotal + beat.bassTotal;
            ++sounding;
        }
    }
    typical = sounding != 0 ? typical / sounding : 1;
    // In a compound bar of two beats (6/8) the half bar is the one place inside the bar a chord
    // changes, and a chord struck there has a single beat to show itself: it costs a little less.
    // Indexed by the beat's strength: elsewhere, a half bar, a bar line, the last of three, the
    // second beat of a compound bar of two.
    const double changeCost[5] = { tuning.changeOther * typical, tuning.changeHalf * typical,
        tuning.changeBar * typical, tuning.changeLastOfThree * typical, tuning.changeHalfOfTwo * typical };

    const size_t count = beats.size();
    const uint16_t key = KeyScale(upper, bass);
    // The best sequence of chords over the piece. With motion, a change is also weighed by how
    // likely the chord is to follow the one before, as charts move (in the notes of a typical
    // beat per unit).
    std::vector<std::vector<int16_t>> from(count, std::vector<int16_t>(kStates, -1));
    const auto readSequence = [&](double motion) {
        std::vector<double> best(kStates, -changeCost[2]);
        best[kNone] = 0;
        std::vector<double> next(kStates);
        std::vector<int> order(kStates);
        for (size_t b = 0; b < count; ++b) {
            // With motion every chord may lead here, so they are tried best first; without it the
            // best chord so far (the first of equals) is the only one a change comes from.
            int leader = int(std::max_element(best.begin(), best.end()) - best.begin());
            if (motion != 0) {
                std::iota(order.begin(), order.end(), 0);
                std::stable_sort(order.begin(), order.end(),
                    [&best](int x, int y) { return best[size_t(x)] > best[size_t(y)]; });
                leader = order[0];
            }
            const double cost = changeCost[beats[b].strength];
            // Inside the bar, a chord struck with notes the last one did not have costs less to
            // change to where it holds those notes, one of them at least as its own tone: a
            // tension added to the same chord is no change.
            const bool revoiced = beats[b].revoiced && beats[b].strength != 2 && beats[b].strength != 0;
            const uint16_t added = beats[b].added;
            for (int s = 0; s < kStates; ++s) {
                const double stay = best[s];
                const uint16_t tones = s != kNone ? NotesOfState(s) : 0;
                const uint16_t held
                    = s != kNone ? uint16_t(tones | Rotated(kTypes[s % kTypeCount].tensions, s / kTypeCount)) : 0;
                const double here
                    = revoiced && (held & added) == added && (tones & added) != 0 ? cost * tuning.revoiced : cost;
                // The chord before is the one that leads best to this one.
                int before = leader;
                double arrival = best[size_t(leader)];
                if (motion != 0) {
                    before = leader == s ? order[1] : leader;
                    arrival = best[size_t(before)] + motion * Motion(before, s);
                    for (size_t k = 0; k < order.size() && best[size_t(order[k])] + motion * kMotionMost > arrival;
                         ++k) {
                        const int p = order[k];
                        const double value = best[size_t(p)] + motion * Motion(p, s);
                        if (p != s && value > arrival) {
                            arrival = value;
                            before = p;
                        }
                    }
                }
                // Where nothing is struck only the tails of what came before sound: no new chord.
                const double change = beats[b].struck || b == 0 ? arrival - here : -1e300;
                from[b][s] = int16_t(stay >= change || before == s ? s : before);
                next[s] = std::max(stay, change) + Score(beats[b], s, key, tuning);
            }
            best.swap(next);
        }
        int state = int(std::max_element(best.begin(), best.end()) - best.begin());
        std::vector<int> sequence(count);
        for (size_t b = count; b-- > 0;) {
            sequence[b] = state;
            state = from[b][state];
        }
        return sequence;
    };
    std::vector<int> chosen = readSequence(0);
    // How charts move decides between readings the notes leave close, bar by bar, where the
    // reading with it keeps to what the notes say: on each beat it reads another chord, that
    // chord holds no more notes than the one the notes chose, keeps the bass where that was
    // a tone, and leaves a diminished chord only for a dominant (the dominant the diminished
    // seventh stands in for); a change it brings inside the bar, where the notes chose none
    // or another chord, brings a dominant or a diminished chord that leads on as charts lead
    // (to the chord a fifth below, a semitone above). Elsewhere the bar keeps the notes'
    // reading.
    if (tuning.progressionInReading != 0) {
        const std::vector<int> moved = readSequence(tuning.progressionInReading * typical);
        const auto leading = [](int s) {
            return FamilyOf(s) == ImportChordFamily::Dominant || FamilyOf(s) == ImportChordFamily::Diminished;
        };
        for (size_t line = 0; line < count;) {
            size_t close = line + 1;
            while (close < count && beats[close].strength != 2)
                ++close;
            bool keep = true;
            for (size_t k = line; k < close && keep; ++k) {
                const int was = chosen[k];
                const int now = moved[k];
                if (was == now || was == kNone || now == kNone)
                    continue;
                const int opening = beats[k].openingBass;
                keep = std::popcount(NotesOfState(now)) <= std::popcount(NotesOfState(was))
                    && !(opening >= 0 && IsTone(was, opening) && !IsTone(now, opening))
                    && (FamilyOf(was) != ImportChordFamily::Diminished || FamilyOf(now) == ImportChordFamily::Dominant);
            }
            for (size_t k = line + 1; k < close && keep; ++k) {
                if (moved[k] == moved[k - 1] || (chosen[k] != chosen[k - 1] && moved[k] == chosen[k]))
                    continue;
                const size_t after = RunEnd(moved, k, count);
                keep = leading(moved[k]) && after < count && Motion(moved[k], moved[after]) >= tuning.progressionLead;
            }
            if (keep)
                std::copy(moved.begin() + long(line), moved.begin() + long(close), chosen.begin() + long(line));
            line = close;
        }
    }
    // A chord that changes on a weak beat just after a bar line, the chord before held over
    // it, changes on the bar line: the new chord struck late, or the old one ringing on.
    for (size_t b = 1; b < count; ++b) {
        if (beats[b].strength != 0 || chosen[b] == chosen[b - 1] || chosen[b] == kNone)
            continue;
        size_t line = b;
        while (line > 0 && beats[line].strength != 2)
            --line;
        if (line == 0 || beats[line].strength != 2 || chosen[line - 1] != chosen[b - 1])
            continue;
        bool held = true;
        for (size_t k = line; k < b; ++k)
            held = held && chosen[k] == chosen[b - 1];
        if (held)
            std::fill(chosen.begin() + long(line), chosen.begin() + long(b), chosen[b]);
    }
    // Where no bass sounds (no line of its own, no note under the C below middle C), two chords
    // inside one bar whose notes together are one chord on the first one's root (all its tones,
    // the rest its tensions, five notes or more) are that chord spelled out across the bar: an
    // arpeggio over a ninth chord heard a part at a time (D, E and A, then F, A and C: D minor
    // seven with its ninth).
    for (size_t line = 0; guide == nullptr && line < count;) {
        size_t close = line + 1;
        while (close < count && beats[close].strength != 2)
            ++close;
        size_t change = line;
        while (change < close && chosen[change] == chosen[line])
            ++change;
        size_t third = change;
        while (third < close && chosen[third] == chosen[change])
            ++third;
        const int first = chosen[line];
        int lowest = 128;
        for (const Note& note : upper) {
            if (note.start >= beats[close - 1].end)
                break;
            if (note.end > beats[line].start)
                lowest = std::min(lowest, int(note.pitch));
        }
        if (change < close && third == close && first != kNone && chosen[change] != kNone && lowest >= kLowestBass) {
            const uint16_t both = uint16_t(NotesOfState(first) | NotesOfState(chosen[change]));
            const int root = first / kTypeCount;
            int merged = -1;
            double bestScore = -std::numeric_limits<double>::infinity();
            for (int t = 0; t < kTypeCount && std::popcount(both) >= 5; ++t) {
                const int candidate = root * kTypeCount + t;
                const uint16_t tones = NotesOfState(candidate);
                const uint16_t allowed = Rotated(uint16_t(kTypes[t].tones | kTypes[t].tensions), root);
                if ((both & tones) != tones || (both & ~allowed) != 0)
                    continue;
                const double total = SpanScore(beats, line, close, candidate, key, tuning);
                if (total > bestScore) {
                    bestScore = total;
                    merged = candidate;
                }
            }
            if (merged >= 0) {
                // What rings on after it, nothing struck, is the same chord.
                const int second = chosen[close - 1];
                size_t last = close;
                while (last < count && chosen[last] == second && !beats[last].struck)
                    ++last;
                std::fill(chosen.begin() + long(line), chosen.begin() + long(last), merged);
            }
        }
        line = close;
    }
    // An arpeggio with no line of its own under it that strikes one note a beat, none with
    // another, and changes chord inside a bar, its notes together one chord's tones and tensions
    // with at most the fifth left out, plays that chord a note at a time (A, C sharp, B, D sharp:
    // B nine), not two chords of two notes each.
    for (size_t line = 0; guide == nullptr && line < count;) {
        size_t close = line + 1;
        while (close < count && beats[close].strength != 2)
            ++close;
        bool changes = false;
        for (size_t k = line + 1; k < close; ++k)
            changes = changes || (chosen[k] != chosen[k - 1] && chosen[k] != kNone && chosen[k - 1] != kNone);
        if (!changes) {
            line = close;
            continue;
        }
        uint16_t played = 0;
        bool single = true;
        int32_t lastStart = -1;
        int struckNotes = 0;
        for (auto it = std::lower_bound(upper.begin(), upper.end(), beats[line].start,
                 [](const Note& note, int32_t tick) { return note.start < tick; });
             it != upper.end() && it->start < beats[close - 1].end; ++it) {
            single = single && it->start != lastStart;
            lastStart = it->start;
            played = uint16_t(played | (1u << (it->pitch % 12)));
            ++struckNotes;
        }
        single = single && struckNotes == int(close - line);
        int merged = -1;
        double bestScore = -std::numeric_limits<double>::infinity();
        for (int c = 0; single && std::popcount(played) >= 4 && c < kNone; ++c) {
            const uint16_t tones = NotesOfState(c);
            const uint16_t allowed = uint16_t(tones | Rotated(kTypes[c % kTypeCount].tensions, c / kTypeCount));
            const uint16_t fifth = uint16_t(1u << ((c / kTypeCount + 7) % 12));
            if ((played & ~allowed) != 0 || (tones & ~played & ~fifth) != 0)
                continue;
            const double total = SpanScore(beats, line, close, c, key, tuning);
            if (total > bestScore) {
                bestScore = total;
                merged = c;
            }
        }
        if (merged >= 0)
            std::fill(chosen.begin() + long(line), chosen.begin() + long(close), merged);
        line = close;
    }
    // The notes alone often fit two chords nearly as well (E minor seven and G six; C major seven
    // and E minor, its upper three notes). Where they do, what comes before and after decides as
    // a musician hears it: a dominant leads a fifth down, a minor chord a fourth up to the next.
    // Each chord read keeps its place and becomes the one that best explains its notes with how
    // it follows the chord before and leads to the chord after.
    const double motion = tuning.progression * typical;
    int previous = kNone;
    for (size_t b = 0; motion != 0 && b < count;) {
        const size_t after = RunEnd(chosen, b, count);
        const int s = chosen[b];
        const int following = after < count ? chosen[after] : kNone;
        if (s != kNone && FamilyOf(s) != ImportChordFamily::Diminished) {
            const auto notes = [&](int c) { return SpanScore(beats, b, after, c, key, tuning); };
            // Another chord is chosen only by how it moves: the chord read explains the
            // notes at least as well, and what the steps above decided stands otherwise.
            const int opening = beats[b].openingBass;
            const double own = notes(s);
            int bestState = s;
            double bestValue = own + motion * (Motion(previous, s) + Motion(s, following));
            for (int c = 0; c < kNone; ++c) {
                // A chord becoming its neighbour would move a change: only what it is changes.
                if (c == s || c == previous || c == following)
                    continue;
                // It holds no note the chord read left out, keeps the bass the chord read
                // stands on, and is no diminished chord, nor one read as such: those are
                // named for where they lead above.
                if (std::popcount(NotesOfState(c)) > std::popcount(NotesOfState(s))
                    || (opening >= 0 && IsTone(s, opening) && !IsTone(c, opening))
                    || FamilyOf(c) == ImportChordFamily::Diminished)
                    continue;
                const double fit = notes(c);
                const double value = fit + motion * (Motion(previous, c) + Motion(c, following));
                if (fit <= own && value > bestValue) {
                    bestValue = value;
                    bestState = c;
                }
            }
            std::fill(chosen.begin() + long(b), chosen.begin() + long(after), bestState);
        }
        previous = chosen[b];
        b = after;
    }
    // Nothing sounds before the first note: no chord there (a note struck a little early,
    // within a twelfth of a beat, belongs to the beat after).
    const int32_t firstNote
        = std::min(upper.empty() ? end : upper.front().start, bass.empty() ? end : bass.front().start);
    size_t entry = 0; // the beat the first chord comes in on
    for (; entry < count && beats[entry].end <= firstNote + (beats[entry].end - beats[entry].start) / 12; ++entry)
        chosen[entry] = kNone;
    // A first note struck late in its beat, past its middle (the last eighth of a dotted
    // quarter), comes in on its own division of the beat, and the silence before it holds no
    // chord either; one struck earlier in the beat starts the chord on the beat.
    int32_t entryTick = entry < count ? beats[entry].start : end;
    if (entry < count && chosen[entry] != kNone) {
        const Beat& beat = beats[entry];
        const int32_t offset = (firstNote - beat.start + beat.division / 2) / beat.division * beat.division;
        if (2 * offset > beat.end - beat.start && beat.start + offset < beat.end)
            entryTick = beat.start + offset;
    }
    // A diminished triad beside the diminished seventh that holds it, in one bar, is that
    // seventh throughout: the same chord with its fourth note sounding in part of the bar.
    for (size_t b = 1; b < count; ++b) {
        const int a = chosen[b - 1];
        const int c = chosen[b];
        if (beats[b].strength == 2 || a == c || a == kNone || c == kNone)
            continue;
        const bool triadFirst = a % kTypeCount == kDiminished && c % kTypeCount == kDiminishedSeventh;
        const bool seventhFirst = a % kTypeCount == kDiminishedSeventh && c % kTypeCount == kDiminished;
        if (!(triadFirst || seventhFirst) || (NotesOfState(a) & NotesOfState(c)) != NotesOfState(triadFirst ? a : c))
            continue;
        const int triad = triadFirst ? a : c;
        const int seventh = triadFirst ? c : a;
        for (size_t k = b; k-- > 0 && chosen[k] == triad;) {
            chosen[k] = seventh;
            if (beats[k].strength == 2)
                break;
        }
        for (size_t k = b; k < count && chosen[k] == triad && beats[k].strength != 2; ++k)
            chosen[k] = seventh;
    }
    // A diminished seventh is the same four notes on any of them. One passing between two chords
    // inside a bar is named for where it leads, a semitone under the root of the chord after it,
    // whichever of its notes the bass plays; else over one of them in the bass it is named on
    // that note, and without one of them in the bass for where it leads.
    for (size_t b = 0; b < count;) {
        const size_t after = RunEnd(chosen, b, count);
        const int s = chosen[b];
        const int opening = beats[b].openingBass;
        const int leading = after < count && chosen[after] != kNone ? (chosen[after] / kTypeCount + 11) % 12 : -1;
        const bool leads = s != kNone && leading >= 0 && IsTone(s, leading);
        const bool passing = beats[b].strength != 2 && leads;
        if (s != kNone && s % kTypeCount == kDiminishedSeventh && !passing && opening >= 0 && IsTone(s, opening)) {
            std::fill(
                chosen.begin() + long(b), chosen.begin() + long(after), opening * kTypeCount + kDiminishedSeventh);
        } else if (s != kNone && s % kTypeCount == kDiminishedSeventh && leads) {
            std::fill(
                chosen.begin() + long(b), chosen.begin() + long(after), leading * kTypeCount + kDiminishedSeventh);
        }
        b = after;
    }
    // A minor chord read over a bar where the comping strikes the chord's root with its minor
    // and major thirds together is the dominant sharp nine there (the minor third louder than
    // the major, so the bar as a whole sounded minor). Where the minor chord sounded clean,
    // without the major third, up to a place in the bar where chords change (a half bar, the
    // last of three), the dominant comes in there; elsewhere it holds the whole bar.
    for (size_t b = 0; b < count;) {
        size_t close = b + 1;
        while (close < count && beats[close].strength != 2 && chosen[close] == chosen[b])
            ++close;
        const int s = chosen[b];
        const int t = s == kNone ? -1 : s % kTypeCount;
        if (t == kMinorSeventh || t == kMinorTriad) {
            const int root = s / kTypeCount;
            size_t voiced = b;
            while (voiced < close && !SharpNineVoiced(beats[voiced], root))
                ++voiced;
            bool clean = voiced < close && beats[voiced].strength != 0 && beats[voiced].strength != 2;
            for (size_t k = b; clean && k < voiced; ++k)
                clean = beats[k].upper[size_t((root + 4) % 12)] == 0;
            if (voiced < close)
                std::fill(chosen.begin() + long(clean ? voiced : b), chosen.begin() + long(close),
                    root * kTypeCount + kSeventh);
        }
        b = close;
    }
    // A triad read through a passage whose comping strikes it with its seventh in a third of its
    // strokes at least (F minor on the bar line, F minor with E flat on the next beat) is the
    // seventh chord: the player voices the chart's seventh where the pattern plays four notes.
    // A stroke with another seventh, or with notes outside the seventh chord, leaves the triad,
    // as do numbers that make the seventh chord a worse reading of the strokes that hold it.
    for (size_t b = 0; b < count;) {
        const size_t after = RunEnd(chosen, b, count);
        const int s = chosen[b];
        if (s != kNone && (s % kTypeCount == kMajorTriad || s % kTypeCount == kMinorTriad)) {
            const int root = s / kTypeCount;
            const uint16_t triad = NotesOfState(s);
            int seventh = -1;
            bool mixed = false;
            int strokes = 0;
            int withSeventh = 0;
            double gain = 0; // how much better the seventh chord explains the strokes holding it
            for (size_t k = b; k < after; ++k) {
                const uint16_t block = beats[k].block;
                strokes += (block & triad) == triad ? 1 : 0;
                if ((block & triad) != triad || block == triad)
                    continue;
                ++withSeventh;
                int found = -1;
                for (const int t : { kSeventh, kMinorSeventh, kMajorSeventh, kMinorMajorSeventh }) {
                    const int candidate = root * kTypeCount + t;
                    if (NotesOfState(candidate) == block)
                        found = candidate;
                }
                mixed = mixed || found < 0 || (seventh >= 0 && found != seventh);
                seventh = found;
                if (found >= 0)
                    gain += Score(beats[k], found, key, tuning) - Score(beats[k], s, key, tuning);
            }
            if (seventh >= 0 && !mixed && withSeventh * 3 >= strokes && gain > 0)
                std::fill(chosen.begin() + long(b), chosen.begin() + long(after), seventh);
        }
        b = after;
    }
    // A minor seventh over its third in the bass on the bar line, the comping voicing it up from
    // that note low in the keyboard as well (D, F sharp, A and B over D), is the sixth chord on
    // that note (D six): both the bass and the chord stand on it.
    for (size_t b = 0; b < count;) {
        const size_t after = RunEnd(chosen, b, count);
        const int s = chosen[b];
        const int opening = beats[b].openingBass;
        if (guide != nullptr && s != kNone && s % kTypeCount == kMinorSeventh && beats[b].strength == 2
            && beats[b].bassStruck && opening == (s / kTypeCount + 3) % 12) {
            const int32_t length = beats[b].end - beats[b].start;
            int lowest = 128;
            for (const Note& note : upper) {
                if (note.start >= beats[b].start + length / 4)
                    break;
                if (note.start >= beats[b].start - length / 24)
                    lowest = std::min(lowest, int(note.pitch));
            }
            // So is a bass that stays on the note as long as the chord lasts: a root, not a walk
            // passing the chord's third.
            bool steady = true;
            for (size_t k = b + 1; k < after; ++k)
                steady = steady && (!beats[k].bassStruck || beats[k].openingBass == opening);
            if ((lowest < kLowestBass && lowest % 12 == opening) || steady)
                std::fill(chosen.begin() + long(b), chosen.begin() + long(after), opening * kTypeCount + kSixth);
        }
        b = after;
    }
    // A major seventh over its sixth in a bass line on the bar line, the sixth voiced above as well
    // (A flat major seven with F over F), is the minor ninth on that note, the bass naming its root.
    // Without a bass line of its own the lowest notes are no evidence of a root apart from the chord.
    for (size_t b = 0; b < count;) {
        const size_t after = RunEnd(chosen, b, count);
        const int s = chosen[b];
        const int opening = beats[b].openingBass;
        if (guide != nullptr && s != kNone && s % kTypeCount == kMajorSeventh && beats[b].strength == 2
            && beats[b].bassStruck && opening == (s / kTypeCount + 9) % 12 && beats[b].upper[size_t(opening)] > 0)
            std::fill(chosen.begin() + long(b), chosen.begin() + long(after), opening * kTypeCount + kMinorSeventh);
        b = after;
    }
    // A major seventh struck whole with its sixth inside one stroke (A flat, C, E flat, F and G)
    // is the minor ninth on that sixth: a major seventh keeps its sixth out of the chord it strikes.
    // Over the sixth itself in the bass the pass above decides. Bar by bar: the stroke names the
    // chord of its own bar. Without a bass line of its own every part is read, a tune among them,
    // and a tune's note struck with the chord is no note of it.
    for (size_t b = 0; b < count;) {
        size_t after = b + 1;
        while (after < count && chosen[after] == chosen[b] && beats[after].strength != 2)
            ++after;
        const int s = chosen[b];
        if (guide != nullptr && s != kNone && s % kTypeCount == kMajorSeventh) {
            const int sixth = (s / kTypeCount + 9) % 12;
            const uint16_t frame = uint16_t(NotesOfState(s) | (1u << sixth));
            bool struck = false;
            for (size_t k = b; k < after && !struck; ++k) {
                if ((beats[k].block & frame) != frame)
                    continue;
                // The sixth inside the stroke, under its top note: one on top is a tune's note.
                const int32_t length = beats[k].end - beats[k].start;
                // One in the bass register is a line under the chord, not a note of it.
                int top = -1;
                int lowestSixth = 128;
                for (const Note& note : upper) {
                    if (note.start >= beats[k].start + length / 4)
                        break;
                    if (note.start < beats[k].start - length / 8)
                        continue;
                    top = std::max(top, int(note.pitch));
                    if (note.pitch % 12 == sixth && note.pitch >= kLowestBass)
                        lowestSixth = std::min(lowestSixth, int(note.pitch));
                }
                struck = lowestSixth < top;
            }
            if (struck && beats[b].openingBass != sixth)
                std::fill(chosen.begin() + long(b), chosen.begin() + long(after), sixth * kTypeCount + kMinorSeventh);
        }
        b = after;
    }
    // A half-diminished seventh is the same four notes as the minor sixth on its third (C sharp
    // minor seven flat five, E minor six). Over its flat fifth or its seventh that minor sixth is
    // what a musician writes: over its third (E minor six over G) or its fifth (E minor six).
    for (size_t b = 0; b < count;) {
        const size_t after = RunEnd(chosen, b, count);
        const int s = chosen[b];
        const int opening = beats[b].openingBass;
        if (s != kNone && s % kTypeCount == kHalfDiminished && opening >= 0) {
            const int root = s / kTypeCount;
            const int interval = (opening - root + 12) % 12;
            if (interval == 6 || interval == 10)
                std::fill(chosen.begin() + long(b), chosen.begin() + long(after),
                    (root + 3) % 12 * kTypeCount + kMinorSixth);
        }
        b = after;
    }
    // A piece that writes its chords as sevenths (most of the chords read carry one) writes them
    // throughout: a triad there whose seventh the upper voices sound somewhere, if only as one
    // note of an arpeggio, is that seventh chord; one whose seventh nobody plays stays as it
    // sounds. A major triad coming in inside a bar and leading to the chord a fourth above it
    // on the next bar line is a dominant on its way there; else the notes and the key choose
    // between the dominant and the major seventh (G seven in C, C major seven).
    const auto seventhOf = [&](size_t b, size_t after) {
        const int s = chosen[b];
        const int t = s == kNone ? -1 : s % kTypeCount;
        const int root = s / kTypeCount;
        const bool leading = t == kMajorTriad && beats[b].strength != 2 && after < count && chosen[after] != kNone
            && beats[after].strength == 2 && chosen[after] / kTypeCount == (root + 5) % 12;
        std::vector<int> candidates;
        if (t == kMajorTriad)
            candidates = leading ? std::vector<int> { kSeventh } : std::vector<int> { kSeventh, kMajorSeventh };
        else if (t == kMinorTriad)
            candidates = { kMinorSeventh };
        int seventh = -1;
        double bestScore = -std::numeric_limits<double>::infinity();
        for (const int c : candidates) {
            const size_t note = size_t((root + (c == kMajorSeventh ? 11 : 10)) % 12);
            bool sounded = false;
            for (size_t k = b; k < after; ++k)
                sounded = sounded || beats[k].upper[note] > 0;
            if (!sounded)
                continue;
            const double total = SpanScore(beats, b, after, root * kTypeCount + c, key, tuning);
            if (total > bestScore) {
                bestScore = total;
                seventh = root * kTypeCount + c;
            }
        }
        return seventh;
    };
    int triadRuns = 0;
    int seventhRuns = 0;
    for (size_t b = 0; b < count;) {
        const size_t after = RunEnd(chosen, b, count);
        const int t = chosen[b] == kNone ? -1 : chosen[b] % kTypeCount;
        triadRuns += t == kMajorTriad || t == kMinorTriad || t == kDiminished ? 1 : 0;
        seventhRuns += t == kSeventh || t == kMinorSeventh || t == kMajorSeventh || t == kHalfDiminished
                || t == kDiminishedSeventh || t == kSeventhSuspended || t == kSeventhSharpFive
                || t == kMinorMajorSeventh
            ? 1
            : 0;
        b = after;
    }
    if (triadRuns > 0 && seventhRuns >= tuning.seventhsPiece * double(triadRuns + seventhRuns)) {
        for (size_t b = 0; b < count;) {
            const size_t after = RunEnd(chosen, b, count);
            const int seventh = seventhOf(b, after);
            if (seventh >= 0)
                std::fill(chosen.begin() + long(b), chosen.begin() + long(after), seventh);
            b = after;
        }
    } else {
        // In a piece of triads a seventh needs to be heard to be written: one the upper voices
        // sound only faintly in the chord's run (a passing note, an arpeggio's grace), never in
        // a chord they strike, leaves the triad.
        for (size_t b = 0; b < count;) {
            const size_t after = RunEnd(chosen, b, count);
            const int s = chosen[b];
            const int t = s == kNone ? -1 : s % kTypeCount;
            const int root = s / kTypeCount;
            const int triad = t == kSeventh || t == kMajorSeventh ? kMajorTriad : t == kMinorSeventh ? kMinorTriad : -1;
            if (triad >= 0) {
                const size_t note = size_t((root + (t == kMajorSeventh ? 11 : 10)) % 12);
                double heard = 0;
                double total = 0;
                bool struck = false;
                for (size_t k = b; k < after; ++k) {
                    heard += beats[k].upper[note];
                    total += beats[k].upperTotal;
                    struck = struck || (beats[k].block & (1u << note)) != 0;
                }
                if (!struck && total > 0 && heard < tuning.faintSeventh * total)
                    std::fill(chosen.begin() + long(b), chosen.begin() + long(after), root * kTypeCount + triad);
            }
            b = after;
        }
        // A triad whose seventh the upper voices sound about as much as its third (a share of
        // it, seventhAgainstThird) is that seventh chord, heard or struck: a groove that holds
        // only the root and fifth and leaves the third and seventh to an arpeggio (G and D held,
        // the arpeggio passing B flat and F) voices the chart's seventh as plainly as its third.
        for (size_t b = 0; b < count;) {
            const size_t after = RunEnd(chosen, b, count);
            const int s = chosen[b];
            const int t = s == kNone ? -1 : s % kTypeCount;
            const int seventh = t == kMajorTriad || t == kMinorTriad ? seventhOf(b, after) : -1;
            if (seventh >= 0) {
                const int root = s / kTypeCount;
                const size_t third = size_t((root + (t == kMinorTriad ? 3 : 4)) % 12);
                const size_t note = size_t((root + (seventh % kTypeCount == kMajorSeventh ? 11 : 10)) % 12);
                double thirdHeard = 0;
                double seventhHeard = 0;
                for (size_t k = b; k < after; ++k) {
                    thirdHeard += beats[k].upper[third];
                    seventhHeard += beats[k].upper[note];
                }
                if (seventhHeard >= tuning.seventhAgainstThird * thirdHeard)
                    std::fill(chosen.begin() + long(b), chosen.begin() + long(after), seventh);
            }
            b = after;
        }
    }
    // Over a bass line of its own, a minor seventh whose root the upper voices leave to the line
    // (never struck, at most a passing grace) is the major triad on its third, the line passing
    // its sixth: the comping plays C, E and G over a walk from A, and the chart writes C.
    for (size_t b = 0; guide != nullptr && b < count;) {
        const size_t after = RunEnd(chosen, b, count);
        const int s = chosen[b];
        if (s != kNone && s % kTypeCount == kMinorSeventh) {
            const int root = s / kTypeCount;
            double heard = 0;
            double total = 0;
            for (size_t k = b; k < after; ++k) {
                heard += beats[k].upper[size_t(root)];
                total += beats[k].upperTotal;
            }
            if (total > 0 && heard <= tuning.faintRoot * total)
                std::fill(
                    chosen.begin() + long(b), chosen.begin() + long(after), (root + 3) % 12 * kTypeCount + kMajorTriad);
        }
        b = after;
    }
    // Spans of one chord, written over the bass note that begins it where that is its third or
    // seventh (C over E); a chord whose bass begins on its fifth is heard in root position.
    for (size_t b = 0; b < count; ++b) {
        const int s = chosen[b];
        const int root = s == kNone ? -1 : s / kTypeCount;
        const int opening = beats[b].openingBass;
        const int interval = opening >= 0 && root >= 0 ? (opening - root + 12) % 12 : 0;
        // A walking line that starts the chord on its third and moves on at the next beat
        // names no inversion: only a bass that stays there, or plays its pattern on it (the
        // note, then its fifth), does.
        int following = -1; // the next bass note struck on a beat of the chord in the bar
        uint16_t followingStroke = 0; // the chord struck with it
        // A bass note struck on the last of four beats leads into the next bar: no part of this one.
        for (size_t k = b + 1; k < count && chosen[k] == s && beats[k].strength != 2 && following < 0
             && !(beats[k].lastInBar && k >= b + 3);
             ++k) {
            following = beats[k].bassStruck ? beats[k].openingBass : -1;
            followingStroke = beats[k].block;
        }
        const int step = following >= 0 && opening >= 0 ? (following - opening + 12) % 12 : 0;
        // A bass that leaps a tritone to another of the chord's notes (a dominant's third, then
        // its seventh) plays the chord over that note, as one that moves to its fifth does.
        // A chord struck for one beat after a bar line (a waltz's third beat), the bass moving
        // on at the next beat, is heard over a line passing through: it names no inversion.
        const bool passing = beats[b].strength != 2 && b + 1 < count && chosen[b + 1] != s && beats[b + 1].bassStruck
            && opening >= 0 && beats[b + 1].openingBass != opening;
        // Without a bass line of its own, a lowest note that moves on into a stroke of the whole
        // chord is no line moving on: it is an oom-pah-pah's bass on the bar line, then its chords
        // (B in octaves, then G, B and D struck twice: G over B).
        // In a bar shorter than three quarter notes the figure may move over two bars (below).
        const bool chords = guide == nullptr && beats[b].strength == 2 && beats[b].barLength >= 3 * bars.GetResolution()
            && s != kNone && following >= 0 && IsTone(s, following) && std::popcount(followingStroke) >= 3
            && (followingStroke & (1u << following)) != 0;
        // A bass line that leaps away from its note on the bar line and comes back to it in the
        // chord's part of the bar plays a figure on that note (B, F sharp, D, B under G): it stands
        // there. One that steps away and back (B, C, B) is a line turning around a note.
        bool figure = false;
        if (guide != nullptr && beats[b].strength == 2 && beats[b].bassStruck && s != kNone) {
            size_t last = b;
            while (last + 1 < count && chosen[last + 1] == s && beats[last + 1].strength != 2)
                ++last;
            const int32_t until = std::min(beats[b].start + beats[b].barLength, beats[last].end);
            const int32_t after = beats[b].start + std::max(1, (beats[b].end - beats[b].start) / 12);
            int away = -1; // the first note the line leaves the bar line's note for, above it
            for (auto it = std::lower_bound(
                     bass.begin(), bass.end(), after, [](const Note&note, int32_t tick) { return note.start < tick; });
                 it != bass.end() && it->start < until && !figure; ++it) {
                if (it->pitch % 12 != opening && away < 0)
                    away = (int(it->pitch) % 12 - opening + 12) % 12;
                else if (it->pitch % 12 == opening && away >= 0)
                    figure = away > 2 && away < 10;
            }
        }
        const bool stays = chords || figure
            || (!passing && (step == 0 || step == 7 || step == 5 || (step == 6 && s != kNone && IsTone(s, following))));
        // A major seventh is not written over its own seventh, a semitone under its root: that
        // bass is a line passing under the chord, or a note of the chord before, not its bass. A
        // diminished seventh over another of its notes is that same chord: it has no inversions.
        // Nor is a suspended chord written over the note that suspends it: that bass is a line
        // passing through, or the root of another chord.
        const bool suspension = s != kNone
            && (((s % kTypeCount == kSuspendedFourth || s % kTypeCount == kSeventhSuspended) && interval == 5)
                || (s % kTypeCount == kSuspendedSecond && interval == 2));
        const bool underRoot = s != kNone
            && ((s % kTypeCount == kMajorSeventh && interval == 11) || s % kTypeCount == kDiminishedSeventh
                || suspension);
        // A bass line that strikes the chord's root together with a lower note (a double stop,
        // E flat under C for C minor) plays the chord in root position: the root is what it
        // sounds, the note under it a colour.
        bool rootAbove = false;
        if (guide != nullptr && s != kNone && opening >= 0 && interval != 0) {
            const int32_t one = beats[b].end - beats[b].start;
            const int32_t struckFrom = beats[b].start - std::max(1, one / 24);
            const int32_t struckEnd = beats[b].start + std::max(1, one / 12);
            for (auto it = std::lower_bound(
                     bass.begin(), bass.end(), struckFrom, [](const Note& note, int32_t tick) { return note.start < tick; });
                 it != bass.end() && it->start < struckEnd; ++it)
                rootAbove = rootAbove || int(it->pitch) % 12 == root;
        }
        int named = s; // the chord as written: with the note a line moving under it adds
        int bassNote = s != kNone && IsTone(s, opening >= 0 ? opening : 0) && opening >= 0 && interval != 7
                && interval != 6 && interval != 8 && !underRoot && stays && !rootAbove
            ? opening
            : root;
        // In a bar shorter than three quarter notes a bass struck once on the bar line, on
        // another note of the chord held from the bar before, is a figure moving through
        // the chord over two bars (the root, then the third): it names no inversion unless
        // the bass stays on that note within the bar.
        const bool steady = b + 1 < count && beats[b + 1].strength != 2 && stays
            && (following >= 0 || beats[b].barLength >= 3 * bars.GetResolution());
        // Where the chord comes in over its third or seventh, or the bass moves there on a bar
        // line, the figure the bass plays says whether it is written over that note.
        int figureBass = -1; // the bass the figure writes, where it differs from the reading's
        const bool goingOn = b > 0 && chosen[b - 1] == s;
        if (s != kNone && opening >= 0 && (interval == 3 || interval == 4 || interval == 10) && IsTone(s, opening)
            && (!goingOn || beats[b].strength == 2) && !rootAbove) {
            ImportBassFigure shape;
            shape.barLine = beats[b].strength == 2;
            shape.goingOn = goingOn;
            shape.overSeventh = interval == 10;
            shape.guided = guide != nullptr;
            shape.bassBefore = !spans.empty() && spans.back().bass == opening;
            const int32_t beatLength = beats[b].end - beats[b].start;
            shape.triple = beats[b].barLength == 3 * beatLength || 2 * beatLength == 3 * bars.GetResolution();
            shape.overBass = goingOn
                ? (shape.barLine && steady && bassNote != spans.back().bass ? bassNote : spans.back().bass) == opening
                : bassNote == opening;
            ReadBassFigure(beats, chosen, b, upper, bass, shape);
            const bool over = ImportWritesOverBass(shape);
            if (over != shape.overBass)
                figureBass = over ? opening : root;
        }
        if (figureBass >= 0 && !goingOn)
            bassNote = figureBass;
        if (b > 0 && chosen[b - 1] == s) {
            // The same chord goes on, unless the bass moves to another of its notes on a bar
            // line and stays there (C, then C over E): a walking line passes through them.
            // A bass that moves on a bar line to the note a step under the chord's root and
            // stays there is a line descending under the chord: A minor, then A minor over G,
            // written as the chord with that note, over it (A minor seven over G).
            if (s != kNone && opening >= 0 && beats[b].bassStruck && !IsTone(s, opening) && steady
                && (interval == 10 || interval == 11)) {
                const uint16_t tones = uint16_t(kTypes[s % kTypeCount].tones | (1u << interval));
                for (int t = 0; t < kTypeCount; ++t) {
                    if (kTypes[t].tones == tones) {
                        named = root * kTypeCount + t;
                        bassNote = opening;
                    }
                }
            }
            if (figureBass >= 0)
                bassNote = figureBass;
            // In bars of two beats a chord held over the bar line is held: the bass alternates
            // under it over the two bars (the root, then its third or fifth, struck once or
            // twice), and charts write such a chord once.
            const bool alternating = beats[b].barLength < 3 * bars.GetResolution();
            if (alternating
                || (figureBass >= 0
                        ? figureBass == spans.back().bass
                        : !(beats[b].strength == 2 && steady && s != kNone && bassNote != spans.back().bass))) {
                spans.back().end = beats[b].end;
                continue;
            }
        }
        if (b == entry && entryTick > beats[b].start) {
            if (spans.empty() || spans.back().chord != 0) {
                ImportHarmonySpan silence;
                silence.start = beats[b].start;
                spans.push_back(std::move(silence));
            }
            spans.back().end = entryTick;
        }
        ImportHarmonySpan span;
        span.start = b == entry ? entryTick : beats[b].start;
        span.end = beats[b].end;
        span.chord = s == kNone ? 0 : PatternOf(named);
        span.bass = bassNote;
        if (s != kNone) {
            for (const Note& note : upper) {
                if (note.start >= beats[b].end)
                    break;
                if (note.end > beats[b].start && IsTone(named, note.pitch % 12))
                    span.pitches.push_back(note.pitch);
            }
            std::sort(span.pitches.begin(), span.pitches.end());
            span.pitches.erase(std::unique(span.pitches.begin(), span.pitches.end()), span.pitches.end());
            if (span.pitches.empty())
                span.pitches.push_back(uint8_t(48 + root));
        }
        spans.push_back(std::move(span));
    }
    spans.back().end = end;
    // A chord's voicing holds every tone struck while it lasts (comping on the off-beats, the
    // rest of a broken chord, a bass alternating under it), not only what its first beat
    // sounds: each of those notes is a voice of it that the rhythm plays.
    bool chordBefore = false;
    for (ImportHarmonySpan& span : spans) {
        if (span.chord == 0 || span.pitches.empty())
            continue;
        const uint16_t tones = CRynPattern(span.chord).GetPitchClasses();
        for (const Note& note : upper) {
            if (note.start >= span.end)
                break;
            if (note.start > span.start && (tones & (0x8000u >> (note.pitch % 12))) != 0)
                span.pitches.push_back(note.pitch);
        }
        std::sort(span.pitches.begin(), span.pitches.end());
        span.pitches.erase(std::unique(span.pitches.begin(), span.pitches.end()), span.pitches.end());
        // A lone note before any chord (a pickup into the first bar) is a note, not a chord: it
        // is played as itself.
        const bool first = !chordBefore;
        chordBefore = true;
        const uint8_t note = span.pitches.front();
        if (first
            && std::all_of(
                span.pitches.begin(), span.pitches.end(), [note](uint8_t pitch) { return pitch % 12 == note % 12; })
            && std::any_of(upper.begin(), upper.end(), [&span, note](const Note& played) {
                   return played.pitch == note && played.start < span.end && played.end > span.start;
               })) {
            span.chord = 0;
            span.bass = -1;
            continue;
        }
        // Without a bass line the lowest note played is the written bass. Where the chord is read
        // over another of its notes (an arpeggio starting on its fifth, a figure turning on its
        // third, a waltz's bass alternating to the fifth under the root), the bass it is read
        // over is written instead; the notes played all stay voices of the chord.
        span.bassUnder = guide == nullptr && span.bass >= 0 && span.pitches.front() % 12 != span.bass;
        // A chord has eight voices at most: where more pitches sound its tones (an arpeggio over
        // octaves above a bass), it keeps its bass and the pitches struck most often.
        if (span.pitches.size() > size_t(kMostVoices)) {
            std::vector<std::pair<int, uint8_t>> struck; // (-notes struck, pitch)
            for (size_t k = 1; k < span.pitches.size(); ++k) {
                const uint8_t pitch = span.pitches[k];
                const auto times = std::count_if(upper.begin(), upper.end(), [&span, pitch](const Note& played) {
                    return played.pitch == pitch && played.start < span.end && played.end > span.start;
                });
                struck.emplace_back(-int(times), pitch);
            }
            std::stable_sort(
                struck.begin(), struck.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            span.pitches.resize(1);
            for (size_t k = 0; k + 1 < size_t(kMostVoices); ++k)
                span.pitches.push_back(struck[k].second);
            std::sort(span.pitches.begin(), span.pitches.end());
        }
    }
    return spans;
}
