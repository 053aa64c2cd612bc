#pragma once
#include "tools/songgen/SongChart.h"

#include <memory>
#include <string>

class CRynSong;
class CRynStyleManager;

namespace songgen {

// Builds a song from its chart through the song document: one section of the chart's bars,
// chord, melody and lyric cells, markers and tempo changes on the bars, the credits, and the
// accompaniment parts playing the chart's styles from the library. A chord the program does
// not know, or a style the library does not hold, is described in the message and gives null.
std::unique_ptr<CRynSong> BuildSong(const SongChart& chart, CRynStyleManager& styles, std::string& error);

// Writes the song as a ".vrs" archive; false when the file cannot be written.
bool WriteSongFile(CRynSong& song, const std::string& path);

} // namespace songgen
