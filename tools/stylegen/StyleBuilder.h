#pragma once
#include "tools/stylegen/StyleDescription.h"

#include <memory>
#include <string>

class CRynSong;

namespace stylegen {

// Builds one style as a style song: its parts and instruments, tempo and meter, and a
// Main, four Fill Ins, an Intro and an Ending for each substyle A-D over a C chord. An
// error (a pattern that does not fit the grid) is described in the message and gives null.
std::unique_ptr<CRynSong> BuildStyle(const StyleFamily& family, const StyleVariation& variation, std::string& error);

// Writes the style as a ".vry" archive; false when the file cannot be written.
bool WriteStyleFile(CRynSong& song, const std::string& path);

} // namespace stylegen
