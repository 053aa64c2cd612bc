#pragma once
#include <string>
#include <string_view>

// Texts inside the program and its files are Windows-1252 bytes. These convert at the
// user-interface and file-name boundary. Bytes that Windows-1252 leaves undefined map to
// the code points of the same value (as Windows does); UTF-8 characters that have no
// Windows-1252 form become '?'.
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);
// Whether Windows-1252 has a byte for the code point (the program can keep the character).
bool Cp1252Holds(char32_t codePoint);

// A text from outside the program whose encoding nobody states (a web site's answer): bytes
// that are UTF-8 with characters beyond ASCII are read into Windows-1252; other bytes (plain
// ASCII, or already Windows-1252) stay as they are.
std::string OutsideTextToCp1252(std::string_view bytes);

// A file name as the program's text, read as OutsideTextToCp1252 reads a text: the file system
// spells names in UTF-8, an older copy may have kept Windows-1252.
std::string FileNameToCp1252(std::string_view bytes);
