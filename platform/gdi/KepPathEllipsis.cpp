#include "platform/gdi/KepPathEllipsis.h"

namespace {

constexpr std::string_view kEllipsis = "...";

// The end of the text gives way to "..." until it fits.
std::string EndEllipsis(std::string_view text, int32_t width,
                        const std::function<int32_t(std::string_view)>& measure)
{
    std::string kept(text);
    while (!kept.empty() && measure(kept + std::string(kEllipsis)) > width)
        kept.pop_back();
    return kept + std::string(kEllipsis);
}

} // namespace

std::string KepPathEllipsis(std::string_view path, int32_t width,
                            const std::function<int32_t(std::string_view)>& measure)
{
    if (measure(path) <= width)
        return std::string(path);
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string_view::npos)
        return EndEllipsis(path, width, measure);
    const std::string_view name = path.substr(separator);
    // From all the folders but one letter down to none: "..." and the name alone.
    for (size_t kept = separator; kept-- > 0;) {
        std::string shown(path.substr(0, kept));
        shown += kEllipsis;
        shown += name;
        if (measure(shown) <= width)
            return shown;
    }
    return EndEllipsis(std::string(kEllipsis) + std::string(name), width, measure);
}
