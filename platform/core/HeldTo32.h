#pragma once
#include <algorithm>
#include <cstdint>

// A 64-bit result held to the 32-bit range: the largest or smallest value instead of a wrap.
inline int32_t HeldTo32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
