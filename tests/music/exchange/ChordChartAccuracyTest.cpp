// Chords extracted from MIDI files that another accompaniment generator rendered from
// charts of known chords: pop, ballads with two chords in a bar and in a 12/8 feel, jazz with
// sevenths and slash chords, a waltz, blues in major and minor over a walking bass at three
// tempos, a bossa nova and a country two-step, and one chart of sevenths and a first
// inversion after two silent bars in 4/4, 3/4 and 12/8 grooves with and without an arpeggio
// or a walking bass; the wizard's choices also at a newcomer's playing level.
// bench_ChordAccuracyBench prints the table.
#include "ChordChart.h"
#include "HarmonyTuningFromEnvironment.h"

#include "music/theory/RynStandardFormulas.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class ChordChartAccuracy : public ::testing::Test {
protected:
    void SetUp() override
    {
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        m_formulas.Init(1, 3);
        UseHarmonyTuningFromEnvironment();
        // A newcomer's playing level, which offers major and minor chords alone.
        m_beginner.Init(1, 1);
    }

    CRynFormulaSettings m_formulas;
    CRynFormulaSettings m_beginner;
};

TEST_F(ChordChartAccuracy, ChordsHeldOverFromTheSlotBeforeDoNotDecideRenderedCharts)
{
    // The least share of each chart's chords whose root and family must come out right,
    // with the bass line as guide, with every track as input, and with the Import Midi
    // wizard's own choices of tracks and options; then the wizard's choices at the first
    // playing level, where the family is the major or minor chord that level can name.
    struct Floor {
        const char* chart;
        int bassGuide;
        int allTracks;
        int wizard;
        int wizardBeginner;
        // Every chord the chart writes over another bass ("C/E") is read with it under the
        // wizard's choices: the bass line plays that note there.
        bool wizardSlash;
    };
    const Floor floors[] = {
        {"pop", 100, 100, 100, 100, false},  {"ballad", 100, 100, 100, 100, false},
        {"jazz", 71, 71, 71, 80, false},  {"waltz", 100, 93, 100, 100, false},
        {"minorblues", 92, 92, 100, 100, false},  {"minorblues24", 100, 96, 100, 100, false},
        {"ballad76", 100, 100, 100, 100, false},  {"bluesslow", 100, 100, 100, 100, false},
        {"bluesfast", 100, 96, 96, 96, false},  {"bossa", 100, 100, 100, 100, false},
        {"twostep", 100, 100, 100, 100, false},  {"ballad128", 92, 84, 92, 92, false},
        {"sevens44", 100, 100, 100, 100, true},  {"sevens44arp", 100, 100, 100, 100, true},
        {"sevens44walk", 81, 81, 81, 81, false},  {"sevens34", 100, 100, 93, 93, true},
        {"sevens34arp", 100, 93, 93, 100, false},  {"sevens34walk", 93, 93, 93, 93, false},
        {"sevens128", 93, 87, 93, 93, true},  {"sevens128arp", 93, 93, 100, 100, true},
    };
    const char* only = std::getenv("KES_CHORD_CHART");
    for (const Floor& floor : floors) {
        if (only != nullptr && std::string(only) != floor.chart)
            continue;
        const struct {
            chord_chart::Input input;
            const CRynFormulaSettings& formulas;
            int least;
        } runs[] = {
            {chord_chart::Input::BassGuide, m_formulas, floor.bassGuide},
            {chord_chart::Input::AllTracks, m_formulas, floor.allTracks},
            {chord_chart::Input::Wizard, m_formulas, floor.wizard},
            {chord_chart::Input::Wizard, m_beginner, floor.wizardBeginner},
        };
        for (const auto& run : runs) {
            const chord_chart::Input input = run.input;
            const std::string name = std::string(chord_chart::InputName(input))
                                     + (run.formulas.GetLevel() <= 1 ? "-beginner" : "");
            SCOPED_TRACE(std::string(floor.chart) + ", " + name);
            std::string error;
            const chord_chart::Score score = chord_chart::RunChart(KES_TEST_DATA, floor.chart, input, run.formulas,
                                                                   &error);
            ASSERT_GT(score.total, 0) << error;
            const int least = run.least;
            // KES_CHORD_SLOTS prints each score and its misses; "2" adds the extracted cells, "3"
            // the extraction's report before them; KES_CHORD_CHART keeps to one chart.
            if (std::getenv("KES_CHORD_SLOTS") != nullptr)
                std::printf("%-14s %-17s %3d%%  slash %d/%d\n%s%s", floor.chart, name.c_str(),
                            score.Percent(), score.slashRight, score.slashTotal, score.misses.c_str(),
                            std::getenv("KES_CHORD_SLOTS")[0] >= '2' ? score.cells.c_str() : "");
            EXPECT_GE(score.Percent(), least) << score.misses << score.cells;
            if (input == chord_chart::Input::Wizard && floor.wizardSlash) {
                EXPECT_EQ(score.slashRight, score.slashTotal) << score.cells;
            }
            // Every chart chord sounds for its whole slot: none comes out without a chord.
            EXPECT_EQ(score.slots.find(" got -"), std::string::npos) << score.slots;
            // No cell is a bare list of notes without a chord, at the first level either: a
            // seventh there is named by the major or minor chord it simplifies to.
            EXPECT_EQ(score.cells.find(" ="), std::string::npos) << score.cells;
            // The charts of sevenths open with two silent bars: no chord there.
            if (std::string(floor.chart).rfind("sevens", 0) == 0) {
                EXPECT_EQ(score.cells.rfind("1+0 - ", 0), 0u) << score.cells;
            }
        }
    }
}

} // namespace
