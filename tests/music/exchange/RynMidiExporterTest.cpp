/*
 * These tests export a compiled section to real MIDI files in a temporary folder, read the files
 * back and compare the events with the compiled ones. The comparison is made on text: tracks are
 * reduced to the events a file can carry and then printed, so a failure shows the differing
 * events. The fixture's Compile fills the tracks, their names and the end time, which Write takes
 * together. A test calls Compile first, then sets the options for the layout it needs, then
 * writes. Tracks and names share one index, and index 0 is the control track, so dropping that
 * track shifts file indices by one.
 */
#include "music/exchange/RynMidiExporter.h"

#include "../song/SectionFixture.h"

#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/events/RynControlSegment.h"
#include "music/exchange/RynMidiFile.h"
#include "music/exchange/RynMidiImporter.h"
#include "music/settings/RynExportSettings.h"
#include "platform/resources/KepResources.h"
#include "platform/shell/DiskFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// These kinds are the meta base plus the type byte of the Standard MIDI File format, so a time
// signature is the base plus 0x58.
constexpr uint32_t kText = KEP_MIDI_META + 0x01;
constexpr uint32_t kMarker = KEP_MIDI_META + 0x06;
constexpr uint32_t kTimeSignature = KEP_MIDI_META + 0x58;
constexpr uint32_t kKeySignature = KEP_MIDI_META + 0x59;

// The file events of a track as text: what a MIDI file can carry of it.
std::string FileText(const CKepEventArray& track)
{
    CKepMidiTrack kept;
    for (int i = 0; i < track.GetCount(); ++i) {
        // The end-of-track event is left out so that the comparison does not depend on where, or
        // whether, a track holds its closing event.
        if (KepIsFileKind(track.GetTypeAt(i)) && track.GetTypeAt(i) != KEP_MIDI_META_END_OF_TRACK)
            kept.Insert(track.GetTime(i), track.GetEvent(i), false);
    }
    std::string text;
    kept.ToText(text);
    return text;
}

// A track as a file of format 1 or one file per track carries it: its name first.
std::string Named(const CKepMidiTrack& track, const std::string& name)
{
    CKepMidiTrack named;
    named.Copy(track, true);
    CKepMidiEvent event;
    // The name has to land ahead of events already at time 0, such as the credit on the control
    // track, or the text would differ in order from the track read back.
    named.Insert(0, event.SetTrackName(name), true);
    return FileText(named);
}

bool Has(const CKepEventArray& track, uint32_t kind)
{
    for (int i = 0; i < track.GetCount(); ++i) {
        if (track.GetTypeAt(i) == kind)
            return true;
    }
    return false;
}

// The events of a track of these kinds only, or of every other kind.
CKepMidiTrack Filtered(const CKepEventArray& track, std::initializer_list<uint32_t> kinds, bool keep)
{
    // An event is copied when its being listed equals keep. With the list {kTimeSignature} and
    // keep false, a tempo event is unlisted, false equals false, and it is copied; the time
    // signature is dropped.
    CKepMidiTrack result;
    for (int i = 0; i < track.GetCount(); ++i) {
        const bool listed = std::find(kinds.begin(), kinds.end(), track.GetTypeAt(i)) != kinds.end();
        if (listed == keep)
            result.Insert(track.GetTime(i), track.GetEvent(i), false);
    }
    return result;
}
CKepMidiTrack Only(const CKepEventArray& track, std::initializer_list<uint32_t> kinds)
{
    return Filtered(track, kinds, true);
}
CKepMidiTrack Without(const CKepEventArray& track, std::initializer_list<uint32_t> kinds)
{
    return Filtered(track, kinds, false);
}

struct ReadBack {
    int16_t format = -1;
    int32_t division = 0;
    std::vector<CKepMidiTrack> tracks;
};

