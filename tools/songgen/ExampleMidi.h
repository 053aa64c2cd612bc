#pragma once
#include "tools/songgen/SongChart.h"

#include <cstdint>
#include <string>
#include <vector>

namespace songgen {

// A format-1 MIDI file of the chart as a small band plays it: a conductor track, then the
// melody, a bass on the chords' roots and fifths, piano chords on the beats and a drum
// groove, each on its own track and channel. False with a message for an unknown chord.
bool MakeExampleMidi(const SongChart& chart, std::vector<uint8_t>& bytes, std::string& error);

} // namespace songgen
