/*
 * Converts text between UTF-8 and Windows-1252. Both directions share one table for bytes
 * 0x80-0x9F, indexed one way and searched the other, so each of those bytes survives a round trip.
 * Utf8ToCp1252 puts '?' for what it cannot read or hold, while OutsideTextToCp1252 first checks
 * that the whole text is formed like UTF-8 and otherwise returns it unchanged.
 */
#include "platform/core/Cp1252.h"

#include <cstdint>

namespace {

// Code points of bytes 0x80-0x9F; the rest of the range equals Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough because the largest value passed in is 0x2122 from the table, which
// becomes E2 84 A2.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

char FromCodePoint(char32_t cp)
{
    // 0x80-0x9F must go through the table: 0x81 is listed there as itself, but 0x80 is not and
    // becomes '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return char(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return char(0x80 + i);
    return '?';
}

} // namespace

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = uint8_t(c);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t(b));
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = uint8_t(text[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The shifted mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 further
        // bytes. E2 82 AC starts as 2, grows to 0x82, then to 0x20AC, which is byte 0x80.
        char32_t cp = extra == 0 ? b : char32_t(b & (0x3F >> extra));
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cont = uint8_t(text[i + size_t(k)]);
            if ((cont & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (cont & 0x3F);
        }
        if (!valid) {
            out.push_back('?');
            // Only the lead byte is skipped, so the byte that broke the sequence is read afresh:
            // C3 41 gives "?A".
            ++i;
            continue;
        }
        // Overlong forms (which could smuggle '/', NUL or control bytes), surrogates and
        // values past the last code point are malformed: the whole sequence is one '?'.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            cp = U'?';
        out.push_back(FromCodePoint(cp));
        i += size_t(extra) + 1;
    }
    return out;
}

bool Cp1252Holds(char32_t codePoint)
{
    // A real question mark has to be told apart from the '?' that stands for no match.
    return codePoint == U'?' || FromCodePoint(codePoint) != '?';
}

std::string FileNameToCp1252(std::string_view bytes)
{
    return OutsideTextToCp1252(bytes);
}

std::string OutsideTextToCp1252(std::string_view bytes)
{
    bool wide = false;
    for (size_t i = 0; i < bytes.size();) {
        const auto b = uint8_t(bytes[i]);
        const size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // One malformed sequence anywhere keeps the whole text as it is. A lone E9, a Windows-1252
        // letter, asks for three bytes and so ends here.
        if (length == 0 || i + length > bytes.size())
            return std::string(bytes);
        for (size_t k = 1; k < length; ++k) {
            if ((uint8_t(bytes[i + k]) & 0xC0) != 0x80)
                return std::string(bytes);
        }
        wide = wide || length > 1;
        i += length;
    }
    // Plain ASCII is the same in both encodings, so it needs no conversion.
    return wide ? Utf8ToCp1252(bytes) : std::string(bytes);
}
