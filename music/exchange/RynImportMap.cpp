#include "music/exchange/RynImportMap.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepTextUtility.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/BarLabel.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/exchange/ImportSimplerChord.h"
#include "music/events/RynTimeSigArray.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMatcher.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"

#include <algorithm>
#include <bitset>
#include <bit>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2066;
constexpr int kMaxNotes = 16;
constexpr uint16_t kNaming = 4256;

// Ascending union of two slices' notes: attacked when either had the pitch attacked.
void UnionInto(const ImportSlice& a, const ImportSlice& b, uint8_t* pitches, uint8_t* attacks, int& count)
{
    CVrxTraceScope trace(kFileId, 41);
    int i = 0;
    int j = 0;
    count = 0;
    while ((i < a.noteCount || j < b.noteCount) && count < kMaxNotes) {
        if (j >= b.noteCount || (i < a.noteCount && a.pitches[i] < b.pitches[j])) {
            pitches[count] = a.pitches[i];
            attacks[count++] = a.attacks[i++];
        } else if (i >= a.noteCount || b.pitches[j] < a.pitches[i]) {
            pitches[count] = b.pitches[j];
            attacks[count++] = b.attacks[j++];
        } else {
            pitches[count] = a.pitches[i];
            attacks[count++] = uint8_t(a.attacks[i++] | b.attacks[j++]);
        }
    }
}

void FillPitches(const uint8_t* pitches, int count, CRynPitchArray& out)
{
    CVrxTraceScope trace(kFileId, 42);
    out.RemoveAll();
    for (int i = 0; i < count; ++i)
        out.Add(pitches[i]);
}

// The slice's pitches for recognition, voiced over the bass it began with: a note a walking
// bass reached below it later (within an octave: a walk moves by steps and small leaps)
// keeps its note but goes up above that bass, so that among chords of the same notes
// (F minor seventh, A flat sixth) the opening bass names the root. A note further below is
// a bass entering under upper voices, and the bass it is.
void FillOpeningVoicing(const ImportSlice& slice, CRynPitchArray& out)
{
    CVrxTraceScope trace(kFileId, 43);
    const uint8_t* end = slice.pitches + slice.noteCount;
    const uint8_t bass = slice.openingBass;
    if (bass > 127 || slice.noteCount == 0 || slice.pitches[0] + 12 < bass
        || !std::binary_search(slice.pitches, end, bass)) {
        FillPitches(slice.pitches, slice.noteCount, out);
        return;
    }
    uint8_t voiced[kMaxNotes];
    int count = 0;
    for (const uint8_t* p = slice.pitches; p != end; ++p) {
        int pitch = *p;
        while (pitch < bass)
            pitch += 12;
        if (pitch <= 127 && std::find(voiced, voiced + count, uint8_t(pitch)) == voiced + count)
            voiced[count++] = uint8_t(pitch);
    }
    std::sort(voiced, voiced + count);
    FillPitches(voiced, count, out);
}

// Recognition as every step uses it; lower is better, 0xFFFF when nothing matches.
uint16_t Score(const CRynPitchArray& pitches, const CRynFormulaSettings& formulas, CRynMatcher& matcher);

// A note that is no chord tone leaves the pitches to recognize where the others make a whole
// chord of three notes or more alone.
void DropNoteWhereAChordRemains(CRynPitchArray& pitches, int note, const CRynFormulaSettings& formulas,
                                CRynMatcher& matcher)
{
    CVrxTraceScope trace(kFileId, 44);
    CRynPitchArray kept;
    uint16_t classes = 0;
    for (int i = 0; i < pitches.GetCount(); ++i) {
        if (pitches.GetAt(i) % 12 == note)
            continue;
        kept.Add(pitches.GetAt(i));
        classes |= uint16_t(1u << (pitches.GetAt(i) % 12));
    }
    if (std::popcount(classes) >= 3 && Score(kept, formulas, matcher) == 0)
        pitches.Copy(kept);
}

// A bass passing by step (ImportSlice::passingBass) is no chord tone.
void DropPassingBass(const ImportSlice& slice, CRynPitchArray& pitches, const CRynFormulaSettings& formulas,
                     CRynMatcher& matcher)
{
    CVrxTraceScope trace(kFileId, 45);
    const int note = slice.pitches[0] % 12;
    const auto sameNote = [note](uint8_t pitch) { return pitch % 12 == note; };
    if (slice.passingBass && std::count_if(slice.pitches, slice.pitches + slice.noteCount, sameNote) == 1)
        DropNoteWhereAChordRemains(pitches, note, formulas, matcher);
}

