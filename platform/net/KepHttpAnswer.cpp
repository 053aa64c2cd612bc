/*
 * Takes apart the text of an HTTP answer: the status line, single header lines, the file name in a
 * disposition value and short bodies split at blanks. The helpers pass views into the caller's
 * text, while the public functions return copies, so a result outlives its input. Nothing is kept
 * between calls. A header value found here can go to the disposition reader, and its result to the
 * name cleaner. Text that is missing or does not read gives 0, false or an empty string.
 */
#include "platform/net/KepHttpAnswer.h"

#include <climits>

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != Lower(prefix[i]))
            return false;
    }
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Pieces between single separators; an empty last piece is dropped.
std::vector<std::string_view> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            // After a closing separator start equals the size, so nothing is added: "a  b " split
            // at blanks gives "a", "" and "b".
            if (start < text.size())
                pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace

bool KepHttpReadDecimal(std::string_view text, int& value)
{
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    long long number = 0;
    const size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        number = number * 10 + (text[at] - '0');
        // Checking after each digit keeps number far from overflowing. The limit is one above
        // INT_MAX so that the digits of -2147483648 still pass; the sign is applied later.
        if (number > static_cast<long long>(INT_MAX) + 1)
            return false;
        ++at;
    }
    if (at == first)
        return false;
    if (negative)
        number = -number;
    // Only +2147483648 can fail here. The caller's value is written on success alone.
    if (number > INT_MAX || number < INT_MIN)
        return false;
    value = static_cast<int>(number);
    return true;
}

int KepHttpStatus(std::string_view headerText, std::string* reason)
{
    if (reason != nullptr)
        reason->clear();
    const size_t end = headerText.find("\r\n");
    // A first line without its CR LF counts as no status line.
    if (end == std::string_view::npos || end == 0)
        return 0;
    const std::vector<std::string_view> pieces = SplitAt(headerText.substr(0, end), ' ');
    int status = 0;
    if (pieces.size() < 2 || !KepHttpReadDecimal(pieces[1], status))
        return 0;
    if (reason != nullptr) {
        // The split also cut the reason at its blanks, so "Not" and "Found" are joined again.
        for (size_t i = 2; i < pieces.size(); ++i) {
            if (i > 2)
                reason->push_back(' ');
            reason->append(pieces[i]);
        }
    }
    return status;
}

bool KepHttpStatusFailed(int status)
{
    // Whole-number division: 200 to 299 give 2. Status 0, meaning no status was read, counts as
    // failed.
    return status / 100 != 2;
}

std::string KepHttpHeaderValue(std::string_view headerText, std::string_view name)
{
    size_t start = 0;
    while (start < headerText.size()) {
        size_t end = headerText.find("\r\n", start);
        if (end == std::string_view::npos)
            end = headerText.size();
        const std::string_view line = headerText.substr(start, end - start);
        // The size test makes the index behind the name valid, and the colon test keeps "Content"
        // from matching "Content-Length: 5".
        if (line.size() > name.size() && StartsWithNoCase(line, name) && line[name.size()] == ':')
            return std::string(Trim(line.substr(name.size() + 1)));
        start = end + 2;
    }
    return {};
}

std::string KepHttpDispositionName(std::string_view disposition)
{
    static constexpr std::string_view kKey = "filename=";
    for (size_t at = 0; at + kKey.size() <= disposition.size(); ++at) {
        if (StartsWithNoCase(disposition.substr(at), kKey)) {
            std::string_view name = disposition.substr(at + kKey.size());
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
            return std::string(name);
        }
    }
    return {};
}

std::string KepSafeDownloadName(std::string_view name)
{
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::string clean;
    for (const char c : name) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed, and UTF-8
        // names would lose them.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F && c != ':')
            clean.push_back(c);
    }
    size_t first = 0;
    while (first < clean.size() && (clean[first] == '.' || clean[first] == ' '))
        ++first;
    clean.erase(0, first);
    // Ends are trimmed after the filter, since a dropped character may have hidden a dot or blank:
    // ":.x" becomes ".x", then "x".
    while (!clean.empty() && (clean.back() == ' ' || clean.back() == '.'))
        clean.pop_back();
    if (clean.size() > 200)
        clean.resize(200);
    return clean;
}

std::vector<std::string> KepSplitReplyTokens(std::string_view body)
{
    std::vector<std::string> tokens;
    for (const std::string_view piece : SplitAt(body, ' '))
        tokens.emplace_back(piece);
    return tokens;
}
