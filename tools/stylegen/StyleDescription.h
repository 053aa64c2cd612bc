#pragma once
// The compact description the style generator turns into style files.
//
// Patterns are written on a grid: one character a step, the family's steps per bar (16 for
// straight sixteenths in 4/4, 12 for triplet eighths in 4/4 or sixteenths in 3/4). A
// pattern one bar long repeats; '|' may separate beats or bars for the eye.
//
// Drums:  '.' rest, 'g' ghost, 'o' soft, 'x' hit, 'X' accent.
// Bass:   notes over the style's C chord. 'R' C2, '2' D2, '3' E2, '4' F2, '5' G2, '6' A2,
//         '7' B2, '8' C3, '9' D3, 'T' E3; lower case plays it short (staccato); '-' holds
//         the note before; '.' rest.
// Comp:   chord hits on the voiced chord. 'x' all voices, 'X' accented, 'u' the upper
//         voices, 'U' accented upper, 'l' the lower voices, 's' a strum down, 'S' an
//         accented strum; '-' holds; '.' rest.
// Pad:    as bass, an octave and more higher: 'R' C4 ... 'T' E5. Upper case only.
#include <cstdint>
#include <string>
#include <vector>

namespace stylegen {

struct DrumLane {
    uint8_t drum;      // General MIDI drum note
    int level;         // the first substyle (1 A .. 4 D) that plays the lane
    const char* steps;
};

// Two patterns of a part: one for substyles A and B, one for C and D (the busier one).
struct PartPair {
    const char* calm;
    const char* busy;
};

struct StyleVariation {
    const char* name;    // the style's file name without ".vry"
    int tempo;           // beats per minute
    int drums;           // index into the family's drum grooves
    int bass;            // index into the family's bass lines
    int comp;            // index into the family's comping rhythms
    int pad;             // index into the family's pad lines, or -1 for none
    uint8_t compProgram; // General MIDI programs, 0-based
    uint8_t bassProgram;
    uint8_t padProgram;
};

struct StyleFamily {
    const char* name;
    uint16_t meter;      // numerator << 8 | denominator
    int steps;           // grid steps per bar
    std::vector<std::vector<DrumLane>> drums;
    std::vector<PartPair> bass;
    std::vector<PartPair> comp;
    std::vector<const char*> pads;
    std::vector<StyleVariation> variations;
};

// Every family of the library, "(default)" first.
const std::vector<StyleFamily>& StyleFamilies();

} // namespace stylegen
