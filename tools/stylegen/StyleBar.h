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
};

} // namespace stylegen
