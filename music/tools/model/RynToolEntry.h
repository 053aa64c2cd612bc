#pragma once
#include <cstdint>
#include <string>

// One line of a tool's answer list: the text shown (a blank, the symbol and any detail) and
// the chord or scale it stands for.
struct RynToolEntry {
    uint32_t pattern = 0;
    std::string text;
};
