#pragma once
#include "tools/stylereport/Take.h"

#include <string>

class CRynStyleManager;

namespace stylereport {

// The chords every take plays, a bar each: C, Am, F, G7, twice.
inline constexpr const char* kChordNames[] = {"C", "Am", "F", "G7", "C", "Am", "F", "G7"};

// A style of the library over the chords, Main A for four bars then Main D, as a song plays
// it: its notes compiled, its parts and its mix rendered offline.
Take StyleTake(CRynStyleManager& library, const std::string& name);

// A groove of the peer accompaniment generator over the same chords at the tempo, rendered
// by it to a MIDI file in the folder and read back; the take is empty when it cannot run.
Take PeerTake(const std::string& groove, int tempo, const std::string& folder);

} // namespace stylereport