// The first note of a run (ImportSlice::runStart) is melody, where no other voice plays it.
void DropRunStart(const ImportSlice& slice, CRynPitchArray& pitches, const CRynFormulaSettings& formulas,
                  CRynMatcher& matcher)
{
    CVrxTraceScope trace(kFileId, 46);
    const int count = pitches.GetCount();
    if (!slice.runStart || count < 4 || pitches.GetAt(count - 1) != slice.pitches[slice.noteCount - 1])
        return;
    const int note = pitches.GetAt(count - 1) % 12;
    for (int i = 0; i + 1 < count; ++i)
        if (pitches.GetAt(i) % 12 == note)
            return;
    DropNoteWhereAChordRemains(pitches, note, formulas, matcher);
}

// Bass notes an octave or further below a whole chord, outside it, that make a lesser chord
// with it are passing notes of a bass line: they leave the pitches to recognize. So do
// those of a line moving through two notes or more there (a walking bass) where the chord
// with them is no better. A single bass note that makes a whole chord with the harmony
// (a root under a rootless voicing) stays.
void DropWalkingNotes(CRynPitchArray& pitches, const CRynFormulaSettings& formulas, CRynMatcher& matcher)
{
    CVrxTraceScope trace(kFileId, 47);
    const int count = pitches.GetCount();
    int split = 0;
    for (int i = 1; i < count && split == 0; ++i) {
        if (pitches.GetAt(i) - pitches.GetAt(i - 1) >= 12)
            split = i;
    }
    if (split == 0)
        return;
    uint16_t lowClasses = 0;
    uint16_t highClasses = 0;
    CRynPitchArray upper;
    for (int i = 0; i < count; ++i) {
        const uint8_t pitch = pitches.GetAt(i);
        (i < split ? lowClasses : highClasses) |= uint16_t(1u << (pitch % 12));
        if (i >= split)
            upper.Add(pitch);
    }
    if (std::popcount(highClasses) < 3 || (lowClasses & ~highClasses) == 0)
        return;
    const uint16_t whole = Score(pitches, formulas, matcher);
    const uint16_t above = Score(upper, formulas, matcher);
    const bool walking = std::popcount(lowClasses) >= 2;
    if (above != 0 || whole < above || (whole == above && !walking))
        return;
    CRynPitchArray kept;
    for (int i = 0; i < count; ++i) {
        const uint8_t pitch = pitches.GetAt(i);
        if (i >= split || (highClasses & (1u << (pitch % 12))) != 0)
            kept.Add(pitch);
    }
    pitches.Copy(kept);
}

// A line moving in the bass under upper voices that make a whole chord of three notes or
// more (a walking bass, two of its notes sounding in one slice) does not name the chord:
// its notes outside that chord are passing notes and leave the pitches to recognize. The
// line is the lowest note of a slice marked as walking, or the two lowest notes when they
// lie a step apart.
void DropBassLine(CRynPitchArray& pitches, bool walking, const CRynFormulaSettings& formulas, CRynMatcher& matcher)
{
    CVrxTraceScope trace(kFileId, 48);
    const int count = pitches.GetCount();
    int line = walking ? 1 : 0;
    if (line == 0 && count >= 5 && pitches.GetAt(1) - pitches.GetAt(0) <= 2)
        line = 2;
    if (line == 0 || count - line < 3)
        return;
    CRynPitchArray upper;
    uint16_t classes = 0;
    for (int i = line; i < count; ++i) {
        upper.Add(pitches.GetAt(i));
        classes |= uint16_t(1u << (pitches.GetAt(i) % 12));
    }
    if (std::popcount(classes) < 3)
        return;
    if (Score(upper, formulas, matcher) != 0) {
        // Upper voices that make no whole chord alone: of the two line notes the one that
        // makes the better chord with them stays (the lower when both do equally well).
        if (line != 2)
            return;
        CRynPitchArray keptLow;
        CRynPitchArray keptHigh;
        keptLow.Copy(pitches);
        keptLow.RemoveAt(1);
        keptHigh.Copy(pitches);
        keptHigh.RemoveAt(0);
        const uint16_t low = Score(keptLow, formulas, matcher);
        const uint16_t high = Score(keptHigh, formulas, matcher);
        if (std::min(low, high) <= Score(pitches, formulas, matcher))
            pitches.Copy(high < low ? keptHigh : keptLow);
        return;
    }
    CRynPitchArray kept;
    for (int i = 0; i < count; ++i) {
        if (i >= line || (classes & (1u << (pitches.GetAt(i) % 12))) != 0)
            kept.Add(pitches.GetAt(i));
    }
    pitches.Copy(kept);
}

// Recognition as every step uses it; lower is better, 0xFFFF when nothing matches.
uint16_t Score(const CRynPitchArray& pitches, const CRynFormulaSettings& formulas, CRynMatcher& matcher)
{
    CVrxTraceScope trace(kFileId, 49);
    matcher.MatchPitches(pitches, 2, 12, 5, formulas);
    return matcher.GetBestRank();
}

