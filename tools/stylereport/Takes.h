#pragma once
#include "tools/stylereport/Take.h"

#include <string>

class CRynStyleManager;

namespace stylereport {

// The chords every take plays, a bar each: C, Am, F, G7, twice.
inline constexpr const char* kChordNames[] = {"C", "Am", "F", "G7", "C", "Am", "F", "G7"};

// The substyle of a take that moves from Main A through D every two bars, each Main's second
// bar its fill into the next.
inline constexpr int kFillPass = -1;

// A style of the library over the chords (or C alone), Main A for half the bars then Main D
// (or the one substyle 1-4 for all the bars, or the fill pass), as a song plays it at the
// style's tempo times the scale: its notes compiled and, unless told not to, its parts and
// its mix rendered offline (the mix also into a WAVE file when a path is given).
Take StyleTake(CRynStyleManager& library, const std::string& name, int substyle = 0, double tempoScale = 1.0,
    bool render = true, const std::string& wavePath = {}, int bars = 8, bool oneChord = false);

// The root pitch class of the take's chord in a bar.
int ChordRootOfBar(int bar);

// A groove of the peer accompaniment generator over the same chords at the tempo, rendered
// by it to a MIDI file in the folder and read back; the take is empty when it cannot run.
Take PeerTake(const std::string& groove, int tempo, const std::string& folder, bool render = true);

// One chorus of a sample song: the RMS of its melody, of its loudest and quietest
// accompaniment parts and of the whole mix, dBFS.
struct ChorusLevel {
    std::string song;
    int first = 0;
    int last = 0;
    double melodyDb = 0;
    double loudestDb = 0;
    double quietestDb = 0; // the quietest of the drums, bass and comping (the pad aside)
    double mixDb = 0;
};

// Every chorus with a melody of every song (".vrs") in the folder, played by the library.
std::vector<ChorusLevel> SongLevels(CRynStyleManager& library, const std::string& folder);

} // namespace stylereport
