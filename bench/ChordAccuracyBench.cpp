// How well chord extraction finds the chords of charts that another accompaniment
// generator rendered (tests/data/chords): one row per chart and input (bass as guide, all
// tracks and the Import Midi wizard's own choices at a new installation's Intermediate level,
// and the wizard's choices at its Beginner level, "wizard-beginner", which names major and
// minor chords alone), the share of the
// chart's chords whose root and family come out right ("right%"; at the first level the
// family reduced to major or minor), and the time of the import and extraction. With KES_CHORD_SLOTS set in the environment every chart slot is
// printed to the error output, the chord the chart asks for beside the one extracted.
#include "../tests/music/exchange/ChordChart.h"

#include "music/events/SegmentEventKinds.h"
#include "music/theory/RynStandardFormulas.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

void BM_ChordChart(benchmark::State& state, const std::string& chart, chord_chart::Input input, uint16_t level)
{
    static const bool registered = [] {
        RegisterSegmentEventKinds();
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        return true;
    }();
    (void)registered;
    CRynFormulaSettings formulas;
    formulas.Init(1, level);
    chord_chart::Score score;
    for (auto _ : state)
        score = chord_chart::RunChart(KES_TEST_DATA, chart, input, formulas);
    // Benchmark runs a case more than once; its slots are printed the first time.
    static std::set<std::string> printed;
    const std::string mode = std::string(chord_chart::InputName(input)) + (level <= 1 ? "-beginner" : "");
    if (std::getenv("KES_CHORD_SLOTS") != nullptr && printed.insert(chart + mode).second)
        std::fprintf(stderr, "%s, %s:\n%s", chart.c_str(), mode.c_str(), score.slots.c_str());
    state.counters["chords"] = score.total;
    state.counters["right"] = score.right;
    state.counters["right%"] = score.total != 0 ? 100.0 * score.right / score.total : 0;
}

const bool g_charts = [] {
    for (const char* chart : chord_chart::kCharts) {
        for (const chord_chart::Input input :
             {chord_chart::Input::BassGuide, chord_chart::Input::AllTracks, chord_chart::Input::Wizard}) {
            benchmark::RegisterBenchmark((std::string("ChordChart/") + chart + "/" + chord_chart::InputName(input)).c_str(),
                                         BM_ChordChart, std::string(chart), input, uint16_t(2))
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark((std::string("ChordChart/") + chart + "/wizard-beginner").c_str(), BM_ChordChart,
                                     std::string(chart), chord_chart::Input::Wizard, uint16_t(1))
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
