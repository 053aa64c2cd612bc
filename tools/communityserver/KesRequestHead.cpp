/*
 * Turns the bytes of one request head into a method, a target and a list of fields, refusing
 * whatever is not plainly formed. FindEnd tells when the head has arrived, Parse is then given the
 * bytes before that point, and the lookups read the fields Parse stored. After a status other than
 * 0 the stored values may be partial and are not to be used.
 */
#include "tools/communityserver/KesRequestHead.h"

#include "tools/communityserver/KesHeaderText.h"

using KesHeaderText::Lower;
using KesHeaderText::SameNoCase;
using KesHeaderText::TrimBlanks;

namespace {

bool IsTokenChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F)
        return false;
    return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

} // namespace

size_t KesRequestHead::FindEnd(std::string_view received)
{
    return received.find("\r\n\r\n");
}

int KesRequestHead::Parse(std::string_view head)
{
    method_.clear();
    target_.clear();
    fields_.clear();
    if (head.size() > kMaxHead)
        return 431;
    size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    // METHOD SP target SP HTTP/1.x, nothing else.
    const size_t first = line.find(' ');
    const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // A third space is refused, so a request line with two spaces after GET gives 400 rather than
    // an empty target.
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
        return 400;
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, second - first - 1);
    const std::string_view version = line.substr(second + 1);
    if (method.empty() || target.empty() || (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return 400;
    for (const char c : method) {
        if (!IsTokenChar(c))
            return 400;
    }
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F)
            return 400;
    }
    method_ = method;
    target_ = target;
    while (lineEnd != std::string_view::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        // The last field has no line break after it, since the head comes without its blank line;
        // npos then takes the rest.
        const std::string_view field = head.substr(start, lineEnd == std::string_view::npos ? lineEnd : lineEnd - start);
        const size_t colon = field.find(':');
        if (colon == 0 || colon == std::string_view::npos)
            return 400;
        std::string name;
        for (const char c : field.substr(0, colon)) {
            // A blank is no token character, so a blank before the colon or a continued line
            // beginning with one gives 400.
            if (!IsTokenChar(c))
                return 400;
            name.push_back(Lower(c));
        }
        const std::string_view value = TrimBlanks(field.substr(colon + 1));
        for (const char c : value) {
            // A bare CR or LF would end the field somewhere else for another reader.
            if (c == '\r' || c == '\n' || c == '\0')
                return 400;
        }
        fields_.emplace_back(std::move(name), std::string(value));
    }
    return 0;
}

std::string KesRequestHead::Value(std::string_view name) const
{
    for (const auto& [fieldName, value] : fields_) {
        if (SameNoCase(fieldName, name))
            return value;
    }
    return {};
}

bool KesRequestHead::Has(std::string_view name) const
{
    // Tells a field with an empty value from a missing one, which Value cannot.
    for (const auto& field : fields_) {
        if (SameNoCase(field.first, name))
            return true;
    }
    return false;
}

bool KesRequestHead::BodyLength(uint64_t& length) const
{
    length = 0;
    bool seen = false;
    for (const auto& [name, value] : fields_) {
        if (name != "content-length")
            continue;
        // Eighteen digits stay below 10^18, which fits in 64 bits, so the sum below cannot
        // overflow.
        if (value.empty() || value.size() > 18)
            return false;
        uint64_t number = 0;
        for (const char c : value) {
            if (c < '0' || c > '9')
                return false;
            number = number * 10 + static_cast<uint64_t>(c - '0');
        }
        // Repeated fields must agree as numbers: 5 and 05 pass, 5 and 6 do not.
        if (seen && number != length)
            return false;
        seen = true;
        length = number;
    }
    return true;
}
