// Refitting follower tracks after their harmony track changed: melodies carried to the
// new harmony, scales derived again from changed chords.
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepValueMap.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMatch.h"
#include "music/theory/RynMatcher.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynHarmonyChange.h"
#include "music/tracks/RynMelodyArray.h"
#include "music/tracks/RynScaleArray.h"
#include "music/tracks/RynTranslator.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {
constexpr uint16_t kFileId = 2343;
}  // namespace

// Carries the melody cells of the changed span from the old harmony to the new one through a
// translator. It acts only on pass 1, with a note range setting and both harmonies as long as this
// array. A test run returns the span at the first cell with events that reach into it and stores
// nothing.
KepRange CRynMelodyArray::RefreshFromContext(const RynHarmonyChange& change) {
    CVrxTraceScope trace(kFileId, 1);
    if (change.pass != 1 || change.span.IsNone() || change.harmony == nullptr || change.oldHarmony == nullptr ||
        change.part == nullptr || change.harmony->GetTotalLength() != GetTotalLength() ||
        change.oldHarmony->GetTotalLength() != GetTotalLength() ||
        change.part->rangeSetting.GetType() != CRynMelodySegment::kNoteRange)
        return KepNoneRange;
    const KepRange span = ResolveRange(change.span.first, change.span.last);
    if (span.first >= span.last)
        return KepNoneRange;
    const uint8_t lowest = change.part->rangeSetting.GetByte(0);
    const uint8_t highest = change.part->rangeSetting.GetByte(1);
    CRynTranslator translator;
    translator.Build(span.first, span.last, *change.oldHarmony, lowest, highest, *change.harmony, lowest, highest);
    // If the translator finds nothing to translate, the cells are left as they are.
    if (translator.IsNeutral())
        return KepNoneRange;
    const int mode = change.part->controllerState.Find(RYN_MUSIC_CHANGE_MODE) != nullptr
                         ? change.part->controllerState.GetWord(RYN_MUSIC_CHANGE_MODE, 0)
                         : 0;
    KepRange changed = KepNoneRange;
    std::vector<int> reaching;
    for (int i = IndexAt(span.first); i != KEP_NONE && i <= IndexAt(span.last - 1); ++i) {
        const CRynSegment& cell = *GetAt(i);
        // Repeat cells have no notes of their own to translate; GetRepeatRange reports them with
        // the cell they repeat.
        if (cell.GetFillMode() == CRynSegment::kFillRepeat || cell.IsEmpty())
            continue;
        const int32_t start = GetStart(i);
        if (change.test != 0) {
            // The span is turned into ticks within the cell: for a cell of 480 ticks at 480 and a
            // span of 600 to 1200, from is 120 and to is 480.
            const int32_t from = std::max(0, span.first - start);
            const int32_t to = std::min(cell.GetLength(), span.last - start);
            if (cell.GetIndicesReaching(reaching, from, to) > 0)
                return span;
            continue;
        }
        auto translated = CreateSegment();
        translated->SetLength(cell.GetLength(), cell.GetResolution());
        translator.Apply(*translated, start, cell, mode, false, true);
        // The cell reference points at the stored segment, so Apply has to finish reading it
        // before SetAt replaces it.
        SetAt(i, *translated);
        changed.Union(GetRepeatRange(i));
    }
    return changed;
}

// Takes over the cell layout of the chords, then derives one scale per chord cell. Repeat cells
// stay repeats, and the cache spares a second search for a chord pattern already seen.
void CRynScaleArray::ScalesFromChords(const CRynSegmentArray& chords, const CRynFormulaSettings& formulas) {
    CVrxTraceScope trace(kFileId, 2);
    ResetLike(chords, false, true);
    CRynMatcher matcher;
    // A chart plays a few chords many times: each chord's scale is matched once.
    std::unordered_map<uint32_t, uint32_t> scales;
    for (int i = 0; i < GetCount() && i < chords.GetCount(); ++i) {
        const CRynSegment& chord = *chords.GetAt(i);
        auto cell = CreateSegment();
        cell->SetLength(GetLength(i), GetAt(i)->GetResolution());
        if (chord.GetFillMode() == CRynSegment::kFillRepeat) {
            cell->SetFillMode(CRynSegment::kFillRepeat);
        } else {
            const CRynPattern pattern(chord.GetPattern());
            const uint16_t classes = pattern.GetPitchClasses();
            // A chord without pitch classes leaves the cell as ResetLike made it.
            if (classes == 0)
                continue;
            const auto [known, added] = scales.try_emplace(pattern.GetValue(), 0);
            if (added) {
                matcher.Clear();
                matcher.FindPatternsWithRoot(classes, pattern.GetRoot(), 2, 65535, 12, false, false, formulas);
                // Without a match the chord's own pattern serves as the scale, and that result is
                // cached as well.
                known->second = matcher.GetCount() > 0 ? matcher.GetMatch(0).GetPattern() : pattern.GetValue();
            }
            cell->SetPattern(known->second);
        }
        // The cell has the length of the one it replaces: it is stored as it is, not copied.
        StoreAt(i, std::move(cell));
    }
}

