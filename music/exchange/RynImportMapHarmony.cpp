// The passes that keep a harmony going where the notes struck do not change it: a voice
// moving within a held chord, a fragment of the chord around it, a bass walking under
// upper voices that stay.
#include "music/exchange/RynImportMap.h"

#include "music/exchange/ImportBeatStrength.h"

#include "common/VrxTraceScope.h"
#include "music/events/RynTimeSigArray.h"
#include "music/theory/RynPattern.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>

namespace {
constexpr uint16_t kFileId = 2066;
// A bass lies a fifth or more below the voices above it.
constexpr int kBassApart = 7;
} // namespace

void CRynImportMap::KeepHeldHarmony(const CRynTimeSigArray& bars)
{
    CVrxTraceScope trace(kFileId, 18);
    for (int i = 1; i < GetCount(); ++i) {
        const ImportSlice& before = *m_slices[size_t(i) - 1];
        ImportSlice& slice = *m_slices[size_t(i)];
        const uint32_t chordBefore = GetFirstCandidate(i - 1);
        if (chordBefore == 0 || slice.noteCount == 0)
            continue;
        uint16_t chord = 0;
        for (int n = 0; n < before.noteCount; ++n)
            chord |= uint16_t(1u << (before.pitches[n] % 12));
        const auto inChord = [chord](uint8_t pitch) { return (chord & (1u << (pitch % 12))) != 0; };
        // Either the chord goes on sounding under or over the notes struck...
        bool held = false;
        bool within = true;
        for (int n = 0; n < slice.noteCount && within; ++n) {
            if (slice.attacks[n] == 0)
                held = held || std::binary_search(before.pitches, before.pitches + before.noteCount, slice.pitches[n]);
            else
                within = inChord(slice.pitches[n]);
        }
        // ...or the same notes are struck again in another voicing or inversion (the bass gone
        // from one of its notes to another): the same chord of three notes or more...
        uint16_t classes = 0;
        for (int n = 0; n < slice.noteCount; ++n)
            classes |= uint16_t(1u << (slice.pitches[n] % 12));
        const bool restruck = classes == chord && std::bitset<12>(chord).count() >= 3;
        // ...or, under the same upper voices, the bass walks on a weaker beat from the chord's
        // bass on the stronger one to another of its notes.
        const bool walked = before.noteCount >= 3 && slice.noteCount == before.noteCount
                            && std::equal(before.pitches + 1, before.pitches + before.noteCount, slice.pitches + 1)
                            && inChord(slice.pitches[0])
                            && ImportBeatStrength(bars, before.start) > ImportBeatStrength(bars, slice.start);
        // The chord kept must hold every note of the slice, held ones included: its voicing
        // is made of them.
        const uint16_t tones = RynGetPatternPitchClasses(chordBefore);
        const bool fits = std::all_of(slice.pitches, slice.pitches + slice.noteCount,
                                      [tones](uint8_t pitch) { return (tones & (0x8000u >> (pitch % 12))) != 0; });
        if (fits && ((held && within) || restruck || walked))
            slice.candidates.assign(1, chordBefore);
    }
}

void CRynImportMap::KeepHarmonyUnderRuns()
{
    CVrxTraceScope trace(kFileId, 24);
    for (int i = 1; i < GetCount(); ++i) {
        const uint32_t before = GetFirstCandidate(i - 1);
        ImportSlice& slice = *m_slices[size_t(i)];
        if (before == 0 || slice.noteCount < 2 || GetFirstCandidate(i) == before)
            continue;
        bool steps = true;
        for (int n = 1; n < slice.noteCount && steps; ++n)
            steps = slice.pitches[n] - slice.pitches[n - 1] <= 2;
        if (steps)
            slice.candidates.assign(1, before);
    }
}

void CRynImportMap::KeepSurroundingHarmony()
{
    CVrxTraceScope trace(kFileId, 22);
    for (int i = 1; i + 1 < GetCount(); ++i) {
        const uint32_t around = GetFirstCandidate(i - 1);
        if (around == 0 || GetFirstCandidate(i + 1) != around || GetFirstCandidate(i) == around)
            continue;
        ImportSlice& slice = *m_slices[size_t(i)];
        const uint16_t tones = RynGetPatternPitchClasses(around);
        if (slice.noteCount > 0
            && std::all_of(slice.pitches, slice.pitches + slice.noteCount,
                           [tones](uint8_t pitch) { return (tones & (0x8000u >> (pitch % 12))) != 0; }))
            slice.candidates.assign(1, around);
    }
}

