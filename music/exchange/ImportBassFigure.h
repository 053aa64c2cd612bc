#pragma once
#include <cstdint>

// Where a chord comes in over its third or seventh in the bass, what the bass does next and
// what the comping strikes lowest over it: the figure a musician hears the chord written by,
// over that note or in root position. The same notes sit under both (a walk starting on the
// third, a pattern on the slash note), so the figures were counted over many rendered charts
// of every groove, not read from any one of them.
struct ImportBassFigure {
    // The bass's next note in the chord's part of the bar, from the one it begins on.
    enum class Move : uint8_t { None, Same, Fifth, StepUp, WholeStepUp, LeapUp, StepDown, WholeStepDown, LeapDown };
    // The lowest note the upper voices strike where the chord comes in, or hold into it.
    enum class Lowest : uint8_t { None, Bass, Root, Fifth, Other };

    bool overBass = false; // the reading so far writes the chord over that note
    bool overSeventh = false; // that note is the chord's seventh, not its third
    bool guided = false; // the bass is a bass line of its own, not the lowest of the comping
    bool bassBefore = false; // the chord before is written over the same note
    bool triple = false; // the bar counts its beats, or divides them, in threes (3/4, 6/8, 12/8)
    bool barLine = false; // the chord comes in, or is struck again, on a bar line
    bool goingOn = false; // the chord goes on from before the bar line
    Move move = Move::None;
    Lowest lowest = Lowest::None;
    bool returns = false; // the bass comes back to the note in the chord's part of the bar
    bool staysAfter = false; // the bass is on the note still where the next chord comes in
};

// The move from one bass pitch to the next; a next pitch below 0 is none.
ImportBassFigure::Move ImportBassMove(int from, int to);

// Whether a musician writes the chord over the bass note: where a new chord comes in on a bar
// line, as its bass's move was written most often there; else as the figure was written most
// often where it was heard, else in root position where the chord comes in inside a bar over
// a bass moving on (a walk passing through its third), else as the reading has it.
bool ImportWritesOverBass(const ImportBassFigure& figure);
