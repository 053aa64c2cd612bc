#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Setup's own string table: one string a line, the decimal id, a tab and the text in UTF-8
// with \n, \t and \\ as escapes; empty lines and lines starting with '#' are skipped. Texts
// are held in Windows-1252, as the rest of the program holds them.
class CSetupStringTable {
public:
    // False (keeping what was read before the bad line) on a malformed line.
    bool Parse(std::string_view text);
    bool Find(uint32_t id, std::string& text) const;
    // Empty when there is no such string.
    std::string Load(uint32_t id) const;
    size_t Count() const { return strings_.size(); }

private:
    std::map<uint32_t, std::string> strings_;
};
