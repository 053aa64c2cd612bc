// Chord and scale recognition speed: how many note sets per second the matcher ranks against
// every standard chord type (57) or scale type (36), as chord extraction over a song needs.
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMatcher.h"
#include "music/theory/RynPitchArray.h"
#include "music/theory/RynStandardFormulas.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Fills both sets on the first call and returns references to the same static objects afterwards.
// Both benchmarks call it before their timed loop, so the setup stays out of the figures.
const CRynFormulaSettings& StandardSet(bool chord)
{
    static CRynFormulaSettings chords, scales;
    static bool loaded = false;
    if (!loaded) {
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
            g_rynStandardScales);
        chords.Init(1, 3); // every standard type active
        scales.Init(0, 3);
        loaded = true;
    }
    return chord ? chords : scales;
}

// Note sets of n distinct pitches within two octaves, half of them real chord shapes.
std::vector<CRynPitchArray> NoteSets(int n, int count)
{
    std::mt19937 random(1234u + unsigned(n));
    // Each shape holds six offsets and the loop below reads the first n of them, so n must not
    // exceed 6.
    const std::vector<std::vector<int>> shapes = { { 0, 4, 7, 10, 14, 17 }, { 0, 3, 7, 10, 14, 21 },
        { 4, 7, 12, 14, 19, 21 }, { 0, 4, 7, 11, 14, 18 } };
    std::vector<CRynPitchArray> sets;
    for (int i = 0; i < count; ++i) {
        CRynPitchArray pitches;
        int base = 48 + int(random() % 12);
        // Even sets step through the four shapes in turn: i = 0, 2, 4, 6 take shapes 0 to 3, and i
        // = 8 starts again at shape 0.
        if (i % 2 == 0) {
            const std::vector<int>& shape = shapes[size_t(i / 2) % shapes.size()];
            for (int k = 0; k < n; ++k)
                pitches.Add(uint8_t(base + shape[size_t(k)]));
        } else {
            // A pitch already in the set is drawn again, so the set ends with exactly n different
            // pitches. This can only finish while n is at most 24, the number of pitches drawn
            // from.
            while (pitches.GetCount() < n) {
                uint8_t pitch = uint8_t(base + int(random() % 24));
                if (pitches.Find(pitch) < 0)
                    pitches.Add(pitch);
            }
        }
        sets.push_back(pitches);
    }
    return sets;
}

void MatchChords(benchmark::State& state)
{
    const CRynFormulaSettings& chords = StandardSet(true);
    std::vector<CRynPitchArray> sets = NoteSets(int(state.range(0)), 256);
    CRynMatcher matcher;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(matcher.MatchPitches(sets[i++ % sets.size()], 2, 8, 1, chords));
    }
    state.counters["matches/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Unlike the chord benchmark, this search gets pitch classes, and the GetPitchClasses call sits
// inside the timed loop, so its cost counts.
void FindScales(benchmark::State& state)
{
    const CRynFormulaSettings& scales = StandardSet(false);
    std::vector<CRynPitchArray> sets = NoteSets(int(state.range(0)), 256);
    CRynMatcher matcher;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            matcher.FindPatterns(sets[i++ % sets.size()].GetPitchClasses(), 1, 8, 7, true, scales));
    }
    state.counters["matches/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// The set size, 3 to 6, reaches the function as state.range(0).
BENCHMARK(MatchChords)->DenseRange(3, 6);
BENCHMARK(FindScales)->DenseRange(3, 6);
