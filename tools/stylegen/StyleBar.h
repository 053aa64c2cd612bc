#pragma once
// One bar of every part of a style, as grid strings (see StyleDescription.h).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace stylegen {

struct BarMaterial {
    std::vector<std::pair<uint8_t, std::string>> drums;
    std::string bass;
    std::string comp;
    std::vector<std::string> pad; // one line a voice
    int boost = 0;                // velocity added for the busier substyles
    // The bass's last note, held to the bar line, ties over into the next bar when that bar
    // leaves its downbeat out (a tumbao), anticipating the next chord.
    bool tiesOver = false;
};

} // namespace stylegen
