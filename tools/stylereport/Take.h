#pragma once
// What the report measures of one accompaniment: its notes by part, in beats, and what its
// offline render sounds like.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace stylereport {

enum Part { kDrums, kBass, kComp, kPad, kParts };

struct TakeNote {
    double beat;   // from the start, in quarter notes
    double length; // in quarter notes
    int pitch;
    int velocity;
    int part;
};

// Spans of a part's sustain pedal held down, in quarter notes.
using PedalSpanList = std::vector<std::pair<double, double>>;

struct Take {
    std::string name;
    int tempo = 120;       // beats per minute
    int beatsPerBar = 4;
    int bars = 8;
    std::vector<TakeNote> notes;
    std::array<double, kParts> levelDb {}; // RMS of each part alone, dBFS (-inf when silent)
    double peakDb = 0;                     // peak of the whole mix, dBFS
    int compProgram = -1;                  // the comping's General MIDI program, -1 unknown
    int compSustain = -1;                  // the comping part's Auto Sustain setting, -1 none
    std::array<PedalSpanList, kParts> pedal {};
};

// The figures of the table.
struct Figures {
    std::array<double, kParts> notesPerBar {};
    int drumVelocities = 0;
    double spreadMs = 0;   // standard deviation of drum onsets around the beats
    double swing = 0;      // long to short eighth; 0 straight
    double notesPerHit = 0; // comping notes struck together
    double compLength = 0;  // the median comping note, in beats
    int compLowest = 0;     // the comping's register: lowest, highest and mean pitch
    int compHighest = 0;
    double compMean = 0;
    int distinctDrumBars = 0; // bars whose drums (notes, places, velocities) no other bar repeats
    int distinctBassBars = 0; // the same of the bass and of the comping
    int distinctCompBars = 0;
    // Median shares of the time a note could sound (the chords change every bar): the comping
    // heard to the next chord change, its pedal applied; the bass held to its next note or
    // the next chord change.
    double compHeard = 0;
    double bassHeld = 0;
    double drumVelocitySpread = 0; // standard deviation of the drum velocities
    // All the drum velocities together: their standard deviation and range, and the lanes.
    double drumVelocityDeviation = 0;
    int drumVelocityLowest = 0;
    int drumVelocityHighest = 0;
    int drumLanes = 0;
};

Figures Measure(const Take& take);

// A picture of the take: one row a pitch, the drums below, a colour a part.
bool WritePianoRoll(const Take& take, const std::string& path);

} // namespace stylereport
