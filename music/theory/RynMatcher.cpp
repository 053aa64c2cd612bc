/*
 * Recognises chords and scales by trying the active formulas at the twelve roots against given
 * pitch classes and keeping the fits as a list of matches. MatchPitches and the Find methods clear
 * that list and fill it with the help of TestPattern; except for FindPatternsWithRoot, they then
 * sort and truncate it. GetBestRank and PickByNotes read the same list later and rely on its
 * order, so they speak of the last search.
 */
#include "music/theory/RynMatcher.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPitchArray.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <bit>

namespace {
constexpr uint16_t kFileId = 2107;

int CountSet(unsigned bits)
{
    CVrxTraceScope trace(kFileId, 23);
    return std::popcount(bits);
}

std::string Percent(int value)
{
    CVrxTraceScope trace(kFileId, 24);
    return std::to_string(value) + "%";
}
} // namespace

int CRynMatcher::GetCount() const
{
    CVrxTraceScope trace(kFileId, 1);
    return int(m_matches.size());
}

// An index out of range asserts and gives a shared empty match. Otherwise the reference points
// into the list and should not be kept across a change to it.
const CRynMatch& CRynMatcher::GetMatch(int index) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (index < 0 || index >= GetCount()) {
        AssertFail(274);
        static const CRynMatch none;
        return none;
    }
    return m_matches[size_t(index)];
}

int CRynMatcher::AddMatch(uint32_t pattern, uint32_t missingMask, bool requiredMissing)
{
    CVrxTraceScope trace(kFileId, 3);
    m_matches.emplace_back(pattern, missingMask, requiredMissing);
    return GetCount() - 1;
}

int CRynMatcher::AddMatchWord(uint32_t pattern, uint32_t word)
{
    CVrxTraceScope trace(kFileId, 4);
    m_matches.emplace_back(pattern, word);
    return GetCount() - 1;
}

// Lower is better, and the 0xFFFF of an empty list is worse than a real rank, which tops out at
// 0x17F. It reads the first match, so the list must be sorted.
uint16_t CRynMatcher::GetBestRank() const
{
    CVrxTraceScope trace(kFileId, 5);
    return m_matches.empty() ? 0xFFFF : m_matches.front().GetRankKey(false);
}

void CRynMatcher::GetPatterns(std::vector<uint32_t>& patterns) const
{
    CVrxTraceScope trace(kFileId, 6);
    patterns.clear();
    for (const CRynMatch& match : m_matches)
        patterns.push_back(match.GetPattern());
}

void CRynMatcher::Clear()
{
    CVrxTraceScope trace(kFileId, 7);
    m_matches.clear();
}

void CRynMatcher::RemoveAt(int index)
{
    CVrxTraceScope trace(kFileId, 8);
    if (index < 0 || index >= GetCount()) {
        AssertFail(274);
        return;
    }
    m_matches.erase(m_matches.begin() + index);
}

void CRynMatcher::Truncate(int count)
{
    CVrxTraceScope trace(kFileId, 9);
    if (count >= 0 && count < GetCount())
        m_matches.resize(size_t(count));
}

// Empty voices assert but do not stop the search. Matches of equal rank are ordered by how low
// their root lies among the pitches.
int CRynMatcher::MatchPitches(const CRynPitchArray& pitches, int matchType, int maxCount, int tolerance,
    const CRynFormulaSettings& types)
{
    CVrxTraceScope trace(kFileId, 10);
    if (pitches.CountEmpty() > 0)
        AssertFail(862);
    Clear();
    Search(pitches.GetPitchClasses(), 0, RootRule::Any, matchType, maxCount, tolerance, true, types);
    Sort(&pitches, nullptr, false);
    Truncate(maxCount);
    return GetCount();
}

int CRynMatcher::FindPatterns(uint16_t pitchClasses, int matchType, int maxCount, int tolerance, bool removeSynonyms,
    const CRynFormulaSettings& types)
{
    CVrxTraceScope trace(kFileId, 11);
    Clear();
    Search(pitchClasses, 0, RootRule::Any, matchType, maxCount, tolerance, true, types);
    Sort(nullptr, &types, false);
    // Synonyms go after sorting, so the best ranked stays, and before truncating, so they take up
    // no places.
    if (removeSynonyms)
        RemoveSamePitchClasses();
    Truncate(maxCount);
    return GetCount();
}