uint16_t ScoreNotes(const uint8_t* pitches, int count, const CRynFormulaSettings& formulas)
{
    CVrxTraceScope trace(kFileId, 50);
    CRynPitchArray array;
    FillPitches(pitches, count, array);
    CRynMatcher matcher;
    return Score(array, formulas, matcher);
}

// The bar and the beat of a tick in the bar map; the beat counts within its bar.
void BarAndBeat(const CRynTimeSigArray& bars, int32_t tick, int32_t& bar, int32_t& beat)
{
    CVrxTraceScope trace(kFileId, 51);
    bar = bars.FindBar(std::max(0, tick));
    beat = 0;
    if (bar == KEP_NONE || bars.GetBarCount() == 0)
        return;
    const int32_t beatTicks = std::max(1, bars.GetBeatTicks(bar));
    beat = (tick - bars.GetBarStart(bar)) / beatTicks;
}

// Octaves of a note make no chord: a slice's size in different notes of the scale.
int PitchClassCount(const ImportSlice& slice)
{
    CVrxTraceScope trace(kFileId, 52);
    uint16_t classes = 0;
    for (int n = 0; n < slice.noteCount; ++n)
        classes |= uint16_t(1u << (slice.pitches[n] % 12));
    return std::popcount(classes);
}

std::string FormatTick(int32_t tick, const CRynTimeSigArray* bars)
{
    CVrxTraceScope trace(kFileId, 53);
    char text[64];
    if (bars == nullptr || bars->GetBarCount() == 0 || tick < 0) {
        std::snprintf(text, sizeof text, "%d", tick);
        return text;
    }
    const int32_t bar = bars->FindBar(tick);
    const int32_t beatTicks = std::max(1, bars->GetBeatTicks(bar));
    const int32_t inBar = tick - bars->GetBarStart(bar);
    std::snprintf(text, sizeof text, "%s.%d.%03d", GetBarLabel(bar, 0).c_str(), inBar / beatTicks + 1,
                  inBar % beatTicks);
    return text;
}

// A chord over its third that holds a triad on that bass and the sixth above it (A minor
// seventh over C, B half-diminished over D) is the sixth chord on the bass (C6, D minor six)
// and is simplified as that; any other chord stays as it is.
uint32_t SixthChordOnBass(uint32_t chord, int bass)
{
    CVrxTraceScope trace(kFileId, 54);
    const int root = int(RynGetPatternRoot(chord)) - 1;
    if (bass < 0 || root < 0 || bass == root)
        return chord;
    const uint16_t tones = RynGetPatternPitchClasses(chord);
    uint32_t mask = 0;
    for (int n = 0; n < 12; ++n)
        if ((tones & (0x8000u >> ((bass + n) % 12))) != 0)
            mask |= 0x80000000u >> n;
    const auto has = [mask](int n) { return (mask & (0x80000000u >> n)) != 0; };
    const int count = std::popcount(mask);
    if (count != 4 || !has(0) || !has(7) || !has(9) || has(3) == has(4))
        return chord;
    return RynMakePattern(uint8_t(bass + 1), mask);
}
} // namespace

CRynImportMap::~CRynImportMap()
{
    CVrxTraceScope trace(kFileId, 1);
}

bool CRynImportMap::IndexOk(int index, uint16_t check) const
{
    CVrxTraceScope trace(kFileId, 31);
    if (index >= 0 && index < GetCount())
        return true;
    AssertFail(check);
    return false;
}

void CRynImportMap::Clear(int32_t endTick)
{
    CVrxTraceScope trace(kFileId, 2);
    m_slices.clear();
    m_endTick = endTick;
}

void CRynImportMap::SetGuideHeld(int index, uint16_t notes)
{
    CVrxTraceScope trace(kFileId, 55);
    if (IndexOk(index, 444))
        m_slices[size_t(index)]->guideHeld = notes;
}

void CRynImportMap::SetGuidePlayed(int index, uint16_t notes)
{
    CVrxTraceScope trace(kFileId, 56);
    if (IndexOk(index, 445))
        m_slices[size_t(index)]->guidePlayed = notes;
}

bool CRynImportMap::HoldsNote(int index, int note) const
{
    CVrxTraceScope trace(kFileId, 57);
    const ImportSlice& slice = GetSlice(index);
    return std::any_of(slice.pitches, slice.pitches + slice.noteCount,
                       [note](uint8_t pitch) { return pitch % 12 == note; });
}

