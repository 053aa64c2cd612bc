#include "framework/foundation/KepEventArray.h"

#include "framework/foundation/KepEventKindMap.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kEvents = 1000000;

void ShareKindsOnce()
{
    static const bool shared = [] {
        KepShareEventKindMap();
        return true;
    }();
    (void)shared;
}

CKepEventKernel NoteOn()
{
    CKepEventKernel kernel;
    kernel.SetType(0x10030090);
    kernel.SetByte(1, 60);
    kernel.SetByte(2, 100);
    return kernel;
}

// One million events at ascending ticks, four per tick, as a compiled track is built.
void BM_InsertInTimeOrder(benchmark::State& state)
{
    ShareKindsOnce();
    const CKepEventKernel kernel = NoteOn();
    for (auto _ : state) {
        CKepEventArray list;
        for (int i = 0; i < kEvents; ++i)
            list.Insert(i / 4, &kernel, false);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_InsertInTimeOrder)->Unit(benchmark::kMillisecond);

// One insertion at a random tick of a list already holding a million events.
void BM_InsertIntoFullList(benchmark::State& state)
{
    ShareKindsOnce();
    const CKepEventKernel kernel = NoteOn();
    CKepEventArray list;
    for (int i = 0; i < kEvents; ++i)
        list.Insert(i / 4, &kernel, false);
    std::mt19937 random(1);
    std::uniform_int_distribution<int32_t> tick(0, kEvents / 4);
    for (auto _ : state) {
        const int index = list.Insert(tick(random), &kernel, false);
        state.PauseTiming();
        list.RemoveAt(index);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertIntoFullList)->Unit(benchmark::kMicrosecond);

// Lookups of random ticks in a list of a million events.
void BM_FindTime(benchmark::State& state)
{
    ShareKindsOnce();
    const CKepEventKernel kernel = NoteOn();
    CKepEventArray list;
    for (int i = 0; i < kEvents; ++i)
        list.Insert(i / 4, &kernel, false);
    std::mt19937 random(2);
    std::uniform_int_distribution<int32_t> tick(0, kEvents / 4);
    std::vector<int32_t> ticks(4096);
    for (int32_t& t : ticks)
        t = tick(random);
    size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.FindTime(ticks[n++ & 4095]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindTime);

// Counting the events of a bar-sized window, as drawing and rendering do.
void BM_CountRange(benchmark::State& state)
{
    ShareKindsOnce();
    const CKepEventKernel kernel = NoteOn();
    CKepEventArray list;
    for (int i = 0; i < kEvents; ++i)
        list.Insert(i / 4, &kernel, false);
    std::mt19937 random(3);
    std::uniform_int_distribution<int32_t> tick(0, kEvents / 4);
    for (auto _ : state) {
        const int32_t from = tick(random);
        benchmark::DoNotOptimize(list.CountRange(from, from + 576));
    }
}
BENCHMARK(BM_CountRange);

// Reading a million-event text, as loading a large song does.
void BM_FromText(benchmark::State& state)
{
    ShareKindsOnce();
    const CKepEventKernel kernel = NoteOn();
    std::string text;
    {
        CKepEventArray list;
        for (int i = 0; i < kEvents; ++i)
            list.Insert(i / 4, &kernel, false);
        list.ToText(text);
    }
    for (auto _ : state) {
        CKepEventArray read;
        benchmark::DoNotOptimize(read.FromText(text));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_FromText)->Unit(benchmark::kMillisecond);

// Reading a million-event text written backwards in time, as a foreign or damaged text may be.
void BM_FromTextReversed(benchmark::State& state)
{
    ShareKindsOnce();
    const CKepEventKernel kernel = NoteOn();
    std::string text;
    {
        CKepEventArray list;
        for (int i = 0; i < kEvents; ++i)
            list.Insert(i / 4, &kernel, false);
        std::vector<int> indices(static_cast<size_t>(kEvents));
        for (int i = 0; i < kEvents; ++i)
            indices[size_t(i)] = kEvents - 1 - i;
        list.ToTextOf(text, indices);
    }
    for (auto _ : state) {
        CKepEventArray read;
        benchmark::DoNotOptimize(read.FromText(text));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_FromTextReversed)->Unit(benchmark::kMillisecond);

} // namespace
