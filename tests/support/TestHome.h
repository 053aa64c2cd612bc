#pragma once
#include <filesystem>

// The test program's own home folder, made afresh under the system's temporary folder for each
// run. Tests that keep documents make their folders here rather than in TMPDIR: the program
// keeps no path for a document opened from the temporary folder.
std::filesystem::path KesTestHome();
