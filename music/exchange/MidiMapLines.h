#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class CPlatformFile;

// Line pieces of the MIDI file map: a readable listing of every byte of a file. Columns
// are fixed so that the lines stand under the map's column heading.

// "%08X:", two blanks, a first group of byte cells always filled to 12 characters, then
// a second group of cells when given (secondCount >= 0).
std::string MidiMapByteLine(uint32_t offset, const uint8_t* first, int firstCount, const uint8_t* second,
                            int secondCount);
// " XX" for each byte.
void AppendMidiMapCells(std::string& line, const uint8_t* bytes, int count);
// Blanks up to the width (a longer line stays).
void PadMidiMapLine(std::string& line, int width);
// The bytes as characters, control characters and 127 as blanks.
std::string MidiMapCharacters(const uint8_t* bytes, int count);
// The line and CR LF.
void WriteMidiMapLine(CPlatformFile* map, std::string_view line);
std::string MidiMapRule();
// Lines of up to 8 raw bytes, the first at the offset.
void WriteMidiMapRawBytes(CPlatformFile* map, uint32_t offset, const uint8_t* bytes, size_t count);
