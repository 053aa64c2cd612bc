// Chords extracted from MIDI files that another accompaniment generator rendered from
// charts of known chords: pop, ballads with two chords in a bar and in a 12/8 feel, jazz with
// sevenths and slash chords, a waltz, blues in major and minor over a walking bass at three
// tempos, a bossa nova and a country two-step. bench_ChordAccuracyBench prints the table.
#include "ChordChart.h"

#include "music/theory/RynStandardFormulas.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

namespace {

class ChordChartAccuracy : public ::testing::Test {
protected:
    void SetUp() override
    {
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        m_formulas.Init(1, 3);
    }

    CRynFormulaSettings m_formulas;
};

TEST_F(ChordChartAccuracy, ChordsHeldOverFromTheSlotBeforeDoNotDecideRenderedCharts)
{
    // The least share of each chart's chords whose root and family must come out right,
    // with the bass line as guide and with every track as input.
    struct Floor {
        const char* chart;
        int bassGuide;
        int allTracks;
    };
    const Floor floors[] = {
        {"pop", 100, 100},        {"ballad", 100, 100},   {"jazz", 90, 95},     {"waltz", 100, 93},
        {"minorblues", 92, 100},  {"minorblues24", 100, 96}, {"ballad76", 100, 100}, {"bluesslow", 100, 100},
        {"bluesfast", 100, 96},   {"bossa", 100, 100},    {"twostep", 100, 100}, {"ballad128", 92, 100},
    };
    for (const Floor& floor : floors) {
        for (const bool bassGuide : {true, false}) {
            SCOPED_TRACE(std::string(floor.chart) + (bassGuide ? ", bass as guide" : ", all tracks"));
            std::string error;
            const chord_chart::Score score = chord_chart::RunChart(KES_TEST_DATA, floor.chart, bassGuide, m_formulas,
                                                                   &error);
            ASSERT_GT(score.total, 0) << error;
            EXPECT_GE(score.Percent(), bassGuide ? floor.bassGuide : floor.allTracks) << score.misses;
            // Every chart chord sounds for its whole slot: none comes out without a chord.
            EXPECT_EQ(score.slots.find(" got -"), std::string::npos) << score.slots;
        }
    }
}

} // namespace
