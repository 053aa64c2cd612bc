// Major triads that move to a chord a fifth below and half-diminished chords that rise a
// semitone, read as the dominants they are in music voiced in sevenths.
#include "music/exchange/RynImportMap.h"

#include "common/VrxTraceScope.h"
#include "music/events/RynTimeSigArray.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"

#include <algorithm>
#include <vector>

namespace {
constexpr uint16_t kFileId = 2066;
constexpr uint32_t kMajorTriad = 0x89000000u;
constexpr uint32_t kDominantSeventh = 0x89200000u;
constexpr uint32_t kDominantNinth = 0x89220000u;
constexpr uint32_t kHalfDiminished = 0x92200000u;

// The mask of the active chord type with exactly these notes, 0 when none is active.
uint32_t ActiveMask(const CRynFormulaSettings& formulas, uint32_t mask)
{
    CVrxTraceScope trace(kFileId, 65);
    std::vector<int> indices;
    formulas.GetActiveIndices(indices);
    for (const int index : indices) {
        const CRynFormula* formula = formulas.GetAt(index);
        if (formula != nullptr && formula->GetPresentMask() == mask)
            return mask;
    }
    return 0;
}
// Whether a chord of three notes or more is the upper part of a seventh chord (major,
// minor or dominant) on the root (1-12): E G B over C, as a rootless voicing plays it.
bool IsRootlessSeventh(uint32_t chord, int root)
{
    CVrxTraceScope trace(kFileId, 66);
    if (CRynPattern(chord).GetNoteCount() < 3)
        return false;
    const uint16_t notes = RynGetPatternPitchClasses(chord);
    const int sevenths[3][4] = {{0, 4, 7, 11}, {0, 3, 7, 10}, {0, 4, 7, 10}};
    for (const auto& seventh : sevenths) {
        uint16_t classes = 0;
        for (const int interval : seventh)
            classes |= uint16_t(0x8000u >> ((root - 1 + interval) % 12));
        if ((notes & ~classes) == 0)
            return true;
    }
    return false;
}
// Whether a chord holds the flat seventh above the root (1-12) and no note outside the
// dominant seventh there: D F A flat passing after B flat.
bool AddsFlatSeventh(uint32_t chord, int root)
{
    CVrxTraceScope trace(kFileId, 67);
    const uint16_t notes = RynGetPatternPitchClasses(chord);
    uint16_t dominant = 0;
    for (const int interval : {0, 4, 7, 10})
        dominant |= uint16_t(0x8000u >> ((root - 1 + interval) % 12));
    const uint16_t seventh = uint16_t(0x8000u >> ((root - 1 + 10) % 12));
    return (notes & seventh) != 0 && (notes & ~dominant) == 0;
}
} // namespace

