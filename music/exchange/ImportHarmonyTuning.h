#pragma once
#include <array>
#include <string>

// The numbers the harmony reading (ImportHarmony) weighs notes and changes of chord by. The
// program reads with these defaults; the chord accuracy bench sets others to fit them on its
// tuning charts. Weights of notes are in upper voices held through a beat; costs of a change
// are in the notes a typical beat holds.
struct ImportHarmonyTuning {
    // A change of chord on a bar line, a half bar, another beat, the last of three beats and
    // the second beat of a compound bar of two (6/8).
    double changeBar = 0.25;
    double changeHalf = 0.78;
    double changeOther = 1.2;
    double changeLastOfThree = 0.65;
    double changeHalfOfTwo = 0.5;
    // A change inside the bar where the comping strikes a chord with a note its last did not,
    // as a share of the cost there.
    double revoiced = 0.65;
    // A note struck in the beat: where chords change (a bar line, a half bar, the last of three)
    // and elsewhere; a note held over a bar line, against one struck, and one struck a little
    // before a change that the full chord struck there leaves out (the chord before's tail).
    double struckWhereChanging = 1.25;
    double struckElsewhere = 0.5525;
    double heldOverBarLine = 0.5;
    double tailBeforeChange = 0.0;
    // The bass note on the beat, and one of a walking bass.
    double bassWeight = 2.0;
    double walkingBass = 0.98;
    // What an upper voice outside the chord costs: a tension, another note.
    double upperTension = 0.07;
    double upperForeign = 0.8;
    // The bass notes passing after the beat's own: a chord tone, a tension, another note.
    double passingTone = 0.3;
    double passingTension = 0.1;
    double passingForeign = 0.3;
    // The bass note on the beat, as the chord's fifth, a suspended chord's fourth, another chord
    // tone, a tension, a note outside it on a strong beat and on a weak one (shares of its weight).
    double bassFifth = 0.5;
    double bassSuspendedFourth = 0.3;
    double bassOtherTone = 0.35;
    double bassTension = 0.345;
    double bassForeignStrong = 0.343;
    double bassForeignWeak = 0.35;
    // A chord tone nobody plays, one the full chord the comping strikes or holds leaves out, a
    // fifth nobody plays, and one outside the key (shares of the beat's notes).
    double unplayedTone = 0.17;
    double unplayedStruck = 0.3;
    double unplayedFifth = 0.10985;
    double foreignUnplayed = 0.15;
    // What a silent beat still hears of the chord struck before it.
    double echo = 0.7;
    // How much how likely a chord is to follow the one before and lead to the next weighs
    // against its notes (shares of the beat's notes).
    double progression = 0.05;
    // The same weighed while the chords are read, and how likely at least the chord a change
    // inside a bar brings has to lead to the next one for that change to stand.
    double progressionInReading = 0.05;
    double progressionLead = 1.0;
    // The share of the chords read that carry a seventh from which on a piece writes its
    // triads as sevenths too, where their sevenths sound.
    double seventhsPiece = 0.7;
    // The least share of a chord's upper notes its seventh needs, in a piece of triads, where
    // no chord struck holds it.
    double faintSeventh = 0.03;
    // The least a seventh's share of a triad's upper notes may be, against its third's, for the
    // triad to be written as the seventh chord in a piece of triads.
    double seventhAgainstThird = 0.3;
    // The most of a minor seventh's upper notes its root may make, over a bass line of its own,
    // for the chord to be the major triad on its third with the line passing its sixth.
    double faintRoot = 0.03;
    // How much rarer than a plain triad each chord type is, in the order of the reading's types:
    // major, minor, diminished, augmented, sus4, sus2, seventh, minor seventh, major seventh,
    // half-diminished, diminished seventh, seventh sus4, sixth, minor sixth, seventh sharp five,
    // minor major seventh.
    std::array<double, 16> rarity { 0.0, 0.0, 0.06, 0.0728, 0.25, 0.26, 0.014, 0.01547, 0.0338, 0.039, 0.04, 0.24,
        0.102, 0.0588, 0.065, 0.08 };
};

// The numbers the reading uses now.
const ImportHarmonyTuning& CurrentImportHarmonyTuning();

// Sets the numbers from lines "name value" (the members' names; rarity.N for the Nth type),
// the rest at their defaults. False, with the line at fault in error, where a line names no
// number or holds no value; nothing is changed then.
bool SetImportHarmonyTuning(const std::string& text, std::string* error);
