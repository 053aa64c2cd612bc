// Offline render of a 400-second song through the software synthesizer, against the
// command-line synthesizer rendering the same notes from a MIDI file with the same SoundFont.
#include "bench/BandSong.h"
#include "platform/midi/SoftSynth.h"
#include "platform/vrmulti/VrmOfflineRender.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kBars = 200; // 4/4 at 120 beats per minute: 400 seconds

struct Quiet : VrmPlayerListener {
    void OnStreamMessage(uint32_t, uint32_t, uint32_t) override {}
};

void BM_RenderOffline400s(benchmark::State& state)
{
    const bandsong::Band band = bandsong::MakeBand(kBars, false);
    const std::string folder = std::filesystem::temp_directory_path() / "kes-render-bench";
    std::filesystem::create_directories(folder);
    const std::string midi = folder + "/song.mid";
    bandsong::WriteMidiFile(band, midi);
    const VrmStreamJob job = bandsong::MakeStream(band);
    double ours = 0, theirs = 0, audioSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        // Like the command line, each render loads the SoundFont itself.
        const auto start = std::chrono::steady_clock::now();
        auto synth = SoftSynth::OpenOffline(SoftSynth::DefaultSoundFont(), SoftSynth::kSampleRate);
        Quiet quiet;
        VrmOfflineRender render(*synth, SoftSynth::kSampleRate, quiet);
        int64_t frames = 0;
        // The samples go to a WAV file's worth of memory writes, as an export does.
        std::vector<int16_t> keep;
        keep.reserve(size_t(401 * SoftSynth::kSampleRate) * 2);
        render.Run(job, [&](const int16_t* samples, int count) {
            keep.insert(keep.end(), samples, samples + 2 * count);
            frames += count;
        });
        ours += bandsong::Seconds(start);
        audioSeconds = double(frames) / SoftSynth::kSampleRate;
        theirs += bandsong::CommandLineRender(midi, folder + "/song.wav");
        ++runs;
    }
    state.counters["render_s"] = ours / runs;
    state.counters["fluidsynth_F_s"] = theirs / runs;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["audio_s"] = audioSeconds;
    state.counters["realtime_x"] = audioSeconds / (ours / runs);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_RenderOffline400s)->Iterations(2)->Unit(benchmark::kSecond);