void CRynImportMap::ReadDominants(const CRynFormulaSettings& formulas, const CRynTimeSigArray& bars)
{
    CVrxTraceScope trace(kFileId, 19);
    if (ActiveMask(formulas, kDominantSeventh) == 0)
        return;
    // Only where most of the harmony sounds as chords of four notes or more does a triad
    // stand for a seventh chord whose seventh the voicing left out.
    int64_t withChord = 0;
    int64_t sevenths = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const uint32_t chord = GetFirstCandidate(i);
        if (chord == 0)
            continue;
        const int64_t length = GetRange(i).Length();
        withChord += length;
        if (CRynPattern(chord).GetNoteCount() >= 4)
            sevenths += length;
    }
    if (sevenths * 2 <= withChord)
        return;
    const uint32_t ninth = ActiveMask(formulas, kDominantNinth);
    for (int i = 0, last = 0; i < GetCount(); i = last + 1) {
        const uint32_t chord = GetFirstCandidate(i);
        const uint32_t mask = RynGetPatternMask(chord);
        // The slices of one chord in turn are read as one: where it begins says which note
        // is in the bass, where it ends what it moves to.
        last = i;
        while (chord != 0 && last + 1 < GetCount() && GetFirstCandidate(last + 1) == chord)
            ++last;
        if (chord == 0 || (mask != kMajorTriad && mask != kHalfDiminished))
            continue;
        const int root = int(RynGetPatternRoot(chord));
        // A triad over its third (C/E) is written as the inversion it is: the guide's leading
        // note, or without a guide the lowest of the triad's own notes, says which note is
        // lowest (a bass passing from the bar before into the chord does not).
        const ImportSlice& slice = *m_slices[size_t(i)];
        const uint16_t triad = RynGetPatternPitchClasses(chord);
        const uint8_t* lowestTone = std::find_if(slice.pitches, slice.pitches + slice.noteCount, [triad](uint8_t pitch) {
            return (triad & (0x8000u >> (pitch % 12))) != 0;
        });
        const int bass = slice.guideBass != 0                        ? slice.guideBass - 1
                         : lowestTone != slice.pitches + slice.noteCount ? *lowestTone % 12
                                                                         : -1;
        if (mask == kMajorTriad && bass == (root - 1 + 4) % 12)
            continue;
        // Nor is it a dominant where the bass stays on its major seventh.
        if (mask == kMajorTriad && (slice.guideHeld & (1u << ((root - 1 + 11) % 12))) != 0)
            continue;
        // Roots count 1-12 from C.
        const auto above = [root](int semitones) { return (root - 1 + semitones) % 12 + 1; };
        // A triad heard with its major sixth and without its flat seventh is a sixth chord,
        // whatever it moves to: the sixth stands where the seventh would be (a bass walking
        // A G F under C E G plays C six, not C seventh).
        if (mask == kMajorTriad) {
            uint16_t heard = 0;
            for (int k = i; k <= last; ++k) {
                const ImportSlice& part = *m_slices[size_t(k)];
                heard |= part.guidePlayed;
                for (int n = 0; n < part.noteCount; ++n)
                    heard |= uint16_t(1u << (part.pitches[n] % 12));
            }
            const auto hears = [heard, root](int semitones) {
                return (heard & (1u << ((root - 1 + semitones) % 12))) != 0;
            };
            if (hears(9) && !hears(10))
                continue;
        }
        // The chord it moves to: a chord on another root that comes before, or is, the first
        // one that lasts a beat, give or take the sixteenth of a beat that played notes
        // stray (shorter chords between are passing ones or anticipate it).
        bool resolves = false;
        for (int j = last + 1; j < GetCount() && !resolves; ++j) {
            const uint32_t next = GetFirstCandidate(j);
            if (next == 0 || int(RynGetPatternRoot(next)) == root)
                continue;
            const int nextRoot = int(RynGetPatternRoot(next));
            if (mask == kMajorTriad) {
                // A triad moves to the chord a fifth below (five semitones above), or to the
                // upper notes of a seventh chord there, or its own flat seventh sounds in a
                // passing chord (D F A flat after B flat).
                resolves = nextRoot == above(5) || IsRootlessSeventh(next, above(5)) || AddsFlatSeventh(next, root);
            } else {
                // A half-diminished chord whose root rises a semitone is the dominant ninth a
                // major third below without its root (C sharp E G B going to D: A9); without
                // that chord type there is none that holds all four notes.
                resolves = ninth != 0 && nextRoot == above(1);
            }
            const KepRange range = GetRange(j);
            const int32_t bar = bars.GetBarCount() > 0 ? bars.FindBar(range.first) : KEP_NONE;
            const int32_t beat = bar != KEP_NONE ? std::max(1, bars.GetBeatTicks(bar)) : 1;
            if (range.Length() >= beat - beat / 16)
                break;
        }
        if (!resolves)
            continue;
        for (int k = i; k <= last; ++k) {
            std::vector<uint32_t>& candidates = m_slices[size_t(k)]->candidates;
            if (mask == kMajorTriad)
                candidates.insert(candidates.begin(), RynMakePattern(uint8_t(root), kDominantSeventh));
            else
                candidates.insert(candidates.begin(), RynMakePattern(uint8_t(above(8)), ninth));
        }
    }
}
