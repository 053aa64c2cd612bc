/*
 * Holds the one set of weights in use and replaces it from text of "name value" lines. Each line's
 * name is resolved to the address of a double inside a fresh, default-filled set, and the parsed
 * value is written through that address. Only when the whole text has parsed is that set copied
 * over the shared one, so a failed call leaves the old numbers in force. Readers get a reference
 * to the shared set, so one they keep shows the numbers of a later successful call.
 */
#include "music/exchange/ImportHarmonyTuning.h"

#include "common/VrxTraceScope.h"

#include <cstdlib>
#include <sstream>
#include <utility>

namespace {
constexpr uint16_t kFileId = 2006;

ImportHarmonyTuning g_tuning;

// Pointers to members let one lookup serve whichever set is passed in. A new plain double in the
// struct needs a row here before text can set it; the rarity array is reached by index instead.
const std::pair<const char*, double ImportHarmonyTuning::*> kNumbers[] = {
    { "changeBar", &ImportHarmonyTuning::changeBar },
    { "changeHalf", &ImportHarmonyTuning::changeHalf },
    { "changeOther", &ImportHarmonyTuning::changeOther },
    { "changeLastOfThree", &ImportHarmonyTuning::changeLastOfThree },
    { "changeHalfOfTwo", &ImportHarmonyTuning::changeHalfOfTwo },
    { "revoiced", &ImportHarmonyTuning::revoiced },
    { "struckWhereChanging", &ImportHarmonyTuning::struckWhereChanging },
    { "struckElsewhere", &ImportHarmonyTuning::struckElsewhere },
    { "heldOverBarLine", &ImportHarmonyTuning::heldOverBarLine },
    { "tailBeforeChange", &ImportHarmonyTuning::tailBeforeChange },
    { "bassWeight", &ImportHarmonyTuning::bassWeight },
    { "walkingBass", &ImportHarmonyTuning::walkingBass },
    { "upperTension", &ImportHarmonyTuning::upperTension },
    { "upperForeign", &ImportHarmonyTuning::upperForeign },
    { "passingTone", &ImportHarmonyTuning::passingTone },
    { "passingTension", &ImportHarmonyTuning::passingTension },
    { "passingForeign", &ImportHarmonyTuning::passingForeign },
    { "bassFifth", &ImportHarmonyTuning::bassFifth },
    { "bassSuspendedFourth", &ImportHarmonyTuning::bassSuspendedFourth },
    { "bassOtherTone", &ImportHarmonyTuning::bassOtherTone },
    { "bassTension", &ImportHarmonyTuning::bassTension },
    { "bassForeignStrong", &ImportHarmonyTuning::bassForeignStrong },
    { "bassForeignWeak", &ImportHarmonyTuning::bassForeignWeak },
    { "unplayedTone", &ImportHarmonyTuning::unplayedTone },
    { "unplayedStruck", &ImportHarmonyTuning::unplayedStruck },
    { "unplayedFifth", &ImportHarmonyTuning::unplayedFifth },
    { "foreignUnplayed", &ImportHarmonyTuning::foreignUnplayed },
    { "echo", &ImportHarmonyTuning::echo },
    { "progression", &ImportHarmonyTuning::progression },
    { "progressionInReading", &ImportHarmonyTuning::progressionInReading },
    { "progressionLead", &ImportHarmonyTuning::progressionLead },
    { "seventhsPiece", &ImportHarmonyTuning::seventhsPiece },
    { "faintSeventh", &ImportHarmonyTuning::faintSeventh },
    { "seventhAgainstThird", &ImportHarmonyTuning::seventhAgainstThird },
    { "faintRoot", &ImportHarmonyTuning::faintRoot },
};

// The pointer leads into the caller's set and lasts only as long as that set; null means no number
// has this name.
double* NumberNamed(ImportHarmonyTuning& tuning, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 3);
    for (const auto& [text, member] : kNumbers)
        if (name == text)
            return &(tuning.*member);
    // The index counts from 0 and starts after the 7 characters of the prefix: "rarity.6" gives
    // the seventh element, while "rarity.16", "rarity." and "rarity.3x" give null.
    if (name.rfind("rarity.", 0) == 0) {
        char* end = nullptr;
        const long index = std::strtol(name.c_str() + 7, &end, 10);
        if (end != name.c_str() + 7 && *end == '\0' && index >= 0 && size_t(index) < tuning.rarity.size())
            return &tuning.rarity[size_t(index)];
    }
    return nullptr;
}
} // namespace

const ImportHarmonyTuning& CurrentImportHarmonyTuning()
{
    CVrxTraceScope trace(kFileId, 1);
    return g_tuning;
}

// Empty text succeeds and restores every default. If a name is repeated, its last line wins.
bool SetImportHarmonyTuning(const std::string& text, std::string* error)
{
    CVrxTraceScope trace(kFileId, 2);
    ImportHarmonyTuning tuning;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        if (!(words >> name) || name[0] == '#')
            continue;
        double value = 0;
        double* number = NumberNamed(tuning, name);
        std::string rest;
        // The null test comes first, so an unknown name fails whatever follows it. A word after
        // the value fails too, so "echo 0.5 # note" is refused: a # opens a comment only as the
        // line's first word.
        if (number == nullptr || !(words >> value) || (words >> rest)) {
            if (error != nullptr)
                *error = line;
            return false;
        }
        *number = value;
    }
    g_tuning = tuning;
    return true;
}
