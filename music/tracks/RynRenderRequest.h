#pragma once
#include <cstdint>

class CKepEventState;
class CKepSortIndex;
class CRynControlArray;
class CRynLinkContext;
class CRynSegmentArray;

// What the performance compiler hands to a track array's Render for one track of a
// section. Pointers are borrowed; ticks are section ticks.
struct RynRenderRequest {
    int32_t resolution = 0;
    // Ticks per step of controller curves (ramps, vibrato, bends, dynamics).
    int32_t step = 0;
    uint16_t sectionId = 0;
    // kind << 8 | index, or 0xFF00 for the metronome.
    uint16_t trackId = 0;
    const CRynControlArray* controlArray = nullptr;
    const CRynSegmentArray* repeatRendering = nullptr;
    const CRynSegmentArray* autostyleRendering = nullptr;
    const CRynLinkContext* linkContext = nullptr;
    // Harmony change positions: cell starts and the total of the guiding harmony track.
    const CKepSortIndex* changePositions = nullptr;
    const CKepEventState* partState = nullptr;
    const CKepEventState* sectionState = nullptr;
    int32_t start = 0;
    int32_t end = 0;
    int32_t pickupBars = 0;
    int32_t tempoPercent = 100;
    // Strums and human offsets are not applied and rolls play as single notes.
    int32_t noOrnament = 0;
    // Rendering begins with the cell that holds start.
    int32_t fromStartCell = 0;
    // Note tracks: muted; control track: position marks per quarter; metronome: its mode.
    int32_t trackValue = 0;
};
