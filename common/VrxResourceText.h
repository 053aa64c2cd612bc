#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// String resources with the product's placeholders expanded, and the installed-face test
// that display and print elements check their faces with.

// The string of that id with the nine placeholders replaced; an empty text when the
// string is missing.
std::string VrxLoadExpandedString(uint32_t stringId, uint32_t productCode, uint16_t buildWord);

// Whether the system has a font of exactly that face (compared case-sensitively).
bool VrxIsFaceInstalled(std::string_view face);
