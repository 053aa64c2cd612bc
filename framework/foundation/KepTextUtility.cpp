/*
 * Converts between values and their text forms: compound counts, hexadecimal, Base64 quanta,
 * key=value lines, file names. The functions keep no state between calls, and several come in
 * pairs where one reads what the other writes. The line-wise hexadecimal functions build on the
 * plain ones, and both align functions on KepPadText. Depending on the function, bad input gives
 * an empty text, false or a count of 0, in some cases after an assertion.
 */
#include "framework/foundation/KepTextUtility.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "platform/core/HexText.h"
#include "platform/resources/KepResources.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <clocale>
#include <cstdio>
#include <locale.h>

namespace {

constexpr uint16_t kFileId = 1152;

// "Beginner|Intermediate|Advanced": the level names, one item per level.
constexpr uint32_t kLevelNamesString = 6190;

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kBase64Alphabet: 'c' gives 2 + 26 = 28. '=' is not in the alphabet and gives -1,
// so the decoder has to test for it first.
int Base64Value(char c)
{
    CVrxTraceScope trace(kFileId, 27);
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsFileNameChar(unsigned char c)
{
    CVrxTraceScope trace(kFileId, 28);
    static constexpr std::string_view kAllowed = "^&'@{}[],$=!-#()%+~_ ";
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || kAllowed.find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

// Only the low 16 bits count, so 0x10002 gives index 1. Level 0 gives -1, which is no valid index.
int KepLevelToIndex(int level)
{
    CVrxTraceScope trace(kFileId, 1);
    return (level & 0xFFFF) - 1;
}

int KepIndexToLevel(int index)
{
    CVrxTraceScope trace(kFileId, 2);
    return index + 1;
}

std::string KepLevelName(int level)
{
    CVrxTraceScope trace(kFileId, 3);
    if (level < 1 || level > 3)
        return {};
    std::vector<std::string> names;
    VrxSplitText(names, KepLoadString(kLevelNamesString), "|");
    // The loaded text may hold fewer than three items, so the level is checked against the split
    // result too.
    return size_t(level) <= names.size() ? names[size_t(level - 1)] : std::string();
}

int KepCountBits64(uint32_t low, uint32_t high)
{
    CVrxTraceScope trace(kFileId, 4);
    return std::popcount(low) + std::popcount(high);
}

int KepDigitCount(int n)
{
    CVrxTraceScope trace(kFileId, 5);
    // Widened to 64 bits first, since the smallest int has no positive counterpart in 32 bits. The
    // sign is not counted: -120 goes 120, 12, 1 and gives 3.
    int64_t value = n < 0 ? -static_cast<int64_t>(n) : n;
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

char KepPrintableChar(char c, bool replace)
{
    CVrxTraceScope trace(kFileId, 6);
    // Where char is signed, bytes from 0x80 up would compare as negative and be blanked too; taken
    // unsigned they pass through, so UTF-8 sequences stay whole.
    const auto b = static_cast<unsigned char>(c);
    return replace && (b < 0x21 || b == 0x7F) ? ' ' : c;
}

std::string KepFormatCompound(int count, int unitsPerWhole)
{
    CVrxTraceScope trace(kFileId, 7);
    if (unitsPerWhole < 1) {
        AssertFail(1);
        unitsPerWhole = 1;
    }
    // 11 with 4 units per whole becomes "2+3". A count below one whole, negative ones included, is
    // written plainly.
    if (unitsPerWhole == 1 || count < unitsPerWhole)
        return std::to_string(count);
    return std::to_string(count / unitsPerWhole) + "+" + std::to_string(count % unitsPerWhole);
}

bool KepParseCompound(int& count, std::string_view text, int unitsPerWhole)
{
    CVrxTraceScope trace(kFileId, 8);
    if (unitsPerWhole < 1) {
        AssertFail(1);
        unitsPerWhole = 1;
    }
    // "%d+%d": a number, then a literal "+" right after it, then another number.
    int32_t first = 0;
    if (!ScanDec32(text, first))
        return false;
    // ScanDec32 gives the value but not where it ended, so the first number is walked over again
    // to see whether a "+" follows directly.
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        ++pos;
    int32_t second = 0;
    const bool two = pos < text.size() && text[pos] == '+' && ScanDec32(text.substr(pos + 1), second);
    // A lone number counts units, not wholes: with 4 units per whole "2+3" gives 2 * 4 + 3 = 11,
    // but "2" gives 2.
    if (!two || unitsPerWhole == 1)
        count = first;
    else
        // Held to the int range: a long typed number must not wrap round to a small one.
        count = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(first) * unitsPerWhole + second, INT32_MIN, INT32_MAX));
    return true;
}

std::string KepRomanNumeral(int n, bool upperCase)
{
    CVrxTraceScope trace(kFileId, 9);
    static constexpr const char* kTens[] = { "", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc" };
    static constexpr const char* kUnits[] = { "", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix" };
    if (n < 1 || n > 99) {
        AssertFail(1);
        return {};
    }
    // The empty first entry of each table covers a missing digit: 49 is "xl" + "ix", 40 is "xl"
    // alone.
    std::string text = std::string(kTens[n / 10]) + kUnits[n % 10];
    return upperCase ? VrxUpperText(text) : text;
}

std::string KepByteToHex(uint8_t byte)
{
    CVrxTraceScope trace(kFileId, 10);
    std::string text;
    AppendHexByte(text, byte);
    return text;
}

std::string KepRepeatChar(char c, int n)
{
    CVrxTraceScope trace(kFileId, 11);
    if (n < 0) {
        AssertFail(1);
        return {};
    }
    return std::string(static_cast<size_t>(n), c);
}

bool KepTextsEqualN(std::string_view a, std::string_view b, int n, bool ignoreCase)
{
    CVrxTraceScope trace(kFileId, 12);
    // With n = 3 "abc" equals "abcd"; with n = 4 or n below 1 it does not. Texts that end together
    // before the limit are equal.
    const size_t limit = n < 1 ? std::max(a.size(), b.size()) : static_cast<size_t>(n);
    for (size_t i = 0; i < limit; ++i) {
        const bool aEnded = i >= a.size();
        const bool bEnded = i >= b.size();
        if (aEnded || bEnded)
            return aEnded && bEnded;
        const char ca = ignoreCase ? VrxUpperChar(a[i]) : a[i];
        const char cb = ignoreCase ? VrxUpperChar(b[i]) : b[i];
        if (ca != cb)
            return false;
    }
    return true;
}

std::string KepEscapeAmpersands(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 13);
    return VrxDoubleChar(text, '&');
}

std::string KepPadText(std::string_view text, int before, int after)
{
    CVrxTraceScope trace(kFileId, 14);
    std::string padded(static_cast<size_t>(std::max(before, 0)), ' ');
    padded += text;
    padded.append(static_cast<size_t>(std::max(after, 0)), ' ');
    return padded;
}

std::string KepRightAlignText(std::string_view text, int width)
{
    CVrxTraceScope trace(kFileId, 15);
    // Negative when the text is already wider; KepPadText takes that as no padding, so the text is
    // never cut. The width counts bytes, not characters.
    const int missing = width - static_cast<int>(text.size());
    return KepPadText(text, missing, 0);
}

std::string KepLeftAlignText(std::string_view text, int width)
{
    CVrxTraceScope trace(kFileId, 16);
    const int missing = width - static_cast<int>(text.size());
    return KepPadText(text, 0, missing);
}

std::string KepTextToHex(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 17);
    std::string hex;
    hex.reserve(text.size() * 2);
    for (const char c : text)
        AppendHexByte(hex, static_cast<uint8_t>(c));
    return hex;
}

std::string KepHexToText(std::string_view hex)
{
    CVrxTraceScope trace(kFileId, 18);
    if (hex.size() % 2 != 0)
        return {};
    std::string text;
    text.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        // Each pair is read as "%02hX": one or two digits; a first character that is not a
        // digit fails the whole text.
        const int high = HexDigitValue(hex[i]);
        if (high < 0)
            return {};
        const int low = HexDigitValue(hex[i + 1]);
        text.push_back(static_cast<char>(low < 0 ? high : high * 16 + low));
    }
    return text;
}

std::string KepTextToHexLines(std::string_view text, char separator)
{
    CVrxTraceScope trace(kFileId, 19);
    std::string lines;
    for (size_t start = 0; start < text.size(); start += 30) {
        // The separator goes before each chunk but the first, so none trails: 61 bytes give chunks
        // of 60, 60 and 2 digits.
        if (start > 0)
            lines.push_back(separator);
        lines += KepTextToHex(text.substr(start, 30));
    }
    return lines;
}

// Separators are dropped wherever they stand before digits are paired, so chunk lengths do not
// matter. The separator must not be a hexadecimal digit, or data would go with it.
std::string KepHexLinesToText(std::string_view hex, char separator)
{
    CVrxTraceScope trace(kFileId, 20);
    std::string joined;
    joined.reserve(hex.size());
    for (const char c : hex) {
        if (c != separator)
            joined.push_back(c);
    }
    return KepHexToText(joined);
}

void KepBase64EncodeQuantum(char out[4], const uint8_t* bytes, int count)
{
    CVrxTraceScope trace(kFileId, 25);
    if (count < 1 || count > 3) {
        AssertFail(1);
        out[0] = out[1] = out[2] = out[3] = '=';
        return;
    }
    // Missing bytes count as zero bits. The single byte 0x4D gives the group 0x4D0000, whose first
    // 6-bit pieces are 19 and 16, hence "TQ==".
    const uint32_t group = (uint32_t(bytes[0]) << 16) | (count > 1 ? uint32_t(bytes[1]) << 8 : 0u)
        | (count > 2 ? uint32_t(bytes[2]) : 0u);
    out[0] = kBase64Alphabet[(group >> 18) & 0x3F];
    out[1] = kBase64Alphabet[(group >> 12) & 0x3F];
    out[2] = count > 1 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=';
    out[3] = count > 2 ? kBase64Alphabet[group & 0x3F] : '=';
}

int KepBase64DecodeQuantum(uint8_t out[3], const char in[4])
{
    CVrxTraceScope trace(kFileId, 26);
    uint32_t group = 0;
    int fill = 0;
    for (int i = 0; i < 4; ++i) {
        int value = 0;
        // Filling still shifts in six zero bits, which keeps the earlier characters at their
        // places in the group: "TQ==" gives 0x4D and the result 1.
        if (in[i] == '=')
            ++fill;
        else if ((value = Base64Value(in[i])) < 0)
            return 0;
        group = (group << 6) | uint32_t(value);
    }
    // All three bytes are written whatever the filling; only as many as the result says are data.
    out[0] = static_cast<uint8_t>(group >> 16);
    out[1] = static_cast<uint8_t>(group >> 8);
    out[2] = static_cast<uint8_t>(group);
    return 3 - fill;
}

void KepMapToLines(std::vector<std::string>& lines, const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 21);
    lines.clear();
    lines.reserve(map.size());
    for (const auto& [key, value] : map)
        lines.push_back(key + "=" + value);
}