// Results stay in search order, unsorted and uncut: those on rootNote come first, then other roots
// if maxCount is not yet reached. The count can exceed maxCount, as Search finishes a size group
// once begun.
int CRynMatcher::FindPatternsWithRoot(uint16_t pitchClasses, int rootNote, int matchType, int maxCount, int tolerance,
    bool alsoOtherRoots, bool orderedBySize, const CRynFormulaSettings& types)
{
    CVrxTraceScope trace(kFileId, 12);
    Clear();
    Search(pitchClasses, rootNote, RootRule::Only, matchType, maxCount, tolerance, orderedBySize, types);
    // Without a root note the first search already covered every root.
    if (GetCount() < maxCount && alsoOtherRoots && rootNote != 0)
        Search(pitchClasses, rootNote, RootRule::Others, matchType, maxCount, tolerance, orderedBySize, types);
    return GetCount();
}

// Scores a scale at a root by how many of the chords fit it and stores that count as the match
// word. A scale fitting two chords ranks behind one fitting three; ties follow the order of the
// scale set.
int CRynMatcher::FindScalesForChords(const std::vector<uint16_t>& chords, int matchType, int maxCount, int tolerance,
    bool removeSynonyms, const CRynFormulaSettings& scales)
{
    CVrxTraceScope trace(kFileId, 13);
    Clear();
    std::vector<int> indices;
    scales.GetActiveIndices(indices);
    for (int index : indices) {
        const CRynFormula* formula = scales.GetAt(index);
        for (uint32_t root = 1; root <= 12; ++root) {
            uint32_t pattern = formula->GetPresentMask() | root;
            uint32_t contained = 0;
            for (uint16_t chord : chords) {
                uint32_t missing = 0;
                bool requiredMissing = false;
                if (TestPattern(matchType, chord, pattern, tolerance, formula->GetRequiredMask(), missing,
                        requiredMissing))
                    ++contained;
            }
            if (contained > 0)
                AddMatchWord(pattern, contained);
        }
    }
    Sort(nullptr, &scales, true);
    if (removeSynonyms)
        RemoveSamePitchClasses();
    Truncate(maxCount);
    return GetCount();
}

// Compares sets of pitch classes, ignoring the lowest four bits of given. Types 1 and 2 want the
// pattern to contain the given notes, type 3 the reverse. Types 3 to 5 report no missing degrees,
// so their matches tie in rank and Sort's second key decides.
bool CRynMatcher::TestPattern(int matchType, uint16_t given, uint32_t pattern, int tolerance, uint32_t requiredMask,
    uint32_t& missingMask, bool& requiredMissing)
{
    CVrxTraceScope trace(kFileId, 14);
    missingMask = 0;
    requiredMissing = false;
    unsigned g = given & 0xFFF0u;
    unsigned p = RynGetPatternPitchClasses(pattern);
    int gCount = CountSet(g);
    int pCount = CountSet(p);
    int common = CountSet(g & p);
    switch (matchType) {
    case 1:
    case 2: {
        // C E G given against C E G B is one note short, so tolerance 1 passes here and 0 fails.
        if ((g & ~p) != 0 || pCount - gCount > tolerance)
            return false;
        missingMask = CRynPattern(pattern).GetMissingDegrees(uint16_t(g));
        requiredMissing = (missingMask & requiredMask) != 0;
        // Type 1 insists on the required degrees; type 2 accepts their loss and reports it for the
        // ranking. The outputs are reset so that a refusal reports nothing.
        if (matchType == 1 && requiredMissing) {
            missingMask = 0;
            requiredMissing = false;
            return false;
        }
        return true;
    }
    case 3:
        return (p & ~g) == 0 && gCount - pCount <= tolerance;
    case 4:
        // Here and in type 5 the tolerance is an exact distance, not a limit: C E G and C E A
        // share two notes of three and pass at 1 alone.
        return pCount == gCount && gCount - common == tolerance;
    case 5:
        // C E G against C E A B differs by one note on the given side and two on the pattern's;
        // the larger, 2, counts.
        return std::max(pCount - common, gCount - common) == tolerance;
    default:
        return false;
    }
}

