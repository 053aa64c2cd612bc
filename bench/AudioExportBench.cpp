// Audio export of a 200-bar, 8-track song: rendered through the software synthesizer, brought
// to its level and written as a WAVE file (and, in a second figure, encoded to MP3), against the
// command-line synthesizer writing a WAVE file of the same MIDI file with the same SoundFont.
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "platform/core/MulDiv.h"
#include "platform/midi/SoftSynth.h"
#include "music/exchange/RynAudioCodec.h"
#include "music/songexport/RynAudioFileWriter.h"
#include "music/songexport/RynRecordingGain.h"
#include "platform/vrmulti/VrmRenderJob.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Note {
    int32_t tick;
    std::array<uint8_t, 3> bytes;
};

constexpr int kTicksPerQuarter = 480;
constexpr int kBars = 200; // 4/4 at 120 beats per minute: 400 seconds

// A band of eight tracks: drums, bass, piano chords, a string pad, a melody, a guitar, an organ
// and a second melody.
std::vector<Note> MakeSong()
{
    std::vector<Note> notes;
    auto note = [&](int32_t tick, int32_t length, uint8_t channel, uint8_t pitch, uint8_t velocity) {
        notes.push_back({tick, {uint8_t(0x90 | channel), pitch, velocity}});
        notes.push_back({tick + length, {uint8_t(0x80 | channel), pitch, 0}});
    };
    const uint8_t roots[] = {48, 53, 55, 48, 57, 53, 55, 55};
    for (int bar = 0; bar < kBars; ++bar) {
        const int32_t start = bar * 4 * kTicksPerQuarter;
        const uint8_t root = roots[bar % 8];
        for (int beat = 0; beat < 4; ++beat) {
            const int32_t t = start + beat * kTicksPerQuarter;
            note(t, 120, 9, beat % 2 ? 38 : 36, 100);
            note(t, 60, 9, 42, 70);
            note(t + 240, 60, 9, 42, 60);
            note(t, 220, 1, uint8_t(root - 12), 90);
            note(t + 240, 220, 1, uint8_t(root - 5), 80);
            note(t + 240, 200, 3, uint8_t(root + 24 + (bar + beat) % 7), 85);
        }
        for (int half = 0; half < 2; ++half)
            for (uint8_t interval : {0, 4, 7})
                note(start + half * 960, 900, 0, uint8_t(root + 12 + interval), 75);
        for (uint8_t interval : {0, 7, 12, 16})
            note(start, 1900, 2, uint8_t(root + interval), 55);
        for (int eighth = 0; eighth < 8; ++eighth)
            note(start + eighth * 240, 200, 4, uint8_t(root + 12 + (eighth % 3) * 4), 70);
        note(start, 1800, 5, uint8_t(root + 7), 50);
        note(start + 960, 900, 6, uint8_t(root + 28 - bar % 5), 80);
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.tick < b.tick; });
    return notes;
}

const std::vector<std::array<uint8_t, 2>> kPrograms = {{0xC0, 0},  {0xC1, 33}, {0xC2, 48}, {0xC3, 73},
                                                        {0xC4, 25}, {0xC5, 16}, {0xC6, 65}};

void WriteMidiFile(const std::vector<Note>& notes, const std::string& path)
{
    std::vector<uint8_t> track;
    auto delta = [&](uint32_t value) {
        uint8_t bytes[5];
        int n = 0;
        bytes[n++] = value & 0x7F;
        while (value >>= 7)
            bytes[n++] = uint8_t(0x80 | (value & 0x7F));
        while (n)
            track.push_back(bytes[--n]);
    };
    delta(0);
    track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    for (const auto& program : kPrograms) {
        delta(0);
        track.insert(track.end(), program.begin(), program.end());
    }
    int32_t last = 0;
    for (const Note& n : notes) {
        delta(uint32_t(n.tick - last));
        last = n.tick;
        track.insert(track.end(), n.bytes.begin(), n.bytes.end());
    }
    delta(0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::ofstream file(path, std::ios::binary);
    const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, kTicksPerQuarter >> 8, kTicksPerQuarter & 0xFF,
                              'M', 'T', 'r', 'k'};
    file.write(reinterpret_cast<const char*>(header), sizeof header);
    const uint32_t size = uint32_t(track.size());
    const uint8_t length[] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    file.write(reinterpret_cast<const char*>(length), 4);
    file.write(reinterpret_cast<const char*>(track.data()), std::streamsize(track.size()));
}

// The stream as the compiler hands it over: one event list merged into a stream buffer.
VrmStreamJob MakeStream(const std::vector<Note>& notes)
{
    static const bool registered = [] {
        KepRegisterMidiKinds();
        return true;
    }();
    (void)registered;
    CKepMidiTrack track;
    CKepMidiEvent event;
    for (const auto& program : kPrograms)
        track.Insert(0, event.SetProgram(program[0] & 0x0F, program[1]), false);
    for (const Note& n : notes) {
        const uint8_t channel = n.bytes[0] & 0x0F;
        track.Insert(n.tick,
                     (n.bytes[0] & 0xF0) == 0x90 ? event.SetNoteOn(channel, n.bytes[1], n.bytes[2])
                                                 : event.SetNoteOff(channel, n.bytes[1], 0),
                     false);
    }
    CKepMidiStream stream;
    stream.BuildFromTracks(1, &track, 1200, 0x3FFF, 40, kTicksPerQuarter, 0, KEP_NONE, false, 0);
    VrmStreamJob job;
    job.ticksPerQuarter = stream.GetTicksPerQuarter();
    job.tempo = stream.GetTempo();
    job.masterVolume = stream.GetMasterVolume();
    job.reverb = 0xFFFF;
    job.first.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetBufferSize() / 4);
    return job;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}


// Wall time of the command-line synthesizer rendering the file, or -1 when it is not installed.
double CommandLineRender(const std::string& midi, const std::string& wav)
{
    const char* program = "/usr/bin/fluidsynth";
    if (access(program, X_OK) != 0)
        return -1;
    std::vector<std::string> args{program, "-ni", "-q", "-F", wav, "-r", "44100", SoftSynth::DefaultSoundFont(), midi};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &files, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&files);
    return Seconds(start);
}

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
    const auto notes = MakeSong();
    const std::string folder = std::filesystem::temp_directory_path() / "kes-export-bench";
    std::filesystem::create_directories(folder);
    const std::string midi = folder + "/song.mid";
    WriteMidiFile(notes, midi);
    const VrmStreamJob job = MakeStream(notes);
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
        wav += Seconds(start);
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
        mp3 += Seconds(start);

        theirs += CommandLineRender(midi, folder + "/theirs.wav");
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
