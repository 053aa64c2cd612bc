#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

class CRynFormulaSettings;

// A chord or scale as the user types it into a grid cell: "C", "Am7", "F/A", "G7sus4",
// "D dorian". The root is a note letter with sharps or flats, the rest a type name of the
// set in force (an empty rest is the major chord); a chord may end in "/" and a bass note.
struct RynHarmonyName {
    uint32_t pattern = 0;    // root pitch class 1-12 and the type's interval mask
    uint16_t rootCode = 0;   // the root as spelled
    uint8_t bassPitch = 128; // the slash bass as a pitch, 128 for none
};

// False, leaving the result as it was, when the text names no chord (or scale) of the set.
bool RynParseHarmonyName(std::string_view text, const CRynFormulaSettings& formulas, RynHarmonyName& result);

// Two names typed into one cell, "Gm7 C7" or "C Harmonic Minor D Dorian": the text is cut at
// the first space that leaves a name on either side, each read by parse. False, leaving the
// results as they were, when no space does (one name, three names, or a side that names nothing).
bool RynSplitHarmonyNames(std::string_view text,
                          const std::function<bool(std::string_view, RynHarmonyName&)>& parse,
                          RynHarmonyName& first, RynHarmonyName& second);
