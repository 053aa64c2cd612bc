// Section clipboard text comes from any program: every input must be refused with the
// format message and nothing kept, or read into tracks whose cells fill the area exactly.
// A text that reads is then pasted as the song view pastes it, in every mode it allows,
// into a small section; every track of the section must still span its bars.
#include "music/events/RynSegment.h"
#include "music/events/SegmentEventKinds.h"
#include "music/song/RynPasteClipData.h"
#include "music/theory/RynStandardFormulas.h"
#include "tests/music/song/SectionFixture.h"

#include <cstdlib>
#include <string_view>

namespace {

void PasteInEveryMode(std::string_view text)
{
    using namespace sectiontest;
    for (const uint16_t mode :
         {CRynPasteData::kReplace, CRynPasteData::kMerge, CRynPasteData::kInsert, CRynPasteData::kAppend}) {
        Fixture target(4, true);
        CRynPasteClipData data;
        data.Load(text, *target.section, false, {kBar, 0, 2 * kBar, 0});
        if (!data.CheckFailure(false))
            return;
        if (!data.IsModeAllowed(mode))
            continue;
        data.SetPasteMode(mode, true);
        if (data.NeedsMeterFit())
            data.FitToTargetMeter();
        if (data.HasRepeats() || data.HasAutostyles()) {
            data.useRepeatRenderings = data.HasRepeats();
            data.useAutostyleRenderings = data.HasAutostyles();
            data.UseRenderings();
        }
        target.undo.BeginTransaction(103, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
        RynCellRange pasted;
        target.section->Paste(data, pasted);
        target.undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
        const int32_t length = target.section->GetBarArray().GetTotalLength();
        for (int track = 0; track < target.section->GetTrackCount(); ++track) {
            if (target.section->GetTrackArray(track)->GetTotalLength() != length)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterSegmentEventKindsOnce();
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
    if (CRynPasteClipData().Parse(text, sectiontest::kTpq) == 0)
        PasteInEveryMode(text);
    return 0;
}
