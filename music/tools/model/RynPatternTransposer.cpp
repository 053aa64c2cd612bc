/*
 * Moves packed chord or scale patterns by shifting the root and leaving the type mask as it is.
 * The list form sends its patterns through the single form, then has the formula settings write
 * the symbols.
 */
#include "music/tools/model/RynPatternTransposer.h"

#include "common/VrxTraceScope.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"

namespace {
constexpr uint16_t kFileId = 2220;
} // namespace

uint32_t CRynPatternTransposer::Transpose(uint32_t pattern, int sourceKey, int targetKey)
{
    CVrxTraceScope trace(kFileId, 2);
    const int root = int(RynGetPatternRoot(pattern));
    // A pattern whose root lies outside 1-12 comes back unchanged.
    if (root < 1 || root > 12)
        return pattern;
    const int delta = targetKey - sourceKey;
    // The second + 12 lifts a negative remainder: root 2 moved by -4 gives -3, then 9, then root
    // 10.
    const int moved = ((root - 1 + delta) % 12 + 12) % 12 + 1;
    return RynMakePattern(uint8_t(moved), RynGetPatternMask(pattern));
}

void CRynPatternTransposer::TransposeList(const std::vector<uint32_t>& source, int sourceKey, int targetKey,
    const CRynFormulaSettings& types, uint16_t flats, std::vector<RynToolEntry>& result)
{
    CVrxTraceScope trace(kFileId, 1);
    result.clear();
    for (uint32_t pattern : source) {
        const uint32_t moved = Transpose(pattern, sourceKey, targetKey);
        result.push_back({moved, " " + types.FormatChordSymbol(moved, flats, false)});
    }
}