const ImportSlice& CRynImportMap::GetSlice(int index) const
{
    CVrxTraceScope trace(kFileId, 58);
    static const ImportSlice empty;
    return IndexOk(index, 443) ? *m_slices[size_t(index)] : empty;
}

KepRange CRynImportMap::GetRange(int index) const
{
    CVrxTraceScope trace(kFileId, 59);
    if (!IndexOk(index, 443))
        return KepNoneRange;
    const int32_t end = index + 1 < GetCount() ? m_slices[size_t(index) + 1]->start : m_endTick;
    return {m_slices[size_t(index)]->start, end};
}

void CRynImportMap::GetPitches(int index, CRynPitchArray& pitches) const
{
    CVrxTraceScope trace(kFileId, 60);
    const ImportSlice& slice = GetSlice(index);
    FillPitches(slice.pitches, slice.noteCount, pitches);
}

uint32_t CRynImportMap::GetFirstCandidate(int index) const
{
    CVrxTraceScope trace(kFileId, 61);
    const ImportSlice& slice = GetSlice(index);
    return slice.candidates.empty() ? 0 : slice.candidates.front();
}

void CRynImportMap::SetReading(int index, uint32_t chord, int bass)
{
    CVrxTraceScope trace(kFileId, 40);
    if (!IndexOk(index, 1401))
        return;
    ImportSlice& slice = *m_slices[size_t(index)];
    slice.candidates.clear();
    if (chord != 0)
        slice.candidates.push_back(chord);
    slice.guideBass = uint8_t(bass >= 0 && bass < 12 ? bass + 1 : 0);
}

void CRynImportMap::AddSlice(int32_t tick, const CRynPitchArray& held, const CRynPitchArray& attacked)
{
    CVrxTraceScope trace(kFileId, 3);
    if (tick >= m_endTick) {
        AssertFail(801);
        return;
    }
    if (!m_slices.empty() && tick <= m_slices.back()->start) {
        AssertFail(803);
        return;
    }
    if (m_slices.empty() && tick != 0) {
        AssertFail(805);
        return;
    }
    if (!held.IsAscending() || !attacked.IsAscending()) {
        AssertFail(819);
        return;
    }
    ImportSlice a;
    ImportSlice b;
    a.noteCount = std::min(held.GetCount(), kMaxNotes);
    for (int i = 0; i < a.noteCount; ++i)
        a.pitches[i] = held.GetAt(i);
    b.noteCount = std::min(attacked.GetCount(), kMaxNotes);
    for (int i = 0; i < b.noteCount; ++i) {
        b.pitches[i] = attacked.GetAt(i);
        b.attacks[i] = 1;
    }
    auto slice = std::make_unique<ImportSlice>();
    UnionInto(a, b, slice->pitches, slice->attacks, slice->noteCount);
    slice->start = slice->lastOnset = tick;
    slice->openingBass = slice->noteCount > 0 ? slice->pitches[0] : 128;
    m_slices.push_back(std::move(slice));
}

void CRynImportMap::RemoveSlice(int index)
{
    CVrxTraceScope trace(kFileId, 4);
    if (IndexOk(index, 861))
        m_slices.erase(m_slices.begin() + index);
}

void CRynImportMap::MergeWithNext(int index)
{
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index + 1 >= GetCount()) {
        AssertFail(886);
        return;
    }
    ImportSlice& first = *m_slices[size_t(index)];
    const ImportSlice& second = *m_slices[size_t(index) + 1];
    if (std::any_of(second.attacks, second.attacks + second.noteCount, [](uint8_t a) { return a != 0; }))
        first.lastOnset = second.lastOnset;
    ImportSlice joined;
    UnionInto(first, second, joined.pitches, joined.attacks, joined.noteCount);
    std::copy(joined.pitches, joined.pitches + kMaxNotes, first.pitches);
    std::copy(joined.attacks, joined.attacks + kMaxNotes, first.attacks);
    if (first.noteCount == 0)
        first.openingBass = second.openingBass;
    first.noteCount = joined.noteCount;
    first.guideCount = 0;
    first.guideHeld |= second.guideHeld;
    first.guidePlayed |= second.guidePlayed;
    first.candidates.clear();
    m_slices.erase(m_slices.begin() + index + 1);
}

int CRynImportMap::UnionCount(int a, int b) const
{
    CVrxTraceScope trace(kFileId, 62);
    ImportSlice joined;
    UnionInto(*m_slices[size_t(a)], *m_slices[size_t(b)], joined.pitches, joined.attacks, joined.noteCount);
    return joined.noteCount;
}

