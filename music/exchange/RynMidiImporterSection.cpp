// The last step of a MIDI import: the parts and their music become a section.
#include "music/exchange/RynMidiImporter.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionSetup.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynDrumArray.h"
#include "music/tracks/RynLyricArray.h"
#include "music/tracks/RynMelodyArray.h"

#include <algorithm>
#include <memory>

namespace {
constexpr uint16_t kFileId = 2094;

// The volume the control track's volume factors are measured against: the loudest master
// volume of the track, or the song default when it has none.
uint16_t BaseVolume(const CRynMusicTrack& control)
{
    CVrxTraceScope trace(kFileId, 22);
    uint16_t loudest = 0;
    for (int i = 0; i < control.GetCount(); ++i) {
        if (control.GetTypeAt(i) == RYN_MUSIC_MASTER_VOLUME)
            loudest = std::max(loudest, control.GetEvent(i)->GetWord(0));
    }
    // Master volumes that are all 0 also give the default, so the base is never 0.
    return loudest > 0 ? loudest : uint16_t(0x3060);
}
} // namespace

int CRynMidiImporter::ImportIntoSection(CRynSection& section, std::string& text, std::string& copyright,
                                        MidiImportOptions& options, std::string& errorText)
{
    CVrxTraceScope trace(kFileId, 11);
    MidiImportResult result;
    int discarded = Import(result, text, copyright, options, errorText);
    // Nothing has been written to the section yet, so a failed import leaves it as it was.
    if (discarded < 0)
        return discarded;

    CRynMusicTrack notTaken;
    // The control track fills the section's bars: meter from the bar map, later tempo and volume
    // changes as factors of the initial values, key changes and markers in the bars they fall in.
    CRynControlArray bars;
    CKepEventState initial(false);
    // Has to run before the setup below, which reads the starting key and tempo from initial.
    discarded += bars.ImportEvents(initial, result.control, result.bars, &notTaken);
    if (m_log != nullptr && !notTaken.IsEmpty()) {
        LogSectionHeader("Control Track");
        std::string listing;
        notTaken.Dump(listing, m_preference, m_lowerOctave);
        LogText(listing);
    }
    Step(60);

    std::vector<std::unique_ptr<CRynSegmentArray>> arrays;
    // Appends one array per part in part order, because SetTrackArray later addresses the tracks
    // by that index. notTaken is shared by the calls and emptied first, or a part could list the
    // leftovers of the one before.
    const auto fill = [&](RynPartRecord& part, const CRynMusicTrack& music, std::unique_ptr<CRynSegmentArray> array) {
        notTaken.RemoveAll();
        discarded += array->Reset(&part.rangeSetting, &music, result.resolution, result.length,
                                  options.eventControls != 0, &notTaken);
        if (m_log != nullptr && !notTaken.IsEmpty()) {
            LogSectionHeader(part.name);
            std::string listing;
            notTaken.Dump(listing, m_preference, m_lowerOctave);
            LogText(listing);
        }
        arrays.push_back(std::move(array));
    };
    for (size_t j = 0; j < result.parts.size(); ++j) {
        RynPartRecord& part = result.parts[j];
        switch (RynTrackKind(part.trackId)) {
        case 4: fill(part, *result.music[j], std::make_unique<CRynMelodyArray>()); break;
        case 5: fill(part, *result.music[j], std::make_unique<CRynDrumArray>()); break;
        // The lyrics part has no entry in result.music, so this case must read result.lyrics and
        // not index by j.
        default: fill(part, result.lyrics, std::make_unique<CRynLyricArray>()); break;
        }
        // Progress runs from 60 to 85: the second of four parts gives 72. The test leaves out the
        // lyrics part and also prevents a division by zero when there is no music.
        if (j < result.music.size())
            Step(60 + 25 * int(j + 1) / int(result.music.size()));
    }
    Step(90);

    RynSectionSetup setup;
    setup.resolution = result.resolution;
    // A resolution of 480 gives a step of 20; the lower bound keeps it above 0.
    setup.timingStep = std::max(1, result.resolution / 24);
    setup.meter = result.bars.GetBarCount() > 0 ? result.bars.GetTimeSig(0) : uint16_t(0x0404);
    setup.key = initial.GetWord(RYN_MUSIC_KEY_SIG, 0);
    setup.tempo = initial.GetWord(RYN_MUSIC_TEMPO, 0);
    // Read after ChooseLevelControl has finished the control music, so a curve it built counts
    // here.
    setup.volume = BaseVolume(result.control);

    CRynSongParts parts;
    for (const RynPartRecord& part : result.parts)
        parts.Add(part);
    RynSectionDescriptor descriptor;
    descriptor.pickupBars = options.pickupLength;
    // The setup only points at these locals, which must live through Init.
    setup.parts = &parts;
    setup.descriptor = &descriptor;
    section.Init(setup, bars);
    section.SetSuspendUpdates(true);
    section.SetBatchMode(true);
    for (size_t j = 0; j < arrays.size(); ++j)
        section.SetTrackArray(int(j), *arrays[j]);
    // The two modes are left in reverse order, batch mode first, once the last track is in place.
    section.SetBatchMode(false);
    section.SetSuspendUpdates(false);
    return discarded;
}
