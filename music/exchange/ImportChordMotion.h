#pragma once
#include <cstdint>

// What a chord is for how chords follow one another: a major chord (with its sixth, its major
// seventh, its suspensions), a minor one, a dominant (with the augmented) or a diminished one.
enum class ImportChordFamily : uint8_t { Major, Minor, Dominant, Diminished };

// How much likelier than chance a chord of family to, its root interval semitones (0-11)
// above the root of a chord of family from, follows that chord in chord charts: the log of how
// often it does against a chord of that family on any root, between -2 and 2. A dominant
// resolves a fifth down (2.0), a diminished seventh a semitone up; a major chord a semitone
// from another is next to unheard of (-2.0).
double ImportChordMotion(ImportChordFamily from, int interval, ImportChordFamily to);
