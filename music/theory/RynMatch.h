#pragma once
#include "music/theory/RynPattern.h"

#include <cstdint>

// One recognition result: a pattern and its match word. For a note search the word holds
// the number of missing degrees (bits 0-6), bit 7 when no required degree is missing and
// the missing degree mask (bits 8-31); for scales found for chords, the chord count.
class CRynMatch {
public:
    CRynMatch() = default;
    CRynMatch(uint32_t pattern, uint32_t missingMask, bool requiredMissing);
    CRynMatch(uint32_t pattern, uint32_t word);

    uint32_t GetPattern() const;
    int GetRoot() const;
    uint32_t GetMask() const;
    const CRynPattern& GetPatternObject() const;
    uint32_t GetWord() const;
    uint32_t GetMissingMask() const;
    int GetMissingCount() const;
    uint16_t GetRankKey(bool byWord) const;

private:
    CRynPattern m_pattern;
    uint32_t m_word = 0;
};
