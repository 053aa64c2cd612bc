#pragma once
#include <cstdint>

// MIDI pitches (0-127, 128 = no pitch), note numbers (1-12, C = 1, 0 = none),
// intervals and 12-note masks (note n is bit 0x8000 >> (n - 1)).

inline constexpr int RYN_NO_PITCH = 128;

int PitchToNote(int pitch);
int PitchToOctave(int pitch);
// octave * 12 + note - 1; 128 when the result would pass 127.
int MakePitch(int note, int octave);
bool IsPitchByte(uint8_t value, bool allowNone);
// Packed pitch: octave in the low byte, spelled note code in the next 16 bits.
int PackedPitchToMidi(uint32_t packedPitch);
int PitchInWindow(int rootNote, int octave, int startNote, int note);
int NextPitchOfNote(int note, int pitch, bool upward);
int StepToMaskPitch(uint16_t noteMask, int pitch, bool upward);

int TransposeNote(int note, int semitones);
int NoteInterval(int from, int to);
int AddInterval(int interval, int note);
int IntervalBetween(int note, int base);
int AddSemitones(int note, int intervalNumber);

uint16_t NoteToMask(int note);
int CountNotes(uint16_t noteMask);
uint16_t RotateNoteMask(uint16_t noteMask, int semitones);
