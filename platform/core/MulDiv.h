#pragma once
#include <cstdint>

// The value that means "none" or "unset" for times, indices, positions and range bounds.
inline constexpr int32_t KEP_NONE = INT32_MIN;

// a * b / c with a 64-bit intermediate, rounded to the nearest integer with halves
// away from zero. Answers -1 when c is 0 or the result does not fit 32 bits.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);
