// Chord extraction from small MIDI files: every note the user played that is a tone of the chord
// read there plays in the Rhythm track, and the chord track names what was played.
#include "ChordChart.h"

#include "framework/foundation/KepMidiEvent.h"
#include "music/theory/RynStandardFormulas.h"
#include "platform/shell/MemoryFile.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kQuarter = 480;

struct PlayedNote {
    int32_t tick;
    int32_t length;
    int pitch;
};

// A format-1 file in 4/4 (or the meter given), one track a part, each on its own channel.
std::string WritePlayedFile(const std::vector<std::vector<PlayedNote>>& parts, int numerator = 4)
{
    CKepMidiEvent e;
    std::vector<CKepMidiTrack> tracks(parts.size() + 1);
    tracks[0].Insert(0, e.SetTimeSignature(uint8_t(numerator), 2, 24, 8), false);
    tracks[0].Insert(0, e.SetTempo(1200), false);
    for (size_t p = 0; p < parts.size(); ++p) {
        const uint8_t channel = uint8_t(p);
        tracks[p + 1].Insert(0, e.SetProgram(channel, 0), false);
        for (const PlayedNote& n : parts[p]) {
            tracks[p + 1].Insert(n.tick, e.SetNoteOn(channel, uint8_t(n.pitch), 90), false);
            tracks[p + 1].Insert(n.tick + n.length, e.SetNoteOff(channel, uint8_t(n.pitch), 0), false);
        }
    }
    CRynMidiFile midi;
    midi.BuildFromBlock(int(tracks.size()), tracks.data(), 1, kQuarter, KEP_NONE);
    CMemoryFile out;
    midi.Write(out);
    return out.Bytes();
}

class KeptNotesExtraction : public ::testing::Test {
protected:
    void SetUp() override
    {
        RynSetStandardFormulaTables(
            RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT, g_rynStandardScales);
        m_formulas.Init(1, 3);
        m_folder = fs::temp_directory_path() / ("kes-keptnotes-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Imports the file and extracts its chords with every track sent to the Rhythm track, with
    // the chord tones given (0: the extraction chooses); answers the dropped count and fills the
    // chord cells as the grid labels them.
    int ExtractFile(const std::string& bytes, std::string& cells, int chordTones = 0)
    {
        const fs::path path = m_folder / "played.mid";
        std::ofstream(path, std::ios::binary) << bytes;
        chord_chart::Import import;
        std::string error;
        EXPECT_TRUE(chord_chart::ImportFile(path.string(), import, error)) << error;
        if (import.section == nullptr)
            return -1;
        CRynImportRequest request;
        request.section = import.section.get();
        for (int t = 0; t < import.section->GetTrackCount(); ++t) {
            request.items.push_back(import.section->GetTrackId(t));
            request.destinations.push_back(0x0200u | 0x0100u << 16);
        }
        CRynSectionImporter importer;
        importer.Setup(&request, nullptr);
        ChordExtractOptions options;
        InitChordExtractOptions(options, request);
        options.chordTones = chordTones;
        import.extracted = std::make_unique<CRynSection>(&import.refex, &import.undo);
        const int dropped = importer.ExtractChords(*import.extracted, options, m_formulas);
        cells = chord_chart::ChordCells(import, m_formulas);
        return dropped;
    }

    CRynFormulaSettings m_formulas;
    fs::path m_folder;
};

} // namespace

TEST_F(KeptNotesExtraction, EveryChordToneOfTheFilePlaysInTheRhythm)
{
    // Without a bass line of their own, figures whose lowest note is not the bass their chord
    // is read over: Alberti figures in eighths (C, F turning on A, G turning on B, C), and a
    // waltz whose bass alternates from the root to the fifth under it, sent to the Rhythm track
    // with the chords. Every note is a tone of its chord: none is dropped, also in as few chord
    // tones as each figure plays, and F and G are written in root position, the bass they are
    // read over being no note played; C keeps the bass pitch it plays. An arpeggio
    // in sixteenths up and down over nine pitches keeps the eight a chord can voice: its bass
    // and the pitches struck twice, the top one too; E3, struck once, is the one dropped.
    std::vector<PlayedNote> alberti;
    const std::vector<std::vector<int>> figures
        = { { 48, 55, 52, 55 }, { 57, 65, 60, 65 }, { 47, 55, 50, 55 }, { 48, 55, 52, 55 } };
    for (size_t bar = 0; bar < figures.size(); ++bar)
        for (int i = 0; i < 8; ++i)
            alberti.push_back(
                { int32_t(bar) * 4 * kQuarter + i * kQuarter / 2, kQuarter / 2, figures[bar][size_t(i % 4)] });
    std::vector<PlayedNote> bass;
    std::vector<PlayedNote> piano;
    for (int bar = 0; bar < 4; ++bar) {
        bass.push_back({ bar * 3 * kQuarter, kQuarter, bar % 2 == 0 ? 48 : 43 });
        for (int beat = 1; beat < 3; ++beat)
            for (const int pitch : { 64, 67, 72 })
                piano.push_back({ (bar * 3 + beat) * kQuarter, kQuarter / 2, pitch });
    }
    std::vector<PlayedNote> arpeggio;
    const int wave[] = { 48, 52, 55, 60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60, 55, 79 };
    for (int i = 0; i < 16; ++i)
        arpeggio.push_back({ i * kQuarter / 4, kQuarter / 4, wave[i] });
    const struct {
        const char* name;
        std::string file;
        int chordTones;
        int dropped;
        const char* cells;
    } cases[] = {
        { "Alberti figures", WritePlayedFile({ alberti }), 0, 0,
            "1+0 Cmaj/C4 1920\n2+0 Fmaj 1920\n3+0 Gmaj 1920\n4+0 Cmaj/C4 1920\n" },
        { "Alberti figures in three chord tones", WritePlayedFile({ alberti }), 3, 0, nullptr },
        { "waltz bass", WritePlayedFile({ bass, piano }, 3), 0, 0, "1+0 Cmaj 5760\n" },
        { "arpeggio over nine pitches", WritePlayedFile({ arpeggio }), 0, 1, "1+0 Cmaj 1920\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cells;
        EXPECT_EQ(ExtractFile(c.file, cells, c.chordTones), c.dropped);
        if (c.cells != nullptr)
            EXPECT_EQ(cells, c.cells);
    }
}

TEST_F(KeptNotesExtraction, ALonePickupNoteIsNoChord)
{
    // A pickup note on the last beat of an empty first bar, then a melody over C major: the
    // pickup is played as the note it is, in a cell without chord, and is not dropped.
    const std::vector<PlayedNote> melody
        = { { 3 * kQuarter, kQuarter, 67 }, { 4 * kQuarter, 2 * kQuarter, 72 }, { 6 * kQuarter, 2 * kQuarter, 71 } };
    std::vector<PlayedNote> chords;
    for (int bar = 1; bar < 3; ++bar)
        for (const int pitch : { 48, 52, 55 })
            chords.push_back({ bar * 4 * kQuarter, 4 * kQuarter, pitch });
    std::string cells;
    EXPECT_EQ(ExtractFile(WritePlayedFile({ melody, chords }), cells), 0);
    EXPECT_EQ(cells.rfind("1+0 - 1440\n1+1440 =G5,", 0), 0u) << cells;
    EXPECT_NE(cells.find("\n2+0 Cmaj"), std::string::npos) << cells;
}
