/*
 * Expands printf-style fields in one pass over the format, taking arguments from the list in
 * order. Each field is parsed as flags, width, size letters and kind, then converted, padded and
 * appended. What cannot be read as a field is copied unchanged.
 */
#include "common/VrxFormat.h"

#include <cstdio>

std::string VrxFormatText(std::string_view format, std::initializer_list<VrxFormatArg> args)
{
    std::string text;
    const VrxFormatArg* next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A "%" as the last character is plain text.
        if (c != '%' || i + 1 >= format.size()) {
            text += c;
            continue;
        }
        size_t at = i + 1;
        if (format[at] == '%') {
            text += '%';
            i = at;
            continue;
        }
        bool left = false;
        bool zero = false;
        for (; at < format.size() && (format[at] == '-' || format[at] == '0'); ++at) {
            left = left || format[at] == '-';
            zero = zero || format[at] == '0';
        }
        size_t width = 0;
        for (; at < format.size() && format[at] >= '0' && format[at] <= '9'; ++at)
            width = width * 10 + static_cast<size_t>(format[at] - '0');
        // The cap bounds the padding, whatever width the text asks for: "%999d" pads to 256.
        width = std::min<size_t>(width, 256);
        bool shortSize = false;
        while (at < format.size() && (format[at] == 'l' || format[at] == 'h')) {
            // The last size letter wins, and "l" changes nothing, since numbers are cut to 32 bits
            // anyway.
            shortSize = format[at] == 'h';
            ++at;
        }
        if (at >= format.size()) {
            text.append(format.substr(i));
            break;
        }
        const char kind = format[at];
        std::string field;
        // An argument of the wrong kind is still used up, so later fields keep theirs. The empty
        // field is padded all the same: "%5d" without a number gives five blanks.
        const VrxFormatArg* arg = next != args.end() ? next++ : nullptr;
        if (kind == 's') {
            if (arg && arg->IsText())
                field = arg->Text();
        } else if (kind == 'd' || kind == 'i' || kind == 'u' || kind == 'x' || kind == 'X') {
            if (arg && !arg->IsText()) {
                char digits[32];
                int64_t value = arg->Number();
                if (kind == 'd' || kind == 'i') {
                    // With "h", 70000 prints as 4464; below, -1 under "%x" prints as ffffffff.
                    value = shortSize ? static_cast<int16_t>(value) : static_cast<int32_t>(value);
                    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
                } else {
                    const uint32_t bits = shortSize ? static_cast<uint16_t>(value) : static_cast<uint32_t>(value);
                    std::snprintf(digits, sizeof digits, kind == 'u' ? "%u" : kind == 'x' ? "%x" : "%X", bits);
                }
                field = digits;
            }
        } else {
            // Not a field this formatter knows: keep it as it stands.
            text.append(format.substr(i, at - i + 1));
            // The argument goes back for the next known field. "%.2f" comes out whole: "%." is
            // kept here and "2f" follows as plain text.
            if (arg)
                --next;
            i = at;
            continue;
        }
        if (field.size() < width) {
            const size_t pad = width - field.size();
            if (left)
                field.append(pad, ' ');
            else if (zero && kind != 's') {
                // Zeros go behind the sign: -42 under "%06d" gives "-00042". The "-" flag
                // overrides "0".
                const size_t sign = !field.empty() && field[0] == '-' ? 1 : 0;
                field.insert(sign, pad, '0');
            } else
                field.insert(0, pad, ' ');
        }
        text += field;
        i = at;
    }
    return text;
}
