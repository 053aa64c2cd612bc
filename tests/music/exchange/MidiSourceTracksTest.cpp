#include "music/exchange/MidiSourceTracks.h"

#include "framework/foundation/KepMidiEvent.h"
#include "music/exchange/RynMidiFile.h"
#include "music/exchange/RynMidiImporter.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynUndoManager.h"
#include "platform/shell/DiskFile.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// named.mid: a conductor chunk named "Evening Song" with tempo and meter, "Piano" on
// channel 1, an unnamed chunk on channel 2, "  Drums  " on channel 10, and "Strings" on
// channels 3 and 4 with a text event.
std::vector<CKepMidiTrack> ReadNamedFile(int& format)
{
    CDiskFile file;
    CRynMidiFile midi;
    std::string error;
    const std::string path = std::string(KES_TEST_DATA) + "/midi/named.mid";
    EXPECT_TRUE(file.Open(path, CDiskFile::Mode::Read));
    EXPECT_TRUE(midi.Read(file, error)) << error;
    std::vector<CKepMidiTrack> chunks(size_t(midi.CountTrackChunks()));
    midi.ReadTracks(int(chunks.size()), chunks.data(), 4256, false, nullptr, nullptr);
    format = midi.GetFormat();
    return chunks;
}

std::vector<std::string> Names(const std::vector<std::unique_ptr<MidiImportSource>>& sources)
{
    std::vector<std::string> names;
    for (const auto& source : sources)
        names.push_back(source->name);
    return names;
}

TEST(MidiSourceTracks, SourcesAndTitleCarryTheFilesOwnNames)
{
    int format = -1;
    std::vector<CKepMidiTrack> chunks = ReadNamedFile(format);
    ASSERT_EQ(chunks.size(), 5u);
    EXPECT_EQ(FindMidiFileTitle(chunks, "Control"), "Evening Song");

    std::vector<std::unique_ptr<MidiImportSource>> sources;
    BuildMidiSourceTracks(chunks, format, MidiSourceLabels(), sources);
    // A chunk without a name goes by its number; names, texts and ports alone make no row.
    EXPECT_EQ(Names(sources), (std::vector<std::string>{"Evening Song / common", "Piano / ch.01", "Track#3 / ch.02",
                                                        "Drums / ch.10", "Strings / ch.03", "Strings / ch.04"}));
    EXPECT_EQ(sources[3]->channel, 9);

    // A file of format 0 has no chunk names in its rows; channels may count from 0.
    MidiSourceLabels fromZero;
    fromZero.channelsFromOne = false;
    std::vector<CKepMidiTrack> single(1);
    chunks[3].CopyChannel(single[0], 9);
    BuildMidiSourceTracks(single, 0, fromZero, sources);
    EXPECT_EQ(Names(sources), (std::vector<std::string>{"ch.09"}));

    // The imported parts take the file's names; an unnamed chunk's part its row text.
    BuildMidiSourceTracks(chunks, format, MidiSourceLabels(), sources);
    std::vector<const MidiImportSource*> list;
    for (const auto& source : sources)
        list.push_back(source.get());
    CRynMidiImporter importer;
    importer.SetSources(list, 96, 96);
    MidiImportOptions options;
    std::string text;
    std::string copyright;
    std::string error;
    CRynSectionRefex refex;
    CRynUndoManager undo;
    CRynSection section(&refex, &undo);
    ASSERT_GE(importer.ImportIntoSection(section, text, copyright, options, error), 0) << error;
    std::vector<std::string> parts;
    for (int i = 0; i < section.GetParts().GetCount(); ++i)
        parts.push_back(section.GetParts().GetAt(i)->name);
    EXPECT_EQ(parts, (std::vector<std::string>{"Piano", "ck#3/ch.02", "Drums", "Strings", "Strings"}));
}

TEST(MidiSourceTracks, AFileWithoutASongNameHasNoTitle)
{
    CKepMidiEvent e;
    std::vector<CKepMidiTrack> chunks(1);
    chunks[0].Insert(0, e.SetText("  "), false);
    chunks[0].Insert(0, e.SetNoteOn(0, 60, 90), false);
    EXPECT_EQ(FindMidiFileTitle(chunks, "Control"), "");
    chunks[0].Insert(0, e.SetTrackName("  \t"), false);
    EXPECT_EQ(FindMidiFileTitle(chunks, "Control"), "");
    EXPECT_EQ(FindMidiFileTitle({}, "Control"), "");
    // The program's own exports name their first track after the control track, not the song.
    std::vector<CKepMidiTrack> exported(1);
    exported[0].Insert(0, e.SetTrackName("Control"), false);
    EXPECT_EQ(FindMidiFileTitle(exported, "Control"), "");
}

} // namespace

