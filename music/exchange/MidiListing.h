#pragma once
#include "music/exchange/MidiEventText.h"

#include <cstdint>
#include <string>

class CKepEventArray;
class CKepEventKernel;
class CPlatformFile;

// The event listing of MIDI tracks: a banner and one line group per event.
void WriteMidiListingBanner(CPlatformFile& file, const char* title);
void WriteMidiListing(CPlatformFile& file, const CKepEventArray& events, uint16_t preference, bool lowerOctave,
                      const MidiNameLookup* names);
// The data bytes of a meta or system-exclusive event, 8 to a line.
std::string MidiDataDumpText(const CKepEventKernel& event, bool notLast);
