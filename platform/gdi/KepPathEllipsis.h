#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A path shortened to a width as DT_PATH_ELLIPSIS shortens it: the folders just before the
// last separator ("/" or "\") give way to "...", so the file's own name stays whole. A name
// too wide even alone keeps "..." and the separator and loses its end instead. measure gives
// the width of a piece of the text.
std::string KepPathEllipsis(std::string_view path, int32_t width,
                            const std::function<int32_t(std::string_view)>& measure);
