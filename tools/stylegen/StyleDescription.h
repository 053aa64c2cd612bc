#pragma once
// The compact description the style generator turns into style files.
//
// Patterns are written on a grid: one character a step, the family's steps per bar (16 for
// straight sixteenths in 4/4, 12 for triplet eighths in 4/4 or sixteenths in 3/4). A
// pattern one bar long repeats; a longer one (a two-bar clave) runs over its bars in turn;
// '|' may separate beats or bars for the eye.
//
// Drums:  '.' rest, 'g' ghost, 'o' soft, 'x' hit, 'X' accent.
// Bass:   notes over the style's C chord. 'R' C2, '2' D2, '3' E2, '4' F2, '5' G2, '6' A2,
//         '7' B2, '8' C3, '9' D3, 'T' E3; lower case plays it short (staccato); '-' holds
//         the note before; '.' rest.
// Comp:   chord hits on the voiced chord. 'x' all voices, 'X' accented, 'u' the upper
//         voices, 'U' accented upper, 'l' the lower voices, 's' a strum down, 'S' an
//         accented strum, 'g' a ghosted chop of the upper voices, '0'-'3' a single voice
//         (0 the lowest: broken chords and montunos); '-' holds; '.' rest.
// Pad:    as bass, an octave and more higher: 'R' C4 ... 'T' E5. Upper case only. The
//         fuller substyles voice each pad note with the chord tones above it.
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

// How a family's fills sound: with the instruments its grooves use.
enum class FillKind {
    Kit,        // snare and toms
    Brushes,    // jazz: snare triplets, a kick on the last beat
    Timbales,   // salsa, cha cha, rhumba, latin: timbale and conga runs, the clave goes on
    Bossa,      // rim clicks and soft toms, the clave goes on
    Samba,      // snare rolls and a surdo-like low tom
    Reggae,     // a tom run on the last beat, the one drop held
    Waltz,      // a light snare pickup on beats two and three
    Tango,      // staccato snare and kick marcato
    Electronic, // a snare and clap build in sixteenths
};

// How a family's Intro opens, before the fill that leads into the Main.
enum class IntroKind {
    Plain,    // the groove's basic bar over the first chord
    CountOff, // rock and pop: the hi-hat counts the beats in
    Pickup,   // ballads and bossa: the piano or guitar breaks the first chord upwards
    WalkUp,   // swing and blues: the bass walks up under the ride
    Break,    // salsa and the latin families: the percussion plays a break
    Build,    // dance: four on the floor, the rest of the band out
};

// The playing of a family: what makes it sound like people rather than a grid.
struct FamilyFeel {
    int spreadMs = 4;      // largest seeded human offset of a drum note
    int backbeatMs = 0;    // the snare, clap or rim laid back (+) or pushed (-)
    int bassMs = 0;        // the bass laid back (0 or more: it never leaves its chord early)
    int crashFrom = 4;     // the first substyle that marks its phrase start with a crash; 5 none
    // Velocity a hand drummer's accent adds on the beat and takes from the sixteenths between
    // (congas, bongos, timbales, bells, claves and shakers); 0 plays them as the kit does.
    int handAccent = 0;
    FillKind fill = FillKind::Kit;
    uint8_t clave = 0;     // the drum that keeps a two-bar clave through fills, 0 none
    // Swing of a triplet grid: the long-to-short ratio of the eighths at the slow and the
    // fast tempo, in between by tempo; 0 plays the grid as written.
    double swingSlow = 0;
    double swingFast = 0;
    int slowTempo = 0;
    int fastTempo = 0;
    int voices = 4;        // voices of the comping chords
    // How long a comping chord sounds: 0 as written (the stabs of a skank, a boom-chick or a
    // funk chop), otherwise this share of the time to the next chord (ballads, pads, bossa).
    double compHold = 0;
    // The comping part's automatic sustain pedal (its "Auto Sustain" part setting): on, the
    // pedal holds every chord to the next chord change, which suits a family that holds its
    // chords; a family that stabs keeps it off, so that its stabs are heard as written.
    bool autoSustain = false;
    // How long a bass note sounds: this share of the time to the next bass note (or to the
    // end of its bar, where the chord may change), at least as written. Walking and tumbao
    // lines are legato; boom-chick and pumping lines leave air. Lower-case notes stay short.
    double bassHold = 0.6;
    // The bass figures that end a fill or an intro, over the bar's chord and into the next:
    // pattern notes spread over the fill (see Bass above). Fills into Main A and C take the
    // first, fills into B and D and the intros the second. Each ends on the chord's fifth,
    // a step from the root of the chord a third below or a fourth above it, where most
    // progressions go.
    // The bass's last note of a bar, held to the bar line, ties over into a next bar that
    // leaves its downbeat out and so anticipates that bar's chord: the tumbao.
    bool anticipate = false;
    const char* approach = "567";
    const char* approach2 = "865";
    IntroKind intro = IntroKind::Plain;
    // dB the drums sit over the kit's usual level: a ride-and-feathered-kick groove is heard
    // softer than a backbeat.
    int drumsDb = 0;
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
    FamilyFeel feel {};
    // A counter-line or arpeggio the pad part plays in substyle D, as a pad line; null none.
    const char* line = nullptr;
};

// Every family of the library, "(default)" first.
const std::vector<StyleFamily>& StyleFamilies();

// The swing ratio (long to short eighth) of a family at a tempo; 0 for a straight family.
double SwingRatio(const FamilyFeel& feel, int tempo);

} // namespace stylegen