bool CRynImportMap::IsSubsetOfNeighbour(int index, bool towardNext, bool allowEqual) const
{
    CVrxTraceScope trace(kFileId, 6);
    const int other = towardNext ? index + 1 : index - 1;
    if (index < 0 || index >= GetCount() || other < 0 || other >= GetCount()) {
        AssertFail(461);
        return false;
    }
    const ImportSlice& slice = *m_slices[size_t(index)];
    const ImportSlice& neighbour = *m_slices[size_t(other)];
    if (slice.noteCount == 0)
        return true;
    const uint8_t* end = neighbour.pitches + neighbour.noteCount;
    for (int i = 0; i < slice.noteCount; ++i) {
        if (!std::binary_search(neighbour.pitches, end, slice.pitches[i]))
            return false;
    }
    return neighbour.noteCount > slice.noteCount || allowEqual;
}

void CRynImportMap::GetStatistics(ImportMapStatistics& statistics) const
{
    CVrxTraceScope trace(kFileId, 7);
    statistics = ImportMapStatistics();
    if (m_endTick <= 0)
        return;
    int64_t covered = 0;
    int64_t extra = 0;
    int64_t pitchSum = 0;
    int64_t noteLength = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const ImportSlice& slice = *m_slices[size_t(i)];
        if (slice.noteCount == 0)
            continue;
        const int64_t length = GetRange(i).Length();
        statistics.attackedNotes += int(std::count(slice.attacks, slice.attacks + slice.noteCount, uint8_t(1)));
        covered += length;
        extra += (slice.noteCount - 1) * length;
        statistics.maximumPolyphony = std::max(statistics.maximumPolyphony, slice.noteCount);
        for (int n = 0; n < slice.noteCount; ++n)
            pitchSum += slice.pitches[n] * length;
        noteLength += slice.noteCount * length;
    }
    statistics.coveredPercent = int(covered * 100 / m_endTick);
    statistics.polyphonyPercent = covered != 0 ? int(extra * 100 / covered) : 0;
    if (noteLength != 0)
        statistics.averagePitch = uint8_t(pitchSum / noteLength);
}

bool CRynImportMap::LimitNotes(int count)
{
    CVrxTraceScope trace(kFileId, 8);
    bool cut = false;
    for (auto& slice : m_slices) {
        if (slice->noteCount > count) {
            slice->noteCount = std::max(0, count);
            cut = true;
        }
    }
    return cut;
}

void CRynImportMap::RemoveEmpty()
{
    CVrxTraceScope trace(kFileId, 9);
    if (m_slices.size() > 1) {
        m_slices.erase(std::remove_if(m_slices.begin() + 1, m_slices.end(),
                                      [](const auto& slice) { return slice->noteCount == 0; }),
                       m_slices.end());
    }
    if (GetCount() > 1 && m_slices.front()->noteCount == 0)
        MergeWithNext(0);
}

int32_t CRynImportMap::FirstNoteTick() const
{
    CVrxTraceScope trace(kFileId, 63);
    for (const auto& slice : m_slices)
        if (slice->noteCount != 0)
            return slice->start;
    return m_endTick;
}

void CRynImportMap::KeepSilentLead(int32_t firstNote, const CRynTimeSigArray& bars)
{
    CVrxTraceScope trace(kFileId, 23);
    if (m_slices.empty() || m_slices.front()->start != 0 || bars.GetBarCount() == 0 || firstNote >= m_endTick)
        return;
    const int32_t bar = bars.FindBar(firstNote);
    const int32_t start = bar != KEP_NONE ? bars.GetBarStart(bar) : 0;
    if (start <= 0)
        return;
    if (m_slices.size() > 1 && m_slices[1]->start <= start)
        return;
    auto silence = std::make_unique<ImportSlice>();
    m_slices.front()->start = start;
    m_slices.insert(m_slices.begin(), std::move(silence));
}

int CRynImportMap::FirstTakingPart() const
{
    CVrxTraceScope trace(kFileId, 64);
    return !m_slices.empty() && m_slices.front()->noteCount == 0 ? 1 : 0;
}

void CRynImportMap::MergeSubsets(bool allowEqual)
{
    CVrxTraceScope trace(kFileId, 10);
    bool removed = true;
    while (removed) {
        removed = false;
        const int first = FirstTakingPart();
        for (int i = GetCount() - 1; i > first; --i) {
            if (IsSubsetOfNeighbour(i, false, allowEqual)) {
                MergeWithNext(i - 1);
                removed = true;
            }
        }
        for (int j = FirstTakingPart(); j + 1 < GetCount();) {
            if (IsSubsetOfNeighbour(j, true, allowEqual)) {
                MergeWithNext(j);
                removed = true;
            } else {
                ++j;
            }
        }
    }
}

