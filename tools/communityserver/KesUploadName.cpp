/*
 * Turns a name sent by a client into a bare file name, or an empty string when refused.
 */
#include "tools/communityserver/KesUploadName.h"

std::string KesUploadName(std::string_view sent)
{
    for (const char c : sent) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return {};
    }
    // Both separators count, so C:\songs/a.mid becomes a.mid.
    const size_t slash = sent.find_last_of("/\\");
    const std::string_view name = sent.substr(slash == std::string_view::npos ? 0 : slash + 1);
    if (name.empty() || name.front() == '.' || name.size() > 200)
        return {};
    return std::string(name);
}
