/*
 * Turns resource addresses inside a page's HTML into data addresses that carry the bytes in
 * base64. One pass copies the text between the hits and swaps in each resource found, while an
 * address that does not qualify stays as written.
 */
#include "music/network/KepPageResources.h"

#include "common/VrxTraceScope.h"
#include "platform/resources/KepResources.h"

#include <QByteArray>

#include <cctype>
#include <cstdint>
#include <string_view>

namespace {
constexpr uint16_t kFileId = 2172;
constexpr std::string_view kPrefix = "res://";
constexpr std::string_view kHtmlType = "/23/";

// A resource id has no file ending, so the type is told from the first bytes of the data.
std::string_view MimeType(std::string_view data)
{
    CVrxTraceScope trace(kFileId, 2);
    if (data.starts_with("\x89PNG"))
        return "image/png";
    if (data.starts_with("GIF8"))
        return "image/gif";
    if (data.starts_with("\xFF\xD8"))
        return "image/jpeg";
    if (data.starts_with("<svg") || data.starts_with("<?xml"))
        return "image/svg+xml";
    return "application/octet-stream";
}

bool EndsAddress(char c)
{
    CVrxTraceScope trace(kFileId, 3);
    return c == '"' || c == '\'' || c == ')' || c == '<' || c == '>' || std::isspace(static_cast<unsigned char>(c));
}
} // namespace

std::string KepInlineResourceAddresses(const std::string& html)
{
    CVrxTraceScope trace(kFileId, 1);
    std::string out;
    out.reserve(html.size());
    size_t done = 0;
    for (size_t at = html.find(kPrefix); at != std::string::npos; at = html.find(kPrefix, at + kPrefix.size())) {
        size_t end = at + kPrefix.size();
        while (end < html.size() && !EndsAddress(html[end]))
            ++end;
        const std::string_view address(html.data() + at, end - at);
        const size_t type = address.rfind(kHtmlType);
        const std::string_view digits = type == std::string_view::npos ? std::string_view() : address.substr(type + kHtmlType.size());
        // Nine digits at most keep the number within uint32_t and std::stoul from throwing.
        // Skipping leaves done where it was, so the untouched address is copied with the next
        // stretch of text.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const uint32_t id = static_cast<uint32_t>(std::stoul(std::string(digits)));
        if (!KepHasResource("HTML", id))
            continue;
        const std::string data = KepLoadHtmlResource(id);
        out.append(html, done, at - done);
        out += "data:";
        out += MimeType(data);
        out += ";base64,";
        out += QByteArray(data.data(), static_cast<qsizetype>(data.size())).toBase64().toStdString();
        done = end;
    }
    // Copies the rest after the last replacement, or the whole page when there was none.
    out.append(html, done, std::string::npos);
    return out;
}