// The checks are EXPECT and not ASSERT because googletest allows ASSERT only in functions
// returning void. After a failure the function therefore runs on and still returns a result.
ReadBack Read(const fs::path& path)
{
    ReadBack result;
    CDiskFile file;
    EXPECT_TRUE(file.Open(path.string(), CDiskFile::Mode::Read)) << path;
    CRynMidiFile midi;
    std::string error;
    EXPECT_TRUE(midi.Read(file, error)) << error;
    result.format = midi.GetFormat();
    result.division = midi.GetDivision();
    // At least one track is allocated even when the file reports no track chunks, so callers can
    // look at tracks[0].
    result.tracks.resize(size_t(std::max(1, midi.CountTrackChunks())));
    EXPECT_NE(midi.ReadTracks(int(result.tracks.size()), result.tracks.data(), 4256, false, nullptr, nullptr),
              KEP_NONE);
    return result;
}

// Gives each test a folder of its own and a compiled song to export. Compile is not part of SetUp,
// so a test has to call it before it uses the tracks or names.
class MidiExporter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together keep tests that run at the same time out of
        // each other's folders.
        m_folder = fs::temp_directory_path() / ("kes-export-" + std::to_string(::getpid()) + "-"
                                                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id would upset the tests that
        // count files.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_options.folder = m_folder.string();
        m_options.fileName = "Song";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // An eight-bar section with a tempo change, a key change and a marker, compiled for export,
    // with a lyric on the melody and a credit at the start.
    void Compile()
    {
        CRynSegmentEvent e;
        m_song.section->SetBarControl(2, CRynControlSegment::kTempoChange, e.MakeTempoChange(0, 800000, KEP_NONE));
        // The 3 and the label come back through the importer as the marker's key and text at bar
        // 4.
        m_song.section->SetBarControl(4, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(0, 3, 0, "Chorus"));
        const CRynSectionCompiler compiler(*m_song.section, 1200, 0x3FFF, 40, 9, 1, 0, 1, false);
        RynExportRequest request;
        // Returns the tracks and fills m_names and m_end on the way; the three must stay together
        // for Write.
        m_tracks = compiler.CompileExport(m_names, m_end, request, 0, 7, 0);
        // The lyric below goes into index 2, so three tracks are the least that will do.
        ASSERT_GE(m_tracks.size(), 3u);
        CKepMidiEvent midi;
        m_tracks[2].Insert(sectiontest::kBar, midi.SetLyric("la"), false);
        std::vector<CKepEventKernel> credits {*midi.SetText("Music by Someone")};
        // Prepare has to run before the tracks are compared or written: afterwards the credit is
        // expected as the first event of the control track.
        m_exporter.Prepare(m_tracks, credits);
    }

    sectiontest::Fixture m_song {8};
    fs::path m_folder;
    RynExportOptions m_options;
    std::vector<CKepMidiTrack> m_tracks;
    // Runs parallel to m_tracks; tests overwrite entries to try out file names.
    std::vector<std::string> m_names;
    int32_t m_end = 0;
    CRynMidiExporter m_exporter;
};

