// Audio export of a 200-bar, 8-track song: rendered through the software synthesizer, brought
// to its level and written as a WAVE file (and, in a second figure, encoded to MP3), against the
// command-line synthesizer writing a WAVE file of the same MIDI file with the same SoundFont.
#include "bench/BandSong.h"
#include "music/exchange/RynAudioCodec.h"
#include "music/songexport/RynAudioFileWriter.h"
#include "music/songexport/RynRecordingGain.h"
#include "platform/midi/SoftSynth.h"
#include "platform/vrmulti/VrmRenderJob.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBars = 200; // 4/4 at 120 beats per minute: 400 seconds

// The export's own steps: render, level, write (and encode).
std::vector<int16_t> Render(const VrmStreamJob& job)
{
    VrmRenderJob render({}, SoftSynth::kSampleRate);
    render.Start(job, 0);
    while (!render.Poll().done)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return render.TakeSamples();
}

void WriteFile(const std::string& path, const std::vector<int16_t>& samples, const std::vector<uint8_t>* mp3)
{
    CRynAudioFileWriter writer;
    if (mp3 == nullptr)
        writer.OpenWave(path, samples, SoftSynth::kSampleRate, 2, 16);
    else
        writer.OpenBytes(path, *mp3, std::vector<uint8_t>(128, 0));
    int percent = 0;
    while (!writer.Step(percent)) {
    }
    writer.Close();
}

void BM_AudioExport200Bars8Tracks(benchmark::State& state)
{
    const bandsong::Band band = bandsong::MakeBand(kBars, true);
    const std::string folder = std::filesystem::temp_directory_path() / "kes-export-bench";
    std::filesystem::create_directories(folder);
    const std::string midi = folder + "/song.mid";
    bandsong::WriteMidiFile(band, midi);
    const VrmStreamJob job = bandsong::MakeStream(band);
    CRynAudioCodec codec;
    const uint32_t mp3Tag = CRynAudioCodec::kTagMpegLayer3;
    codec.Enumerate(&mp3Tag, 1);
    double wav = 0, mp3 = 0, theirs = 0, audioSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        // Like the command line, each render loads the SoundFont itself.
        auto start = std::chrono::steady_clock::now();
        std::vector<int16_t> samples = Render(job);
        RynNormalizeRecording(samples, 950000, 0, nullptr);
        WriteFile(folder + "/ours.wav", samples, nullptr);
        wav += bandsong::Seconds(start);
        audioSeconds = double(samples.size() / 2) / SoftSynth::kSampleRate;

        start = std::chrono::steady_clock::now();
        samples = Render(job);
        RynNormalizeRecording(samples, 900000, 0, nullptr);
        RynCodecChoice choice{codec.GetEntry(0).name, mp3Tag, 44100, 128 * 125, 2};
        codec.Open(samples, choice);
        int percent = 0;
        while (!codec.Convert(15, percent)) {
        }
        WriteFile(folder + "/ours.mp3", samples, codec.GetOutput());
        codec.Close();
        mp3 += bandsong::Seconds(start);

        theirs += bandsong::CommandLineRender(midi, folder + "/theirs.wav");
        ++runs;
    }
    state.counters["wav_s"] = wav / runs;
    state.counters["mp3_s"] = mp3 / runs;
    state.counters["fluidsynth_F_s"] = theirs / runs;
    state.counters["wav_ratio"] = theirs > 0 ? wav / theirs : 0;
    state.counters["mp3_extra"] = wav > 0 ? mp3 / wav - 1 : 0;
    state.counters["audio_s"] = audioSeconds;
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_AudioExport200Bars8Tracks)->Iterations(2)->Unit(benchmark::kSecond);
