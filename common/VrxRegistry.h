#pragma once
#include <string>

// The base web address of the community service (true) or of the maker's site (false):
// the installation's configured address when there is one, else the built-in default.
// Computed once per flag and cached for the process.
std::string VrxGetWebBase(bool community);
