#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The program's resources, compiled in: the string table and resources of a type and a
// number (HTML pages, data texts, glyph outlines, pictures). Each area of the program
// keeps its strings in app/resources/strings/<area>.txt and its other resources in
// app/resources/<type>/<id>[_name].<ext>; the build merges them.

// Resource types by their classic numbers.
constexpr int RT_RCDATA = 10;
constexpr int RT_HTML = 23;

// The string of that id, in Windows-1252; an empty text when there is none.
std::string KepLoadString(uint32_t id);
// False, leaving the text alone, when there is no such string.
bool KepFindString(uint32_t id, std::string& text);

// The bytes of a resource ("HTML", "RCDATA", "GLYPH", "TEXT", "IMAGE", "ICON", "WAVE");
// empty when there is none.
std::string_view KepFindResource(std::string_view type, uint32_t id);
bool KepHasResource(std::string_view type, uint32_t id);

// A resource's bytes as a text; empty when it is not found.
std::string KepLoadResourceText(std::string_view type, uint32_t id);
std::string KepLoadResourceText(int type, uint32_t id);
std::string KepLoadHtmlResource(uint32_t id);
