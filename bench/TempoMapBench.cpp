// Tick <-> millisecond conversion on a long song with a tempo change every 8th note.
#include "framework/foundation/KepTempoArray.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Measures the tempo map in both directions and its construction. MakeMap fills a map with random
// tempos, and Probes draws positions between 0 and the map's own end, in ticks or milliseconds,
// which the conversion loops walk in turn. Fixed seeds give each run the same sequence.
constexpr int32_t kResolution = 960;

CKepTempoArray MakeMap(int points)
{
    CKepTempoArray map;
    map.Init(kResolution, 500000);
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> tempo(300000, 1200000);
    // Starts at 1 because Init already received the opening tempo. Points fall at 480, 960, 1440
    // and so on; the product is formed before halving, and 100000 * 960 still fits 32 bits.
    for (int i = 1; i < points; ++i)
        map.AddPoint(i * kResolution / 2, tempo(random));
    map.Finish(points * kResolution / 2);
    return map;
}

std::vector<int32_t> Probes(int32_t limit)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> value(0, limit);
    std::vector<int32_t> probes(4096);
    for (int32_t& probe : probes)
        probe = value(random);
    return probes;
}

void TickToMs(benchmark::State& state)
{
    const CKepTempoArray map = MakeMap(int(state.range(0)));
    const std::vector<int32_t> ticks = Probes(map.GetEndTick());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.TickToMs(ticks[i]));
        i = (i + 1) % ticks.size();
    }
}

void MsToTick(benchmark::State& state)
{
    const CKepTempoArray map = MakeMap(int(state.range(0)));
    const std::vector<int32_t> times = Probes(map.GetTotalMs());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.MsToTick(times[i]));
        i = (i + 1) % times.size();
    }
}

// The random draws are timed together with AddPoint and Finish.
void BuildAndFinish(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeMap(int(state.range(0))).GetTotalMs());
}

} // namespace

BENCHMARK(TickToMs)->Arg(100)->Arg(10000)->Arg(100000);
BENCHMARK(MsToTick)->Arg(100)->Arg(10000)->Arg(100000);
BENCHMARK(BuildAndFinish)->Arg(10000);