void CRynImportMap::DropHeldNotes(int32_t length)
{
    CVrxTraceScope trace(kFileId, 11);
    for (int i = 0; i < GetCount(); ++i) {
        if (GetRange(i).Length() > length)
            continue;
        ImportSlice& slice = *m_slices[size_t(i)];
        int kept = 0;
        for (int n = 0; n < slice.noteCount; ++n) {
            if (slice.attacks[n] != 0) {
                slice.pitches[kept] = slice.pitches[n];
                slice.attacks[kept++] = 1;
            }
        }
        slice.noteCount = kept;
    }
}

void CRynImportMap::DropOverhangs(int32_t length)
{
    CVrxTraceScope trace(kFileId, 17);
    const auto find = [](const ImportSlice& slice, uint8_t pitch) {
        const uint8_t* end = slice.pitches + slice.noteCount;
        const uint8_t* at = std::lower_bound(slice.pitches, end, pitch);
        return at != end && *at == pitch ? int(at - slice.pitches) : -1;
    };
    const auto remove = [](ImportSlice& slice, int index) {
        std::copy(slice.pitches + index + 1, slice.pitches + slice.noteCount, slice.pitches + index);
        std::copy(slice.attacks + index + 1, slice.attacks + slice.noteCount, slice.attacks + index);
        --slice.noteCount;
    };
    for (int i = 0; i < GetCount(); ++i) {
        ImportSlice& slice = *m_slices[size_t(i)];
        // A new chord starts where several notes are struck together; single notes over a
        // chord (a melody, an arpeggio) leave it sounding.
        if (std::count(slice.attacks, slice.attacks + slice.noteCount, uint8_t(1)) < 2)
            continue;
        for (int n = slice.noteCount - 1; n >= 0; --n) {
            if (slice.attacks[n] != 0)
                continue;
            const uint8_t pitch = slice.pitches[n];
            // The pitch goes on held up to slice j, where it has stopped or starts again.
            int j = i + 1;
            while (j < GetCount()) {
                const int at = find(*m_slices[size_t(j)], pitch);
                if (at < 0 || m_slices[size_t(j)]->attacks[at] != 0)
                    break;
                ++j;
            }
            // Notes that sound to the end of the material never stopped.
            if (j >= GetCount() || find(*m_slices[size_t(j)], pitch) >= 0
                || m_slices[size_t(j)]->start - slice.start > length)
                continue;
            remove(slice, n);
            for (int k = i + 1; k < j; ++k)
                remove(*m_slices[size_t(k)], find(*m_slices[size_t(k)], pitch));
        }
    }
}

void CRynImportMap::MergeSubtriads(int chordTones, int size, const CRynFormulaSettings& formulas,
                                   const CRynTimeSigArray& bars)
{
    CVrxTraceScope trace(kFileId, 12);
    // The gain of joining slice a into its neighbour b: how much b's chord improves.
    const auto gain = [&](int a, int b, int32_t& result) {
        ImportSlice joined;
        UnionInto(*m_slices[size_t(a)], *m_slices[size_t(b)], joined.pitches, joined.attacks, joined.noteCount);
        if (joined.noteCount > chordTones)
            return false;
        const int scoreUnion = ScoreNotes(joined.pitches, joined.noteCount, formulas);
        const ImportSlice& other = *m_slices[size_t(b)];
        const int scoreOther = ScoreNotes(other.pitches, other.noteCount, formulas);
        if (scoreUnion > scoreOther)
            return false;
        result = scoreOther - scoreUnion;
        return true;
    };
    const int first = FirstTakingPart();
    int i = first;
    while (i < GetCount()) {
        if (PitchClassCount(*m_slices[size_t(i)]) > size) {
            ++i;
            continue;
        }
        int32_t forwardGain = 0;
        int32_t backwardGain = 0;
        const bool forward = i + 1 < GetCount() && gain(i, i + 1, forwardGain);
        const bool backward = i > first && gain(i, i - 1, backwardGain);
        bool joinForward = forward;
        if (forward && backward) {
            if (forwardGain != backwardGain) {
                joinForward = forwardGain > backwardGain;
            } else {
                int32_t bar[3];
                int32_t beat[3];
                const int indices[3] = {i, i - 1, i + 1};
                for (int k = 0; k < 3; ++k)
                    BarAndBeat(bars, GetRange(indices[k]).Middle(), bar[k], beat[k]);
                const bool previousSameBar = bar[1] == bar[0];
                const bool nextSameBar = bar[2] == bar[0];
                if (previousSameBar != nextSameBar)
                    joinForward = nextSameBar;
                else if (bar[1] == bar[0] && bar[2] == bar[0] && (beat[1] == beat[0]) != (beat[2] == beat[0]))
                    joinForward = beat[2] == beat[0];
                else
                    joinForward = true;
            }
        }
        if (forward && joinForward) {
            MergeWithNext(i);
            ++i;
        } else if (backward) {
            MergeWithNext(i - 1);
        } else {
            ++i;
        }
    }
}

