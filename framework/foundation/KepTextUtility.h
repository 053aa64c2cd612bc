#pragma once
#include "framework/foundation/KepStringMap.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// The framework's text and number utilities shared by the framework and the music layer:
// playing levels, compound counts, hexadecimal and Base64 forms used inside archives,
// key=value lines and file names made from titles.

// Playing levels 1 Beginner, 2 Intermediate, 3 Advanced.
int KepLevelToIndex(int level);
int KepIndexToLevel(int index);
std::string KepLevelName(int level);

int KepCountBits64(uint32_t low, uint32_t high);
int KepDigitCount(int n);
char KepPrintableChar(char c, bool replace);

// "%d+%d" (whole units, remainder), or "%d" when there is no whole unit.
std::string KepFormatCompound(int count, int unitsPerWhole);
bool KepParseCompound(int& count, std::string_view text, int unitsPerWhole);
// 1-99 in lower- or upper-case Roman numerals.
std::string KepRomanNumeral(int n, bool upperCase);
std::string KepByteToHex(uint8_t byte);
std::string KepRepeatChar(char c, int n);

// Compares up to n positions (n < 1: the longer length); a text that ends early differs.
bool KepTextsEqualN(std::string_view a, std::string_view b, int n, bool ignoreCase);
std::string KepEscapeAmpersands(std::string_view text);
std::string KepPadText(std::string_view text, int before, int after);
std::string KepRightAlignText(std::string_view text, int width);
std::string KepLeftAlignText(std::string_view text, int width);

// Free texts stored as two upper-case hexadecimal digits per byte.
std::string KepTextToHex(std::string_view text);
// Empty for an odd length or a pair that is not hexadecimal.
std::string KepHexToText(std::string_view hex);
// The hexadecimal form in chunks of 60 digits with the separator between chunks.
std::string KepTextToHexLines(std::string_view text, char separator);
std::string KepHexLinesToText(std::string_view hex, char separator);

// One Base64 quantum (RFC 4648): 1-3 bytes to 4 characters, "=" filling.
void KepBase64EncodeQuantum(char out[4], const uint8_t* bytes, int count);
// 4 characters to bytes: 3 minus the number of "=", or 0 (or less) for a character that
// is neither in the alphabet nor "=".
int KepBase64DecodeQuantum(uint8_t out[3], const char in[4]);

// key=value lines from a map, in the map's order.
void KepMapToLines(std::vector<std::string>& lines, const KepStringMap& map);
// Stops with false at an empty line, a line without "=" or a repeated key (the pairs
// added so far stay).
bool KepLinesToMap(KepStringMap& map, const std::vector<std::string>& lines);

// Only letters, digits and "^&'@{}[],$=!-#()%+~_ " survive; everything else goes.
std::string KepCleanFileName(std::string_view text);
// The date (date true) or time in the user's locale; empty when it cannot be formatted.
std::string KepDateTimeText(const std::tm& time, bool date);
