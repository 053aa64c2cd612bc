// How closely the stream player keeps to the clock while the program's main thread is busy:
// a stream of one event every millisecond for two seconds, each event's send time measured
// against the time it was due.
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/vrmulti/VrmMessages.h"
#include "platform/vrmulti/VrmPlayerThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

struct Done : VrmPlayerListener {
    std::atomic<bool> ended{false};
    void OnStreamMessage(uint32_t message, uint32_t, uint32_t) override
    {
        if (message == VRM_STREAM_ENDED)
            ended = true;
    }
};

void BM_PlayerTimingWhileBusy(benchmark::State& state)
{
    constexpr int kEvents = 2000;
    std::vector<double> errorsUs;
    for (auto _ : state) {
        RecordingMidiOutput output([] { return VrmPlayerThread::NowNs(); });
        output.Reserve(kEvents + 64);
        Done done;
        VrmPlayerThread player(done);
        player.SetOutput(&output);
        // 60.0 beats per minute at 1000 ticks per quarter: one tick is one millisecond.
        VrmStreamJob job;
        job.ticksPerQuarter = 1000;
        job.tempo = 600;
        for (int i = 0; i < kEvents; ++i) {
            job.first.push_back(i == 0 ? 0 : 1);
            job.first.push_back(0x00400090u | uint32_t(i % 128) << 8);
        }
        const int64_t start = VrmPlayerThread::NowNs();
        player.Start(std::move(job));
        // The main thread computes while the stream plays.
        double sink = 0;
        while (!done.ended)
            for (int i = 1; i < 10000; ++i)
                sink += std::sqrt(double(i));
        benchmark::DoNotOptimize(sink);
        const auto sent = output.Messages();
        for (size_t i = 0; i < sent.size(); ++i)
            errorsUs.push_back(double(sent[i].timeNs - (start + int64_t(i) * 1000000)) / 1000.0);
    }
    std::sort(errorsUs.begin(), errorsUs.end());
    auto at = [&](double q) { return errorsUs[std::min(errorsUs.size() - 1, size_t(q * double(errorsUs.size())))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = errorsUs.back();
    state.counters["events"] = double(errorsUs.size());
}

} // namespace

BENCHMARK(BM_PlayerTimingWhileBusy)->Iterations(3)->Unit(benchmark::kMillisecond);
