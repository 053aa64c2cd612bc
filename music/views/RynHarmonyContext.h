#pragma once
#include "framework/foundation/KepValueMap.h"

#include <cstdint>

// What the theory tools start from when a song zone opens them: the notes of the selection,
// the chords and scales found in its cells with their counts, and the section's first chord
// track.
struct RynHarmonyContext {
    int32_t notes = 0;           // 12-note mask; 0 while playing or when nothing is selected
    CKepValueMap chordPatterns;  // chord pattern -> count
    CKepValueMap scalePatterns;  // scale pattern -> count
    uint16_t chordTrack = 0;     // 0 when the section has no chord track
};
