// Chord extraction over the generated chord charts (tools/chordgen): the share of bars read
// right as a musician reads them (tests/music/exchange/GeneratedChart.h), for the tuning set
// and the held-out set apart, per meter and per groove family, with the Import Midi wizard's
// own choices at a new installation's Intermediate and Beginner levels, and with the bass as
// guide and with every track at Intermediate. The corpus folder holds both sets:
//   python3 tools/chordgen/chordgen.py --set tune --count 160 --out DIR
//   python3 tools/chordgen/chordgen.py --set held --count 160 --out DIR
// (DIR is KES_CHORDGEN_DIR, by default chordgen in the build folder). Beside each share of
// bars right, "u" is the share of bars with a chord change no listener can hear (nothing that
// tells the chord from the one before is struck under it): misses beyond any reader.
// KES_CHORD_MISSES=1 prints each wrong bar, the chart's chords beside the cells; KES_CHORD_ONLY=tune scores only
// the charts whose names begin so, and KES_CHORD_RUNS=N only the first N ways in.
// KES_CHORD_TUNING=FILE reads with the numbers of FILE ("name value" lines, the members of
// ImportHarmonyTuning) in place of the program's own (tools/chordfit searches them).
#include "../tests/music/exchange/GeneratedChart.h"

#include "music/events/SegmentEventKinds.h"
#include "music/exchange/ImportHarmonyTuning.h"
#include "music/theory/RynStandardFormulas.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void BM_ChordCorpus(benchmark::State& state)
{
    RegisterSegmentEventKinds();
    RynSetStandardFormulaTables(
        RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT, g_rynStandardScales);
    if (const char* file = std::getenv("KES_CHORD_TUNING")) {
        std::ifstream stream(file);
        std::stringstream text;
        text << stream.rdbuf();
        std::string error;
        if (!stream || !SetImportHarmonyTuning(text.str(), &error)) {
            state.SkipWithError(("cannot use the numbers of " + std::string(file) + ": " + error).c_str());
            return;
        }
    }
    const char* env = std::getenv("KES_CHORDGEN_DIR");
    const std::string folder = env != nullptr ? env : KES_CHORDGEN_DIR;
    std::string table;
    double held = 0;
    int charts = 0;
    const char* only = std::getenv("KES_CHORD_ONLY");
    const char* runs = std::getenv("KES_CHORD_RUNS");
    for (auto _ : state)
        table = generated_chart::CorpusTable(folder, std::getenv("KES_CHORD_MISSES") != nullptr, &held, &charts,
            only != nullptr ? only : "", runs != nullptr ? size_t(std::atoi(runs)) : 4);
    if (charts == 0) {
        state.SkipWithError(("no charts in " + folder + ": run tools/chordgen/chordgen.py").c_str());
        return;
    }
    std::printf("\n%s\n", table.c_str());
    state.counters["held%"] = held;
    state.counters["charts"] = charts;
}

BENCHMARK(BM_ChordCorpus)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
