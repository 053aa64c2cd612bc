#pragma once
#include <cstdint>

// Chromatic degrees 1-22 above a root (semitones + 1) and 32-bit degree masks
// (degree d is bit 0x80000000 >> (d - 1)); diatonic degrees numbered 1-13.

uint32_t DegreeToMask(int degree);
int CountDegrees(uint32_t degreeMask);
int LowestDegree(uint32_t degreeMask);
// The n-th degree set, counting from 0; 0 when there are fewer.
int GetNthDegree(uint32_t degreeMask, int n);
// The k-th degree set, counting from 1; 0 when there are fewer.
int GetKthDegree(int k, uint32_t degreeMask);
// Degrees set among 1..limit; gap = unset degrees after the last set one up to the limit.
int CountDegreesUpTo(int* gap, int limit, uint32_t degreeMask);
int GetChordDegree(int rootNote, int note, uint32_t degreeMask);

bool IsDiatonicDegree(int degree);
int DegreeNumber(int degree, bool fold);
int NumberToDegree(int number);

bool IsNaturalNote(int note);
int NaturalNoteToDegree(int natural);
int DegreeToNaturalNote(int letter);
bool NaturalHasBlackKey(int natural, bool below);
// A spelled degree code for any chromatic degree 1-22.
uint16_t MakeDegreeCode(int degree, bool flatSide);
