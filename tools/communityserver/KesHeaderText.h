#pragma once
#include <string_view>

// Small text helpers of HTTP heads: field names and tokens compare without case (ASCII only, as
// the protocol says), values lose their surrounding blanks.
namespace KesHeaderText {

inline char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool StartsNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != Lower(prefix[i]))
            return false;
    }
    return true;
}

inline bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && StartsNoCase(a, b);
}

inline std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace KesHeaderText
