#pragma once
#include "music/tools/model/RynToolEntry.h"

#include <cstdint>
#include <vector>

class CRynFormulaSettings;

// Moves a list of chords or scales from one key to another: every root moves by the
// interval from the source key to the target key (pitch classes 1-12), the types stay, and
// each symbol is spelled afresh.
class CRynPatternTransposer {
public:
    static uint32_t Transpose(uint32_t pattern, int sourceKey, int targetKey);
    static void TransposeList(const std::vector<uint32_t>& source, int sourceKey, int targetKey,
        const CRynFormulaSettings& types, uint16_t flats, std::vector<RynToolEntry>& result);
};
