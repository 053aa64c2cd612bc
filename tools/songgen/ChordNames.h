#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CRynFormulaSettings;

namespace songgen {

// Every chord type the program knows, active or not: the names a chart may use.
const CRynFormulaSettings& ChordTypes();

// The tones of a chart chord: its root's pitch class, the pitch classes of its tones and its
// bass's pitch class (the root's unless it is a slash chord).
struct ChordTones {
    uint32_t pattern = 0; // as the chord track holds it
    int root = 0;
    int bass = 0;
    std::vector<int> tones;
};

// False for a name the program does not know.
bool ChordTonesOf(const std::string& name, ChordTones& tones);

} // namespace songgen
