#pragma once
#include <string>

// The program's own pages name their pictures by resource address, "res://" with the program
// file's name, the resource type 23 and the resource id. The web engine knows no such
// address, so each one whose resource exists is written into the page as the picture itself.
std::string KepInlineResourceAddresses(const std::string& html);
