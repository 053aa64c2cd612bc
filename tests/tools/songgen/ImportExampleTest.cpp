// The import wizard's example: a format-1 file of a few tracks that imports, with chord
// extraction, into the chords it was written with, bar by bar.
#include "tests/music/exchange/ChordChart.h"
#include "tools/songgen/ChordNames.h"
#include "tools/songgen/SongChart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps the MIDI bytes as they are. A file that cannot be opened gives an empty
// string, which the size check on the MIDI bytes below catches.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ImportExample, ExtractsTheChordsItWasWrittenWithBarByBar)
{
    songgen::SongChart chart;
    std::string error;
    ASSERT_TRUE(songgen::ParseSongChart(ReadText(KES_IMPORT_CHART), chart, error)) << error;
    const std::string bytes = ReadText(KES_IMPORT_EXAMPLE);
    // A MIDI header chunk is 14 bytes long. Bytes 9 and 11, read below, are the low bytes of the
    // big-endian format and track count.
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(bytes.substr(0, 4), "MThd");
    EXPECT_EQ(bytes[9], 1) << "format 1";
    EXPECT_GE(bytes[11], 4) << "a conductor track and at least melody, bass, piano and drums";

    chord_chart::Import import;
    ASSERT_TRUE(chord_chart::ImportFile(KES_IMPORT_EXAMPLE, import, error)) << error;
    // The wizard's tracks: melody, bass, piano and drums.
    EXPECT_EQ(import.noteCount.size(), 4u);
    const CRynFormulaSettings& types = songgen::ChordTypes();
    chord_chart::Extract(import, chord_chart::Input::BassGuide, types);
    const CRynSection& section = *import.extracted;
    ASSERT_EQ(section.GetBarArray().GetCount(), chart.bars);
    const int track = section.FindTrack(0x01FF);
    ASSERT_NE(track, KEP_NONE);
    const CRynSegmentArray& chords = *section.GetTrackArray(track);
    // The length of the first bar serves for every bar, so the example must keep one meter
    // throughout.
    const int32_t barTicks = section.GetBarArray().GetLength(0);
    std::string want;
    std::string got;
    for (int bar = 0; bar < chart.bars; ++bar) {
        const std::vector<songgen::ChartChord>& written = chart.chords[size_t(bar)];
        for (size_t i = 0; i < written.size(); ++i) {
            // The chord sounding over most of the written chord's time.
            const int32_t from = bar * barTicks + int32_t(i) * barTicks / int32_t(written.size());
            // Each written chord gets an equal share of its bar: with 480 ticks and two chords,
            // the second one in bar index 1 goes from 720 to 960.
            const int32_t to = from + barTicks / int32_t(written.size());
            uint32_t best = 0;
            int32_t bestOverlap = 0;
            for (int c = 0; c < chords.GetCount(); ++c) {
                // Zero or negative when the two spans do not meet, and such a chord never replaces
                // best. On a tie the earlier chord stays.
                const int32_t overlap = std::min(to, chords.GetStart(c) + chords.GetLength(c)) - std::max(from, chords.GetStart(c));
                if (overlap > bestOverlap) {
                    bestOverlap = overlap;
                    best = chords.GetAt(c)->GetPattern();
                }
            }
            songgen::ChordTones tones;
            ASSERT_TRUE(songgen::ChordTonesOf(written[i].name, tones));
            // Both sides go through the same formatter, so a chord compares by its pattern and not
            // by how the chart spells it.
            want += std::to_string(bar + 1) + ":" + types.FormatChordSymbol(tones.pattern, 4256, true) + " ";
            got += std::to_string(bar + 1) + ":" + (best != 0 ? types.FormatChordSymbol(best, 4256, true) : "-") + " ";
        }
    }
    EXPECT_EQ(got, want);
}

} // namespace
