#pragma once
#include "platform/core/MulDiv.h"

#include <cstdint>
#include <string>
#include <vector>

// The options of chord and rhythm extraction, as the Extract Chord Rhythm page shows them.
struct ChordExtractOptions {
    // Largest number of chord tones, 3 to 8; 0 lets the material decide (written back).
    int chordTones = 0;
    // 0 Ignore, 1 Bass Pitch, 2 Exact.
    uint16_t chordInversions = 1;
    // Part index of the melody that guides the bass; KEP_NONE for none.
    int bassGuideTrack = KEP_NONE;
    // Shortest chord as a fraction of a quarter note: numerator << 16 | denominator.
    uint32_t minimumDuration = 1u << 16 | 2u;
    uint16_t reserved = 0;
    int snapToBeat = 0;
    int mergeSubtriads = 1;
    int multitoneEvents = 1;
    std::vector<int> guideValues;
    std::vector<std::string> guideTexts;
};
