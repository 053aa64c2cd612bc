#pragma once
#include <array>
#include <cstdint>
#include <vector>

class CRynFormulaSettings;

// One way to finger a chord on a six-string guitar in standard tuning, lowest string first:
// a fret per string, 0 open, -1 muted; how many fingers it takes (a barre counts as one)
// and the fret the barre lies on (0 for none).
struct RynFingering {
    std::array<int8_t, 6> frets{};
    int fingers = 0;
    int barreFret = 0;
    int missingTones = 0;
    bool operator==(const RynFingering&) const = default;
};

// Finds playable fingerings for a chord: every tone the chord type requires and its root
// sound, the root in the bass where any shape allows it; at most four frets from the lowest
// fretted to the highest, at most four fingers, at most one muted string above the bass.
// The easiest come first: fewest missing tones, no muted string inside the chord, the
// shortest reach up the neck, most strings,
// fewest fingers, lowest frets.
class CRynGuitarFingering {
public:
    static constexpr int kMostFingers = 4;
    static constexpr int kWidestStretch = 3; // frets between the lowest and highest finger
    static constexpr int kHighestFret = 15;

    static int FindFingerings(uint32_t chord, const CRynFormulaSettings& chords, int maxCount,
        std::vector<RynFingering>& found);
    // The fingers a shape takes, or -1 when a hand cannot hold it.
    static int CountFingers(const std::array<int8_t, 6>& frets, int* barreFret = nullptr);
    // The strings in the order a player of that hand sees them on a chord chart: a left-handed
    // guitar is strung the other way round.
    static std::array<int8_t, 6> ForHand(const std::array<int8_t, 6>& frets, bool leftHanded);
};