bool KepLinesToMap(KepStringMap& map, const std::vector<std::string>& lines)
{
    CVrxTraceScope trace(kFileId, 22);
    map.clear();
    for (const std::string& line : lines) {
        // Split at the first "=", so a value may contain one but a key may not: "a=b=c" becomes
        // key "a" with value "b=c".
        const size_t equals = line.find('=');
        if (line.empty() || equals == std::string::npos)
            return false;
        if (!map.emplace(line.substr(0, equals), line.substr(equals + 1)).second)
            return false;
    }
    return true;
}

// Dropped characters leave no substitute, so "A/B" and "AB" give the same name, and the result can
// be empty. The dot goes too, so an extension has to be added afterwards.
std::string KepCleanFileName(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 23);
    std::string name;
    for (const char c : text) {
        if (IsFileNameChar(static_cast<unsigned char>(c)))
            name.push_back(c);
    }
    return name;
}

std::string KepDateTimeText(const std::tm& time, bool date)
{
    CVrxTraceScope trace(kFileId, 24);
    locale_t userLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (userLocale == static_cast<locale_t>(nullptr))
        userLocale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    if (userLocale == static_cast<locale_t>(nullptr))
        return {};
    char buffer[32];
    const size_t length = strftime_l(buffer, sizeof buffer, date ? "%x" : "%X", &time, userLocale);
    freelocale(userLocale);
    // strftime_l returns 0 and leaves the buffer undefined when the text does not fit, so the
    // returned length decides what is copied.
    return std::string(buffer, length);
}
