/*
 * Answers whether a font family is installed by asking fontconfig and caching the answer, negative
 * ones included. The UTF-8 form of the name serves both as cache key and as query.
 */
#include "platform/fonts/FontFaces.h"

#include "platform/core/Cp1252.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <string>
#include <unordered_map>

namespace {
std::mutex g_lock;
std::unordered_map<std::string, bool> g_known;

bool QueryFace(const std::string& face)
{
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts != nullptr && fonts->nfont > 0;
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}
} // namespace

bool PlatformIsFaceInstalled(std::string_view face)
{
    // QueryFace passes a C string, which would end at an embedded NUL and ask about a shorter
    // name.
    if (face.empty() || face.find('\0') != std::string_view::npos)
        return false;
    // Face names are Windows-1252 texts; the font configuration reads UTF-8.
    const std::string name = Cp1252ToUtf8(face);
    // Held through the query as well, so threads asking for the same new name do not both search.
    std::lock_guard<std::mutex> hold(g_lock);
    const auto found = g_known.find(name);
    if (found != g_known.end())
        return found->second;
    const bool installed = QueryFace(name);
    // Names come from settings files too: keep the cache small whatever they hold.
    if (g_known.size() >= 256)
        g_known.clear();
    g_known.emplace(name, installed);
    return installed;
}
