// Chords extracted from charts that another accompaniment generator rendered over its own
// grooves (tests/data/chordgen: a sample of tools/chordgen's tuning set, and charts written
// by hand in the styles that went wrong before: a jazz waltz, slash chords over a rock beat,
// altered dominants over a bossa, a 12/8 slow blues, a pop ballad of sevenths, a walking bass,
// a country waltz with the bass on one and the chord on two and three, a 6/8 ballad), read
// bar by bar as a musician reads the chord track, through the Import Midi wizard's own choices
// at a new installation's playing levels. With KES_CHORDGEN_DIR set, the whole generated corpus
// is scored and its table printed instead.
#include "GeneratedChart.h"
#include "HarmonyTuningFromEnvironment.h"

#include "music/theory/RynStandardFormulas.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class GeneratedChartAccuracy : public ::testing::Test {
protected:
    void SetUp() override
    {
        RynSetStandardFormulaTables(
            RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT, g_rynStandardScales);
        // A new installation's chord types at Intermediate and at Beginner.
        m_intermediate.Init(1, 2);
        UseHarmonyTuningFromEnvironment();
        m_beginner.Init(1, 1);
    }

    static std::string Folder() { return std::string(KES_TEST_DATA) + "/chordgen"; }

    CRynFormulaSettings m_intermediate;
    CRynFormulaSettings m_beginner;
};

TEST_F(GeneratedChartAccuracy, WizardReadsEachBarAsTheChartWritesIt)
{
    // The least share of bars right at Intermediate and at Beginner.
    struct Floor {
        const char* chart;
        int intermediate;
        int beginner;
    };
    const Floor floors[] = {
        { "jazzwaltz", 100, 100 },
        { "rockslash", 93, 93 },
        { "bossaaltered", 100, 100 },
        { "slowblues128", 100, 100 },
        { "popballad", 100, 100 },
        { "walkingbass", 100, 93 },
        { "countrywaltz", 100, 100 },
        { "ballad68", 100, 100 },
        // A country waltz whose D seven sus four over A (G, A and C struck) leads to G: the notes
        // fit A minor seven as well, what follows names it.
        { "tune0001", 70, 70 },
        { "tune0002", 90, 90 },
        { "tune0004", 88, 88 },
        { "tune0005", 100, 100 },
        // Six eight swing comping, chords changing on the bar's second beat, pushed ahead of it.
        { "tune0008", 88, 94 },
        // Its first bar's second chord is struck a little before the half bar.
        { "tune0006", 69, 84 },
        { "tune0013", 100, 100 },
        { "tune0018", 92, 100 },
        // Its chords are pushed half a beat ahead of the bar line; its first, B flat six, has
        // the notes of G minor seven and is read as that twin.
        { "tune0019", 91, 91 },
        { "tune0026", 92, 92 },
        // Six eight blues in root and fifth, chords changing on the bar's second beat.
        { "tune0049", 86, 86 },
        { "tune0025", 90, 90 },
        // Two-note chords, root and fifth, over a bass on the root.
        { "tune0078", 93, 93 },
        // A lone arpeggio in eighths under the middle of the keyboard.
        { "tune0156", 93, 93 },
        // A 6/8 march: the bass alone on the downbeat, the chord struck on the second beat and
        // ringing on over the next bar line.
        { "tune0027", 84, 84 },
        // A country waltz over a walk: the bass alone on one, the chord strummed on two and
        // three, the last strum ringing on over the next bar line.
        { "tune0194", 92, 92 },
        // A 2/4 march whose bass plays a major seventh's own seventh under it.
        { "tune0119", 96, 96 },
        // 6/8 swing: minor sevenths struck over their third, the bass staying on it.
        { "tune0245", 100, 69 },
        // A French waltz with no bass line: the left hand's lone note in octaves on one, then
        // its chords on two and three (G over B).
        { "tune0418", 100, 83 },
        // Afro-Cuban 6/8: the bass plays a figure on the chord's third (B, F sharp, D, B).
        { "tune0367", 100, 100 },
        // A boogie shuffle whose two bass lines leap off the chord's third and back to it.
        { "tune0448", 93, 93 },
        // A 12/8 ballad whose walk comes in now and then beside its bass figure: both are the bass.
        { "tune0447", 100, 94 },
        // A Charleston over a walk whose guitar strikes D minor without its seventh: the walk's
        // passing C is no seventh of the chord. Its guitar strikes C, E and G over the walk's A:
        // the walk passes the sixth of C, no A minor seven.
        { "tune0369", 100, 100 },
        // Two waltzes of a bar that changes on its third beat to the chord that leads on: C minor
        // seven, then F seven flat nine before B flat; C seven, then E diminished seven before F.
        { "tune0203", 100, 100 },
        { "tune0238", 100, 100 },
        // A 12/8 ballad: B flat minor seven over D flat, the walk's D flat held over the bar line
        // above the bass's D flat, then F. A leap down from the third in a bar that counts in
        // threes names no walk passing through it: the chord stays over D flat.
        { "tune0346", 92, 92 },
    };
    const bool print = std::getenv("KES_CHORD_MISSES") != nullptr;
    for (const Floor& floor : floors) {
        for (const auto& [formulas, least] :
            { std::pair<const CRynFormulaSettings&, int> { m_intermediate, floor.intermediate },
                std::pair<const CRynFormulaSettings&, int> { m_beginner, floor.beginner } }) {
            SCOPED_TRACE(std::string(floor.chart) + (formulas.GetLevel() <= 1 ? ", beginner" : ", intermediate"));
            std::string cells;
            const generated_chart::BarScore score = generated_chart::RunChart(
                Folder(), floor.chart, chord_chart::Input::Wizard, formulas, nullptr, &cells);
            ASSERT_GT(score.total, 0);
            const int percent = score.right * 100 / score.total;
            if (print)
                std::printf("%-14s %d%%\n%s", floor.chart, percent, score.misses.c_str());
            EXPECT_GE(percent, least) << score.misses << cells;
            // No cell is a bare list of notes: every chord the charts write has a type at both
            // levels that names it.
            EXPECT_EQ(cells.find(" ="), std::string::npos) << cells;
        }
    }
}

