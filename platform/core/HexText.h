#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Number scanning with the semantics of the C library's formatted scan ("%lX", "%ld", and
// "%hX", "%hd" for the 16-bit forms): leading white space skipped, an optional sign, digits
// up to the first non-digit, trailing characters ignored; a sign applies to the field's width
// ("-1" reads as FFFF in 16 bits). False when no digit is found, and when the digits make a
// number longer than the field: such a number is refused, never wrapped.
bool ScanHex32(std::string_view text, uint32_t& value);
bool ScanDec32(std::string_view text, int32_t& value);
bool ScanHex16(std::string_view text, uint16_t& value);
bool ScanDec16(std::string_view text, int16_t& value);

// "%lX": upper-case hexadecimal without leading zeros, two's complement for negatives.
void AppendHex32(std::string& text, uint32_t value);
std::string FormatHex32(uint32_t value);
// "%02X" of one byte.
void AppendHexByte(std::string& text, uint8_t value);
// The value of one hexadecimal digit, or -1.
int HexDigitValue(char c);
