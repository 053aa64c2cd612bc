#pragma once
// The chord reading's numbers from KES_CHORD_TUNING, where set: tools/chordfit runs the
// reading's tests with the numbers it tries, so that a fit keeps every rule they hold.
#include "music/exchange/ImportHarmonyTuning.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

inline void UseHarmonyTuningFromEnvironment()
{
    const char* file = std::getenv("KES_CHORD_TUNING");
    if (file == nullptr)
        return;
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    SetImportHarmonyTuning(text.str(), nullptr);
}
