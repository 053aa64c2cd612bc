#include "setup/engine/SetupDesktopEntry.h"

#include "platform/core/Cp1252.h"

namespace SetupDesktopEntry {

std::string EscapeValue(std::string_view utf8)
{
    std::string out;
    for (const char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string QuoteArgument(std::string_view utf8)
{
    std::string quoted = "\"";
    for (const char c : utf8) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted.push_back('\\');
        if (c == '%')
            quoted.push_back('%');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return EscapeValue(quoted);
}

std::string Application(std::string_view name, const std::string& program, const std::string& icon, bool opensFiles,
    std::string_view extraLines)
{
    std::string text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + EscapeValue(Cp1252ToUtf8(name)) + "\n";
    text += "Exec=" + QuoteArgument(program) + (opensFiles ? " %f" : "") + "\n";
    if (!icon.empty())
        text += "Icon=" + EscapeValue(icon) + "\n";
    text += "Terminal=false\n";
    text += extraLines;
    return text;
}

std::string Link(std::string_view name, const std::string& url, const std::string& icon)
{
    std::string text = "[Desktop Entry]\nType=Link\n";
    text += "Name=" + EscapeValue(Cp1252ToUtf8(name)) + "\n";
    text += "URL=" + EscapeValue(url) + "\n";
    if (!icon.empty())
        text += "Icon=" + EscapeValue(icon) + "\n";
    return text;
}

std::string FileUrl(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url.push_back(c);
        } else {
            url.push_back('%');
            url.push_back(kHex[byte >> 4]);
            url.push_back(kHex[byte & 0xF]);
        }
    }
    return url;
}

} // namespace SetupDesktopEntry