// Appends to the list without clearing it, so a second call can add the other roots, and the
// matches already there count toward maxCount.
void CRynMatcher::Search(uint16_t given, int rootNote, RootRule rule, int matchType, int maxCount, int tolerance,
    bool bySize, const CRynFormulaSettings& types)
{
    CVrxTraceScope trace(kFileId, 15);
    std::vector<int> indices;
    if (bySize)
        types.GetActiveIndicesBySize(indices);
    else
        types.GetActiveIndices(indices);
    unsigned g = given & 0xFFF0u;
    int gCount = CountSet(g);
    bool containsGiven = matchType == 1 || matchType == 2;
    int group = 0;
    for (int index : indices) {
        const CRynFormula* formula = types.GetAt(index);
        int size = formula->GetNoteCount();
        if (size > group) {
            // A size group is always searched to its end; the maximum applies between groups.
            if (GetCount() >= maxCount)
                break;
            group = size;
        }
        uint32_t mask = formula->GetPresentMask();
        // A type that cannot hold the given notes at any root is skipped without a test per root.
        if (containsGiven && (size < gCount || size - gCount > tolerance))
            continue;
        unsigned atC = RynGetPatternPitchClasses(mask | 1u);
        for (int root = 1; root <= 12; ++root) {
            // Without a root note (0) every root is searched.
            if (rule == RootRule::Only && rootNote != 0 && root != rootNote)
                continue;
            if (rule == RootRule::Others && root == rootNote)
                continue;
            unsigned shift = unsigned(root - 1);
            // Rotates the set built at C up to the root. C E G is 0x890 in 12 bits; for root 8,
            // shift 7 gives 0x011 and the wrapped part 0x200, together 0x211, which is G B D.
            unsigned notes = atC >> 4;
            unsigned p = (((notes >> shift) | (notes << (12 - shift))) & 0xFFFu) << 4;
            if (containsGiven && (g & ~p) != 0)
                continue;
            uint32_t pattern = mask | uint32_t(root);
            uint32_t missing = 0;
            bool requiredMissing = false;
            if (TestPattern(matchType, given, pattern, tolerance, formula->GetRequiredMask(), missing, requiredMissing))
                m_matches.emplace_back(pattern, missing, requiredMissing);
        }
    }
}

// Orders by ascending key: the rank in the upper 16 bits, and in the lower 16 either the formula's
// place in types or the position of the root among the pitches.
void CRynMatcher::Sort(const CRynPitchArray* pitches, const CRynFormulaSettings* types, bool byWord)
{
    CVrxTraceScope trace(kFileId, 16);
    size_t count = m_matches.size();
    if (count < 2)
        return;
    // 15 stands for a root not among the pitches and sorts behind the positions 0 to 14 entered
    // below.
    uint32_t rootPosition[13];
    for (uint32_t& position : rootPosition)
        position = 15;
    if (types == nullptr && pitches != nullptr) {
        CRynPitchArray sorted;
        sorted.Copy(*pitches);
        sorted.RemoveEmpty();
        sorted.Sort();
        int limit = std::min(sorted.GetCount(), 15);
        // Runs downward so that the lowest of several octaves has the last word: 60 64 67 72 gives
        // C position 0, not 3.
        for (int i = limit - 1; i >= 0; --i) {
            uint8_t pitch = sorted.GetAt(i);
            if (pitch < 128)
                rootPosition[pitch % 12 + 1] = uint32_t(i);
        }
    }
    std::vector<uint32_t> keys(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t secondary;
        if (types != nullptr) {
            int32_t index = types->FindIndexById(m_matches[i].GetMask());
            secondary = index == KEP_NONE ? 0xFFFFu : uint32_t(index) & 0xFFFFu;
        } else {
            int root = m_matches[i].GetRoot();
            secondary = root >= 1 && root <= 12 ? rootPosition[root] : 15;
        }
        // One missing optional degree and position 2 give 0x00010002, ahead of one missing
        // required degree at position 0, which gives 0x01010000.
        keys[i] = uint32_t(m_matches[i].GetRankKey(byWord)) << 16 | secondary;
    }
    // Selection sort: the first of equal keys moves into place, as the ranking expects.
    for (size_t place = 0; place + 1 < count; ++place) {
        size_t best = place;
        for (size_t j = place + 1; j < count; ++j)
            if (keys[j] < keys[best])
                best = j;
        // A swap can carry a match past others with an equal key, so a stable sort could order
        // ties differently.
        if (best != place) {
            std::swap(keys[place], keys[best]);
            std::swap(m_matches[place], m_matches[best]);
        }
    }
}

// Keeps the first match of those with the same notes, such as C6 and Am7 on C E G A, so the list
// must be ranked beforehand. The inner loop runs backward so that erasing skips no match.
void CRynMatcher::RemoveSamePitchClasses()
{
    CVrxTraceScope trace(kFileId, 17);
    for (size_t i = 0; i < m_matches.size(); ++i) {
        uint16_t set = m_matches[i].GetPatternObject().GetPitchClasses();
        for (size_t j = m_matches.size(); j-- > i + 1;)
            if (m_matches[j].GetPatternObject().GetPitchClasses() == set)
                m_matches.erase(m_matches.begin() + long(j));
    }
}