void CRynImportMap::MarkWalkingBass()
{
    CVrxTraceScope trace(kFileId, 21);
    const auto upperNotes = [](const ImportSlice& slice) {
        uint16_t classes = 0;
        for (int n = 1; n < slice.noteCount; ++n)
            classes |= uint16_t(1u << (slice.pitches[n] % 12));
        return classes;
    };
    // As many voices with the same notes above a changing bass: a voice moving among those
    // notes (an arpeggio) changes nothing.
    const auto sameUpper = [&](const ImportSlice& a, const ImportSlice& b) {
        return a.noteCount == b.noteCount && a.noteCount >= 4 && a.pitches[0] != b.pitches[0]
               && upperNotes(a) == upperNotes(b);
    };
    // A slice of upper notes alone between two (an arpeggio's note while the bass rests).
    const auto fragment = [&](const ImportSlice& before, const ImportSlice& slice) {
        uint16_t classes = 0;
        for (int n = 0; n < slice.noteCount; ++n)
            classes |= uint16_t(1u << (slice.pitches[n] % 12));
        return slice.noteCount > 0 && slice.pitches[0] > before.pitches[0] && (classes & ~upperNotes(before)) == 0;
    };
    const auto apart = [](const ImportSlice& slice) { return slice.pitches[1] - slice.pitches[0] >= kBassApart; };
    for (int i = 0; i < GetCount();) {
        int j = i + 1;
        int bassNotes = 1;
        int last = i;
        while (j < GetCount()) {
            if (sameUpper(*m_slices[size_t(last)], *m_slices[size_t(j)])) {
                last = j++;
                ++bassNotes;
            } else if (j + 1 < GetCount() && m_slices[size_t(last)]->noteCount >= 4
                       && fragment(*m_slices[size_t(last)], *m_slices[size_t(j)])
                       && sameUpper(*m_slices[size_t(last)], *m_slices[size_t(j) + 1])) {
                last = j + 1;
                j += 2;
                ++bassNotes;
            } else {
                break;
            }
        }
        // Three bass notes or more in turn under the same upper voices, or two a step apart in
        // a register of their own (an inner voice resolving a suspension is no bass).
        const bool step = bassNotes == 2 && j - i == 2
                          && std::abs(m_slices[size_t(i)]->pitches[0] - m_slices[size_t(i) + 1]->pitches[0]) <= 2
                          && apart(*m_slices[size_t(i)]) && apart(*m_slices[size_t(i) + 1]);
        for (int k = i; (bassNotes >= 3 || step) && k < j; ++k)
            m_slices[size_t(k)]->walkingBass = true;
        i = j;
    }
}

void CRynImportMap::MarkPassingBass()
{
    CVrxTraceScope trace(kFileId, 28);
    for (int i = 0; i + 1 < GetCount(); ++i) {
        ImportSlice& slice = *m_slices[size_t(i)];
        const ImportSlice& next = *m_slices[size_t(i) + 1];
        if (slice.noteCount < 2 || next.noteCount == 0 || slice.openingBass > 127 || slice.attacks[0] == 0
            || next.attacks[0] == 0)
            continue;
        const int from = slice.openingBass;
        const int passing = slice.pitches[0];
        const int to = next.pitches[0];
        const auto step = [](int a, int b) { return std::abs(a - b) >= 1 && std::abs(a - b) <= 2; };
        slice.passingBass = step(from, passing) && step(passing, to) && (from - passing) * (passing - to) > 0;
    }
}

void CRynImportMap::MarkRunStarts()
{
    CVrxTraceScope trace(kFileId, 29);
    for (int i = 0; i + 1 < GetCount(); ++i) {
        ImportSlice& slice = *m_slices[size_t(i)];
        const ImportSlice& next = *m_slices[size_t(i) + 1];
        if (slice.noteCount < 2 || next.noteCount < 2 || slice.attacks[slice.noteCount - 1] == 0)
            continue;
        bool run = true;
        for (int n = 0; n < next.noteCount && run; ++n)
            run = next.attacks[n] != 0 && (n == 0 || next.pitches[n] - next.pitches[n - 1] <= 2);
        const int top = slice.pitches[slice.noteCount - 1];
        const int up = next.pitches[0] - top;
        const int down = top - next.pitches[next.noteCount - 1];
        slice.runStart = run && ((up >= 1 && up <= 2) || (down >= 1 && down <= 2));
    }
}

void CRynImportMap::KeepWalkingRoot(const CRynTimeSigArray& bars)
{
    CVrxTraceScope trace(kFileId, 25);
    if (bars.GetBarCount() == 0)
        return;
    const auto upperNotes = [](const ImportSlice& slice) {
        uint16_t classes = 0;
        for (int n = 1; n < slice.noteCount; ++n)
            classes |= uint16_t(1u << (slice.pitches[n] % 12));
        return classes;
    };
    // Slices of the walk have a bass apart under the same notes; an arpeggio's note between
    // them, alone, goes with them.
    const auto withBass = [this](int k) {
        const ImportSlice& x = *m_slices[size_t(k)];
        return x.noteCount >= 2 && x.pitches[1] - x.pitches[0] >= kBassApart;
    };
    const auto sameVoices = [&](const ImportSlice& x, const ImportSlice& y) {
        return x.noteCount == y.noteCount && upperNotes(x) == upperNotes(y);
    };
    const auto sameWalk = [&](int a, int b) {
        const ImportSlice& x = *m_slices[size_t(a)];
        const ImportSlice& y = *m_slices[size_t(b)];
        return x.walkingBass && y.walkingBass && bars.FindBar(x.start) == bars.FindBar(y.start)
               && (!withBass(b) || (withBass(a) ? sameVoices(x, y)
                                                : a > 0 && withBass(a - 1) && sameVoices(*m_slices[size_t(a) - 1], y)));
    };
    for (int i = 0; i < GetCount();) {
        int j = i + 1;
        while (withBass(i) && j < GetCount() && sameWalk(j - 1, j))
            ++j;
        int strongest = i;
        // The fragments between have no bass to name a root.
        for (int k = i + 1; k < j; ++k)
            if (withBass(k)
                && ImportBeatStrength(bars, m_slices[size_t(k)]->start)
                       > ImportBeatStrength(bars, m_slices[size_t(strongest)]->start))
                strongest = k;
        const uint32_t chord = GetFirstCandidate(strongest);
        for (int k = i; chord != 0 && k < j; ++k)
            if (GetFirstCandidate(k) != chord)
                m_slices[size_t(k)]->candidates.assign(1, chord);
        i = j;
    }
}

