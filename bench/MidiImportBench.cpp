/*
 * Times reading, writing and importing one MIDI file held in memory. Each benchmark gets the bytes
 * from MakeFile before its timed loop, so making them is not measured. Reading takes two steps
 * that must keep their order: Read takes in the file, then ReadTracks fills a vector sized by the
 * track chunk count. From those tracks the paths part: one benchmark writes them out again, one
 * flattens them into a single melody for chord and rhythm extraction, and one splits them by
 * channel into sources for a section.
 */
#include "BenchMidiFile.h"

#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/events/SegmentEventKinds.h"
#include "music/exchange/RynMidiFile.h"
#include "music/exchange/RynMidiImporter.h"
#include "music/exchange/RynSectionImporter.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynMelodyArray.h"
#include "platform/core/MulDiv.h"
#include "platform/shell/MemoryFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// The shared 1 MB file, with the kinds and chord tables the import needs.
std::string MakeFile()
{
    // The static initializer runs its lambda once per process, however many benchmarks call this
    // function.
    static const bool registered = [] {
        RegisterSegmentEventKinds();
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        return true;
    }();
    (void)registered;
    return MakeBenchMidiFile();
}

void BM_ReadMidiFile(benchmark::State& state)
{
    const std::string bytes = MakeFile();
    for (auto _ : state) {
        CMemoryFile file(bytes);
        CRynMidiFile midi;
        std::string error;
        midi.Read(file, error);
        std::vector<CKepMidiTrack> tracks(size_t(midi.CountTrackChunks()));
        benchmark::DoNotOptimize(midi.ReadTracks(int(tracks.size()), tracks.data(), 4256, false, nullptr, nullptr));
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ReadMidiFile)->Unit(benchmark::kMillisecond);

// The file is read once before the loop, so only building the output from the tracks and writing
// it are timed.
void BM_WriteMidiFile(benchmark::State& state)
{
    const std::string bytes = MakeFile();
    CMemoryFile file(bytes);
    CRynMidiFile midi;
    std::string error;
    midi.Read(file, error);
    std::vector<CKepMidiTrack> tracks(size_t(midi.CountTrackChunks()));
    midi.ReadTracks(int(tracks.size()), tracks.data(), 4256, false, nullptr, nullptr);
    for (auto _ : state) {
        CRynMidiFile written;
        written.BuildFromBlock(int(tracks.size()), tracks.data(), 1, 480, KEP_NONE);
        CMemoryFile out;
        benchmark::DoNotOptimize(written.Write(out));
    }
}
BENCHMARK(BM_WriteMidiFile)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The notes of every track but the drums' channel as one composed melody, as the import
// hands the melody tracks sent to the Rhythm destination to the extraction.
void ComposeMelody(const std::vector<CKepMidiTrack>& tracks, int32_t length, int32_t resolution,
                   CRynMelodyArray& melody)
{
    melody.ResetSingle(length, resolution, 0);
    struct Note {
        int32_t tick, duration, pitch, velocity;
    };
    std::vector<Note> notes;
    for (const CKepMidiTrack& track : tracks) {
        // One slot per channel and pitch, holding the tick where the sounding note began, or -1
        // when none sounds. Channel 2, pitch 60 is slot 2 * 128 + 60 = 316. The slots start afresh
        // for each track, so a note can't be ended by an event of another track.
        std::array<int32_t, 16 * 128> onsets;
        std::array<uint8_t, 16 * 128> velocities{};
        onsets.fill(-1);
        for (int i = 0; i < track.GetCount(); ++i) {
            const CKepEventKernel* event = track.GetEvent(i);
            const uint32_t kind = event->GetType();
            if (kind != KEP_MIDI_NOTE_ON && kind != KEP_MIDI_NOTE_OFF)
                continue;
            const uint8_t channel = event->GetByte(0);
            // Channels count from 0 here, so 9 is the General MIDI drum channel 10.
            if (channel == 9)
                continue;
            const size_t key = size_t(channel) * 128 + event->GetByte(1);
            const int32_t tick = track.GetTime(i);
            // A second note-on of the same key ends the first note just as a note-off does: on at
            // 0, on at 240 and off at 480 give two notes of 240 ticks. Notes that start at or
            // after length, have no duration or are never ended are dropped. A kept note may still
            // run past length.
            if (onsets[key] >= 0 && onsets[key] < length && tick > onsets[key])
                notes.push_back({onsets[key], tick - onsets[key], int32_t(key % 128), velocities[key]});
            // This must follow the push above, which needs the old onset and velocity. A note-off
            // frees the slot, and the velocity it stores is not read, since the next note-on
            // overwrites it.
            onsets[key] = kind == KEP_MIDI_NOTE_ON ? tick : -1;
            velocities[key] = event->GetByte(2);
        }
    }
    // In time order, so that every note is appended.
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.tick < b.tick; });
    CRynSegment* segment = melody.GetAt(0);
    CRynSegmentEvent note;
    for (const Note& n : notes)
        segment->Insert(n.tick, note.MakeNote(n.duration, n.pitch, n.velocity), false);
}

