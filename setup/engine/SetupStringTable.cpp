/*
 * Turns lines of id, tab and escaped text into a map of strings in code page 1252. Parse checks
 * and converts one line at a time and stores it at once, so several texts can be parsed into the
 * same table, and a later line with the same id replaces the earlier one.
 */
#include "setup/engine/SetupStringTable.h"

#include "platform/core/Cp1252.h"

namespace {

bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        // A backslash with nothing after it makes the line malformed, as does an unknown escape.
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case '\\': out.push_back('\\'); break;
        default: return false;
        }
    }
    return true;
}

} // namespace

bool CSetupStringTable::Parse(std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Files with CR LF line ends are read as well.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const size_t tab = line.find('\t');
        // Only the first tab separates; a further raw tab belongs to the text.
        if (tab == 0 || tab == std::string_view::npos)
            return false;
        uint32_t id = 0;
        for (const char c : line.substr(0, tab)) {
            if (c < '0' || c > '9')
                return false;
            id = id * 10 + static_cast<uint32_t>(c - '0');
        }
        std::string unescaped;
        if (!Unescape(line.substr(tab + 1), unescaped))
            return false;
        strings_[id] = Utf8ToCp1252(unescaped);
    }
    return true;
}

bool CSetupStringTable::Find(uint32_t id, std::string& text) const
{
    const auto found = strings_.find(id);
    if (found == strings_.end())
        return false;
    text = found->second;
    return true;
}

std::string CSetupStringTable::Load(uint32_t id) const
{
    // Find leaves text alone on a miss, so an unknown id gives the empty string.
    std::string text;
    Find(id, text);
    return text;
}
