// Part records come from the song settings of song and style files: any bytes must be
// refused with a load problem or read without a crash, and a record that reads must write
// back a text that reads to the same text again. The numbers a record carries (a voice
// count, a note range, setting values) then drive the operations that take them: fitting
// cells to the part, transposing, bar lengths and bend resampling.
#include "framework/foundation/KepValueArray.h"
#include "music/basics/MusicTime.h"
#include "music/basics/RynLoadProblem.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"
#include "music/theory/RynPitchBend.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Values of a record: its int values, then its small values, each by its own accessor.
std::vector<int32_t> ValuesOf(const CKepEventKernel& record)
{
    std::vector<int32_t> values;
    const int ints = KepEventIntCount(record.GetType());
    for (int i = 0; i < ints; ++i)
        values.push_back(record.GetInt(i));
    for (int i = ints; i < KepEventValueCount(record.GetType()); ++i)
        values.push_back(record.GetLong(i));
    return values;
}

void RunNumberOperations(const RynPartRecord& part)
{
    const std::vector<int32_t> values = ValuesOf(part.rangeSetting);
    for (const int32_t value : values) {
        // A chord part's voicing gives the rhythm cells their voice count.
        CRynSegmentEvent event;
        CRynRhythmSegment rhythm;
        rhythm.SetLength(1920, 480);
        rhythm.Insert(0, event.MakeChordHit(240, 0, 5, 100, 0, 0), false);
        rhythm.Insert(240, event.MakeChordHit(240, 3, 127, 100, 0, 0), false);
        rhythm.Insert(480, event.MakeChordHit(240, value, value, 100, 0, 0), false);
        CRynRhythmSegment clipped;
        clipped.SetLength(1920, 480);
        clipped.FillFrom(&rhythm, true);
        rhythm.FitToneRange(value, true);
        clipped.FitToneRange(value, false);

        CRynMelodySegment melody;
        melody.SetLength(1920, 480);
        melody.Insert(0, event.MakeNote(240, 60, 100), false);
        melody.FitPitchRange(uint8_t(value), uint8_t(value >> 8), (value & 1) != 0);
        melody.Transpose(0, 1920, value);

        CRynChordSegment chords;
        chords.SetLength(1920, 480);
        chords.Insert(0, event.MakeChord(int32_t(0x89000001u), 0x0101, 128, nullptr), false);
        chords.Transpose(0, 1920, value);

        (void)GetBarTicks(uint16_t(value), value);
        (void)GetBarTicks(0x0404, value);

        CKepValueArray curve;
        curve.SetPoint(value, 4096);
        curve.SetPoint(0, -4096);
        CRynPitchBend bend;
        const int32_t span = value == INT32_MIN ? INT32_MAX : value < 0 ? -value : value;
        if (span > 0) {
            bend.SetFromValueArray(curve, value, span);
            (void)bend.GetValue(span / 2);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterSegmentEventKinds();
        return true;
    }();
    (void)registered;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    RynRecordLoadProblem(-1, 0, 0, 0);
    CRynSongParts parts;
    if (!parts.ParseRecord(0, text)) {
        if (parts.GetCount() != 0 || RynGetLoadProblem().code < 401 || RynGetLoadProblem().code > 404)
            std::abort();
        return 0;
    }
    std::string written;
    parts.FormatRecord(0, written);
    CRynSongParts again;
    std::string rewritten;
    if (!again.ParseRecord(0, written) || (again.FormatRecord(0, rewritten), rewritten != written))
        std::abort();
    for (int i = 0; i < parts.GetCount(); ++i)
        RunNumberOperations(*parts.GetAt(i));
    return 0;
}
