/*
 * Turns bar indices into labels and back, the two functions being inverses for the same pickup
 * count. With 2 pickup bars, indices 0, 1 and 2 read "i", "ii" and "1".
 */
#include "music/basics/BarLabel.h"

#include <charconv>

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepTextUtility.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 2014;
// Roman numerals are written for 1-99 only.
constexpr int32_t kMaxRoman = 99;
} // namespace

std::string GetBarLabel(int32_t barIndex, int32_t pickupCount)
{
    CVrxTraceScope trace(kFileId, 1);
    if (barIndex >= 0 && barIndex < pickupCount && barIndex < kMaxRoman)
        return KepRomanNumeral(barIndex + 1, false);
    // Also labels pickup bars past the 99th: index 99 of 120 reads "-20". The 64-bit sum cannot
    // overflow.
    return std::to_string(int64_t {barIndex} - pickupCount + 1);
}

int32_t ParseBarLabel(std::string_view text, int32_t pickupCount)
{
    CVrxTraceScope trace(kFileId, 2);
    for (int32_t k = 1; k <= pickupCount && k <= kMaxRoman; ++k) {
        if (text == KepRomanNumeral(k, false))
            return k - 1;
    }
    int32_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // The whole text must be a number; trailing characters are refused.
    if (text.empty() || error != std::errc {} || stop != end)
        return KEP_NONE;
    const int64_t index = int64_t {pickupCount} + number - 1;
    if (index <= INT32_MIN || index > INT32_MAX)
        return KEP_NONE;
    return int32_t(index);
}
