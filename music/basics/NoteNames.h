#pragma once
#include <cstdint>
#include <string>

// Texts of spelled notes, pitches, degrees, roman numerals and intervals.

std::string GetNoteName(uint16_t code);
std::string FormatNoteName(uint16_t code);
std::string FormatNoteOctave(uint16_t code, int octave, bool lower);
std::string FormatPitchCode(uint32_t packedPitch, bool lower);
std::string FormatPitch(int pitch, uint16_t preference, bool lower);
std::string GetDegreeText(uint16_t degreeCode);
std::string GetRomanNumeral(uint16_t degreeCode);
std::string FormatInterval(int semitones);
