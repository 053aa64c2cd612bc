// From a note arriving at the MIDI input interface to its thru note reaching the output: the
// input's handler stamps the arrival, the thru maps the key, and the recording output stamps
// the send. Reports the 99th percentile in microseconds over 20,000 notes: once for the thru
// alone, once through the sound service's devices as a recording runs (key-state hook and
// capture on, the thru playing through the record window's key map).
#include "platform/midi/MidiPorts.h"
#include "platform/midi/MidiThruRouter.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/vrmulti/VrmConfig.h"
#include "platform/vrmulti/VrmDevices.h"
#include "platform/vrmulti/VrmMessages.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void BM_ThruLatency(benchmark::State& state)
{
    constexpr int kNotes = 20000;
    std::vector<double> latenciesUs;
    for (auto _ : state) {
        RecordingMidiOutput output(NowNs);
        output.Reserve(2 * kNotes + 16);
        MidiThruRouter thru;
        uint8_t map[128];
        for (int k = 0; k < 128; ++k)
            map[k] = uint8_t((k + 7) % 128); // a transposing key map
        thru.SetMode(3, 0, map);
        std::vector<int64_t> arrivals;
        arrivals.reserve(2 * kNotes);
        // The handler the input port calls on its own thread.
        MidiInputHandler handler = [&](const uint8_t* bytes, size_t count) {
            arrivals.push_back(NowNs());
            thru.Route(bytes, count, output);
        };
        std::thread input([&] {
            for (int i = 0; i < kNotes; ++i) {
                const uint8_t on[3] = {0x90, uint8_t(36 + i % 60), 100};
                const uint8_t off[3] = {0x80, uint8_t(36 + i % 60), 0};
                handler(on, 3);
                handler(off, 3);
            }
        });
        input.join();
        const auto sent = output.Messages();
        latenciesUs.clear();
        for (size_t i = 0; i < sent.size() && i < arrivals.size(); ++i)
            latenciesUs.push_back(double(sent[i].timeNs - arrivals[i]) / 1000.0);
    }
    std::sort(latenciesUs.begin(), latenciesUs.end());
    state.counters["p99_us"] = latenciesUs.empty() ? 0 : latenciesUs[latenciesUs.size() * 99 / 100];
    state.counters["max_us"] = latenciesUs.empty() ? 0 : latenciesUs.back();
}
BENCHMARK(BM_ThruLatency)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ThruLatencyThroughService(benchmark::State& state)
{
    constexpr int kNotes = 20000;
    std::vector<double> latenciesUs;
    for (auto _ : state) {
        VrmConfig config;
        config.liveAudio = false;
        config.soundFont = "/nonexistent.sf2";
        // What the service would post to the record window (the key states) is dropped here.
        VrmDevices devices(config, [](int, uint64_t, uint32_t, uint64_t, int64_t, std::vector<uint8_t>) {});
        auto owned = std::make_unique<RecordingMidiOutput>(NowNs);
        RecordingMidiOutput& output = *owned;
        output.Reserve(2 * kNotes + 64);
        devices.SetOutputOpener([&owned](uint32_t) { return std::unique_ptr<MidiOutput>(std::move(owned)); });
        devices.SetMidiOut(VRM_SOFT_SYNTH, 0, 0);
        uint8_t map[128];
        for (int k = 0; k < 128; ++k)
            map[k] = uint8_t((k + 7) % 128);
        devices.SetThruMode(1, 3, 0, 0, map);
        devices.SetMidiHook(1, 0x100, 0xC0000000u); // note-on and note-off, as the record window asks
        devices.StartRecord(1, 0x100);
        output.Clear();
        std::vector<int64_t> arrivals;
        arrivals.reserve(2 * kNotes);
        std::thread input([&] {
            for (int i = 0; i < kNotes; ++i) {
                const uint8_t on[3] = {0x90, uint8_t(36 + i % 60), 100};
                const uint8_t off[3] = {0x80, uint8_t(36 + i % 60), 0};
                arrivals.push_back(NowNs());
                devices.Input(on, 3);
                arrivals.push_back(NowNs());
                devices.Input(off, 3);
            }
        });
        input.join();
        const auto sent = output.Messages();
        latenciesUs.clear();
        for (size_t i = 0; i < sent.size() && i < arrivals.size(); ++i)
            latenciesUs.push_back(double(sent[i].timeNs - arrivals[i]) / 1000.0);
        state.counters["sent"] = double(sent.size());
    }
    std::sort(latenciesUs.begin(), latenciesUs.end());
    state.counters["p99_us"] = latenciesUs.empty() ? 0 : latenciesUs[latenciesUs.size() * 99 / 100];
    state.counters["max_us"] = latenciesUs.empty() ? 0 : latenciesUs.back();
}
BENCHMARK(BM_ThruLatencyThroughService)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
