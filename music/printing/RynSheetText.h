#pragma once
#include <cstdint>
#include <string>

// A chord name or lyric placed on a printed sheet: its section tick and its width in ticks.
struct RynSheetText {
    int32_t tick = 0;
    std::string text;
    int32_t width = 0;
};
