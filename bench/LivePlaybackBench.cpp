// Live playback on a busy machine: a dense band plays (60 seconds, or KES_LIVE_SECONDS) through
// the sound service (the program's own, started for the benchmark) and its software
// synthesizer into the desktop's sound server, while the server records the synthesizer's own
// stream; every run of exact silence over 5 ms inside the music is a drop-out. A sine that
// pacat plays into the same sink meanwhile is recorded and counted the same way, as the
// figure of a player with an ordinary buffer. Then the service sits stopped and its processor
// time is read from /proc.
//
// bench/dropouts.sh sets the sound server, the sine and the load up and runs this; by hand:
//   pulseaudio --start; pactl load-module module-null-sink sink_name=bench
//   pactl set-default-sink bench; stress-ng --cpu $(nproc) &
//   build/release/bench/bench_LivePlaybackBench
#include "bench/BandSong.h"
#include "platform/vrmulti/VrmMessages.h"
#include "platform/vrmulti/Vrmulti.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kRate = 44100;

// 4/4 at 120 beats per minute: two seconds a bar.
int Bars()
{
    const char* seconds = std::getenv("KES_LIVE_SECONDS");
    const int value = seconds != nullptr ? std::atoi(seconds) : 60;
    return std::max(1, value / 2);
}

constexpr int kGapFrames = kRate * 5 / 1000;

// User and system time of a process, in seconds, from /proc.
double ProcessSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(file, text);
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // Fields 14 and 15 of the line, counted from the state after the name.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

pid_t Spawn(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

// The sound server's number of the playing stream of the application named, -1 when none.
int FindSinkInput(const std::string& application)
{
    FILE* list = popen("pactl list sink-inputs 2>/dev/null", "r");
    if (list == nullptr)
        return -1;
    int index = -1, found = -1;
    char line[1024];
    while (found < 0 && fgets(line, sizeof line, list) != nullptr) {
        const std::string text(line);
        if (text.rfind("Sink Input #", 0) == 0)
            index = std::atoi(text.c_str() + 12);
        else if (text.find("application.name = \"" + application + "\"") != std::string::npos)
            found = index;
    }
    pclose(list);
    return found;
}

pid_t RecordStream(int sinkInput, const std::string& path)
{
    return Spawn({"parec", "--monitor-stream=" + std::to_string(sinkInput), "--format=s16le", "--rate=44100",
                  "--channels=2", "--raw", path});
}

// Runs of exact silence between the first and the last sound of the recording.
void CountGaps(const std::string& path, int& gaps, double& longestMs)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t pair[2];
    while (file.read(reinterpret_cast<char*>(pair), sizeof pair))
        samples.push_back(pair[0] != 0 || pair[1] != 0 ? 1 : 0);
    size_t first = 0, last = samples.size();
    while (first < last && samples[first] == 0)
        ++first;
    while (last > first && samples[last - 1] == 0)
        --last;
    gaps = 0;
    longestMs = 0;
    size_t run = 0;
    for (size_t i = first; i < last; ++i) {
        if (samples[i] == 0) {
            ++run;
            continue;
        }
        if (run > size_t(kGapFrames))
            ++gaps;
        longestMs = std::max(longestMs, double(run) * 1000.0 / kRate);
        run = 0;
    }
}

void BM_LivePlayback60s(benchmark::State& state)
{
    const bandsong::Band band = bandsong::MakeBand(Bars(), false);
    const VrmStreamJob job = bandsong::MakeStream(band);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kes-live-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const std::string raw = (folder / "synth.raw").string();
    const std::string sineRaw = (folder / "sine.raw").string();
    for (auto _ : state) {
        const pid_t service = Spawn({KES_SOUND_SERVICE, "--folder", folder.string()});
        VrmConfig config;
        config.runtimeFolder = folder.string();
        config.servicePath = KES_SOUND_SERVICE;
        Vrm_Configure(config);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (service == 0 || Vrm_RegisterAppProcess() == 0 || Vrm_SetMidiOut(VRM_SOFT_SYNTH, 0, 0) != 0) {
            state.SkipWithError("the sound service did not start");
            return;
        }
        Vrm_RegisterAppMainWnd(1);
        Vrm_StartStream(1, job.ticksPerQuarter, job.tempo, job.masterVolume, job.reverb, job.first.data(),
                        uint32_t(job.first.size() * 4), nullptr, 0, 0);
        // The SoundFont loads first; the stream waits for it. The synthesizer's stream (our own,
        // or the synthesizer library's) is recorded alone, and so is the sine beside it.
        int synth = -1;
        for (int i = 0; i < 100 && synth < 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            synth = FindSinkInput("Kestrova");
            if (synth < 0)
                synth = FindSinkInput("FluidSynth");
        }
        const int sine = FindSinkInput("pacat");
        const pid_t recorder = synth >= 0 ? RecordStream(synth, raw) : 0;
        const pid_t sineRecorder = sine >= 0 ? RecordStream(sine, sineRaw) : 0;
        if (recorder == 0) {
            state.SkipWithError("the synthesizer's stream could not be recorded");
            return;
        }
        while (Vrm_IsStreamActive(0))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (const pid_t pid : {recorder, sineRecorder}) {
            if (pid != 0) {
                kill(pid, SIGINT);
                waitpid(pid, nullptr, 0);
            }
        }
        int gaps = 0;
        double longest = 0;
        CountGaps(raw, gaps, longest);
        state.counters["gaps_over_5ms"] = gaps;
        state.counters["longest_silence_ms"] = longest;
        if (sineRecorder != 0) {
            CountGaps(sineRaw, gaps, longest);
            state.counters["sine_gaps_over_5ms"] = gaps;
            state.counters["sine_longest_silence_ms"] = longest;
        }

        // Stopped: once the last note has died away the service lets the sound device go.
        std::this_thread::sleep_for(std::chrono::seconds(8));
        const double before = ProcessSeconds(service);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(20));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["idle_cpu_percent"] = (ProcessSeconds(service) - before) / wall * 100.0;
        Vrm_UnregisterAppProcess();
        Vrm_Configure(VrmConfig{});
        waitpid(service, nullptr, 0);
    }
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_LivePlayback60s)->Iterations(1)->Unit(benchmark::kSecond);
