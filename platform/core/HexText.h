#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Number scanning with the semantics of the C library's formatted scan ("%lX", "%ld"):
// leading white space skipped, an optional sign, digits up to the first non-digit,
// trailing characters ignored. Values wrap to 32 bits. False when no digit is found.
bool ScanHex32(std::string_view text, uint32_t& value);
bool ScanDec32(std::string_view text, int32_t& value);

// "%lX": upper-case hexadecimal without leading zeros, two's complement for negatives.
void AppendHex32(std::string& text, uint32_t value);
std::string FormatHex32(uint32_t value);
// "%02X" of one byte.
void AppendHexByte(std::string& text, uint8_t value);
// The value of one hexadecimal digit, or -1.
int HexDigitValue(char c);