void CRynImportMap::KeepBarReading(const CRynTimeSigArray& bars)
{
    CVrxTraceScope trace(kFileId, 26);
    if (bars.GetBarCount() == 0)
        return;
    const auto classesOf = [](const ImportSlice& slice) {
        uint16_t classes = 0;
        for (int n = 0; n < slice.noteCount; ++n)
            classes |= uint16_t(0x8000u >> (slice.pitches[n] % 12));
        return classes;
    };
    for (int i = 0; i < GetCount();) {
        const uint32_t chord = GetFirstCandidate(i);
        const uint16_t notes = chord != 0 ? RynGetPatternPitchClasses(chord) : 0;
        const int32_t bar = bars.FindBar(m_slices[size_t(i)]->start);
        int j = i + 1;
        bool differs = false;
        while (notes != 0 && j < GetCount() && bars.FindBar(m_slices[size_t(j)]->start) == bar) {
            const uint32_t other = GetFirstCandidate(j);
            const uint16_t played = classesOf(*m_slices[size_t(j)]);
            const bool sameNotes = other != 0 && RynGetPatternPitchClasses(other) == notes;
            if (!sameNotes && (played == 0 || (played & ~notes) != 0))
                break;
            differs = differs || other != chord;
            ++j;
        }
        int strongest = i;
        for (int k = i + 1; k < j; ++k)
            if (ImportBeatStrength(bars, m_slices[size_t(k)]->start)
                > ImportBeatStrength(bars, m_slices[size_t(strongest)]->start))
                strongest = k;
        const ImportSlice& lead = *m_slices[size_t(strongest)];
        const uint32_t reading = GetFirstCandidate(strongest);
        if (differs && reading != 0 && RynGetPatternPitchClasses(reading) == notes && lead.guideBass != 0
            && int(RynGetPatternRoot(reading)) == lead.guideBass)
            for (int k = i; k < j; ++k)
                m_slices[size_t(k)]->candidates.assign(1, reading);
        i = std::max(j, i + 1);
    }
}

void CRynImportMap::KeepHarmonyAtChanges(const CRynTimeSigArray& bars)
{
    CVrxTraceScope trace(kFileId, 27);
    for (int i = 1; i + 1 < GetCount(); ++i) {
        const uint32_t before = GetFirstCandidate(i - 1);
        const uint32_t after = GetFirstCandidate(i + 1);
        const uint32_t own = GetFirstCandidate(i);
        // A reading on the root of either chord (G ninth before G seventh) is that chord.
        if (before == 0 || after == 0 || before == after || own == 0 || RynGetPatternRoot(own) == RynGetPatternRoot(before)
            || RynGetPatternRoot(own) == RynGetPatternRoot(after))
            continue;
        const KepRange range = GetRange(i);
        const int32_t bar = bars.GetBarCount() > 0 ? bars.FindBar(range.first) : KEP_NONE;
        const int32_t beat = bar != KEP_NONE ? std::max(1, bars.GetBeatTicks(bar)) : 0;
        // Between two chords that each last a beat or more.
        if (range.Length() > beat || GetRange(i - 1).Length() < beat || GetRange(i + 1).Length() < beat)
            continue;
        const uint16_t first = RynGetPatternPitchClasses(before);
        const uint16_t second = RynGetPatternPitchClasses(after);
        const ImportSlice& slice = *m_slices[size_t(i)];
        bool onlyThose = slice.noteCount > 0;
        bool outsideFirst = false;
        bool outsideSecond = false;
        for (int n = 0; n < slice.noteCount; ++n) {
            const uint16_t note = uint16_t(0x8000u >> (slice.pitches[n] % 12));
            onlyThose = onlyThose && (note & (first | second)) != 0;
            outsideFirst = outsideFirst || (note & first) == 0;
            outsideSecond = outsideSecond || (note & second) == 0;
        }
        if (onlyThose && outsideFirst && outsideSecond)
            m_slices[size_t(i)]->candidates.assign(1, before);
    }
}
