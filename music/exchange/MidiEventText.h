#pragma once
#include "music/services/MidiNaming.h"

#include <cstdint>
#include <functional>
#include <string>

// Event listings of MIDI files take instrument names from a lookup instead of a name table.

// The instrument name of a program number 0-127, empty when it has none.
using MidiNameLookup = std::function<std::string(int)>;

// As the table form; names is null or empty for no instrument names.
std::string FormatChannelMessage(uint8_t status, uint8_t data1, uint8_t data2, int width, uint16_t preference,
                                 bool lowerOctave, const MidiNameLookup* names);
