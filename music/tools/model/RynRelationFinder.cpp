/*
 * Answers both directions of the chord and scale relation with one matcher. The given patterns
 * become pitch class sets, the matcher tests the formulas of the other kind against them, and the
 * matches come back as text lines or as weighted marks. The match type alone tells the directions
 * apart: containing for scales over chords, inside for chords within scales.
 */
#include "music/tools/model/RynRelationFinder.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepValueMap.h"
#include "music/theory/RynMatcher.h"
#include "music/theory/RynPattern.h"

namespace {
constexpr uint16_t kFileId = 2215;
constexpr int kContaining = 2;
constexpr int kInside = 3;
constexpr int kAnyNumber = 12;

// Drops invalid patterns but keeps duplicates, so a chord given twice weighs twice in the matcher.
std::vector<uint16_t> PitchClassSets(const std::vector<uint32_t>& patterns)
{
    CVrxTraceScope trace(kFileId, 4);
    std::vector<uint16_t> sets;
    for (uint32_t pattern : patterns)
        if (CRynPattern(pattern).IsValid())
            sets.push_back(RynGetPatternPitchClasses(pattern));
    return sets;
}

// The marks are emptied before the early return, so a call without a valid pattern leaves none
// from an earlier search.
int Mark(const std::vector<uint32_t>& given, int matchType, const CRynFormulaSettings& types, CKepValueMap& marks)
{
    CVrxTraceScope trace(kFileId, 5);
    marks.RemoveAll();
    const std::vector<uint16_t> sets = PitchClassSets(given);
    if (sets.empty())
        return 0;
    CRynMatcher matcher;
    matcher.FindScalesForChords(sets, matchType, 0xFFFF, kAnyNumber, false, types);
    matcher.FillPatternList(marks, true);
    return marks.GetCount();
}
} // namespace

int CRynRelationFinder::FindScalesForChords(const std::vector<uint32_t>& chords, bool removeSynonyms,
    const CRynFormulaSettings& scales, uint16_t flats, std::vector<RynToolEntry>& found)
{
    CVrxTraceScope trace(kFileId, 1);
    found.clear();
    const std::vector<uint16_t> sets = PitchClassSets(chords);
    if (sets.empty())
        return 0;
    CRynMatcher matcher;
    matcher.FindScalesForChords(sets, kContaining, 0xFFFF, kAnyNumber, removeSynonyms, scales);
    for (int i = 0; i < matcher.GetCount(); ++i) {
        const CRynMatch& match = matcher.GetMatch(i);
        // The share is taken of the valid patterns, as sets leaves out the others.
        found.push_back({match.GetPattern(),
            " " + CRynMatcher::GetMatchShareText(match, '\t', flats, int(sets.size()), scales)});
    }
    return int(found.size());
}

int CRynRelationFinder::MarkScalesOfChords(const std::vector<uint32_t>& chords, const CRynFormulaSettings& scales,
    CKepValueMap& marks)
{
    CVrxTraceScope trace(kFileId, 2);
    return Mark(chords, kContaining, scales, marks);
}

int CRynRelationFinder::MarkChordsOfScales(const std::vector<uint32_t>& scales, const CRynFormulaSettings& chords,
    CKepValueMap& marks)
{
    CVrxTraceScope trace(kFileId, 3);
    // The matcher's roles are swapped here: the scales go in as the given sets and the chord
    // formulas are the candidates.
    return Mark(scales, kInside, chords, marks);
}