void CRynImportMap::ChooseChord(int index, const CRynFormulaSettings& formulas, const CKepValueMap& guideWeights,
                                int64_t guideTotal)
{
    CVrxTraceScope trace(kFileId, 13);
    if (index < 0 || index >= GetCount()) {
        AssertFail(966);
        return;
    }
    ImportSlice& slice = *m_slices[size_t(index)];
    std::vector<uint32_t> guides;
    guideWeights.GetSortedKeys(guides, false);
    const int g = std::min<int>(4, int(guides.size()));
    slice.guideCount = 0;
    slice.guideBass = 0;
    slice.candidates.clear();
    if (slice.noteCount == 0 || slice.noteCount + g < 2)
        return;
    CRynMatcher matcher;
    CRynPitchArray pitches;
    FillOpeningVoicing(slice, pitches);
    DropPassingBass(slice, pitches, formulas, matcher);
    DropRunStart(slice, pitches, formulas, matcher);
    DropWalkingNotes(pitches, formulas, matcher);
    DropBassLine(pitches, slice.walkingBass, formulas, matcher);
    uint16_t present = 0;
    for (int n = 0; n < pitches.GetCount(); ++n)
        present |= uint16_t(1u << (pitches.GetAt(n) % 12));
    // The chosen guide notes go below the lowest pitch, lightest first, so the heaviest
    // ends lowest and is the root the recognizer prefers among equals.
    std::vector<uint32_t> chosen;
    const auto withGuides = [&](const std::vector<uint32_t>& notes, CRynPitchArray& out) {
        out.Copy(pitches);
        for (size_t m = notes.size(); m-- > 0;)
            out.AddNoteNear(int(notes[m]), true);
    };
    uint16_t best = Score(pitches, formulas, matcher);
    if (guideTotal <= 0) {
        for (const uint32_t note : guides)
            guideTotal += guideWeights.GetValue(note);
    }
    // Notes that already make a whole chord, and four or more: a seventh chord in full.
    const bool whole = best == 0 && std::popcount(present) >= 3;
    const bool wholeSeventh = whole && std::popcount(present) >= 4;
    CRynPitchArray trial;
    for (int j = 0; j < g; ++j) {
        const uint32_t note = guides[size_t(j)];
        const bool inSlice = note >= 1 && note <= 12 && (present & (1u << (note - 1))) != 0;
        // A guide note the harmony already holds only says which of its notes is the root,
        // and only the heaviest says so; a note the harmony lacks joins only where it makes
        // the chord more complete: a bass line's passing notes make no chord bigger.
        if (inSlice && j > 0)
            continue;
        // Under a seventh chord in full, a bass walking through other notes makes no ninth
        // chord of it; only a bass that dwells on the note (two thirds of its weight), as
        // under a rootless voicing, puts a new root below.
        if (!inSlice && wholeSeventh && int64_t(guideWeights.GetValue(note)) * 3 < guideTotal * 2)
            continue;
        // Under a whole triad, a bass line that only passes the note (a quarter of its weight
        // or less, a walk) names no new root: it takes a bass that stays on it half the time.
        if (!inSlice && whole && int64_t(guideWeights.GetValue(note)) * 2 < guideTotal)
            continue;
        const bool strict = !inSlice && j > 0;
        std::vector<uint32_t> notes = chosen;
        notes.push_back(note);
        withGuides(notes, trial);
        const uint16_t score = Score(trial, formulas, matcher);
        if (strict ? score < best : score <= best) {
            best = score;
            chosen = std::move(notes);
        }
    }
    slice.guideBass = g > 0 ? uint8_t(guides[0]) : 0;

    slice.guideCount = int(chosen.size());
    for (size_t j = 0; j < chosen.size(); ++j)
        slice.guideNotes[j] = uint8_t(chosen[j]);
    withGuides(chosen, trial);
    matcher.MatchPitches(trial, 2, 12, 5, formulas);
    matcher.GetPatterns(slice.candidates);
}

void CRynImportMap::MergeSameChords(int chordTones)
{
    CVrxTraceScope trace(kFileId, 14);
    if (m_slices.empty())
        return;
    uint32_t kept = GetFirstCandidate(0);
    for (int j = 1; j < GetCount();) {
        if (GetFirstCandidate(j) == kept && UnionCount(j - 1, j) <= chordTones) {
            MergeWithNext(j - 1);
            m_slices[size_t(j) - 1]->candidates.assign(1, kept);
        } else {
            kept = GetFirstCandidate(j);
            ++j;
        }
    }
}

