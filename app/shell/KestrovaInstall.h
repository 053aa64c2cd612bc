#pragma once
#include <string>

// Writes the installation's machine-wide values into the installation under prefix, as
// Setup does for a real installation: the program folder and the two install stamps. The
// file is made writable by its owner only. False when it cannot be written.
bool KesWriteInstallValues(const std::string& prefix, const std::string& stamp);
