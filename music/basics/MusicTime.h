#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Musical units of time. A packed fraction is numerator << 16 | denominator (both read as
// signed 16-bit numbers), a fraction of a reference length, normally a quarter note. A time
// signature is numerator << 8 | denominator; a bar lasts resolution x 4 x numerator /
// denominator ticks. Resolutions are ticks per quarter note.

int32_t MakeFraction(int32_t numerator, int32_t denominator);
int32_t FractionNumerator(int32_t fraction);
int32_t FractionDenominator(int32_t fraction);
// MulDiv(value, numerator, denominator): -1 for a zero denominator.
int32_t ScaleByFraction(int32_t fraction, int32_t value);
// Removes factors of 2 and 3 only: 6/8 -> 3/4, 10/15 stays.
int32_t ReduceFraction(int32_t fraction);

uint16_t MakeTimeSigWord(int32_t numerator, int32_t denominator);
int32_t TimeSigNumerator(uint16_t timeSig);
int32_t TimeSigDenominator(uint16_t timeSig);
int32_t GetBarTicks(uint16_t timeSig, int32_t resolution);

inline constexpr int32_t kRynTimeSigCount = 24;
// The meter at an index of the table of allowed meters; 0 outside it.
uint16_t GetTimeSigAt(int32_t index);
// The index of a meter in that table, KEP_NONE when it is not there.
int32_t FindTimeSig(uint16_t timeSig);
// Beat-group masks (bit 0x8000 >> j: a group starts at beat j); 0x8000 for other meters.
uint16_t GetTimeSigGroups(uint16_t timeSig);
uint16_t GetNotationGroups(uint16_t timeSig);
// The beat meter of a compound meter (6/8 -> 2/4), else 0.
uint16_t GetCompoundTimeSig(uint16_t timeSig);
bool IsCompoundTimeSig(uint16_t timeSig);
// Lengths in beats of the groups that make up a bar; answers their number.
int32_t GetBeatGroups(std::vector<int32_t>& groups, uint16_t timeSig, uint16_t groupMask, int32_t longestGroup);
std::string FormatTimeSig(uint16_t timeSig);

inline constexpr int32_t kRynResolutionCount = 21;
// The resolution at an index; KEP_NONE as index answers the count.
int32_t GetResolutionAt(int32_t index);
int32_t FindResolution(int32_t ticks);

// Steps per whole note of grid index n: 2, 4, 6, 8, 12, 16, 24, 32, ...
int32_t GridDivision(int32_t n);
int32_t RoundUpToGrid(int32_t length, int32_t wholeNoteTicks, int32_t finestIndex);
int32_t RoundToMultiple(int32_t value, int32_t step);