// Writes the same tracks as format 1, as format 0 and as format 1 without the control track, all
// to Song.mid, so each file must be read before the next Write replaces it.
TEST_F(MidiExporter, FormatOneAndZeroKeepEveryEvent)
{
    Compile();
    const CKepMidiTrack& control = m_tracks[0];
    EXPECT_TRUE(Has(control, KEP_MIDI_META_TEMPO));
    EXPECT_TRUE(Has(control, kTimeSignature));
    EXPECT_TRUE(Has(control, kKeySignature));
    EXPECT_TRUE(Has(control, kMarker));
    // The credit stands before the tempo and signatures, although all of them may share time 0.
    EXPECT_EQ(control.GetTypeAt(0), kText);

    m_options.midiLayout = 1;
    ASSERT_TRUE(m_exporter.Write(m_tracks, m_names, m_end, sectiontest::kTpq, m_options)) << m_exporter.GetErrorText();
    ASSERT_EQ(m_exporter.GetFileNames(), std::vector<std::string> {"Song.mid"});
    ReadBack one = Read(m_folder / "Song.mid");
    EXPECT_EQ(one.format, 1);
    EXPECT_EQ(one.division, sectiontest::kTpq);
    ASSERT_EQ(one.tracks.size(), m_tracks.size());
    for (size_t i = 0; i < m_tracks.size(); ++i)
        EXPECT_EQ(FileText(one.tracks[i]), Named(m_tracks[i], m_names[i])) << m_names[i];
    // 0x03 is the type byte of the track name in the MIDI file format.
    EXPECT_EQ(one.tracks[0].GetTypeAt(0), KEP_MIDI_META + 0x03) << "the name comes first";

    m_options.midiLayout = 0;
    ASSERT_TRUE(m_exporter.Write(m_tracks, m_names, m_end, sectiontest::kTpq, m_options));
    ReadBack zero = Read(m_folder / "Song.mid");
    EXPECT_EQ(zero.format, 0);
    ASSERT_EQ(zero.tracks.size(), 1u);
    std::vector<const CKepEventArray*> all;
    for (const CKepMidiTrack& track : m_tracks)
        all.push_back(&track);
    CKepMidiTrack merged;
    // A format 0 file has one track, so the expected content is all tracks merged, with no track
    // names added.
    merged.Merge(int(all.size()), all.data());
    EXPECT_EQ(FileText(zero.tracks[0]), FileText(merged));

    // Without the control track the file starts with the first part.
    m_options.midiLayout = 1;
    m_options.controlTrack = false;
    ASSERT_TRUE(m_exporter.Write(m_tracks, m_names, m_end, sectiontest::kTpq, m_options));
    ReadBack parts = Read(m_folder / "Song.mid");
    ASSERT_EQ(parts.tracks.size(), m_tracks.size() - 1);
    // With the control track gone, file track 0 corresponds to compiled track 1.
    EXPECT_EQ(FileText(parts.tracks[0]), Named(m_tracks[1], m_names[1]));
}

// What a song keeps through a format-1 file and the importer: bars, tempo, key changes, markers
// and every note.
TEST_F(MidiExporter, ImportedAgainTheSongKeepsItsMusic)
{
    Compile();
    m_options.midiLayout = 1;
    ASSERT_TRUE(m_exporter.Write(m_tracks, m_names, m_end, sectiontest::kTpq, m_options));
    ReadBack file = Read(m_folder / "Song.mid");
    // The sources are held by pointer so that the raw pointers in list stay valid while this
    // vector grows.
    std::vector<std::unique_ptr<MidiImportSource>> sources;
    std::vector<const MidiImportSource*> list;
    for (size_t t = 0; t < file.tracks.size(); ++t) {
        std::vector<uint8_t> channels;
        file.tracks[t].GetChannels(channels);
        // One source is made per channel found, so a track using two channels gives two sources
        // with the same name.
        for (const uint8_t channel : channels) {
            sources.push_back(std::make_unique<MidiImportSource>());
            sources.back()->name = m_names[t];
            sources.back()->channel = channel;
            file.tracks[t].CopyChannel(sources.back()->events, channel);
            list.push_back(sources.back().get());
        }
    }
    CRynMidiImporter importer;
    importer.SetSources(list, file.division, m_end);
    MidiImportOptions options;
    std::string text;
    std::string copyright;
    std::string error;
    CRynSectionRefex refex;
    CRynUndoManager undo;
    CRynSection section(&refex, &undo);
    ASSERT_GE(importer.ImportIntoSection(section, text, copyright, options, error), 0) << error;

    EXPECT_EQ(section.GetTicksPerQuarter(), sectiontest::kTpq);
    EXPECT_EQ(section.GetBarCount(), m_song.section->GetBarCount());
    EXPECT_EQ(section.GetMeter(), m_song.section->GetMeter());
    EXPECT_EQ(section.GetTempo(), 1200);
    EXPECT_EQ(text, "Music by Someone");
    const CRynControlArray& bars = section.GetBarArray();
    // The tempo change was set on bar 2 and is expected at index 3 here, with index 2 unchanged;
    // the marker set on bar 4 is read at 4.
    EXPECT_EQ(bars.GetFactorAt(true, 2), CRynControlArray::kUnchanged);
    EXPECT_EQ(bars.GetFactorAt(true, 3), 800000);
    EXPECT_EQ(bars.GetMarkerLabel(4), "Chorus");
    EXPECT_EQ(bars.GetMarkerKey(4), 3);

    int notesOut = 0;
    for (const CKepMidiTrack& track : m_tracks) {
        for (int i = 0; i < track.GetCount(); ++i) {
            CKepMidiEvent e;
            e.AttachKernel(track.GetEvent(i));
            // A note-on with velocity 0 means a note-off in MIDI, so it is not counted as a note.
            notesOut += track.GetTypeAt(i) == KEP_MIDI_NOTE_ON && e.GetData2() != 0;
        }
    }
    int notesIn = 0;
    int lyrics = 0;
    for (int t = 0; t < section.GetTrackCount(); ++t) {
        for (int s = 0; s < section.GetSegmentCount(t); ++s) {
            // Events in tracks of kind 6 count as lyrics and those in the other tracks as notes,
            // so one stray event of another sort would break the equality below.
            const CRynSegment& cell = *section.GetSegment(t, s);
            (RynTrackKind(section.GetTrackId(t)) == 6 ? lyrics : notesIn) += cell.GetCount();
        }
    }
    // Guards the next check, which would also hold if both counts were 0.
    EXPECT_GT(notesOut, 32);
    EXPECT_EQ(notesIn, notesOut);
    EXPECT_EQ(lyrics, 1);
}

