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
#include "framework/foundation/KepValueArray.h"
#include "music/basics/MusicTime.h"
#include "music/theory/RynPitchBend.h"

#include "FuzzNumbers.h"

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

// The operations that take their numbers from files: fitting to a part's range, transposing,
// bar lengths at the segment's resolution, and resampling bend curves. The last numbers of
// the text are the arguments, so boundary values reach them.
void RunNumberOperations(CRynSegment& segment, const std::vector<int32_t>& numbers) {
    const int32_t semitones = FuzzNumberFromEnd(numbers, 0);
    const int32_t voices = FuzzNumberFromEnd(numbers, 1);
    const int32_t range = FuzzNumberFromEnd(numbers, 2);
    const int32_t length = segment.GetLength();

    segment.Transpose(0, length < 0 ? 0 : length, semitones);
    if (auto* rhythm = dynamic_cast<CRynRhythmSegment*>(&segment)) {
        rhythm->FitToneRange(voices, (range & 1) != 0);
        rhythm->FitToneRange(voices, (range & 1) == 0);
    } else if (auto* melody = dynamic_cast<CRynMelodySegment*>(&segment)) {
        melody->FitPitchRange(uint8_t(range), uint8_t(range >> 8), (voices & 1) != 0);
    } else if (auto* lyric = dynamic_cast<CRynLyricSegment*>(&segment)) {
        lyric->FitDurations();
    }
    segment.Validate();

    (void)GetBarTicks(uint16_t(range), segment.GetResolution());
    (void)GetBarTicks(uint16_t(voices), semitones);

    // A curve of the numbers in pairs, resampled over a span that may reach the ends of the range.
    CKepValueArray curve;
    for (size_t i = 0; i + 1 < numbers.size() && i < 32; i += 2)
        curve.SetPoint(numbers[i], numbers[i + 1]);
    CRynPitchBend bend;
    const int32_t start = voices;
    const int32_t span = range == INT32_MIN ? INT32_MAX : range < 0 ? -range : range;
    if (span > 0) {
        bend.SetFromValueArray(curve, start, span);
        for (const int32_t x : {0, span / 3, span / 2, span})
            (void)bend.GetValue(x);
    }
    std::vector<uint8_t> packed;
    for (size_t i = 0; i < numbers.size() && i < 16; ++i) {
        packed.push_back(uint8_t(numbers[i] >> 8));
        packed.push_back(uint8_t(numbers[i]));
    }
    if (!packed.empty() && span > 0) {
        bend.SetFromData(span, int(packed.size() / 2), packed.data());
        for (const int32_t x : {0, span / 2, span})
            (void)bend.GetValue(x);
    }
}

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
    RunNumberOperations(*segment, FuzzHexNumbers(text, 64));
    return 0;
}
