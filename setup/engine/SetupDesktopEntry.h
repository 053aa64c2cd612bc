#pragma once
#include <string>
#include <string_view>

// Texts of freedesktop desktop entries: menu entries, desktop shortcuts, links and file
// type handlers. Names come in Windows-1252 and are written in UTF-8.
namespace SetupDesktopEntry {
// A value of type string: backslash, newline and tab escaped.
std::string EscapeValue(std::string_view utf8);
// One argument of an Exec line: quoted, with the characters the format reserves escaped.
std::string QuoteArgument(std::string_view utf8);
// An application entry that starts the program, with %f when it opens files.
std::string Application(std::string_view name, const std::string& program, const std::string& icon, bool opensFiles,
    std::string_view extraLines = {});
// A link entry to an address (a web page or a local file as a file: address).
std::string Link(std::string_view name, const std::string& url, const std::string& icon);
// The file: address of a local path.
std::string FileUrl(const std::string& path);
} // namespace SetupDesktopEntry
