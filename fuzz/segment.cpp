// Segment texts from song files and the clipboard: reading must refuse or repair any
// text without crashing, and what it accepts must write back to a text that reads again
// to the same segment.
#include "music/events/RynChordSegment.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynDrumSegment.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynScaleSegment.h"
#include "music/events/SegmentEventKinds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::unique_ptr<CRynSegment> MakeSegment(int kind) {
    switch (kind) {
    case 0: return std::make_unique<CRynControlSegment>();
    case 1: return std::make_unique<CRynChordSegment>();
    case 2: return std::make_unique<CRynRhythmSegment>();
    case 3: return std::make_unique<CRynScaleSegment>();
    case 4: return std::make_unique<CRynMelodySegment>();
    case 5: return std::make_unique<CRynDrumSegment>();
    default: return std::make_unique<CRynLyricSegment>();
    }
}

constexpr int32_t kResolutions[] = {24, 96, 120, 480, 960, 1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterSegmentEventKinds(), true);
    (void)registered;
    if (size < 2)
        return 0;
    const int kind = data[0] % 7;
    const int32_t resolution = kResolutions[(data[0] >> 3) % 6];
    const bool paste = (data[1] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    auto segment = MakeSegment(kind);
    segment->SetLength(0, resolution);
    if (paste) {
        segment->SetLength(1920, resolution);
        segment->PasteClipboardText(text, int32_t(data[1]) << 4);
    } else {
        int dropped = 0;
        if (segment->FromText(dropped, text)) {
            std::string written;
            segment->ToText(written);
            auto again = MakeSegment(kind);
            again->SetLength(0, resolution);
            if (!again->FromText(dropped, written) || dropped != 0)
                abort();
            std::string rewritten;
            again->ToText(rewritten);
            if (rewritten != written)
                abort();
        }
    }

    // Whatever was read, queries and edits stay within bounds.
    std::vector<int> indices;
    const int32_t length = segment->GetLength();
    segment->GetIndicesSounding(indices, 0, length < 0 ? 0 : length);
    bool isNext = false;
    segment->FindSounding(isNext, length / 2, true);
    int count = 0;
    segment->GetTripletFeel(count);
    std::vector<int> all;
    for (int i = 0; i < segment->GetCount(); ++i)
        all.push_back(i);
    auto target = MakeSegment(kind);
    segment->QuantizeInto(target.get(), &all, 0x00010002, 100, true, true, CRynSegment::kWrapEvents, true, true);
    segment->NormalizeInto(target.get(), &all, 0x8181, 0x00010004);
    segment->ShiftInto(target.get(), &all, int32_t(data[1]) * 1000, CRynSegment::kWrapEvents, false, false);
    segment->ChangeResolution(resolution, 480);
    return 0;
}
