#pragma once
#include "music/song/RynSongSections.h"

#include <cstdint>
#include <vector>

class CRynSongParts;

// The song values that shape one section, built by the section list from the song settings.
struct RynSectionSetup {
    const CRynSongParts* parts = nullptr;
    const RynSectionDescriptor* descriptor = nullptr;
    int32_t resolution = 144;
    int32_t timingStep = 6;
    uint16_t meter = 0x0404;
    uint16_t key = 1;
    uint16_t tempo = 1200;
    uint16_t volume = 0x3060;
    int32_t style = 0;
    int32_t styleFlags = 0;
    // The tracks whose new cells are autostyle cells; null for every styled part.
    const std::vector<uint16_t>* styledTracks = nullptr;
};