// Read, decode and extract chords and rhythm from all 16 tracks of the 1 MB file.
void BM_ImportWithChordExtraction(benchmark::State& state)
{
    const std::string bytes = MakeFile();
    // Set up after MakeFile, which has handed over the standard chord tables by then, and outside
    // the loop, so it is not timed.
    CRynFormulaSettings formulas;
    formulas.Init(1, 3);
    for (auto _ : state) {
        CMemoryFile file(bytes);
        CRynMidiFile midi;
        std::string error;
        midi.Read(file, error);
        std::vector<CKepMidiTrack> tracks(size_t(midi.CountTrackChunks()));
        const int32_t end = midi.ReadTracks(int(tracks.size()), tracks.data(), 4256, false, nullptr, nullptr);
        const int32_t resolution = midi.GetDivision();
        CRynTimeSigArray bars;
        bars.Reset(resolution);
        // Rounds the end up to whole bars of four quarters. At resolution 480 a bar is 1920 ticks:
        // an end of 1920 gives 3839 / 1920 = 1 bar, and 1921 gives 3840 / 1920 = 2.
        bars.AppendBars(0x0404, (end + 4 * resolution - 1) / (4 * resolution));
        CRynMelodyArray melody;
        ComposeMelody(tracks, bars.GetLength(), resolution, melody);
        CRynSectionImporter importer;
        ChordExtractOptions options;
        CRynChordArray chords;
        CKepEventKernel range;
        CRynRhythmSegment rhythm;
        benchmark::DoNotOptimize(importer.ExtractFromMelody(melody, nullptr, bars, resolution, options, formulas,
                                                            chords, range, rhythm));
        state.counters["chords"] = chords.GetCount();
    }
}
BENCHMARK(BM_ImportWithChordExtraction)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Read, decode, split into one source per channel and import into a section: the parts,
// bars, control track and note tracks a user gets from the import.
void BM_ImportIntoSection(benchmark::State& state)
{
    const std::string bytes = MakeFile();
    for (auto _ : state) {
        CMemoryFile file(bytes);
        CRynMidiFile midi;
        std::string error;
        midi.Read(file, error);
        std::vector<CKepMidiTrack> tracks(size_t(midi.CountTrackChunks()));
        const int32_t end = midi.ReadTracks(int(tracks.size()), tracks.data(), 4256, false, nullptr, nullptr);
        // The sources own the event data and the list only borrows pointers to them. Since each
        // source is allocated separately, those pointers stay valid while the vector grows.
        std::vector<std::unique_ptr<MidiImportSource>> sources;
        std::vector<const MidiImportSource*> list;
        for (const CKepMidiTrack& track : tracks) {
            std::vector<uint8_t> channels;
            track.GetChannels(channels);
            for (const uint8_t channel : channels) {
                // Makes a source for each pair of track and channel, so a channel used in two
                // tracks yields two sources.
                sources.push_back(std::make_unique<MidiImportSource>());
                sources.back()->channel = channel;
                track.CopyChannel(sources.back()->events, channel);
                list.push_back(sources.back().get());
            }
        }
        CRynMidiImporter importer;
        importer.SetSources(list, midi.GetDivision(), end);
        MidiImportOptions options;
        std::string text;
        std::string copyright;
        // The section is given pointers to these two objects, so they are declared before it and
        // are destroyed after it.
        CRynSectionRefex refex;
        CRynUndoManager undo;
        CRynSection section(&refex, &undo);
        benchmark::DoNotOptimize(importer.ImportIntoSection(section, text, copyright, options, error));
        state.counters["bars"] = section.GetBarCount();
    }
}
BENCHMARK(BM_ImportIntoSection)->Unit(benchmark::kMillisecond);

} // namespace
