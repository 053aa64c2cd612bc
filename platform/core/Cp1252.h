#pragma once
#include <string>
#include <string_view>

// Texts inside the program and its files are Windows-1252 bytes. These convert at the
// user-interface and file-name boundary. Bytes that Windows-1252 leaves undefined map to
// the code points of the same value (as Windows does); UTF-8 characters that have no
// Windows-1252 form become '?'.
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);
