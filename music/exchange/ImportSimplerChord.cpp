#include "music/exchange/ImportSimplerChord.h"

#include "common/VrxTraceScope.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace {
constexpr uint16_t kFileId = 2073;
} // namespace

uint32_t ImportSimplerChord(uint32_t chord, const CRynFormulaSettings& formulas)
{
    CVrxTraceScope trace(kFileId, 1);
    const uint32_t root = RynGetPatternRoot(chord);
    if (chord == 0 || root < 1 || root > 12)
        return 0;
    // Interval s above the root is bit 31 - s of a type's mask.
    const uint32_t notes = RynGetPatternMask(chord) & 0x7FF00000u;
    std::vector<int> active;
    formulas.GetActiveIndices(active);
    uint32_t best = 0;
    int bestKey = 0;
    for (const int index : active) {
        const CRynFormula* formula = formulas.GetAt(index);
        if (formula == nullptr)
            continue;
        const uint32_t mask = formula->GetPresentMask();
        const auto holds = [&](std::initializer_list<int> semitones) {
            return std::any_of(semitones.begin(), semitones.end(), [&](int s) {
                const uint32_t bit = 0x80000000u >> s;
                return (mask & bit) != 0 && (notes & bit) != 0;
            });
        };
        const bool third = holds({3, 4});
        const bool fifth = holds({6, 7, 8});
        // A type that shares neither third nor fifth with the chord says nothing of its sound.
        if (!third && !fifth)
            continue;
        const int held = std::popcount(mask & notes);
        const int added = std::popcount(mask & 0x7FF00000u & ~notes);
        // Most of the chord's notes held first, then its third, then its fifth, then the
        // fewest notes the chord lacks.
        const int key = held * 64 + (third ? 32 : 0) + (fifth ? 16 : 0) + (15 - std::min(15, added));
        if (key > bestKey) {
            bestKey = key;
            best = RynMakePattern(uint8_t(root), mask);
        }
    }
    return best;
}
