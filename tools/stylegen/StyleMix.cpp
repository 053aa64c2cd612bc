#include "tools/stylegen/StyleMix.h"

#include <algorithm>
#include <cmath>

namespace stylegen {
namespace {

// dB an instrument sits above a piano at the same channel volume, measured through the
// offline render (tools/stylereport).
double LoudnessOf(uint8_t program)
{
    switch (program) {
    case 4: case 5: return 3;                 // electric pianos
    case 16: case 17: case 18: return 4;      // organs
    case 24: return 0;                        // nylon guitar
    case 25: return 3;                        // steel guitar
    case 26: return 4;                        // jazz guitar
    case 21: case 23: return 4;               // accordion and bandoneon
    case 27: return 8;                        // clean guitar
    case 29: return 8;                        // overdrive
    case 30: return 9;                        // distortion
    case 38: return 3;                        // synth bass
    case 39: return 8;                        // synth bass 2
    case 61: case 62: return 4;               // brass sections
    case 80: case 81: return 14;              // square and saw leads
    case 90: return 8;                        // poly synth
    case 105: return 4;                       // banjo
    default: return 0;
    }
}

} // namespace

int PartLevel(MixPart part, uint8_t program, bool stabs)
{
    // The drums lead, the bass sits under them, the comping beside the bass, the pad below.
    int base = 100;
    switch (part) {
    case MixPart::Drums: return 100;
    case MixPart::Bass: base = 104; break;
    case MixPart::Comp: base = 84; break;
    case MixPart::Pad: base = 72; break;
    }
    // The synthesizer's volume curve is 40 log10 of the value.
    const double lift = part == MixPart::Comp && stabs ? 2 : 0;
    const double level = base * std::pow(10.0, (lift - LoudnessOf(program)) / 40.0);
    return std::clamp(int(std::lround(level)), 1, 127);
}

int PartPan(MixPart part)
{
    switch (part) {
    case MixPart::Comp: return 44;
    case MixPart::Pad: return 84;
    default: return 64;
    }
}

} // namespace stylegen
