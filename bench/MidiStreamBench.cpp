#include "framework/foundation/KepMidiStream.h"

#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void RegisterKindsOnce()
{
    static const bool registered = [] {
        KepRegisterMidiKinds();
        return true;
    }();
    (void)registered;
}

// A long song as the compiler hands it over: 32 tracks, 999 bars of 4/4 at 480 ticks per
// quarter, eight notes a bar on every track and a controller every beat.
std::vector<CKepMidiTrack> MakeSong()
{
    RegisterKindsOnce();
    std::vector<CKepMidiTrack> tracks(32);
    CKepMidiEvent e;
    for (int t = 0; t < 32; ++t) {
        const uint8_t channel = uint8_t(t % 16);
        for (int32_t tick = 0; tick < 999 * 1920; tick += 240) {
            tracks[size_t(t)].Insert(tick, e.SetNoteOn(channel, uint8_t(40 + t), 100), false);
            tracks[size_t(t)].Insert(tick + 200, e.SetNoteOff(channel, uint8_t(40 + t), 0), false);
            if (tick % 480 == 0)
                tracks[size_t(t)].Insert(tick, e.SetController(channel, 11, uint8_t(tick / 480 % 128)), false);
        }
    }
    return tracks;
}

void BM_BuildWholeSong(benchmark::State& state)
{
    const std::vector<CKepMidiTrack> tracks = MakeSong();
    int64_t records = 0;
    for (auto _ : state) {
        CKepMidiStream stream;
        stream.BuildFromTracks(int(tracks.size()), tracks.data(), 1200, 0x3FFF, 40, 480, 0, 999 * 1920, false, 0);
        records = stream.GetBufferSize() / 8;
        benchmark::DoNotOptimize(stream.GetBuffer());
    }
    state.counters["records"] = double(records);
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_BuildWholeSong)->Unit(benchmark::kMillisecond);

// Starting in the last bar with the controller state chased from everything before it.
void BM_BuildLastBarWithChase(benchmark::State& state)
{
    const std::vector<CKepMidiTrack> tracks = MakeSong();
    for (auto _ : state) {
        CKepMidiStream stream;
        stream.BuildFromTracks(int(tracks.size()), tracks.data(), 1200, 0x3FFF, 40, 480, 998 * 1920, 999 * 1920,
                               true, 0);
        benchmark::DoNotOptimize(stream.GetBuffer());
    }
}
BENCHMARK(BM_BuildLastBarWithChase)->Unit(benchmark::kMillisecond);

} // namespace
