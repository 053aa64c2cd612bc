/*
 * Turns a note mask into matching chords or scales with display text, and answers questions about
 * single notes of a pattern. FindMatches leaves search and ranking to CRynMatcher and keeps its
 * order, pairing each text with its pattern id. The class holds no state.
 */
#include "music/tools/model/RynNotesToPatterns.h"

#include "common/VrxTraceScope.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMatcher.h"
#include "music/theory/RynPattern.h"

namespace {
constexpr uint16_t kFileId = 2216;
constexpr int kRequiredKept = 1;
constexpr int kContaining = 2;
constexpr int kAnyNumber = 12;
} // namespace

int CRynNotesToPatterns::FindMatches(uint16_t notes, bool chords, bool switchOn, const CRynFormulaSettings& types,
    uint16_t flats, int namingStyle, std::vector<RynToolEntry>& found, const std::string& lead)
{
    CVrxTraceScope trace(kFileId, 1);
    found.clear();
    // The twelve notes fill the upper bits, from 0x8000 down to 0x0010, so a mask with only its
    // low four bits set counts as empty.
    if ((notes & 0xFFF0u) == 0)
        return 0;
    // The switch takes two routes: for chords it selects the match type, for scales it travels as
    // the separate flag in the search call and the match type stays the containing one.
    const int matchType = chords && switchOn ? kRequiredKept : kContaining;
    CRynMatcher matcher;
    matcher.FindPatterns(notes, matchType, 0xFFFF, kAnyNumber, !chords && switchOn, types);
    for (int i = 0; i < matcher.GetCount(); ++i) {
        const CRynMatch& match = matcher.GetMatch(i);
        const std::string text = chords
            ? CRynMatcher::GetMatchDetails(match, lead, false, ',', flats, namingStyle, types)
            : CRynMatcher::GetMatchText(match, '\t', flats, types);
        found.push_back({match.GetPattern(), " " + text});
    }
    return int(found.size());
}

int CRynNotesToPatterns::NoteAtPosition(int position, int firstNote)
{
    CVrxTraceScope trace(kFileId, 2);
    // Positions count from 1, so position 1 is the first note itself.
    return AddInterval(position, firstNote);
}

std::string CRynNotesToPatterns::DegreeLabel(uint32_t pattern, int note, const CRynFormulaSettings& types)
{
    CVrxTraceScope trace(kFileId, 3);
    const CRynFormula* formula = types.FindById(RynGetPatternMask(pattern));
    if (formula == nullptr || !CRynPattern(pattern).IsValid())
        return {};
    // Degree 0 means the note is not in the pattern, hence the empty label.
    const int degree = GetChordDegree(int(RynGetPatternRoot(pattern)), note, RynGetPatternMask(pattern));
    return degree == 0 ? std::string() : GetDegreeText(formula->GetIntervalName(degree));
}