std::string CRynMatcher::GetMatchText(const CRynMatch& match, char separator, uint16_t preference,
    const CRynFormulaSettings& types)
{
    CVrxTraceScope trace(kFileId, 18);
    std::string text = types.FormatChordSymbol(match.GetPattern(), preference, false);
    int notes = match.GetPatternObject().GetNoteCount();
    // The share of the pattern's notes that were given: four notes with one missing give 75.
    int strength = notes == 0 ? 0 : MulDiv(100, notes - match.GetMissingCount(), notes);
    return text + separator + Percent(strength);
}

std::string CRynMatcher::GetMatchShareText(const CRynMatch& match, char separator, uint16_t preference,
    int denominator, const CRynFormulaSettings& types)
{
    CVrxTraceScope trace(kFileId, 19);
    std::string text = types.FormatChordSymbol(match.GetPattern(), preference, false);
    // The word is read as a chord count here, so this suits matches from FindScalesForChords: 3 of
    // 4 chords give 75.
    int share = denominator == 0 ? 0 : MulDiv(100, int32_t(match.GetWord()), denominator);
    return text + separator + Percent(share);
}

std::string CRynMatcher::GetMatchDetails(const CRynMatch& match, const std::string& leadIn, bool withDegrees,
    char separator, uint16_t preference, int mode, const CRynFormulaSettings& types)
{
    CVrxTraceScope trace(kFileId, 20);
    std::string text = types.FormatChordSymbol(match.GetPattern(), preference, false);
    const CRynFormula* formula = types.FindById(match.GetMask());
    if (formula == nullptr || !formula->IsActive()) {
        AssertFail(63);
        return text;
    }
    uint32_t missing = match.GetMissingMask();
    if (missing == 0)
        return text;
    text += leadIn;
    int root = match.GetRoot();
    uint16_t rootCode = SpellNote(root, preference);
    bool first = true;
    for (int degree = 1; degree <= 22; ++degree) {
        if ((missing & (0x80000000u >> (degree - 1))) == 0)
            continue;
        if (!first)
            text += separator;
        first = false;
        // Root 8, G, and degree 5 give (7 + 4) % 12 + 1 = 12, which is B.
        int note = (root - 1 + degree - 1) % 12 + 1;
        if (withDegrees)
            text += GetDegreeText(formula->GetIntervalName(degree)) + "=";
        text += GetNoteName(formula->SpellDegreeNote(rootCode, note, preference, mode));
    }
    return text;
}

void CRynMatcher::FillPatternList(CKepValueMap& map, bool weighted) const
{
    CVrxTraceScope trace(kFileId, 21);
    map.RemoveAll();
    for (const CRynMatch& match : m_matches)
        map.SetAt(match.GetPattern(), weighted ? int32_t(match.GetWord()) : 1);
}

// Narrows the matches down note by note, in the order GetSortedKeys gives, and returns an index
// into the list. 0 is also the answer for an empty list or when no match has rootNote.
int CRynMatcher::PickByNotes(const CKepValueMap& weights, int rootNote, uint16_t preferred) const
{
    CVrxTraceScope trace(kFileId, 22);
    if (m_matches.empty()) {
        AssertFail(400);
        return 0;
    }
    std::vector<int> candidates;
    for (int i = 0; i < GetCount(); ++i)
        if (rootNote == 0 || m_matches[size_t(i)].GetRoot() == rootNote)
            candidates.push_back(i);
    if (candidates.empty())
        return 0;
    std::vector<uint32_t> notes;
    weights.GetSortedKeys(notes, false);
    for (uint32_t note : notes) {
        if (note < 1 || note > 12)
            continue;
        uint16_t bit = uint16_t(0x8000u >> (note - 1));
        int remembered = candidates.front();
        std::vector<int> keep;
        for (int index : candidates)
            if (m_matches[size_t(index)].GetPatternObject().GetPitchClasses() & bit)
                keep.push_back(index);
        // A note that no remaining candidate holds ends the search with the first of them, before
        // preferred is looked at.
        if (keep.empty())
            return remembered;
        candidates.swap(keep);
    }
    if (preferred != 0) {
        for (int index : candidates)
            if (m_matches[size_t(index)].GetPatternObject().GetPitchClasses() == preferred)
                return index;
    }
    return candidates.front();
}
