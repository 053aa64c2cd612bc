/*
 * Takes paths and web addresses apart, converts text to and from percent escapes, and checks the
 * form of an email address. The functions keep no state and build on one another: the parent
 * folder comes from splitting and rejoining a path, and a file extension from the file name of its
 * address.
 */
#include "framework/foundation/KepPathUtility.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "platform/core/Cp1252.h"
#include "platform/core/HexText.h"

namespace {

constexpr uint16_t kFileId = 1170;

bool IsAsciiLetterOrDigit(char c)
{
    CVrxTraceScope trace(kFileId, 10);
    // Explicit ranges do not depend on the locale, and bytes above 127 fail them whether char is
    // signed or not.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

int KepSplitPath(std::vector<std::string>& parts, std::string_view path)
{
    CVrxTraceScope trace(kFileId, 1);
    return VrxSplitText(parts, path, std::string_view(&kVrxPathSeparator, 1));
}

std::string KepJoinPathParts(const std::vector<std::string>& parts)
{
    CVrxTraceScope trace(kFileId, 2);
    std::string path;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Separators go between parts, so an empty first part produces the leading one: "" and "x"
        // join to "/x".
        if (i > 0)
            path.push_back(kVrxPathSeparator);
        path += parts[i];
    }
    return path;
}

bool KepParentFolder(std::string& parent, std::string_view path)
{
    CVrxTraceScope trace(kFileId, 3);
    std::vector<std::string> parts;
    if (KepSplitPath(parts, path) < 2)
        return false;
    // The parts are copies, so the path may be a view of the very string that receives the parent.
    parts.pop_back();
    parent = KepJoinPathParts(parts);
    if (parent.empty())
        parent.push_back(kVrxPathSeparator); // the root of an absolute path
    return true;
}

std::string KepUrlLastSegment(std::string_view address)
{
    CVrxTraceScope trace(kFileId, 4);
    const size_t slash = address.rfind('/');
    return std::string(slash == std::string_view::npos ? address : address.substr(slash + 1));
}

std::string KepUrlFileName(std::string_view address)
{
    CVrxTraceScope trace(kFileId, 5);
    const size_t slash = address.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    const std::string_view name = address.substr(slash + 1);
    return std::string(name.substr(0, name.find('?')));
}

std::string KepUrlFileExtension(std::string_view address)
{
    CVrxTraceScope trace(kFileId, 6);
    const std::string name = KepUrlFileName(address);
    const size_t dot = name.find('.');
    // With "a.tar.gz" this gives "tar.gz".
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string KepUrlEncode(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 7);
    std::string encoded;
    // Enough for one byte per character; the euro sign becomes three bytes and so nine characters,
    // for which the string may grow.
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        // Separators such as "/" and ":" are escaped as well, so pass single components, not a
        // whole address.
        if (IsAsciiLetterOrDigit(c)) {
            encoded.push_back(c);
            continue;
        }
        // The UTF-8 form of the Windows-1252 character, so that quotes, dashes and the euro
        // sign reach the server as themselves.
        for (const char byte : Cp1252ToUtf8(std::string_view(&c, 1))) {
            encoded.push_back('%');
            AppendHexByte(encoded, static_cast<uint8_t>(byte));
        }
    }
    return encoded;
}

std::string KepUrlDecode(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 8);
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the "%"; a cut-off escape such as "%4" at the end is copied
        // as it stands.
        if (text[i] == '%' && text.size() - i > 2) {
            uint8_t value = 0;
            if (VrxTextToByte(value, text.substr(i + 1, 2), 32, 127))
                decoded.push_back(static_cast<char>(value));
            // Skipped even when the value was refused, so that a dropped escape leaves no stray
            // digits behind.
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

bool KepIsEmailAddress(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 9);
    const size_t at = text.find('@');
    if (text.empty() || at == std::string_view::npos || text.find('.', at + 1) == std::string_view::npos)
        return false;
    for (const char c : text) {
        if (!IsAsciiLetterOrDigit(c) && c != '@' && c != '&' && c != '-' && c != '.' && c != '_')
            return false;
    }
    return true;
}