// Track names may hold path parts or repeat, yet each must give a separate file inside the folder.
TEST_F(MidiExporter, OneFilePerTrackWithCleanNamesAndTempo)
{
    Compile();
    m_names[1] = "../../Rhythm";
    m_names[2] = "..";
    // The last track repeats the name of index 1. At least four tracks are needed, or this would
    // overwrite the ".." set just above.
    m_names.back() = m_names[1];
    m_options.midiLayout = CRynMidiExporter::kOneFilePerTrack;
    m_options.controlTrack = false;
    m_options.fileSuffix = "-x";
    ASSERT_TRUE(m_exporter.Write(m_tracks, m_names, m_end, sectiontest::kTpq, m_options)) << m_exporter.GetErrorText();
    const std::vector<std::string>& files = m_exporter.GetFileNames();
    ASSERT_EQ(files.size(), m_tracks.size() - 1);
    // The path parts are dropped, a name with nothing usable left becomes "Track 2" after its
    // index, and a repeated name gets its number before the suffix.
    EXPECT_EQ(files[0], "Rhythm-x.mid");
    EXPECT_EQ(files[1], "Track 2-x.mid");
    EXPECT_EQ(files.back(), "Rhythm (2)-x.mid");
    size_t written = 0;
    for (const auto& entry : fs::directory_iterator(m_folder))
        written += entry.is_regular_file() ? 1 : 0;
    // A file written outside the folder, or two tracks sharing one file, would make this count too
    // low.
    EXPECT_EQ(written, files.size());

    // Each file is one track of format 0 carrying the song's tempo.
    ReadBack rhythm = Read(m_folder / files[0]);
    EXPECT_EQ(rhythm.format, 0);
    EXPECT_TRUE(Has(rhythm.tracks[0], KEP_MIDI_META_TEMPO));
    m_options.exportTempo = false;
    ASSERT_TRUE(m_exporter.Write(m_tracks, m_names, m_end, sectiontest::kTpq, m_options));
    rhythm = Read(m_folder / files[0]);
    EXPECT_FALSE(Has(rhythm.tracks[0], KEP_MIDI_META_TEMPO));
    // Every part's file still reads in the song's meter and key, and holds its own events.
    for (size_t f = 0; f < files.size(); ++f) {
        ReadBack part = Read(m_folder / files[f]);
        EXPECT_EQ(FileText(Only(part.tracks[0], {kTimeSignature, kKeySignature})),
                  FileText(Only(m_tracks[0], {kTimeSignature, kKeySignature})))
            << files[f];
    }
    // The tempo is off in this file, so once the signatures are removed only the track's own
    // events and its name remain. The name inside the file is still "../../Rhythm"; only the file
    // name is cleaned.
    EXPECT_EQ(FileText(Without(rhythm.tracks[0], {kTimeSignature, kKeySignature})), Named(m_tracks[1], m_names[1]));

    EXPECT_EQ(m_exporter.GetSuccessText(m_options).rfind("The song was successfully exported to:\n\n", 0), 0u);
    // 0x95 is the bullet character in Windows-1252.
    EXPECT_NE(m_exporter.GetSuccessText(m_options).find("\x95 Rhythm-x.mid\n"), std::string::npos);
    // The message is the string table's, so a translated table words it too.
    const std::string format = KepLoadString(10397);
    ASSERT_FALSE(format.empty());
    // Only the text before the first placeholder is compared, since the rest is filled in at run
    // time.
    EXPECT_EQ(m_exporter.GetSuccessText(m_options).rfind(format.substr(0, format.find('%')), 0), 0u);
}

