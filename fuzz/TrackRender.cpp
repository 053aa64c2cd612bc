// Cells come from song and style files: whatever a cell's text holds (durations, tones,
// timings, rolls, bends, texts), rendering its track must end, stay inside the span and
// never fault. The first byte picks the track kind; the rest is the cell's text.
#include "framework/foundation/KepEventState.h"
#include "music/events/RynSegment.h"
#include "music/events/SegmentEventKinds.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPitchArray.h"
#include "music/tracks/RynKindArrays.h"
#include "music/tracks/RynLinkContext.h"
#include "music/tracks/RynRenderRequest.h"
#include "music/tracks/RynSegmentArray.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterSegmentEventKinds(), true);
    (void)registered;
    if (size < 1)
        return 0;
    static const int kKinds[] = {2, 4, 5, 6};
    const int kind = kKinds[data[0] % 4];
    auto array = RynCreateKindArray(kind);
    auto cell = array->CreateSegment();
    cell->SetLength(1920, 480);
    int dropped = 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!cell->FromText(dropped, text) || cell->GetLength() <= 0 || cell->GetLength() > 999 * 7680 ||
        cell->GetFillMode() != 0)
        return 0;
    array->Add(*cell);
    CKepEventState section(false);
    CKepEventKernel e;
    e.SetType(RYN_MUSIC_TEMPO);
    e.SetWord(0, 1200);
    e.SetWord(1, 1200);
    section.SetEvent(&e);
    CKepEventState part(false);
    CRynPitchArray voicing;
    voicing.SetBytes({48, 52, 55, 60, 64});
    CRynLinkContext link;
    link.LinkSegment(0x100, 0, array->GetTotalLength(), nullptr, &voicing);
    RynRenderRequest request;
    request.resolution = 480;
    request.step = 60;
    request.sectionState = &section;
    request.partState = kind == 6 ? nullptr : &part;
    request.linkContext = kind == 2 ? &link : nullptr;
    request.start = 0;
    request.end = array->GetTotalLength();
    const auto track = array->Render(request);
    // No stored value may make a render run away: a cell of one bar renders a bounded
    // number of events (rolls stop at the span's end, curves at 4096 steps).
    if (track->GetCount() > 8 * 1024 * 1024)
        std::abort();
    return 0;
}
