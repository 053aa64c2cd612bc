/*
 * Sets the static mix of a style's parts: channel volume, stereo place and a per-style correction
 * for the comping. PartLevel starts from a base volume for the part and takes off the loudness of
 * the chosen instrument, so that swapping programs keeps the balance. CompTrimDb answers
 * separately in decibels and is not included in PartLevel's result. The functions share no state
 * and depend only on their arguments.
 */
#include "tools/stylegen/StyleMix.h"

#include <algorithm>
#include <cmath>

namespace stylegen {
namespace {

// dB an instrument sits above a piano at the same channel volume, measured through the
// offline render (tools/stylereport).
double LoudnessOf(uint8_t program)
{
    // A larger figure means a louder instrument and so a lower channel volume in PartLevel.
    // Programs without a case count as level with the piano, at 0 dB.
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
    // Drums return before the program is looked at, so no instrument correction reaches them.
    case MixPart::Drums: return 100;
    case MixPart::Bass: base = 104; break;
    case MixPart::Comp: base = 84; break;
    case MixPart::Pad: base = 72; break;
    }
    // The synthesizer's volume curve is 40 log10 of the value.
    const double lift = part == MixPart::Comp && stabs ? 2 : 0;
    // Dividing by 40 inverts the volume curve, turning decibels into a factor on the channel
    // value. A stabbing comp on program 27 has 2 - 8 = -6 dB, a factor of about 0.708, so 84
    // becomes 59. A bass on program 39 has -8 dB, and 104 becomes 66.
    const double level = base * std::pow(10.0, (lift - LoudnessOf(program)) / 40.0);
    // The lower bound of 1 keeps a part from being muted by its correction, and 127 is the top of
    // the MIDI controller range.
    return std::clamp(int(std::lround(level)), 1, 127);
}

// Looks up the comping correction of one style, in dB, where a negative value is a cut. The name
// must match a row exactly, including case, spaces and number, so a renamed style needs its row
// renamed too.
double CompTrimDb(std::string_view style)
{
    struct Trim {
        std::string_view style;
        double db;
    };
    // The rows are compile-time constants viewing string literals, so the table needs no setup
    // before the first call. Their order does not affect the result as long as the names stay
    // unique.
    static constexpr Trim kTrims[] = {
        {"(default)", 2.8},
        {"Ballad 1", 1.9},
        {"Ballad 2", 5.4},
        {"Ballad 3", 0.4},
        {"Ballad 4", 3.8},
        {"Blues 1", 7.5},
        {"Blues 2", 4.1},
        {"Blues 3", 10.9},
        {"Blues 4", 3.3},
        {"Blues 5", 6.7},
        {"Bossa Nova 1", 0.8},
        {"Bossa Nova 2", 0.0},
        {"Cha Cha 1", 6.8},
        {"Cha Cha 2", 1.8},
        {"Country 1", 4.4},
        {"Country 2", -1.1},
        {"Country 3", -0.7},
        {"Country 4", -0.8},
        {"Country 5", 4.6},
        {"Country 6", 7.7},
        {"Country 7", -6.4},
        {"Dance 1", 1.7},
        {"Dance 2", -6.5},
        {"Dance 3", 3.1},
        {"Dance 4", -3.7},
        {"Dance 5", -9.4},
        {"Disco 1", 2.5},
        {"Disco 2", 1.5},
        {"Dixie 1", 2.6},
        {"Folk 1", -0.1},
        {"Folk 2", -6.6},
        {"Folk 3", 1.0},
        {"Funk 1", -0.8},
        {"Funk 2", 1.6},
        {"Funk 3", -2.8},
        {"Funk 4", 2.0},
        {"Latin 1", 5.7},
        {"Latin 2", -3.1},
        {"Latin Rock 1", 9.2},
        {"Latin Rock 2", 5.4},
        {"Pop 1", 3.8},
        {"Pop 2", 1.8},
        {"Pop 3", -1.1},
        {"Pop 4", 4.0},
        {"Pop 5", 3.5},
        {"Reggae 1", 5.4},
        {"Reggae 2", 3.8},
        {"Reggae 3", 0.6},
        {"Rhumba 1", -0.1},
        {"Rhumba 2", 1.0},
        {"Rock & Roll 1", 3.1},
        {"Rock & Roll 2", 8.7},
        {"Rock & Roll 3", 2.4},
        {"Rock & Roll 4", 14.0},
        {"Rock & Roll 5", 8.3},
        {"Rock 1", 9.5},
        {"Rock 2", 5.6},
        {"Rock 3", 2.4},
        {"Rock 4", 8.9},
        {"Rock 5", 1.9},
        {"Rock Ballad 1", 6.6},
        {"Rock Ballad 2", 5.2},
        {"Salsa 1", 3.8},
        {"Salsa 2", 4.2},
        {"Salsa 3", 3.8},
        {"Samba 1", -2.2},
        {"Samba 2", 2.3},
        {"Samba 3", 2.3},
        {"Soul 1", -1.7},
        {"Soul 2", 0.6},
        {"Soul 3", 3.7},
        {"Soul 4", 1.6},
        {"Swing 1", 4.4},
        {"Swing 2", 5.6},
        {"Swing 3", 4.2},
        {"Swing 4", 4.5},
        {"Swing 5", 4.2},
        {"Swing 6", 5.9},
        {"Tango 1", 2.4},
        {"Tango 2", 2.6},
        {"Techno 1", -3.3},
        {"Techno 2", -2.0},
        {"Techno 3", 4.8},
        {"Waltz 1", 2.2},
        {"Waltz 2", 3.2},
    };
    // A linear scan is enough for a table this short.
    for (const Trim& trim : kTrims) {
        if (trim.style == style)
            return trim.db;
    }
    // A style without a row gets no correction. The "(default)" row is not used as a fallback; it
    // is found only when asked for by that very name.
    return 0;
}

int PartPan(MixPart part)
{
    // MIDI pan has its centre at 64. Comp and pad sit 20 steps to either side, 44 to the left and
    // 84 to the right, which keeps the two chord parts apart, while drums and bass take the
    // default and stay in the middle.
    switch (part) {
    case MixPart::Comp: return 44;
    case MixPart::Pad: return 84;
    default: return 64;
    }
}

} // namespace stylegen
