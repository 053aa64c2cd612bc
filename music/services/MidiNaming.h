#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class CRynMidiTextMap;

// Short texts of MIDI numbers for choosers and event listings.

// "%02d:  %s" of bank and list name when numbered and (forced or bank not 0), else the name.
std::string FormatBankName(std::string_view listName, int bank, bool numbered, bool force);
// "%02d:  %s" of program (plus 1 from one) and name when numbered or unnamed, else the name.
std::string FormatProgramName(std::string_view name, int program, bool numbered, bool fromOne);
// "%02d:  %s  [%d]" with the bank when forced or bank not 0, else "%02d:  %s".
std::string FormatProgramBankName(std::string_view name, int program, int bank, bool force, bool fromOne);

std::string GetControllerName(int controller);
std::string GetMetaTypeName(int type);
// By the four bytes after F0, the first in the high byte; empty when the message has no name.
std::string GetSysExName(uint32_t value);

// One channel message as a listing line; status is the class alone (0x80-0xE0).
std::string FormatChannelMessage(uint8_t status, uint8_t data1, uint8_t data2, int width, uint16_t notePreference,
    bool lowerOctave, const CRynMidiTextMap* patchNames);
std::string FormatMetaEvent(uint8_t type, int width);
std::string FormatSysExEvent(uint32_t value, int width);
