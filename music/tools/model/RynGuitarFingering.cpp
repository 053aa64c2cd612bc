/*
 * Finds guitar fingerings for a chord by trying shapes and ranking what remains. FindFingerings()
 * slides a four-fret window up the neck; for each position Enumerate() gives each string a mute,
 * an open note or a fret in the window, and passes complete shapes to Consider(). That function
 * drops shapes that break the musical or physical rules, using CountFingers() for the hand. One
 * Search object carries the note masks and gathers the results across positions, which are then
 * sorted by RankKey() and cut to the wanted number.
 */
#include "music/tools/model/RynGuitarFingering.h"

#include "common/VrxTraceScope.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/tools/model/RynGuitarShape.h"

#include <algorithm>
#include <bit>
#include <set>
#include <tuple>

namespace {
constexpr uint16_t kFileId = 2218;
constexpr int kStrings = 6;
constexpr int kFewestStrings = 3;
constexpr int kMostMutesAboveBass = 1;

// Pitch classes run down from the top bit: a pitch divisible by 12 gives 0x8000, and pitch 40,
// with remainder 4, gives 0x0800. The masks in Search must use the same layout.
uint16_t NoteBit(int pitch)
{
    CVrxTraceScope trace(kFileId, 2);
    return uint16_t(0x8000u >> (pitch % 12));
}

struct Search {
    uint16_t chordNotes = 0;
    uint16_t neededNotes = 0;
    uint16_t rootNote = 0;
    bool rootInBass = true;
    // Windows overlap, so a shape can turn up repeatedly: one with frets 3 and 4 fits the windows
    // starting at 1, 2 and 3. This set keeps it from being listed more than once.
    std::set<std::array<int8_t, kStrings>> seen;
    std::vector<RynFingering> found;
};

// Walks from the lowest string up, so the first sounding string is the bass. Mutes below it cost
// nothing; those above it are counted.
void Consider(Search& search, const std::array<int8_t, kStrings>& frets)
{
    CVrxTraceScope trace(kFileId, 3);
    int bass = -1;
    int sounding = 0;
    int mutesAbove = 0;
    uint16_t notes = 0;
    for (int s = 0; s < kStrings; ++s) {
        if (frets[size_t(s)] < 0) {
            mutesAbove += bass >= 0 ? 1 : 0;
            continue;
        }
        const int pitch = CRynGuitarShape::kOpenPitches[size_t(s)] + frets[size_t(s)];
        if (bass < 0)
            bass = pitch;
        notes |= NoteBit(pitch);
        ++sounding;
    }
    // A muted top string is no stretch; a muted string inside the chord is, so only one.
    int trailing = 0;
    for (int s = kStrings - 1; s >= 0 && frets[size_t(s)] < 0; --s)
        ++trailing;
    // One muted string at the top is forgiven. Frets 3 2 0 -1 -1 with a muted lowest string have
    // two mutes above the bass, less one, and pass; 3 -1 -1 0 1 -1 has three, less one, and is
    // dropped.
    if (bass < 0 || sounding < kFewestStrings || mutesAbove - std::min(trailing, 1) > kMostMutesAboveBass)
        return;
    if ((notes & search.neededNotes) != search.neededNotes || (notes & ~search.chordNotes) != 0)
        return;
    if (search.rootInBass && NoteBit(bass) != search.rootNote)
        return;
    int barre = 0;
    const int fingers = CRynGuitarFingering::CountFingers(frets, &barre);
    // The insertion stands last, so shapes already refused are not remembered.
    if (fingers < 0 || !search.seen.insert(frets).second)
        return;
    RynFingering fingering;
    fingering.frets = frets;
    fingering.fingers = fingers;
    fingering.barreFret = barre;
    // Counts optional tones left out, since a shape lacking a needed tone has already been
    // dropped.
    fingering.missingTones = std::popcount(unsigned(search.chordNotes & ~notes));
    search.found.push_back(fingering);
}

// Tries the choices for one string and recurses to the next. The array is shared by the whole
// recursion, and low must be at least 1 so that the open string is not tried twice.
void Enumerate(Search& search, std::array<int8_t, kStrings>& frets, int string, int low)
{
    CVrxTraceScope trace(kFileId, 4);
    if (string == kStrings) {
        Consider(search, frets);
        return;
    }
    frets[size_t(string)] = -1;
    Enumerate(search, frets, string + 1, low);
    const int open = CRynGuitarShape::kOpenPitches[size_t(string)];
    for (int fret : {0, low, low + 1, low + 2, low + 3}) {
        if (fret > CRynGuitarFingering::kHighestFret)
            continue;
        // Skipping notes foreign to the chord here cuts off the whole branch above this string,
        // which keeps the search small.
        if ((NoteBit(open + fret) & search.chordNotes) == 0)
            continue;
        frets[size_t(string)] = int8_t(fret);
        Enumerate(search, frets, string + 1, low);
    }
    frets[size_t(string)] = -1;
}

// How far up the neck the hand must reach.
int Reach(const RynFingering& fingering)
{
    CVrxTraceScope trace(kFileId, 5);
    return *std::max_element(fingering.frets.begin(), fingering.frets.end());
}

// Muted strings between sounding ones: each a finger that must damp a string.
int InnerMutes(const RynFingering& fingering)
{
    CVrxTraceScope trace(kFileId, 6);
    int first = 6;
    int last = -1;
    for (int s = 0; s < 6; ++s) {
        if (fingering.frets[size_t(s)] >= 0) {
            first = std::min(first, s);
            last = s;
        }
    }
    int mutes = 0;
    // Mutes outside the first and last sounding strings are not counted: -1 3 2 0 -1 0 gives 1.
    // With no sounding string the loop does not run.
    for (int s = first; s <= last; ++s)
        mutes += fingering.frets[size_t(s)] < 0 ? 1 : 0;
    return mutes;
}

// Compared from left to right, smaller being better; the count of sounding strings is negated so
// that fuller shapes come first. The frets at the end settle ties, and as no shape is listed twice
// the order is always definite.
auto RankKey(const RynFingering& fingering)
{
    CVrxTraceScope trace(kFileId, 7);
    int sounding = 0;
    int sum = 0;
    for (int8_t fret : fingering.frets) {
        sounding += fret >= 0 ? 1 : 0;
        sum += std::max<int>(fret, 0);
    }
    return std::make_tuple(fingering.missingTones, InnerMutes(fingering), Reach(fingering), -sounding, fingering.fingers, sum,
        fingering.frets);
}
} // namespace

