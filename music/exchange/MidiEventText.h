#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// One-line texts of MIDI events for the file map and the event listings, and the names
// of controllers, meta types and a few system-exclusive messages.

// The instrument name of a program number 0-127, empty when it has none.
using MidiNameLookup = std::function<std::string(int)>;

std::string GetControllerName(int controller);
std::string GetMetaTypeName(int type);
// By the four data bytes after F0, the first in the high byte; empty when unknown.
std::string GetSysExName(uint32_t value);
// "%02d:  %s" with the program, or the name alone when it has one and is not numbered.
std::string FormatProgramName(std::string_view name, int program, bool numbered, bool fromOne);

// The width is the column at which a trailing name in braces starts. The status is the
// class alone (0x80-0xE0); names is null or empty for no instrument names.
std::string FormatChannelMessage(uint8_t status, uint8_t data1, uint8_t data2, int width, uint16_t preference,
                                 bool lowerOctave, const MidiNameLookup* names);
std::string FormatMetaEvent(uint8_t type, int width);
std::string FormatSysExEvent(uint32_t value, int width);
