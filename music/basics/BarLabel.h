#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Labels of bars: pickup bars (indices below the pickup count) are numbered apart in lower-case
// roman numerals (i, ii, ...); the first main bar is 1.
std::string GetBarLabel(int32_t barIndex, int32_t pickupCount);
// The bar index a label names, KEP_NONE for any other text.
int32_t ParseBarLabel(std::string_view text, int32_t pickupCount);