// Counts one finger per fretted string, then sees whether a barre does better. For 1 3 3 2 1 1 six
// fretted strings are too many, but a barre at fret 1 leaves three higher notes, so the answer is
// 4 with barreFret 1. Open and muted strings need no finger.
int CRynGuitarFingering::CountFingers(const std::array<int8_t, 6>& frets, int* barreFret)
{
    CVrxTraceScope trace(kFileId, 8);
    if (barreFret != nullptr)
        *barreFret = 0;
    int lowest = 0;
    int highest = 0;
    int fretted = 0;
    for (int8_t fret : frets) {
        if (fret <= 0)
            continue;
        lowest = lowest == 0 ? fret : std::min<int>(lowest, fret);
        highest = std::max<int>(highest, fret);
        ++fretted;
    }
    if (fretted == 0)
        return 0;
    // Frets 5 and 8 can be held together; 5 and 9 cannot.
    if (highest - lowest > kWidestStretch)
        return -1;
    int fingers = fretted <= kMostFingers ? fretted : -1;
    // A barre: the first finger across every string from the lowest to the highest that
    // stops the lowest fret, each of them stopped at or above it.
    int first = -1;
    int last = -1;
    for (int s = 0; s < 6; ++s) {
        if (frets[size_t(s)] == lowest) {
            first = first < 0 ? s : first;
            last = s;
        }
    }
    bool barrePossible = last > first;
    // An open or muted string between the ends rules the barre out, because the finger lying
    // across would stop it.
    for (int s = first; barrePossible && s <= last; ++s)
        barrePossible = frets[size_t(s)] >= lowest;
    if (barrePossible) {
        int above = 0;
        for (int8_t fret : frets)
            above += fret > lowest ? 1 : 0;
        if (above + 1 <= kMostFingers && (fingers < 0 || above + 1 < fingers)) {
            fingers = above + 1;
            if (barreFret != nullptr)
                *barreFret = lowest;
        }
    }
    return fingers;
}

int CRynGuitarFingering::FindFingerings(uint32_t chord, const CRynFormulaSettings& chords, int maxCount,
    std::vector<RynFingering>& found)
{
    CVrxTraceScope trace(kFileId, 1);
    found.clear();
    const CRynFormula* type = chords.FindById(RynGetPatternMask(chord));
    if (type == nullptr || !CRynPattern(chord).IsValid())
        return 0;
    Search search;
    search.chordNotes = RynGetPatternPitchClasses(chord);
    // Roots count from 1, so root 1 gives 0x8000 and root 10 gives 0x0040, matching NoteBit().
    search.rootNote = uint16_t(0x8000u >> (RynGetPatternRoot(chord) - 1));
    search.neededNotes = uint16_t(RynGetPatternPitchClasses(RynMakePattern(uint8_t(RynGetPatternRoot(chord)),
        type->GetRequiredMask() | 0x80000000u)));
    // Root in the bass first; an inversion only for chords no such shape can hold.
    for (bool rootInBass : {true, false}) {
        search.rootInBass = rootInBass;
        std::array<int8_t, kStrings> frets{};
        frets.fill(-1);
        // The window must end by the highest fret, so low runs from 1 to 12.
        for (int low = 1; low + kWidestStretch <= kHighestFret; ++low)
            Enumerate(search, frets, 0, low);
        if (!search.found.empty())
            break;
    }
    std::sort(search.found.begin(), search.found.end(),
        [](const RynFingering& a, const RynFingering& b) { return RankKey(a) < RankKey(b); });
    // The cut follows the sort so that the best shapes survive. A negative maxCount means no
    // limit, and 0 leaves nothing.
    if (maxCount >= 0 && int(search.found.size()) > maxCount)
        search.found.resize(size_t(maxCount));
    found = std::move(search.found);
    return int(found.size());
}

// Works on a copy: -1 3 2 0 1 0 becomes 0 1 0 2 3 -1 for a left-handed player, while the given
// shape keeps its order.
std::array<int8_t, 6> CRynGuitarFingering::ForHand(const std::array<int8_t, 6>& frets, bool leftHanded)
{
    CVrxTraceScope trace(kFileId, 9);
    std::array<int8_t, 6> shown = frets;
    if (leftHanded)
        std::reverse(shown.begin(), shown.end());
    return shown;
}