void CRynImportMap::NameWithActiveTypes(const CRynFormulaSettings& formulas)
{
    CVrxTraceScope trace(kFileId, 30);
    for (const auto& slice : m_slices) {
        std::vector<uint32_t> named;
        // The chord's written bass: the guide's note, else the lowest played.
        const int bass = slice->guideBass != 0 ? slice->guideBass - 1
            : slice->noteCount > 0             ? slice->pitches[0] % 12
                                               : -1;
        for (const uint32_t candidate : slice->candidates) {
            const CRynFormula* type = formulas.FindById(RynGetPatternMask(candidate));
            const bool active = type != nullptr && type->IsActive();
            const uint32_t chord = active ? candidate : ImportSimplerChord(SixthChordOnBass(candidate, bass), formulas);
            if (chord != 0 && std::find(named.begin(), named.end(), chord) == named.end())
                named.push_back(chord);
        }
        slice->candidates = std::move(named);
    }
}

void CRynImportMap::Quantize(int32_t grid, int32_t minimumLength, bool snapToBeat, const CRynTimeSigArray& bars)
{
    CVrxTraceScope trace(kFileId, 15);
    if (grid <= 0)
        return;
    for (int i = 1; i < GetCount(); ++i) {
        const ImportSlice& previous = *m_slices[size_t(i) - 1];
        ImportSlice& slice = *m_slices[size_t(i)];
        const int32_t earliest = std::max(previous.start + minimumLength, previous.lastOnset + 1);
        const int32_t onGrid = slice.start - slice.start % grid;
        if (snapToBeat && bars.GetBarCount() > 0) {
            const int32_t bar = bars.FindBar(slice.start);
            const int32_t written = std::max(1, bars.GetBeatTicks(bar));
            const int32_t count = bars.GetBarSpan(bar).Length() / written;
            // The beat a musician counts: a dotted quarter in compound meters (6/8, 12/8).
            const bool compound = written < bars.GetResolution() && count % 3 == 0 && count > 3;
            const int32_t beatTicks = compound ? 3 * written : written;
            const int32_t barStart = bars.GetBarStart(bar);
            const int32_t beatStart = barStart + (slice.start - barStart) / beatTicks * beatTicks;
            if (beatStart >= earliest) {
                slice.start = beatStart;
                continue;
            }
        }
        if (onGrid >= earliest)
            slice.start = onGrid;
    }
}

void CRynImportMap::MoveOffGridStarts(int32_t grid, int32_t minimumLength)
{
    CVrxTraceScope trace(kFileId, 20);
    if (grid <= 0)
        return;
    for (int i = 1; i < GetCount(); ++i) {
        ImportSlice& slice = *m_slices[size_t(i)];
        const int32_t next = i + 1 < GetCount() ? m_slices[size_t(i) + 1]->start : m_endTick;
        const int32_t line = slice.start - slice.start % grid + grid;
        if (slice.start % grid != 0 && line + std::max(1, minimumLength) <= next)
            slice.start = line;
    }
}

std::string CRynImportMap::FormatSlice(int index, const CRynTimeSigArray* bars,
                                       const CRynFormulaSettings* formulas) const
{
    CVrxTraceScope trace(kFileId, 16);
    const ImportSlice& slice = GetSlice(index);
    std::string line = KepRightAlignText(FormatTick(slice.start, bars), 10);
    if (slice.lastOnset != slice.start)
        line += KepRightAlignText(FormatTick(slice.lastOnset, bars), 10);
    line = KepLeftAlignText(line, 24);
    if (slice.guideCount > 0) {
        line += "[";
        for (int g = 0; g < slice.guideCount; ++g)
            line += (g > 0 ? "," : "") + GetNoteName(SpellNote(slice.guideNotes[g], kNaming));
        line += "] ";
    }
    for (int n = 0; n < slice.noteCount; ++n)
        line += (n > 0 ? "," : "") + FormatPitch(slice.pitches[n], kNaming, false);
    const int width = int(line.size());
    line += ' ';
    line.append(size_t(width > 56 ? 2 : 58 - width), slice.candidates.empty() ? ' ' : '.');
    line += ' ';
    if (formulas != nullptr) {
        size_t lineStart = 0;
        for (size_t c = 0; c < slice.candidates.size(); ++c) {
            const std::string symbol = formulas->FormatChordSymbol(slice.candidates[c], kNaming, true);
            const size_t comma = c + 1 < slice.candidates.size() ? 1 : 0;
            if (c > 0 && line.size() - lineStart + symbol.size() + comma > 87) {
                line += "\r\n";
                lineStart = line.size();
                line.append(62, ' ');
            }
            line += symbol;
            if (comma != 0)
                line += ',';
        }
    }
    line += "\r\n";
    return line;
}
