#pragma once
// Numbers a fuzz input spells in the text forms' own way (hexadecimal fields, an optional
// minus sign), for driving operations whose arguments come from files.
#include <cstdint>
#include <string_view>
#include <vector>

inline std::vector<int32_t> FuzzHexNumbers(std::string_view text, size_t most)
{
    std::vector<int32_t> numbers;
    size_t i = 0;
    while (i < text.size() && numbers.size() < most) {
        const bool negative = text[i] == '-';
        size_t at = negative ? i + 1 : i;
        uint32_t value = 0;
        size_t digits = 0;
        for (; at < text.size(); ++at, ++digits) {
            const char c = text[at];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                                                   : -1;
            if (digit < 0)
                break;
            value = value << 4 | uint32_t(digit); // longer runs keep their last eight digits
        }
        if (digits == 0) {
            i = at + 1;
            continue;
        }
        numbers.push_back(int32_t(negative ? 0u - value : value));
        i = at;
    }
    return numbers;
}

// The number at an index counted from the end, or 0 when there are not that many.
inline int32_t FuzzNumberFromEnd(const std::vector<int32_t>& numbers, size_t fromEnd)
{
    return fromEnd < numbers.size() ? numbers[numbers.size() - 1 - fromEnd] : 0;
}
