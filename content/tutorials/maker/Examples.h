#pragma once
#include <string>
#include <vector>

// One musical example of the tutorials: the picture that shows it and the note list that
// plays it when its hot spot is clicked.
struct Example {
    enum Kind { kKeyboard, kChords, kRhythm };
    Kind kind = kKeyboard;
    std::string name;     // the picture's name in the topics ("@name")
    int sound = 0;        // the sound number its hot spot plays
    std::string caption;  // drawn above the picture
    // Keyboard: the lowest C shown, the octaves, the keys marked (pitches) and their labels.
    int low = 60;
    int octaves = 1;
    std::vector<int> keys;
    std::vector<std::string> labels;
    // Chords: one symbol per cell; rhythm: beats per bar, bars, and the hits in sixteenths.
    std::vector<std::string> cells;
    int beats = 4;
    int bars = 1;
    std::vector<int> hits;
    std::vector<int> accents;
    // Where the second eighth note of each beat falls, in percent of the beat (swing: 67).
    int offbeatPercent = 50;
    // The note list, one line per entry in the sound format.
    std::vector<std::string> notes;
    // Above 0: the sound is a recording (a wave file) of metronome clicks on the hits, this
    // many milliseconds a sixteenth, the accents on a higher click, instead of a note list.
    int waveSixteenthMs = 0;
};

std::vector<Example> TutorialExamples();

// The row below a keyboard picture that each key's label goes in: 0, or 1 when the label
// would run into its neighbour's (a black key beside a marked white key).
std::vector<int> KeyLabelRows(const Example& example);
