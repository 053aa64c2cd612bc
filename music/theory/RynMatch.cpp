/*
 * Holds one recognition result: packs the outcome of a note search into a single word, unpacks it
 * again and derives a key for ranking.
 */
#include "music/theory/RynMatch.h"

#include "common/VrxTraceScope.h"
#include "music/basics/DegreeArithmetic.h"

namespace {
constexpr uint16_t kFileId = 2106;
} // namespace

CRynMatch::CRynMatch(uint32_t pattern, uint32_t missingMask, bool requiredMissing)
    : m_pattern(pattern)
{
    CVrxTraceScope trace(kFileId, 1);
    // The degree bits lie in the upper 24 bits, leaving the low byte for count and flag: two
    // missing optional degrees give 0x82 there.
    m_word = uint32_t(CountDegrees(missingMask)) | (requiredMissing ? 0u : 0x80u) | (missingMask & 0xFFFFFF00u);
}

CRynMatch::CRynMatch(uint32_t pattern, uint32_t word)
    : m_pattern(pattern)
    , m_word(word)
{
    CVrxTraceScope trace(kFileId, 2);
}

uint32_t CRynMatch::GetPattern() const
{
    CVrxTraceScope trace(kFileId, 3);
    return m_pattern.GetValue();
}

int CRynMatch::GetRoot() const
{
    CVrxTraceScope trace(kFileId, 4);
    return m_pattern.GetRoot();
}

uint32_t CRynMatch::GetMask() const
{
    CVrxTraceScope trace(kFileId, 5);
    return m_pattern.GetMask();
}

const CRynPattern& CRynMatch::GetPatternObject() const
{
    CVrxTraceScope trace(kFileId, 6);
    return m_pattern;
}

uint32_t CRynMatch::GetWord() const
{
    CVrxTraceScope trace(kFileId, 7);
    return m_word;
}

uint32_t CRynMatch::GetMissingMask() const
{
    CVrxTraceScope trace(kFileId, 8);
    return m_word & 0xFFFFFF00u;
}

int CRynMatch::GetMissingCount() const
{
    CVrxTraceScope trace(kFileId, 9);
    return int(m_word & 0x7Fu);
}

uint16_t CRynMatch::GetRankKey(bool byWord) const
{
    CVrxTraceScope trace(kFileId, 10);
    // A lower key ranks higher in both forms. By word, 5 gives 65530 and 3 gives 65532; otherwise
    // one missing degree gives 1, or 257 if it is required.
    if (byWord)
        return uint16_t(0xFFFFu - (m_word < 0xFFFFu ? m_word : 0xFFFFu));
    return uint16_t(((m_word & 0x80u) == 0 ? 0x100u : 0u) + (m_word & 0x7Fu));
}
