#pragma once
#include <cstdint>

// The chord and scale types the program ships with. Their present masks are the ids
// under which songs and settings refer to them, so the values must never change.
struct RynStandardFormula {
    const char* name;
    uint32_t present;
    uint32_t required;
    uint32_t alternate;
    int32_t activeLevel1;
    int32_t activeLevel2;
};

inline constexpr int RYN_STANDARD_CHORD_COUNT = 57;
inline constexpr int RYN_STANDARD_SCALE_COUNT = 36;

extern const RynStandardFormula g_rynStandardChords[RYN_STANDARD_CHORD_COUNT];
extern const RynStandardFormula g_rynStandardScales[RYN_STANDARD_SCALE_COUNT];

// Records the tables for the whole process; only the first call has an effect.
void RynSetStandardFormulaTables(int chordCount, const RynStandardFormula* chords, int scaleCount,
    const RynStandardFormula* scales);
bool RynHaveStandardFormulaTables();
int RynGetStandardFormulaCount(bool chord);
const RynStandardFormula* RynGetStandardFormula(bool chord, int index);
const RynStandardFormula* RynFindStandardFormula(bool chord, uint32_t id);
