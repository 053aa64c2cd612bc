#pragma once
#include <cstdint>
#include <string>

// The degree vocabulary of chord types (18 degrees) and scale types (12 degrees).

inline constexpr uint32_t RYN_CHORD_DEGREE_BITS = 0xBFF76C00u;
inline constexpr uint32_t RYN_SCALE_DEGREE_BITS = 0xFFF00000u;
inline constexpr uint32_t RYN_CHORD_ALTERNATE_BITS = 0x02E00000u;
inline constexpr uint32_t RYN_SCALE_ALTERNATE_BITS = 0x5AE00000u;

int RynGetDegreeCount(bool chord);
uint32_t RynGetDegreeMask(int index, bool chord);
int RynGetDegreeIndex(uint32_t mask, bool chord);
bool RynHasAlternateName(int index, bool chord);
int RynGetDegreeChromatic(int index, bool chord);
int RynGetMaxNameLength(bool chord);
// The degree's name as a spelled degree code (the number's chromatic degree and its accidentals).
uint16_t RynGetDegreeNameCode(int index, bool chord, bool alternate);
std::string RynGetFormulaTypeWord(bool chord, bool capital);
std::string RynGetFormulaKindWord(bool chord, bool capital);
