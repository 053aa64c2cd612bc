/*
 * Checks a 32-bit multiply-then-divide against a table of worked cases for rounding, sign, a zero
 * divisor and results that do not fit, then pins the bit pattern of KEP_NONE.
 */
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

namespace {

struct MulDivCase {
    int32_t number, numerator, denominator, expected;
};

TEST(MulDiv, RoundsHalvesAwayFromZeroAndReportsFailureAsMinusOne)
{
    const MulDivCase cases[] = {
        {51, 3, 2, 77},          // 76.5
        {-51, 3, 2, -77},        // -76.5
        {51, -3, 2, -77},
        {51, 3, -2, -77},
        {-51, -3, -2, -77},
        {1, 1, 3, 0},            // 0.33
        {2, 1, 3, 1},            // 0.67
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {100, 0, 7, 0},
        {7, 9, 0, -1},           // zero divisor
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},  // 64-bit intermediate
        {INT32_MAX, 2, 1, -1},   // overflow
        {INT32_MIN, 1, 1, INT32_MIN},
        {INT32_MIN, -1, 1, -1},  // +2^31 does not fit
        {1, 480, 1000, 0},       // 0.48
        {1, 500, 1000, 1},       // 0.5
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(MulDiv, NoneIsTheSmallestInteger)
{
    // The cast compares bit patterns, so the check does not depend on the signedness of the
    // constant; read as a signed 32-bit number, 0x80000000 is INT32_MIN.
    EXPECT_EQ(uint32_t(KEP_NONE), 0x80000000u);
}

} // namespace
