#pragma once
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynStandardFormulas.h"

#include <cstdint>

// The shipped chord and scale types, all active (level 3) or at a playing level.
inline void LoadToolSet(CRynFormulaSettings& set, bool chord, uint16_t level = 3)
{
    RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
        g_rynStandardScales);
    set.Init(chord ? 1 : 0, level);
}

// Pitch classes as 12-note masks, C = 0x8000.
namespace notes {
constexpr uint16_t C = 0x8000, Db = 0x4000, D = 0x2000, Eb = 0x1000, E = 0x0800, F = 0x0400, Gb = 0x0200,
                   G = 0x0100, Ab = 0x0080, A = 0x0040, Bb = 0x0020, B = 0x0010;
}

// Patterns: root 1-12 in the low byte and a type's id.
namespace chords {
constexpr uint32_t kMaj = 0x89000000, kMin = 0x91000000, kDom7 = 0x89200000, kMin7 = 0x91200000,
                   kMaj7 = 0x89100000, kSix = 0x89400000, kDim7 = 0x92400000;
}
