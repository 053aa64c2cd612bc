/*
 * Scales through unsigned magnitudes and puts the sign back last, so that rounding is symmetric
 * about zero.
 */
#include "platform/core/MulDiv.h"

#include <cstdlib>
#include <limits>

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator)
{
    if (denominator == 0)
        return -1;
    const int64_t product = int64_t{number} * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const uint64_t magnitude = product < 0 ? uint64_t(-(product + 1)) + 1 : uint64_t(product);
    const uint64_t divisor = denominator < 0 ? uint64_t(-int64_t{denominator}) : uint64_t(denominator);
    // Adding half the divisor rounds to nearest: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 gives -4.
    const uint64_t quotient = (magnitude + divisor / 2) / divisor;
    if (negative) {
        if (quotient > uint64_t{1} << 31)
            return -1;
        return int32_t(-int64_t(quotient));
    }
    if (quotient > uint64_t(std::numeric_limits<int32_t>::max()))
        return -1;
    return int32_t(quotient);
}
