#pragma once
#include <string>
#include <string_view>
#include <vector>

// Paths and web addresses shared by the framework and the music layer. Paths use "/".

int KepSplitPath(std::vector<std::string>& parts, std::string_view path);
std::string KepJoinPathParts(const std::vector<std::string>& parts);
// The path without its last part; false (output unchanged) for a path of one part. A
// trailing separator gives no empty last part, and the parent of "/x" is "/".
bool KepParentFolder(std::string& parent, std::string_view path);

// The text after the last "/"; the whole text when there is none.
std::string KepUrlLastSegment(std::string_view address);
// The text after the last "/" up to its first "?"; empty without a "/".
std::string KepUrlFileName(std::string_view address);
// The text after the first "." of the file name.
std::string KepUrlFileExtension(std::string_view address);
// Letters and digits stay; every other character becomes %XX of its UTF-8 bytes.
std::string KepUrlEncode(std::string_view text);
// %XX of a printable ASCII character becomes it; other escapes are dropped; "+" stays.
std::string KepUrlDecode(std::string_view text);
bool KepIsEmailAddress(std::string_view text);
