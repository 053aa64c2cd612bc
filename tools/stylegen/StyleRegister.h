#pragma once
// Where each instrument plays: the comping voicing of a chord instrument (its lowest voice
// and the spread between voices), the octave of a bass, and whether a piano holds its chords
// with the sustain pedal.
#include <cstdint>

namespace stylegen {

struct CompRegister {
    int bassTarget; // the pitch the lowest voice of a chord seeks
    int spread;     // semitones between neighbouring voices
};

// The comping register of a General MIDI program (0-based).
CompRegister CompRegisterOf(uint8_t program);

// A montuno's register: the pianist's right hand, from middle C up.
CompRegister MontunoRegister();

// The pitch of a bass line's root, C: an octave lower for a synth bass.
int BassBaseOf(uint8_t program);

// The notes a bass may play: its root's octave and the two above, and down to E1 for an
// upright or electric bass.
struct NoteRange {
    int lowest;
    int highest;
};
NoteRange BassRangeOf(uint8_t program);

// Pianos and electric pianos, whose held chords take the sustain pedal.
bool IsPiano(uint8_t program);

} // namespace stylegen
