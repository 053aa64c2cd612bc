#pragma once
#include <map>
#include <string>

// The exchange form of every settings group and archive section: text keys to text values.
// An ordered map, so that files written from it are the same on every run and build.
using KepStringMap = std::map<std::string, std::string>;
