#pragma once
#include <string>

// Expands a file in the SZDD format of the classic compress and expand tools (the format
// that Setup carries its files in) into another file. False when the packed file is not
// well formed, cannot be read, or the expanded file cannot be written in full.
bool SzddExpandFile(const std::string& packedPath, const std::string& targetPath);
