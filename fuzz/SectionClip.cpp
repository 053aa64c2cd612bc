// Section clipboard text comes from any program: every input must be refused with the
// format message and nothing kept, or read into tracks whose cells fill the area exactly.
#include "music/events/RynSegment.h"
#include "music/events/SegmentEventKinds.h"
#include "music/song/RynPasteClipData.h"
#include "music/theory/RynStandardFormulas.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterSegmentEventKinds();
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        return true;
    }();
    (void)registered;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const int32_t resolution : {144, 96}) {
        CRynPasteClipData clip;
        const int32_t result = clip.Parse(text, resolution);
        if (result != 0) {
            if (result != CRynPasteClipData::kUnknownFormat || !clip.tracks.empty() || clip.bars)
                std::abort();
            continue;
        }
        if (clip.tracks.empty() || !clip.bars || clip.bars->IsEmpty() || clip.length <= 0)
            std::abort();
        for (const RynPasteTrack& track : clip.tracks) {
            if (track.cells->GetCount() != track.rendered->GetCount())
                std::abort();
        }
    }
    return 0;
}
