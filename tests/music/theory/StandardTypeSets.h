#pragma once
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"

// Application chord and scale sets loaded with the standard types at a level.
inline void LoadStandardSet(CRynFormulaSettings& set, bool chord, uint16_t level)
{
    RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
        g_rynStandardScales);
    set.Init(chord ? 1 : 0, level);
}
