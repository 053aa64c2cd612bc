/*
 * Turns chart chord names into pitch classes. ChordTonesOf parses a name against the chord types
 * that ChordTypes builds once, on first use, then unpacks the resulting pattern.
 */
#include "tools/songgen/ChordNames.h"

#include "music/grid/drawer/RynHarmonyName.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"

#include <memory>

namespace songgen {

const CRynFormulaSettings& ChordTypes()
{
    static const std::unique_ptr<CRynFormulaSettings> set = [] {
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
            g_rynStandardScales);
        auto types = std::make_unique<CRynFormulaSettings>();
        types->Init(1, 3);
        return types;
    }();
    return *set;
}

bool ChordTonesOf(const std::string& name, ChordTones& tones)
{
    RynHarmonyName harmony;
    if (!RynParseHarmonyName(name, ChordTypes(), harmony))
        return false;
    tones.pattern = harmony.pattern;
    // The low byte holds the root plus one.
    tones.root = int(harmony.pattern & 0xFF) - 1;
    tones.bass = harmony.bassPitch < 128 ? harmony.bassPitch % 12 : tones.root;
    tones.tones.clear();
    // The top bit stands for interval 0: with root 9, intervals 0, 3 and 7 give 9, 0 and 4.
    for (int interval = 0; interval < 12; ++interval) {
        if ((harmony.pattern & (0x80000000u >> interval)) != 0)
            tones.tones.push_back((tones.root + interval) % 12);
    }
    return true;
}

} // namespace songgen
