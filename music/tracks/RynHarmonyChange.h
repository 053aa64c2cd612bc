#pragma once
#include "framework/foundation/KepRange.h"

#include <cstdint>
#include <vector>

class CRynFormulaSettings;
class CRynSegmentArray;
struct RynPartRecord;

// A harmony edit handed to each follower track: which harmony changed where, the harmony
// before and after, and what the follower needs to refit itself.
struct RynHarmonyChange {
    // Set: only report what would change.
    int32_t test = 0;
    // 0 the chord track changed, 1 the scale track changed.
    int32_t pass = 0;
    KepRange span = KepNoneRange;
    const RynPartRecord* part = nullptr;
    const CRynSegmentArray* harmony = nullptr;
    const CRynSegmentArray* oldHarmony = nullptr;
    int32_t melodyCount = 0;
    const CRynSegmentArray* const* melodyArrays = nullptr;
    const CRynFormulaSettings* formulas = nullptr;
};
