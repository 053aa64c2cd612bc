#pragma once
#include <cstdint>
#include <string>

// The base web address of the community service (true) or of the maker's site (false):
// the installation's configured address when there is one, else the built-in default.
// Computed once per flag and cached for the process.
std::string VrxGetWebBase(bool community);

// The 16-byte key of enciphered archives: the installation's "ArchiveKey" setting (32
// hexadecimal digits) when there is a valid one, else the built-in key.
void VrxGetArchiveKey(uint8_t key[16]);