// The paths the wizard lists and asks about are the files the export writes.
TEST_F(MidiExporter, FilePathsAreTheFilesWritten)
{
    Compile();
    ASSERT_GE(m_names.size(), 4u);
    // A user's own "Melody (2)" besides two tracks named "Melody".
    m_names[1] = "Melody";
    // The name the user chose is kept, so the second "Melody" has to skip (2) and become "Melody
    // (3)".
    m_names[2] = "Melody (2)";
    m_names[3] = "Melody";
    m_options.midiLayout = CRynMidiExporter::kOneFilePerTrack;
    for (const bool control : {true, false}) {
        m_options.controlTrack = control;
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // FilePaths expects just the names to be exported, while Write takes all of them and
        // leaves out the control track by the option.
        const std::vector<std::string> content(m_names.begin() + (control ? 0 : 1), m_names.end());
        const std::vector<std::string> paths = CRynMidiExporter::FilePaths(content, m_options);
        ASSERT_TRUE(m_exporter.Write(m_tracks, m_names, m_end, sectiontest::kTpq, m_options)) << m_exporter.GetErrorText();
        std::vector<std::string> written;
        for (const std::string& name : m_exporter.GetFileNames())
            written.push_back((m_folder / name).string());
        EXPECT_EQ(paths, written) << control;
        EXPECT_EQ(paths[control ? 1 : 0], (m_folder / "Melody.mid").string());
        EXPECT_EQ(paths[control ? 2 : 1], (m_folder / "Melody (2).mid").string());
        EXPECT_EQ(paths[control ? 3 : 2], (m_folder / "Melody (3).mid").string());
    }
    m_options.midiLayout = 1;
    EXPECT_EQ(CRynMidiExporter::FilePaths(m_names, m_options), std::vector<std::string> {(m_folder / "Song.mid").string()});
    // With no names there is nothing to export, so no path is given even for the single-file
    // layout.
    EXPECT_TRUE(CRynMidiExporter::FilePaths({}, m_options).empty());
}

// Write does not create a missing folder; it returns false, puts the full path in the error text
// and lists no files.
TEST_F(MidiExporter, UnwritableFolderFailsWithThePath)
{
    Compile();
    m_options.folder = (m_folder / "missing").string();
    EXPECT_FALSE(m_exporter.Write(m_tracks, m_names, m_end, sectiontest::kTpq, m_options));
    EXPECT_EQ(m_exporter.GetErrorText().rfind("Failed to open the following file for writing:", 0), 0u);
    EXPECT_NE(m_exporter.GetErrorText().find("missing/Song.mid"), std::string::npos);
    EXPECT_TRUE(m_exporter.GetFileNames().empty());
}

} // namespace