// Works in three steps whose order matters: split the scale cells where chords begin, merge those
// that begin where no chord does, then refit cell by cell. After the first two, each scale cell in
// the span belongs to one chord cell. In a test run, each place that would edit the array returns
// the span first, so nothing is changed.
KepRange CRynScaleArray::RefreshFromContext(const RynHarmonyChange& change) {
    CVrxTraceScope trace(kFileId, 3);
    const CRynSegmentArray* chords = change.harmony;
    if (change.pass != 0 || change.span.IsNone() || chords == nullptr ||
        chords->GetTotalLength() != GetTotalLength() || change.formulas == nullptr || IsEmpty())
        return KepNoneRange;
    const KepRange span = ResolveRange(change.span.first, change.span.last);
    if (span.first >= span.last)
        return KepNoneRange;
    const bool test = change.test != 0;
    KepRange changed = KepNoneRange;
    // Align the cell boundaries of the span to the chord track's.
    const int firstChord = chords->IndexAt(span.first);
    // One chord beyond the span is included so that the scale also gets a boundary where the last
    // changed chord ends; the count caps it at the end of the track.
    const int lastChord = std::min(chords->GetCount() - 1, chords->IndexAt(span.last - 1) + 1);
    for (int c = firstChord; c <= lastChord; ++c) {
        const int32_t start = chords->GetStart(c);
        if (!IsBoundary(start)) {
            if (test)
                return span;
            changed.Union(SplitAt(start));
        }
    }
    // Starts at the second cell because each merge joins k to k - 1. After a merge k stays, since
    // the next cell has moved into its place.
    for (int k = IndexAt(span.first) + 1; k != KEP_NONE && k < GetCount() && GetStart(k) < span.last;) {
        if (!chords->IsBoundary(GetStart(k))) {
            if (test)
                return span;
            changed.Union(MergeSegments(k - 1, k));
        } else {
            ++k;
        }
    }
    CRynMatcher matcher;
    for (int k = IndexAt(span.first); k != KEP_NONE && k < GetCount() && GetStart(k) < span.last; ++k) {
        const int h = chords->IndexAt(GetStart(k), true);
        if (h == KEP_NONE) {
            AssertFail(2144);
            return changed;
        }
        const CRynSegment& scale = *GetAt(k);
        const CRynSegment* chord = chords->ResolveSegment(h, nullptr, nullptr);
        auto refit = CreateSegment();
        refit->SetLength(scale.GetLength(), scale.GetResolution());
        bool replace = false;
        // A repeated chord calls for a repeated scale, so the cell is replaced only if it is not a
        // repeat yet.
        if (chords->GetAt(h)->GetFillMode() == CRynSegment::kFillRepeat) {
            if (scale.GetFillMode() != CRynSegment::kFillRepeat) {
                refit->SetFillMode(CRynSegment::kFillRepeat);
                replace = true;
            }
        } else if (chord == nullptr || chord->GetPattern() == 0) {
            // Without a chord, refit stays an empty cell, and replacing is needed only if the
            // scale is not already one.
            replace = !(scale.GetPattern() == 0 && scale.GetFillMode() == CRynSegment::kFillEvents);
        } else {
            const CRynPattern chordPattern(chord->GetPattern());
            const uint16_t sc = chordPattern.GetPitchClasses();
            const CRynPattern scalePattern(scale.GetPattern());
            const uint16_t ss = scalePattern.GetPitchClasses();
            const bool contained = (sc & ~ss) == 0;
            // A scale is kept when it holds each pitch class of the chord and shares its root.
            // Chord classes 0, 4, 7 with root C fit a C major scale of 0, 2, 4, 5, 7, 9, 11; the
            // same classes under A minor fit too, but the root differs, so a search follows.
            if (!(contained && chordPattern.GetRoot() == scalePattern.GetRoot())) {
                matcher.Clear();
                matcher.FindPatternsWithRoot(sc, chordPattern.GetRoot(), 2, 65535, 12, true, false, *change.formulas);
                if (matcher.GetCount() == 0) {
                    // No scale matches the chord, so the cell becomes empty unless it already is.
                    replace = !(ss == 0 && scale.GetFillMode() == CRynSegment::kFillEvents);
                } else if (!contained || matcher.GetMatch(0).GetRoot() == chordPattern.GetRoot()) {
                    int chosen = 0;
                    // Only a cell that had no scale lets the melodies decide: the pitch classes
                    // they sound within the cell weigh the candidates. With no melodies or no
                    // valid pick, the first match stands.
                    if (ss == 0 && change.melodyArrays != nullptr && change.melodyCount > 0) {
                        CKepValueMap weights;
                        const KepRange cell = GetRange(k);
                        for (int m = 0; m < change.melodyCount; ++m) {
                            if (change.melodyArrays[m] != nullptr)
                                change.melodyArrays[m]->CollectPitchClasses(weights, cell, false);
                        }
                        const int picked = matcher.PickByNotes(weights, chordPattern.GetRoot(), 0);
                        if (picked >= 0 && picked < matcher.GetCount())
                            chosen = picked;
                    }
                    refit->SetPattern(matcher.GetMatch(chosen).GetPattern());
                    replace = true;
                }
            }
        }
        if (!replace)
            continue;
        // This check stands before SetAt so that a test run reports the span without storing the
        // refit cell.
        if (test)
            return span;
        SetAt(k, *refit);
        // The range takes in the cells that repeat this one, as their scale changes with it.
        changed.Union(GetRepeatRange(k));
    }
    return changed;
}
