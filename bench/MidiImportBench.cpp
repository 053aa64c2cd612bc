#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/exchange/RynMidiFile.h"
#include "platform/core/MulDiv.h"
#include "platform/shell/MemoryFile.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A file of about 1 MB: 16 tracks on their own channels, chords and a melody over 600
// bars of 4/4 at 480 ticks per quarter, with controllers and pitch bends.
std::string MakeFile()
{
    static const bool registered = [] {
        KepRegisterMidiKinds();
        return true;
    }();
    (void)registered;
    std::vector<CKepMidiTrack> tracks(16);
    CKepMidiEvent e;
    for (int t = 0; t < 16; ++t) {
        const uint8_t channel = uint8_t(t);
        CKepMidiTrack& track = tracks[size_t(t)];
        track.Insert(0, e.SetTrackName("Track " + std::to_string(t)), false);
        track.Insert(0, e.SetProgram(channel, uint8_t(t * 7)), false);
        for (int32_t tick = 0; tick < 600 * 1920; tick += 240) {
            const uint8_t root = uint8_t(36 + t * 3 + (tick / 1920) % 5);
            track.Insert(tick, e.SetNoteOn(channel, root, 90), false);
            track.Insert(tick + 220, e.SetNoteOff(channel, root, 0), false);
            if (tick % 480 == 0) {
                track.Insert(tick, e.SetController(channel, 11, uint8_t(tick / 480 % 128)), false);
                track.Insert(tick + 10, e.SetPitchBend(channel, (tick / 480 % 64) * 100), false);
            }
        }
    }
    CRynMidiFile midi;
    midi.BuildFromBlock(16, tracks.data(), 1, 480, KEP_NONE);
    CMemoryFile out;
    midi.Write(out);
    return out.Bytes();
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