TEST(MidiSourceTracks, TextsOfAFileWrittenInUtf8BecomeProgramText)
{
    struct Case {
        const char* what;
        std::string name, lyric, marker;
        std::string wantName, wantLyric, wantMarker;
    };
    const Case cases[] = {
        {"UTF-8 file", "Chanson fran\xC3\xA7" "aise", "Caf\xC3\xA9 ", "\xE2\x80\x93 Coda",
         "Chanson fran\xE7" "aise", "Caf\xE9 ", "\x96 Coda"},
        {"Windows-1252 file", "Chanson fran\xE7" "aise", "Caf\xE9 ", "\x96 Coda",
         "Chanson fran\xE7" "aise", "Caf\xE9 ", "\x96 Coda"},
        // One text that is not UTF-8 tells the whole file is Windows-1252.
        {"mixed file", "Chanson fran\xC3\xA7" "aise", "Caf\xE9 ", "Coda",
         "Chanson fran\xC3\xA7" "aise", "Caf\xE9 ", "Coda"},
        {"plain ASCII", "Song", "la ", "Coda", "Song", "la ", "Coda"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKepMidiEvent e;
        std::vector<CKepMidiTrack> chunks(2);
        chunks[0].Insert(0, e.SetTrackName(c.name), false);
        chunks[0].Insert(96, e.SetMarker(c.marker), false);
        chunks[1].Insert(0, e.SetNoteOn(0, 60, 90), false);
        chunks[1].Insert(10, e.SetLyric(c.lyric), false);
        ReadMidiTextsAsProgramText(chunks);
        EXPECT_EQ(FindMidiFileTitle(chunks, "Control"), c.wantName);
        EXPECT_EQ(chunks[0].GetEvent(1)->GetDataString(), c.wantMarker);
        EXPECT_EQ(chunks[1].GetEvent(1)->GetDataString(), c.wantLyric);
    }
}

TEST(MidiSourceTracks, AutoselectTakesDrumsCommonPartsAndTheBusiestTracks)
{
    // channel, notes
    const std::vector<std::pair<uint8_t, int>> rows = {{128, 0}, {0, 5}, {1, 9}, {9, 20}, {2, 9}, {3, 0}, {4, 2}};
    std::vector<std::unique_ptr<MidiImportSource>> sources;
    CKepMidiEvent e;
    for (const auto& [channel, notes] : rows) {
        sources.push_back(std::make_unique<MidiImportSource>());
        sources.back()->channel = channel;
        for (int n = 0; n < notes; ++n)
            sources.back()->events.Insert(n * 10, e.SetNoteOn(channel == 128 ? 0 : channel, 60, 100), false);
    }
    struct Case {
        int quota;
        std::vector<bool> chosen;
    };
    const Case cases[] = {
        {0, {true, false, false, true, false, false, false}},
        // Equal counts: the first in list order.
        {1, {true, false, true, true, false, false, false}},
        {3, {true, true, true, true, true, false, false}},
        // A source without notes is never taken.
        {9, {true, true, true, true, true, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoselectMidiSources(sources, c.quota), c.chosen) << c.quota;
}

TEST(MidiSourceTracks, AutoselectKeepsTheBassBesideTheBusiestTracks)
{
    // Three busy chord tracks and a bass that plays once a bar: with room for three tracks the
    // bass is taken too, so that the song keeps its bass; a low line with more notes than the
    // others is taken once, as is every other line in the bass register, and a file without a line
    // in the bass register takes no more.
    struct Row {
        uint8_t channel;
        int notes;
        uint8_t pitch;
    };
    struct Case {
        std::vector<Row> rows;
        std::vector<bool> chosen;
    };
    const Case cases[] = {
        {{{0, 40, 64}, {1, 30, 67}, {2, 20, 72}, {3, 8, 40}}, {true, true, true, true}},
        {{{0, 40, 64}, {1, 30, 67}, {3, 50, 40}, {2, 20, 72}}, {true, true, true, false}},
        {{{0, 40, 64}, {1, 30, 67}, {2, 20, 72}, {3, 8, 55}}, {true, true, true, false}},
        // A walk and a bass figure on another channel are both the bass.
        {{{0, 40, 64}, {1, 30, 67}, {2, 20, 72}, {3, 8, 40}, {4, 6, 45}}, {true, true, true, true, true}},
        // The drums are no bass, however low their notes.
        {{{0, 40, 64}, {1, 30, 67}, {2, 20, 72}, {9, 8, 36}}, {true, true, true, true}},
    };
    CKepMidiEvent e;
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<MidiImportSource>> sources;
        for (const Row& row : c.rows) {
            sources.push_back(std::make_unique<MidiImportSource>());
            sources.back()->channel = row.channel;
            for (int n = 0; n < row.notes; ++n)
                sources.back()->events.Insert(n * 10, e.SetNoteOn(row.channel, row.pitch, 100), false);
        }
        EXPECT_EQ(AutoselectMidiSources(sources, 3), c.chosen) << c.rows.back().pitch;
    }
}
