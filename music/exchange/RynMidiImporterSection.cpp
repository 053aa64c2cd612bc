// The last step of a MIDI import: the parts and their music become a section.
#include "music/exchange/RynMidiImporter.h"

#include "common/VrxTraceScope.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionSetup.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/tracks/RynDrumArray.h"
#include "music/tracks/RynLyricArray.h"
#include "music/tracks/RynMelodyArray.h"

#include <memory>

namespace {
constexpr uint16_t kFileId = 2099;

// The word of the first event of the kind at the section's start, or the fallback.
uint16_t InitialWord(const CRynMusicTrack& control, uint32_t kind, uint16_t fallback)
{
    for (int i = 0; i < control.GetCount() && control.GetTime(i) <= 0; ++i) {
        if (control.GetTypeAt(i) == kind)
            return control.GetEvent(i)->GetWord(0);
    }
    return fallback;
}
} // namespace

int CRynMidiImporter::ImportIntoSection(CRynSection& section, std::string& text, std::string& copyright,
                                        MidiImportOptions& options, std::string& errorText)
{
    CVrxTraceScope trace(kFileId, 1);
    MidiImportResult result;
    int discarded = Import(result, text, copyright, options, errorText);
    if (discarded < 0)
        return discarded;

    std::vector<std::unique_ptr<CRynSegmentArray>> arrays;
    CRynMusicTrack notTaken;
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
        default: fill(part, result.lyrics, std::make_unique<CRynLyricArray>()); break;
        }
    }

    // The section starts with the meter of its first bar and the control values at tick 0;
    // every other control event is ignored.
    RynSectionSetup setup;
    setup.resolution = result.resolution;
    setup.timingStep = std::max(1, result.resolution / 24);
    setup.meter = result.bars.GetBarCount() > 0 ? result.bars.GetTimeSig(0) : uint16_t(0x0404);
    setup.key = InitialWord(result.control, RYN_MUSIC_KEY_SIG, setup.key);
    setup.tempo = InitialWord(result.control, RYN_MUSIC_TEMPO, setup.tempo);
    setup.volume = InitialWord(result.control, RYN_MUSIC_MASTER_VOLUME, setup.volume);
    CRynMusicTrack ignored;
    bool initial[4] = {false, false, false, false};
    const uint32_t initialKinds[4] = {RYN_MUSIC_KEY_SIG, RYN_MUSIC_TEMPO, RYN_MUSIC_MASTER_VOLUME, 0};
    for (int i = 0; i < result.control.GetCount(); ++i) {
        const uint32_t kind = result.control.GetTypeAt(i);
        bool taken = false;
        for (int k = 0; k < 3; ++k) {
            if (kind == initialKinds[k] && result.control.GetTime(i) <= 0 && !initial[k]) {
                initial[k] = true;
                taken = true;
            }
        }
        if (!taken)
            ignored.Insert(result.control.GetTime(i), result.control.GetEvent(i), false);
    }
    discarded += ignored.GetCount();
    if (m_log != nullptr && !ignored.IsEmpty()) {
        LogSectionHeader("Control Track");
        std::string listing;
        ignored.Dump(listing, m_preference, m_lowerOctave);
        LogText(listing);
    }

    CRynSongParts parts;
    for (const RynPartRecord& part : result.parts)
        parts.Add(part);
    RynSectionDescriptor descriptor;
    descriptor.pickupBars = options.pickupLength;
    setup.parts = &parts;
    setup.descriptor = &descriptor;
    section.InitWithBars(setup, result.bars);
    section.SetSuspendUpdates(true);
    section.SetBatchMode(true);
    for (size_t j = 0; j < arrays.size(); ++j)
        section.SetTrackArray(int(j), *arrays[j]);
    section.SetBatchMode(false);
    section.SetSuspendUpdates(false);
    return discarded;
}
