#pragma once
#include "music/theory/RynMatch.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepValueMap;
class CRynFormulaSettings;
class CRynPitchArray;

// Finds the chord or scale types of a type set that fit a set of notes, and keeps the
// results ranked, best first. Match types: 1 chords containing the notes, no required
// degree missing; 2 the same, required degrees may be missing; 3 types within the notes;
// 4 same size and exactly `tolerance` notes apart; 5 exactly `tolerance` notes apart.
class CRynMatcher {
public:
    CRynMatcher() = default;

    int GetCount() const;
    const CRynMatch& GetMatch(int index) const;
    int AddMatch(uint32_t pattern, uint32_t missingMask, bool requiredMissing);
    int AddMatchWord(uint32_t pattern, uint32_t word);
    uint16_t GetBestRank() const;
    void GetPatterns(std::vector<uint32_t>& patterns) const;
    void FillPatternList(CKepValueMap& map, bool weighted) const;
    void Clear();
    void RemoveAt(int index);
    void Truncate(int count);

    int MatchPitches(const CRynPitchArray& pitches, int matchType, int maxCount, int tolerance,
        const CRynFormulaSettings& types);
    int FindPatterns(uint16_t pitchClasses, int matchType, int maxCount, int tolerance, bool removeSynonyms,
        const CRynFormulaSettings& types);
    int FindPatternsWithRoot(uint16_t pitchClasses, int rootNote, int matchType, int maxCount, int tolerance,
        bool alsoOtherRoots, bool orderedBySize, const CRynFormulaSettings& types);
    int FindScalesForChords(const std::vector<uint16_t>& chords, int matchType, int maxCount, int tolerance,
        bool removeSynonyms, const CRynFormulaSettings& scales);
    int PickByNotes(const CKepValueMap& weights, int rootNote, uint16_t preferred) const;

    // Tests one pattern against the given notes; fills the missing degrees and whether a
    // required degree is among them.
    static bool TestPattern(int matchType, uint16_t given, uint32_t pattern, int tolerance, uint32_t requiredMask,
        uint32_t& missingMask, bool& requiredMissing);

    static std::string GetMatchText(const CRynMatch& match, char separator, uint16_t preference,
        const CRynFormulaSettings& types);
    static std::string GetMatchShareText(const CRynMatch& match, char separator, uint16_t preference,
        int denominator, const CRynFormulaSettings& types);
    static std::string GetMatchDetails(const CRynMatch& match, const std::string& leadIn, bool withDegrees,
        char separator, uint16_t preference, int mode, const CRynFormulaSettings& types);

private:
    enum class RootRule { Any, Only, Others };

    void Search(uint16_t given, int rootNote, RootRule rule, int matchType, int maxCount, int tolerance,
        bool bySize, const CRynFormulaSettings& types);
    void Sort(const CRynPitchArray* pitches, const CRynFormulaSettings* types, bool byWord);
    void RemoveSamePitchClasses();

    std::vector<CRynMatch> m_matches;
};
