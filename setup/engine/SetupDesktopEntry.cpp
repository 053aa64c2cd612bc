/*
 * Builds the texts of desktop entries in memory; writing them to disk is left to the caller. Names
 * are converted to UTF-8 and escaped as values, while programs and pages go through QuoteArgument,
 * which adds the Exec quoting before the same value escaping.
 */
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

// The value escaping comes last because a reader undoes it first: a dollar sign becomes \$ and
// then \\$, and a single backslash ends up as four. A percent sign is doubled, as a single one
// would start a field code such as %f.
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
    // Added unchanged: the caller escapes these lines and ends them with a newline.
    text += extraLines;
    return text;
}

std::string Opener(std::string_view name, const std::string& page, const std::string& icon, std::string_view extraLines)
{
    std::string text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + EscapeValue(Cp1252ToUtf8(name)) + "\n";
    text += "Exec=xdg-open " + QuoteArgument(page) + "\n";
    // Without the opener the item would do nothing: the menu then leaves it out.
    text += "TryExec=xdg-open\n";
    if (!icon.empty())
        text += "Icon=" + EscapeValue(icon) + "\n";
    text += "Terminal=false\n";
    text += extraLines;
    return text;
}

} // namespace SetupDesktopEntry
