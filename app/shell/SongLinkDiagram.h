#pragma once
#include "platform/core/KepRect.h"
#include "platform/gdi/KepGdiTypes.h"

#include <array>
#include <cstdint>
#include <string>

class CRynSongParts;
class KepDC;

// The Links page's picture of how the song's parts follow each other: a box per linkable
// part, top to bottom, and for every pair of present parts an arrow from the leading part
// through its link box to the following part. Kept apart from the page so that a recording
// device context can check it.
struct SongLinkPair {
    uint16_t first;
    uint16_t second;
};

inline constexpr std::array<uint16_t, 7> kSongLinkParts = {0x0600, 0x0400, 0x0401, 0x0300, 0x0100, 0x0200, 0x0402};
inline constexpr std::array<SongLinkPair, 6> kSongLinkPairs = {{
    {0x0400, 0x0600},
    {0x0100, 0x0300},
    {0x0100, 0x0200},
    {0x0300, 0x0400},
    {0x0300, 0x0401},
    {0x0300, 0x0402},
}};

struct SongLinkLayout {
    KepRect area;                   // the diagram column
    std::array<KepRect, 6> boxes;   // each pair's link box
    KepRect page;                   // where the "no linkable parts" text is centred
};

// The colours the diagram needs, by part: its text (data) and background colours.
struct SongLinkColours {
    std::array<KepColor, 7> text{};
    std::array<KepColor, 7> back{};
    KepColor face = 0xC0C0C0;
};

// The slot of the part's box in the area; the none rectangle for a part not in the diagram.
KepRect SongLinkSlot(const KepRect& area, uint16_t trackId);
// The pair's colour: its first part's text colour.
KepColor SongLinkPairColour(const SongLinkColours& colours, int pair);
void DrawSongLinkDiagram(KepDC& dc, const SongLinkLayout& layout, const CRynSongParts& parts,
                         const SongLinkColours& colours, const KepLogFont& font, const std::string& emptyText);
