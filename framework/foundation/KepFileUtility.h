#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CPlatformFile;

// Folder listings, text files read line by line, and files written from an open file.

// The names of the folder's sub-folders (folders true) or files, in the file system's
// order. Files may skip read-only ones, and leave out hidden (dot) and special files
// unless includeHidden. Returns the number of names.
int KepListFolder(std::vector<std::string>& names, std::string_view folder, bool folders, bool skipReadOnly,
    bool includeHidden);
// Lines end at CR LF (a lone CR or LF stays in its line). Bytes other than tab, CR, LF and
// 0x20-0x7E stop a strict read with false; a lenient read makes typographic quotes plain
// (0x91, 0x92, 0xB4 an apostrophe; 0x93, 0x94 a double quote) and every other such byte a
// blank. False when the file cannot be read.
bool KepReadTextLines(std::vector<std::string>& lines, std::string_view path, bool trim, bool lenient);
// Writes the header, the whole source from its start and the trailer to a new file at the
// path, replacing it only when everything was written. False for an empty source.
bool KepWriteFileFrom(CPlatformFile& source, std::string_view path, std::optional<std::string_view> header,
    std::optional<std::string_view> trailer);
bool KepWriteFile(CPlatformFile& source, std::string_view path);
// Writes the source into the program's private temporary folder under the file-name part
// of the name (separators, control characters, "." and ".." cannot leave the folder) and
// answers the full path; empty on any failure.
std::string KepSaveTempFile(CPlatformFile& source, std::string_view name);
