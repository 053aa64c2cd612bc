/*
 * Reads signed hexadecimal and decimal numbers of 16 or 32 bits from text, and writes hexadecimal.
 * The four scans share ScanMagnitude, which gathers sign and magnitude separately and refuses a
 * magnitude beyond the field; each scan then applies the sign by unsigned subtraction. When a scan
 * fails, the caller's value stays untouched.
 */
#include "platform/core/HexText.h"

namespace {

size_t SkipSpaceAndSign(std::string_view text, bool& negative)
{
    size_t i = 0;
    // The range from '\t' to '\r' also covers line feed, vertical tab and form feed.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

} // namespace

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

namespace {

// The digits after the white space and sign, in base 16 or 10, as a magnitude. False when no
// digit is found or when the magnitude does not fit the field (limit), so that a longer
// number is refused instead of wrapping.
bool ScanMagnitude(std::string_view text, int base, uint32_t limit, bool& negative, uint32_t& magnitude)
{
    size_t i = SkipSpaceAndSign(text, negative);
    // An "0x" prefix is accepted only when a hex digit follows it, like the C scan.
    if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && HexDigitValue(text[i + 2]) >= 0)
        i += 2;
    // 64 bits leave room for one digit beyond the limit, and the check after each digit stops the
    // growth there, so the sum cannot wrap.
    uint64_t result = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        const int d = base == 16 ? HexDigitValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0)
            break;
        result = result * uint64_t(base) + uint64_t(d);
        if (result > limit)
            return false;
    }
    // An empty text or a lone sign ends here. "0xZ" does not: its prefix is not taken, so the 0
    // counts as a digit and the result is 0.
    if (digits == 0)
        return false;
    magnitude = uint32_t(result);
    return true;
}

} // namespace

bool ScanHex32(std::string_view text, uint32_t& value)
{
    bool negative = false;
    uint32_t magnitude = 0;
    if (!ScanMagnitude(text, 16, 0xFFFFFFFFu, negative, magnitude))
        return false;
    // Unsigned subtraction gives the two's complement: "-1" becomes FFFFFFFF.
    value = negative ? 0u - magnitude : magnitude;
    return true;
}

bool ScanDec32(std::string_view text, int32_t& value)
{
    bool negative = false;
    uint32_t magnitude = 0;
    // The limit is the unsigned range, so 4294967295 is accepted and reads as -1, while 4294967296
    // is refused.
    if (!ScanMagnitude(text, 10, 0xFFFFFFFFu, negative, magnitude))
        return false;
    value = int32_t(negative ? 0u - magnitude : magnitude);
    return true;
}

bool ScanHex16(std::string_view text, uint16_t& value)
{
    bool negative = false;
    uint32_t magnitude = 0;
    if (!ScanMagnitude(text, 16, 0xFFFFu, negative, magnitude))
        return false;
    // The 32-bit negative is cut to its low half: "-1" goes from FFFFFFFF to FFFF.
    value = uint16_t(negative ? 0u - magnitude : magnitude);
    return true;
}

bool ScanDec16(std::string_view text, int16_t& value)
{
    bool negative = false;
    uint32_t magnitude = 0;
    if (!ScanMagnitude(text, 10, 0xFFFFu, negative, magnitude))
        return false;
    // Magnitudes from 32768 to 65535 pass the limit and take the signed value of the same bits:
    // 40000 reads as -25536.
    value = int16_t(negative ? 0u - magnitude : magnitude);
    return true;
}

void AppendHex32(std::string& text, uint32_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char buffer[8];
    int n = 0;
    // The digits come out lowest first and are then appended in reverse: 0x1A3 is stored as 3, A,
    // 1. The body runs at least once, so zero gives "0", and 32 bits never need more than the
    // eight places.
    do {
        buffer[n++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n > 0)
        text.push_back(buffer[--n]);
}

std::string FormatHex32(uint32_t value)
{
    std::string text;
    AppendHex32(text, value);
    return text;
}

void AppendHexByte(std::string& text, uint8_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Both halves are written even when the high one is zero: 10 gives "0A".
    text.push_back(kDigits[value >> 4]);
    text.push_back(kDigits[value & 0xF]);
}
