// A MIDI file from anywhere goes through the whole import: read, split into one source
// per channel, imported into parts, bars and a section, and its melodies' chords and rhythm
// extracted, over a bass line when there is one. Nothing may crash, hang or run out of bounds.
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"
#include "music/exchange/RynMidiFile.h"
#include "music/exchange/RynMidiImporter.h"
#include "music/exchange/RynSectionImporter.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynStandardFormulas.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynMelodyArray.h"
#include "platform/core/MulDiv.h"
#include "platform/shell/MemoryFile.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Turns the input bytes into a MIDI file, then into tracks, then into one event source per track
// and channel, and imports those sources. Input that gives no tracks, no channels or no music ends
// the run early with 0. The first import's result feeds the chord and rhythm extraction, while the
// same importer also fills a section from the same sources. Results are not compared with
// anything, so only a crash, a hang or a sanitizer report counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for the life of the process, so later inputs share the
    // registered kinds, the tables and this one set.
    static CRynFormulaSettings* formulas = [] {
        RegisterSegmentEventKinds();
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        auto* set = new CRynFormulaSettings;
        set->Init(1, 3);
        return set;
    }();

    CMemoryFile file(std::string_view(reinterpret_cast<const char*>(data), size));
    CRynMidiFile midi;
    std::string error;
    if (!midi.Read(file, error) || midi.CountTrackChunks() == 0)
        return 0;
    // One slot per track chunk; the zero count was turned away above, so data() points at real
    // elements.
    std::vector<CKepMidiTrack> tracks(static_cast<size_t>(midi.CountTrackChunks()));
    const int32_t end = midi.ReadTracks(int(tracks.size()), tracks.data(), 4256, false, nullptr, nullptr);
    if (end == KEP_NONE)
        return 0;

    std::vector<std::unique_ptr<MidiImportSource>> sources;
    // Borrowed pointers into the objects that sources owns. They stay good when either vector
    // grows, because each source has its own heap block, but sources must outlive the importer's
    // use of them.
    std::vector<const MidiImportSource*> list;
    for (const CKepMidiTrack& track : tracks) {
        std::vector<uint8_t> channels;
        track.GetChannels(channels);
        for (uint8_t channel : channels) {
            auto source = std::make_unique<MidiImportSource>();
            source->channel = channel;
            track.CopyChannel(source->events, channel);
            // Has to come before the move below, which leaves source null.
            list.push_back(source.get());
            sources.push_back(std::move(source));
        }
    }
    if (list.empty())
        return 0;
    CRynMidiImporter importer;
    importer.SetSources(list, midi.GetDivision(), end);
    importer.SetLogging(true, 4256, false, nullptr);
    MidiImportOptions options;
    MidiImportResult result;
    std::string text;
    std::string copyright;
    if (importer.Import(result, text, copyright, options, error) < 0 || result.length <= 0)
        return 0;
    {
        // The section is given pointers to both objects, so it is declared last and destroyed
        // first.
        CRynSectionRefex refex;
        CRynUndoManager undo;
        CRynSection section(&refex, &undo);
        MidiImportOptions again;
        importer.ImportIntoSection(section, text, copyright, again, error);
    }

    // Every melody part's notes as one composed melody, in time order; with two melody parts or
    // more, the last one is the bass line that guides the reading, as the import page offers.
    std::vector<size_t> melodyParts;
    // parts and music are read with the same index, so the shorter one sets the limit.
    for (size_t p = 0; p < result.parts.size() && p < result.music.size(); ++p) {
        if (RynTrackKind(result.parts[p].trackId) == 4)
            melodyParts.push_back(p);
    }
    // SIZE_MAX matches no part index, so without a guide every note goes to the melody. With
    // melody parts 1, 3 and 4, part 4 is the guide and 1 and 3 are merged.
    const size_t guidePart = melodyParts.size() >= 2 ? melodyParts.back() : SIZE_MAX;
    CRynMelodyArray melody;
    CRynMelodyArray bassLine;
    melody.ResetSingle(result.length, result.resolution, 0);
    bassLine.ResetSingle(result.length, result.resolution, 0);
    CRynSegmentEvent note;
    std::vector<std::pair<int32_t, CKepEventKernel>> notes;
    std::vector<std::pair<int32_t, CKepEventKernel>> bassNotes;
    for (const size_t p : melodyParts) {
        const CRynMusicTrack& music = *result.music[p];
        for (int i = 0; i < music.GetCount(); ++i) {
            const int32_t tick = music.GetTime(i);
            if (music.GetTypeAt(i) != RYN_MUSIC_NOTE || tick < 0 || tick >= result.length)
                continue;
            // The kernel is copied into the list, so note can be reused for the next event. Values
            // are forced into range first: a length of 0 becomes 1, and a third byte of 0x80 masks
            // to 0 and is raised to 1.
            const CKepEventKernel* event = music.GetEvent(i);
            (p == guidePart ? bassNotes : notes)
                .emplace_back(tick, *note.MakeNote(std::max(1, event->GetInt(0)), event->GetByte(1) & 0x7F,
                                                   std::max(1, event->GetByte(2) & 0x7F)));
        }
    }
    const auto byTime = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Parts were appended one after another, so ticks run backwards at each part boundary. The
    // stable sort keeps notes on the same tick in part order, which makes a run repeatable.
    std::stable_sort(notes.begin(), notes.end(), byTime);
    std::stable_sort(bassNotes.begin(), bassNotes.end(), byTime);
    for (const auto& [tick, kernel] : notes)
        melody.GetAt(0)->Insert(tick, &kernel, false);
    for (const auto& [tick, kernel] : bassNotes)
        bassLine.GetAt(0)->Insert(tick, &kernel, false);

    CRynSectionImporter extractor;
    extractor.SetLogging(true, 4256, false);
    ChordExtractOptions extract;
    CRynChordArray chords;
    CKepEventKernel range;
    CRynRhythmSegment rhythm;
    extractor.ExtractFromMelody(melody, guidePart != SIZE_MAX ? &bassLine : nullptr, result.bars, result.resolution,
                                extract, *formulas, chords, range, rhythm);
    return 0;
}
