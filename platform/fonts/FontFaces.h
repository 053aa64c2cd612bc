#pragma once
#include <string_view>

// True when a font face of that family name is installed (names compare without regard
// to case, as the font configuration does).
bool PlatformIsFaceInstalled(std::string_view face);
