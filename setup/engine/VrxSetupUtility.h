#pragma once
#include <ctime>
#include <string>
#include <string_view>

class CRegKey;

// Helpers of the common library that only Setup uses.

// "%04d%02d%02d%02d%02d%02d": year, month, day, hour, minute, second.
std::string VrxFormatTimeStamp(const std::tm& localTime);
// The name and the extension joined with ".", then joined to the folder with one "/".
std::string VrxJoinPathExt(std::string_view folder, std::string_view name, std::string_view extension);
// Deletes a sub-key of a machine-wide key with all its sub-keys and values; false when it
// cannot be opened.
bool VrxDeleteRegKeyTree(CRegKey& parent, std::string_view name);
// The plain text of a text stored scrambled, cut at its first zero byte.
std::string VrxUnscrambleToString(std::string_view stored);
