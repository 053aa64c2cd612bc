#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Writes files in the SZDD format of the classic compress and expand tools: the eight-byte
// signature "SZDD" 88 F0 27 33, the mode "A", the last character of the file name (always 0
// here), the expanded size (32 bits, least significant byte first), then LZSS data over a
// 4096-byte window that starts filled with blanks at position 4080. Each control byte
// carries eight flags, lowest first: 1 a literal byte, 0 a two-byte match of 3 to 18 bytes at
// an absolute window position.
namespace SzddWriter {
inline constexpr size_t kHeaderSize = 14;
// False when the data is too large for the format's 32-bit size.
bool Compress(std::string_view data, std::string& packed);
} // namespace SzddWriter