TEST_F(GeneratedChartAccuracy, EveryBassLineGoesToTheBassTrack)
{
    // The grooves play a walking bass, a bass that comes in now and then, or both; the wizard
    // sends every one of them to the Bass track, none to a Melody track, so that the Bass
    // track plays them and guides the chords' bass.
    const std::vector<RynImportDestination> destinations = chord_chart::SongDestinations();
    uint32_t bassTrack = 0;
    int lowest = 128;
    for (const RynImportDestination& destination : destinations) {
        if ((destination.key >> 8) == 4 && destination.middlePitch < lowest) {
            lowest = destination.middlePitch;
            bassTrack = destination.key;
        }
    }
    ASSERT_LT(lowest, 60) << "the new song has a Bass track";
    for (const char* chart : { "tune0025", "walkingbass", "countrywaltz", "tune0001" }) {
        SCOPED_TRACE(chart);
        chord_chart::Import import;
        std::string error;
        ASSERT_TRUE(chord_chart::ImportFile(Folder() + "/" + chart + ".mid", import, error, true)) << error;
        const std::vector<uint32_t> values = RynAutoselectDestinations(*import.section, destinations);
        int bassLines = 0;
        for (int t = 0; t < import.section->GetTrackCount() && size_t(t) < import.averagePitch.size(); ++t) {
            if ((import.section->GetTrackId(t) >> 8) != 4 || import.averagePitch[size_t(t)] >= 48)
                continue;
            ++bassLines;
            EXPECT_EQ(values[size_t(t)], bassTrack) << "track " << t;
        }
        EXPECT_GE(bassLines, 1);
    }
}

TEST_F(GeneratedChartAccuracy, AnArpeggioInTheBassRegisterFeedsTheChords)
{
    // The groove's only line is an arpeggio that leaps through each chord in eighths, low
    // enough to be the lowest line of the file: it is harmony, not a bass, and goes to the
    // Rhythm track that the chords are extracted from.
    const std::vector<RynImportDestination> destinations = chord_chart::SongDestinations();
    chord_chart::Import import;
    std::string error;
    ASSERT_TRUE(chord_chart::ImportFile(Folder() + "/tune0156.mid", import, error, true)) << error;
    const std::vector<uint32_t> values = RynAutoselectDestinations(*import.section, destinations);
    int lines = 0;
    for (int t = 0; t < import.section->GetTrackCount() && size_t(t) < values.size(); ++t) {
        if ((import.section->GetTrackId(t) >> 8) != 4)
            continue;
        ++lines;
        EXPECT_EQ((values[size_t(t)] & 0xFFFF) >> 8, 2u) << "track " << t;
    }
    EXPECT_EQ(lines, 1);
}

TEST_F(GeneratedChartAccuracy, WholeCorpusTable)
{
    const char* folder = std::getenv("KES_CHORDGEN_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "KES_CHORDGEN_DIR names the folder tools/chordgen rendered";
    // KES_CHORD_ONLY and KES_CHORD_RUNS narrow it as they narrow the benchmark.
    const char* only = std::getenv("KES_CHORD_ONLY");
    const char* runs = std::getenv("KES_CHORD_RUNS");
    std::printf("%s",
        generated_chart::CorpusTable(folder, std::getenv("KES_CHORD_MISSES") != nullptr, nullptr, nullptr,
            only != nullptr ? only : "", runs != nullptr ? size_t(std::atoi(runs)) : 4)
            .c_str());
}

} // namespace
