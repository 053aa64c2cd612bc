#include "tools/songgen/SongChart.h"

#include <gtest/gtest.h>

namespace {

using songgen::ParseSongChart;
using songgen::SongChart;

// Six lines of headings, then the bars under test.
std::string Chart(std::string_view bars)
{
    std::string text = "Title: T\nMusic: M\nArranger: A\nCopyright: 2026 C\nMeter: 3/4\nStyle: Waltz 1\n";
    text.append(bars);
    return text;
}

TEST(SongChartTest, ReadsBarsWithChordsMelodyLyricsMarkersAndTempo)
{
    const std::string text = Chart("Key: Em\nTempo: 90\n"
        "@ Intro -\n"
        "Em | rh. \n"
        "@ Verse A\n"
        "Em . D | >e5q f#5e g5e a5q~ | Sing a _ song\n"
        "! tempo ~80\n"
        "! style Waltz 2\n"
        "! band -4\n"
        "C/E | a5h rq\n");
    SongChart chart;
    std::string error;
    ASSERT_TRUE(ParseSongChart(text, chart, error)) << error;
    EXPECT_EQ(chart.bars, 3);
    // Three quarters of 144 ticks each; the positions below are built from these.
    EXPECT_EQ(chart.BarTicks(), 432);
    EXPECT_EQ(chart.key, 0x0008) << "E minor has the key signature of G major";
    ASSERT_EQ(chart.chords[1].size(), 2u);
    EXPECT_EQ(chart.chords[1][1].name, "D");
    // The dot holds a slot without adding a chord, so the bar has two chords in three slots of 144
    // ticks, and D starts with the third: 432 + 2 * 144.
    EXPECT_EQ(chart.chords[1][1].tick, 432 + 288);
    // The tied a5 sounds through the next bar's half note: three notes attack in bar 2.
    ASSERT_EQ(chart.melody.size(), 4u);
    // Pitches are MIDI numbers: e5 is 12 * 6 + 4, and a5 five semitones higher is 81.
    EXPECT_EQ(chart.melody[0].pitch, 76);
    EXPECT_EQ(chart.melody[0].velocity, 104) << "an accent";
    EXPECT_EQ(chart.melody[3].pitch, 81);
    EXPECT_EQ(chart.melody[3].duration, 144 + 288);
    // "_" leaves a note without a syllable: "song" lands on the tied a5.
    ASSERT_EQ(chart.lyricLines.size(), 3u);
    EXPECT_EQ(chart.lyricLines[1].text, "a");
    EXPECT_EQ(chart.lyricLines[2].tick, 432 + 288);
    // The syllable lasts as long as its tied note, 144 + 288.
    EXPECT_EQ(chart.lyricLines[2].duration, 432);
    ASSERT_EQ(chart.markers.size(), 2u);
    EXPECT_EQ(chart.markers[1].bar, 1);
    EXPECT_EQ(chart.markers[1].substyle, 1);
    // The tempo heading adds no entry here; only the change before the third bar does.
    ASSERT_EQ(chart.tempos.size(), 1u);
    EXPECT_TRUE(chart.tempos[0].ramp);
    EXPECT_EQ(chart.tempos[0].bar, 2);
    ASSERT_EQ(chart.styles.size(), 2u);
    EXPECT_EQ(chart.styles[1].name, "Waltz 2");
    EXPECT_EQ(chart.styles[1].bar, 2);
    // Entry 0 comes from the style heading. The band level goes to the style change at its own bar
    // and leaves the earlier entry at 0.
    EXPECT_EQ(chart.styles[1].bandDb, -4);
    EXPECT_EQ(chart.styles[0].bandDb, 0);
}

// A mistake in a chart names its line, so that the build says where to look.
TEST(SongChartTest, MistakesNameTheirLine)
{
    const struct {
        const char* bars;
        const char* message;
    } kCases[] = {
        {"C | e5q e5q\n", "line 7: the melody lasts 288 ticks, the bar 432"},
        {"C | e5q e5q e5q e5q\n", "line 7: the melody lasts 576 ticks"},
        {"C | e5x e5h\n", "line 7: \"e5x\" has no duration"},
        {"C | h5q rh\n", "line 7: \"h5q\" is not a note"},
        {"C | e5q rh | one two\n", "line 7: the bar has 2 syllables for 1 notes"},
        {"C D E F G | rh.\n", "line 7: the bar cannot be divided into 5 equal chord slots"},
        {"@ Verse Q\nC\n", "line 7: a marker ends with its substyle"},
        {"C | e5h.~\nC | f5h.\n", "line 8: \"f5h.\" is tied from another pitch"},
        {"Tempi: 90\n", "line 7: unknown heading"},
        {"Copyright: Words and music (c) 2026 by somebody with a long name\n", "line 7: the copyright credit has more"},
        {"Copyright: (c) 2026 Somebody\n", "line 7: the copyright credit begins with its year"},
        {"! band -3\nC\n", "line 7: a band level goes with a style change at its bar"},
        {"! style Pop 2\nC\n! band -3\nC\n", "line 9: a band level goes with a style change at its bar"},
        {"! style Pop 2\n! band 9\nC\n", "line 8: the band's level must be -12 to +6 dB"},
    };
    for (const auto& c : kCases) {
        SongChart chart;
        std::string error;
        EXPECT_FALSE(ParseSongChart(Chart(c.bars), chart, error)) << c.bars;
        // rfind at position 0 tests for a prefix, so a message may go on after the expected words,
        // but its line number must match.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.bars << " gave: " << error;
    }
    SongChart chart;
    std::string error;
    EXPECT_FALSE(ParseSongChart("Title: T\nStyle: Pop 1\n", chart, error));
    EXPECT_NE(error.find("no bars"), std::string::npos);
}

} // namespace
