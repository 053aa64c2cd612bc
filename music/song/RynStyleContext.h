#pragma once
#include <cstdint>

class CKepEventKernel;
class CRynControlArray;
class CRynSegmentArray;
class CRynStyleManager;
struct RynPartRecord;

// What a style needs to render the autostyle cells of one track.
struct RynStyleContext {
    int32_t resolution = 0;
    int32_t compoundFlag = 0; // bit 14 of the song's style flags
    const CRynControlArray* bars = nullptr;
    const CRynSegmentArray* harmony = nullptr;
    const CRynSegmentArray* track = nullptr;
    const CKepEventKernel* range = nullptr;
    const RynPartRecord* part = nullptr;
    // The song's tempo in tenths of a beat per minute (0 unknown): a swinging style swings
    // by it.
    int32_t tempo = 0;
};

// Renders a track's autostyles: empties the rendering, then fills it with one segment per
// cell of the track. The style layer installs the real renderer; the one in place until
// then knows no style and leaves every cell empty, as a missing style does.
using RynAutostyleRenderer = void (*)(CRynStyleManager* manager, CRynSegmentArray& rendering,
                                      const RynStyleContext& context, int32_t pickupBars);
void RynSetAutostyleRenderer(RynAutostyleRenderer renderer);
void RynRenderAutostyles(CRynStyleManager* manager, CRynSegmentArray& rendering, const RynStyleContext& context,
                         int32_t pickupBars);
