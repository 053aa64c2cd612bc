#pragma once
#include <string>
#include <string_view>

// Texts of freedesktop desktop entries: menu entries, desktop shortcuts and file type
// handlers. Names come in Windows-1252 and are written in UTF-8.
namespace SetupDesktopEntry {
// A value of type string: backslash, newline and tab escaped.
std::string EscapeValue(std::string_view utf8);
// One argument of an Exec line: quoted, with the characters the format reserves escaped.
std::string QuoteArgument(std::string_view utf8);
// An application entry that starts the program, with %f when it opens files.
std::string Application(std::string_view name, const std::string& program, const std::string& icon, bool opensFiles,
    std::string_view extraLines = {});
// A menu item that opens a page (a web address or a local file) in the desktop's own program
// for it: menus list application entries only, never link entries.
std::string Opener(std::string_view name, const std::string& page, const std::string& icon,
    std::string_view extraLines = {});
} // namespace SetupDesktopEntry
