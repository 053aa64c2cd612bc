/*
 * Runs Export Song on a real song object and looks at what comes out: files on disk, stored
 * options, messages and the request passed to the audio renderer. A test sets the wizard's answer
 * in ExportDialogs, calls ExportSong and then compares what the dialogs and the host recorded. The
 * fixture installs an environment for CRynSongExport that holds the settings, the folder and the
 * gain, and takes it out again afterwards. Small readers parse the written MIDI files for track
 * names, first notes and tempos. Accented names are checked in UTF-8 on disk and in Windows-1252
 * in messages.
 */
#include "music/songexport/RynSongExport.h"

#include "app/product/ConfigManager.h"
#include "common/VrxProduct.h"

#include "framework/foundation/KepMidiTrack.h"
#include "music/compiler/RynSoundServices.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynExportSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/tracks/RynControlArray.h"
#include "framework/foundation/KepArchive.h"
#include "platform/core/Cp1252.h"
#include "platform/registry/RegKey.h"
#include "platform/shell/MemoryFile.h"
#include "platform/shell/ShellFolders.h"
#include "tests/music/document/SongCommandFixture.h"
#include "tests/support/AssertCapture.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <iterator>

namespace {

using namespace songcommands;
namespace fs = std::filesystem;

// Takes the place of the wizard and of the audio renderer. It keeps what it is given before the
// wizard callback changes anything, so shown holds the options offered to the user, not the ones
// chosen.
class ExportDialogs : public ScriptedDialogs {
public:
    bool ExportSong(RynExportOptions& options, const CRynSection&, int32_t& firstBar, int32_t& lastBar,
                    int32_t gain) override
    {
        shown = options;
        shownFirst = firstBar;
        shownLast = lastBar;
        shownGain = gain;
        // Without a callback the wizard counts as cancelled, which lets a test look at the offered
        // options without exporting.
        return wizard && wizard(options);
    }
    bool RenderAudio(const std::vector<CKepMidiTrack>& tracks, const RynRenderRequest& request,
                     const RynExportOptions&, int32_t& gain) override
    {
        renderedTracks = int(tracks.size());
        rendered = request;
        // Differs from the gain of 90 in the fixture's environment, so an 80 in a message comes
        // from the renderer's answer.
        gain = 80;
        return true;
    }

    std::function<bool(RynExportOptions&)> wizard;
    RynExportOptions shown;
    int32_t shownFirst = 0;
    int32_t shownLast = 0;
    int32_t shownGain = 0;
    int renderedTracks = 0;
    RynRenderRequest rendered;
};

// A track chunk of a written MIDI file: the name its first event gives (a track-name meta event
// at tick 0), and the tick of its first note.
struct FileTrack {
    std::string name;
    // -1 means no note yet; a note at tick 0 is a valid first note.
    int32_t firstNote = -1;
};

std::vector<FileTrack> ReadFileTracks(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<FileTrack> tracks;
    // The header chunk takes 14 bytes: a 4-byte tag, a 4-byte length and 6 bytes of data.
    size_t at = 14;
    while (at + 8 <= bytes.size()) {
        // Chunk lengths are big-endian and leave out the 8 bytes of tag and length.
        const size_t length = size_t(bytes[at + 4]) << 24 | size_t(bytes[at + 5]) << 16 | size_t(bytes[at + 6]) << 8 | bytes[at + 7];
        size_t pos = at + 8;
        const size_t end = std::min(bytes.size(), pos + length);
        FileTrack track;
        int32_t tick = 0;
        uint8_t running = 0;
        for (bool first = true; pos < end; first = false) {
            // Seven bits per byte, the highest group first, and a set top bit means another byte
            // follows: 81 48 is 1 * 128 + 72 = 200 ticks.
            uint32_t delta = 0;
            do
                delta = delta << 7 | (bytes[pos] & 0x7F);
            while (bytes[pos++] & 0x80);
            tick += int32_t(delta);
            // A byte below 0x80 is already data: the event reuses the last channel status, and pos
            // must stay on that byte.
            uint8_t status = bytes[pos];
            if (status < 0x80)
                status = running;
            else
                ++pos;
            // Meta and system exclusive events carry their own length and are stepped over whole.
            // The continue leaves running as it was, so only channel statuses are reused.
            if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                const uint8_t type = status == 0xFF ? bytes[pos++] : 0;
                uint32_t size = 0;
                do
                    size = size << 7 | (bytes[pos] & 0x7F);
                while (bytes[pos++] & 0x80);
                // A name placed later in the track does not count, so a track whose name is not
                // its very first event reads as unnamed.
                if (first && status == 0xFF && type == 0x03 && tick == 0)
                    track.name.assign(bytes.begin() + long(pos), bytes.begin() + long(pos + size));
                pos += size;
                continue;
            }
            running = status;
            const uint8_t kind = status & 0xF0;
            // A note-on with velocity 0 is a note-off, so it does not count as a note.
            if (kind == 0x90 && bytes[pos + 1] != 0 && track.firstNote < 0)
                track.firstNote = tick;
            // Program change and channel pressure have one data byte, the other channel events
            // two.
            pos += kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        }
        tracks.push_back(track);
        // The next chunk is found from the stored length, not from where the event loop stopped.
        at += 8 + length;
    }
    return tracks;
}

class SongExportTest : public SongCommandTest {
protected:
    void SetUp() override
    {
        // Runs first, because the lines below use the song and the folder that come from the base
        // fixture.
        SongCommandTest::SetUp();
        CRynSong::SetDialogs(&m_export);
        m_sound.Init(0, 0);
        m_midi.Init(0, 0);
        m_exportSettings.Init(0, 0);
        m_out = m_folder / "out";
        fs::create_directories(m_out);
        m_environment.exportSettings = &m_exportSettings;
        m_environment.sound = &m_services;
        m_environment.exportFolder = m_out.string();
        m_environment.monitorGain = 90;
        // The environment is passed by address, so a test can change m_environment later and the
        // next export sees it.
        CRynSongExport::Install(&m_environment);
        m_songPath = (m_folder / "My Song.vrs").string();
        PutNotes(0x400, 0, {60, 64, 67});
        // The song needs a saved path: it gives the export its file name and is the key under
        // which its options are stored.
        ASSERT_TRUE(m_song->DoSaveAs(m_songPath));
    }
    void TearDown() override
    {
        // Has to come before the members go, since the installed pointer leads to m_environment.
        CRynSongExport::Install(nullptr);
        SongCommandTest::TearDown();
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_out))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted for comparison.
        std::sort(names.begin(), names.end());
        return names;
    }

    ExportDialogs m_export;
    CRynSoundSettings m_sound;
    CRynMidiSettings m_midi;
    CRynExportSettings m_exportSettings;
    // Built from m_sound and m_midi, so it has to be declared after them.
    CRynSoundServices m_services {m_sound, m_midi};
    RynExportEnvironment m_environment;
    fs::path m_out;
    std::string m_songPath;
};

TEST_F(SongExportTest, WritesOneMidiFileAndRemembersTheOptions)
{
    // INT32_MIN for both bars means no span was given, and the wizard is then offered the whole
    // section.
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_TRUE(Files().empty()) << "Cancel in the wizard";
    EXPECT_EQ(m_exportSettings.Find(m_songPath), nullptr);
    EXPECT_EQ(m_export.shown.folder, m_out.string());
    EXPECT_EQ(m_export.shown.fileName, "My Song");
    EXPECT_EQ(m_export.shown.audioGain, 90);
    EXPECT_EQ(m_export.shownFirst, 0);
    EXPECT_EQ(m_export.shownLast, m_song->GetSections().GetAt(0)->GetBarCount() - 1) << "the whole section";

    m_export.wizard = [](RynExportOptions& options) {
        options.midiLayout = 1;
        options.transpose = 2;
        return true;
    };
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_EQ(Files(), std::vector<std::string>{"My Song.mid"});
    // Still 1 after two calls: the cancelled export did not get as far as compiling.
    EXPECT_EQ(m_host.waitCursors, 1) << "the wait cursor shows while the song compiles";
    EXPECT_EQ(m_host.waitDepth, 0);
    ASSERT_EQ(m_host.ids, std::vector<int>{0});
    EXPECT_NE(m_host.texts[0].find("My Song.mid"), std::string::npos) << m_host.texts[0];
    ASSERT_NE(m_exportSettings.Find(m_songPath), nullptr);
    EXPECT_EQ(m_exportSettings.Find(m_songPath)->transpose, 2);
    // The next export starts from the stored options.
    m_export.wizard = nullptr;
    // Cancelling keeps this call to a look at what the wizard is offered.
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_EQ(m_export.shown.transpose, 2);
}

// The options of a finished export are in the user's settings file: the next start of the
// program opens Export Song with them, and the other instances are told.
TEST_F(SongExportTest, FinishedExportOptionsOutliveARestart)
{
    // Both registry roots are kept in files of the test folder, so the test works on its own
    // settings and not on those of the account it runs under.
    RegSetStoreFile(RegRoot::CurrentUser, (m_folder / "user.ini").string());
    RegSetStoreFile(RegRoot::LocalMachine, (m_folder / "machine.ini").string());
    // An installation's values, so that a start keeps what the user stored.
    const std::string installKey =
        "Software\\" + VrxGetMakerKeyName() + "\\" + VrxGetProductName(VrxGetProductCode(), false);
    CRegKey::Create(RegRoot::LocalMachine, installKey, kRegKeyAllAccess)->SetString("Regstamp", "1");
    std::vector<uint32_t> told;
    {
        CConfigManager store;
        store.LoadAll();
        store.SetScopeSender([&told](uint32_t scope, bool) {
            told.push_back(scope);
            return true;
        });
        // A local copy, installed by address: m_environment has to be installed again before this
        // block ends, or the export would keep a pointer to a dead object.
        RynExportEnvironment environment = m_environment;
        environment.exportSettings = store.GetExportSettings();
        environment.store = &store;
        CRynSongExport::Install(&environment);
        m_export.wizard = [](RynExportOptions& options) {
            options.transpose = -3;
            options.loopCount = 4;
            return true;
        };
        m_song->ExportSong(0, INT32_MIN, INT32_MIN);
        CRynSongExport::Install(&m_environment);
        EXPECT_EQ(Files(), std::vector<std::string>{"My Song.mid"});
        EXPECT_FALSE(told.empty()) << "the other instances reload their settings";
    }
    // A second manager knows only what reached the files, since the first one and its memory are
    // gone with the block above.
    CConfigManager restarted;
    restarted.LoadAll();
    RegSetStoreFile(RegRoot::CurrentUser, {});
    RegSetStoreFile(RegRoot::LocalMachine, {});
    RynExportEnvironment environment = m_environment;
    environment.exportSettings = restarted.GetExportSettings();
    environment.store = &restarted;
    CRynSongExport::Install(&environment);
    m_export.wizard = nullptr;
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    CRynSongExport::Install(&m_environment);
    EXPECT_EQ(m_export.shown.transpose, -3);
    EXPECT_EQ(m_export.shown.loopCount, 4);
    EXPECT_EQ(m_export.shown.fileName, "My Song");
}

TEST_F(SongExportTest, ASongOpenedFromTheTemporaryFolderOffersItsWholeNameAsTheFileName)
{
    // A song opened from the temporary folder (a download, an attachment) keeps no path, only
    // its title: the text after the title's dot is no extension to take off.
    const std::string path = (m_folder / "Vol. 2 Ballads.vrs").string();
    ASSERT_TRUE(m_song->DoSaveAs(path));
    const char* const was = std::getenv("TMPDIR");
    // Copied before setenv, which may make the pointer from getenv invalid.
    const std::string wasTemp = was != nullptr ? was : "";
    ::setenv("TMPDIR", m_folder.c_str(), 1);
    const bool opened = m_song->OnOpenDocument(path);
    if (was != nullptr)
        ::setenv("TMPDIR", wasTemp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    // Checked only now, because a failed ASSERT leaves the test and TMPDIR would stay changed for
    // the tests after it.
    ASSERT_TRUE(opened);
    ASSERT_TRUE(m_song->GetPath().empty());
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_EQ(m_export.shown.fileName, "Vol. 2 Ballads");
    EXPECT_EQ(m_export.shown.folder, m_out.string());
}

TEST_F(SongExportTest, OneFilePerTrackLeavesOutTheControlTrackWhenAsked)
{
    m_export.wizard = [](RynExportOptions& options) {
        // Layout 0x8000 asks for one file per track, named after the track, where layout 1 gives a
        // single file.
        options.midiLayout = 0x8000;
        options.controlTrack = false;
        return true;
    };
    m_song->ExportSong(0, 0, 3);
    const std::vector<std::string> files = Files();
    ASSERT_FALSE(files.empty());
    ASSERT_EQ(m_host.ids, std::vector<int>{0});
    const std::string& message = m_host.texts[0];
    // Each file written must be named in the one closing message; \x95 is the bullet in
    // Windows-1252.
    for (const std::string& file : files)
        EXPECT_NE(message.find("\x95 " + file), std::string::npos) << file << " in " << message;
    EXPECT_TRUE(std::find(files.begin(), files.end(), "Melody.mid") != files.end());
}

TEST_F(SongExportTest, ChannelConflictAnsweredNoWritesNothing)
{
    // Two parts on one channel bring up question 235, which is scripted to be answered No.
    Part(0x401).channel = Part(0x400).channel;
    m_song->GetSections().RefreshAll(m_song->GetSongSettings());
    m_export.wizard = [](RynExportOptions&) { return true; };
    m_host.confirmAnswers[235] = kKepIdNo;
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_EQ(m_host.confirmed, std::vector<int>{235});
    EXPECT_TRUE(Files().empty());
    // No closing message either: the export stops at the question.
    EXPECT_TRUE(m_host.ids.empty());
}

TEST_F(SongExportTest, AudioGoesToTheRendererAndNamesTheGainItUsed)
{
    m_export.wizard = [](RynExportOptions& options) {
        options.type = 2;
        return true;
    };
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_GT(m_export.renderedTracks, 1);
    const CRynSongSettings& settings = m_song->GetSongSettings();
    EXPECT_EQ(m_export.rendered.tempo, settings.GetTempo());
    EXPECT_EQ(m_export.rendered.ticksPerQuarter, settings.resolution);
    EXPECT_GT(m_export.rendered.endTick, 0);
    // An ID3v1 tag has 128 bytes and starts with TAG.
    ASSERT_EQ(m_export.rendered.id3Tag.size(), 128u);
    EXPECT_EQ(std::string(m_export.rendered.id3Tag.begin(), m_export.rendered.id3Tag.begin() + 3), "TAG");
    ASSERT_EQ(m_host.ids, std::vector<int>{10398});
    // The audio message gets folder, file and gain as three separate texts, where MIDI sends one.
    EXPECT_EQ(m_host.texts, (std::vector<std::string>{m_out.string(), "\x95 My Song.wav", "80"}));
    // Message texts are Windows-1252: the user sees a bullet, not the bytes of another encoding.
    EXPECT_EQ(Cp1252ToUtf8(m_host.texts[1]), "\u2022 My Song.wav");
}

// The wizard's default gain and the render's meters follow the output device selected when the
// export starts, not the one selected when the program started.
TEST_F(SongExportTest, GainFollowsTheSelectedOutputDevice)
{
    // With the MIDI settings present the gain comes from the selected device's record; the
    // environment's own 90 must not show up.
    m_environment.midi = &m_midi;
    RynMidiOutputRecord record;
    record.monitorGain = 150;
    m_midi.SetOutputRecord("Synth A", record);
    record.monitorGain = 40;
    m_midi.SetOutputRecord("Synth B", record);
    m_export.wizard = [](RynExportOptions& options) {
        options.type = 2;
        return true;
    };
    struct Case {
        const char* device;
        int32_t gain;
    };
    for (const Case& c : {Case{"Synth A", 150}, Case{"Synth B", 40}}) {
        m_midi.outputDevice = c.device;
        // Options stored by the first export would bring its gain of 150 into the second case.
        m_exportSettings.Clear();
        m_song->ExportSong(0, INT32_MIN, INT32_MIN);
        EXPECT_EQ(m_export.shownGain, c.gain) << c.device;
        EXPECT_EQ(m_export.shown.audioGain, c.gain) << c.device << ": a new record's gain";
        EXPECT_EQ(m_export.rendered.monitorGain, c.gain) << c.device;
    }
}

TEST_F(SongExportTest, WithoutAnExportFolderTheSongsFolderIsUsed)
{
    // The fixture's folder would win otherwise; without it the folder of the saved song is
    // offered.
    m_environment.exportFolder.clear();
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_EQ(m_export.shown.folder, m_folder.string());
}

// A new export starts on the song's first bar whatever count-in the song plays with; a count-off
// is written only when chosen, as a metronome track. Every track of the file carries its name.
TEST_F(SongExportTest, NamesEveryTrackAndCountsOffOnlyWhenAsked)
{
    // The song itself counts off one bar here, yet the wizard has to be offered 0.
    m_song->GetSongSettings().countOff = 1;
    m_song->GetSongSettings().metronome = false;
    m_export.wizard = [](RynExportOptions&) { return true; };
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_EQ(m_export.shown.countOff, 0);
    // Read now, because the second export writes the same file name again.
    std::vector<FileTrack> plain = ReadFileTracks(m_out / "My Song.mid");
    ASSERT_GE(plain.size(), 2u);
    EXPECT_EQ(plain.front().name, "Control");
    for (const FileTrack& track : plain) {
        EXPECT_FALSE(track.name.empty());
        EXPECT_NE(track.name, "Metronome");
    }
    const auto melody = [](const std::vector<FileTrack>& tracks) {
        const auto it = std::find_if(tracks.begin(), tracks.end(), [](const FileTrack& t) { return t.name == "Melody"; });
        // -1 covers both a missing Melody track and one without notes.
        return it == tracks.end() ? -1 : it->firstNote;
    };
    ASSERT_GE(melody(plain), 0);

    m_exportSettings.Clear();
    m_export.wizard = [](RynExportOptions& options) {
        options.countOff = 1;
        return true;
    };
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    const std::vector<FileTrack> counted = ReadFileTracks(m_out / "My Song.mid");
    ASSERT_EQ(counted.size(), plain.size() + 1);
    EXPECT_EQ(counted.back().name, "Metronome");
    EXPECT_EQ(counted.back().firstNote, 0) << "the count-off clicks";
    const CRynSection& section = *m_song->GetSections().GetAt(0);
    // Bar 0 starts at tick 0, so the end of its span is also the length of one bar.
    const int32_t bar = section.GetBarArray().GetSpan(0, 0).last;
    EXPECT_EQ(melody(counted), bar) << "one bar later";
    EXPECT_LT(melody(plain), bar / 8) << "on the first bar, after the short lead-in the sound settings ask for";
}

// The tempos (microseconds per quarter) of every tempo event of a written MIDI file, in order.
std::vector<uint32_t> FileTempos(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint32_t> tempos;
    // Six bytes make a tempo event: FF 51 03 and three big-endian bytes, so 07 A1 20 is 500000, a
    // tempo of 120.
    for (size_t i = 0; i + 5 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0x51 && bytes[i + 2] == 0x03)
            tempos.push_back(uint32_t(bytes[i + 3]) << 16 | uint32_t(bytes[i + 4]) << 8 | bytes[i + 5]);
    return tempos;
}

// A song file written elsewhere may hold tempo and volume changes the program cannot play: an
// unknown change mode, a missing factor, a tempo of nothing, a change away from its bar's start,
// a marker whose key is no key. Opening it drops those changes and says so, holds a tempo at the
// slowest change the program makes, reads the key as none, and the song then exports without a
// failed check.
TEST_F(SongExportTest, ControlChangesAFileCannotPlayAreDroppedOrHeldWhenOpened)
{
    // The saved song is taken apart, gets events added to four of its bars and is packed again, so
    // the rest of the file stays as the program wrote it.
    std::string saved;
    {
        std::ifstream in(m_songPath, std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    CMemoryFile file(saved);
    CKepArchive archive(VrxGetArchiveSignature());
    ASSERT_EQ(archive.Read(file, 0), 0);
    const std::string barsChunk = RynSectionChunkName(Section().GetDescriptor().id, 0);
    // Keys are bar numbers. Each change starts with | and has its offset in the bar, type, mode
    // and two factors in hex: F4240 is 1000000, and 80000000 is INT32_MIN, a missing factor. Bars
    // 001 and 002 bring two bad changes each and bar 003 one, which makes the five dropped events;
    // the zero tempo and the marker without a key are kept.
    const std::map<std::string, std::string> added = {
        {"000", "|0,30030002,0,0,80000000"},                                  // tempo of nothing: held
        {"001", "|0,30030002,7,80000000,F4240|0,30030003,3,F4240,F4240"},     // unknown modes
        {"002", "|0,30030002,2,F4240,80000000|0,30030003,0,80000000,F4240"   // missing factors
                "|0,30830004,1,FFFF,0,427269646765"},                            // no key: none
        {"003", "|10,30030003,0,F4240,80000000"},                             // not at the bar's start
    };
    CKepArchive out(VrxGetArchiveSignature());
    out.SetHeader(archive.GetType(), archive.GetSubtype(), archive.GetVersion(), archive.GetCreator(),
                  archive.GetAuthor(), archive.GetEncrypt());
    for (int i = 0; i < archive.GetSectionCount(); ++i) {
        KepStringMap map = archive.GetSectionMap(i);
        if (archive.GetSectionName(i) == barsChunk)
            for (const auto& [bar, events] : added) {
                // Without this check map[bar] would create a missing bar instead of adding to a
                // stored one.
                ASSERT_TRUE(map.count(bar)) << bar;
                map[bar] += events;
            }
        out.AddSection(archive.GetSectionName(i), map);
    }
    CMemoryFile written;
    ASSERT_TRUE(out.Write(written));
    const fs::path damaged = m_folder / "Damaged.vrs";
    std::ofstream(damaged, std::ios::binary) << written.Bytes();

    // Collects failed checks from here on, through both the opening and the export.
    AssertCapture faults;
    std::unique_ptr<CRynSong> opened = NewSong(true);
    m_host.ids.clear();
    ASSERT_TRUE(opened->OnOpenDocument(damaged.string()));
    ASSERT_EQ(m_host.ids, std::vector<int>{10521}) << "the dropped events are reported";
    ASSERT_FALSE(m_host.texts.empty());
    EXPECT_EQ(m_host.texts.back(), "Control :  5 Event(s)\n");
    // The song now differs from its file, so it has to count as changed.
    EXPECT_TRUE(opened->IsModified());
    const CRynControlArray& bars = opened->GetSections().GetAt(0)->GetBarArray();
    ASSERT_NE(bars.GetFactorEvent(true, 0), nullptr);
    EXPECT_EQ(bars.GetFactorEvent(true, 0)->GetLong(1), 250000);
    EXPECT_EQ(bars.GetMarkerLabel(2), "Bridge");
    EXPECT_EQ(bars.GetMarkerSubstyle(2), 1);
    EXPECT_EQ(bars.GetMarkerKey(2), 0);
    for (int bar = 1; bar <= 3; ++bar) {
        EXPECT_EQ(bars.GetFactorEvent(true, bar), nullptr) << bar;
        EXPECT_EQ(bars.GetFactorEvent(false, bar), nullptr) << bar;
    }

    m_export.wizard = [](RynExportOptions&) { return true; };
    opened->ExportSong(0, INT32_MIN, INT32_MIN);
    const std::vector<uint32_t> tempos = FileTempos(m_out / "Damaged.mid");
    const int32_t base = opened->GetSongSettings().GetTempo();
    ASSERT_FALSE(tempos.empty());
    // Song tempos are in tenths, so the 60000000 microseconds of a minute become 600000000. At a
    // tempo of 1200, a quarter is 300 and gives 2000000 microseconds per quarter note.
    EXPECT_EQ(tempos.back(), uint32_t(600000000 / MulDiv(base, 250000, 1000000))) << "a quarter of the song's tempo";
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
}

// A song without a file of its own (a download opened from the temporary folder) is exported
// under its title, named on disk as the title reads, in UTF-8, not in the program's own
// Windows-1252 bytes.
TEST_F(SongExportTest, AFileNamedAfterTheSongsTitleIsSpelledOnDiskAsTheTitleReads)
{
    const fs::path temporary = fs::path(ShellTempFolder()) / ("kes-export-" + std::to_string(::getpid()));
    fs::create_directories(temporary);
    const std::string download = (temporary / "Caf\xC3\xA9.vrs").string();
    ASSERT_TRUE(m_song->DoSaveAs(download));
    const bool opened = m_song->OnOpenDocument(download);
    // The folder goes before the ASSERT, so a failed opening leaves nothing behind.
    fs::remove_all(temporary);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(m_song->GetPath().empty()) << "opened from the temporary folder, as a download is";
    m_export.wizard = [](RynExportOptions& options) {
        options.midiLayout = 1;
        return true;
    };
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_EQ(Files(), std::vector<std::string>{"Caf\xC3\xA9.mid"});
    // An audio file's tag takes the title as the program's text when the credits have none.
    m_export.wizard = [](RynExportOptions& options) {
        options.type = 2;
        return true;
    };
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    ASSERT_EQ(m_export.rendered.id3Tag.size(), 128u);
    // The title field starts after TAG. The length of 5 is given because a plain literal would
    // stop at the zero that pads the title.
    EXPECT_EQ(std::string(m_export.rendered.id3Tag.begin() + 3, m_export.rendered.id3Tag.begin() + 8), std::string("Caf\xE9\0", 5));
}


// The messages after an export name the folder and files as the user reads them: the file
// system's UTF-8 names in the program's Windows-1252 text.
TEST_F(SongExportTest, ExportMessagesNameAccentedFoldersAndFilesAsTheyRead)
{
    const fs::path folder = m_out / "Export\xC3\xA9s";
    fs::create_directories(folder);
    m_environment.exportFolder = folder.string();
    ASSERT_TRUE(m_song->DoSaveAs((m_folder / "Caf\xC3\xA9.vrs").string()));
    m_export.wizard = [](RynExportOptions& options) {
        options.midiLayout = 1;
        return true;
    };
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    ASSERT_TRUE(fs::exists(folder / "Caf\xC3\xA9.mid"));
    ASSERT_EQ(m_host.texts.size(), 1u);
    // One text carries the folder, a line break and the list of files; the accented letters must
    // be single Windows-1252 bytes.
    EXPECT_NE(m_host.texts[0].find("/Export\xE9s/\n\x95 Caf\xE9.mid"), std::string::npos) << m_host.texts[0];

    m_host.ids.clear();
    m_host.texts.clear();
    m_export.wizard = [](RynExportOptions& options) {
        options.type = 2;
        return true;
    };
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_EQ(m_host.texts, (std::vector<std::string>{m_out.string() + "/Export\xE9s", "\x95 Caf\xE9.wav", "80"}));

    // A folder that has gone: the error names the file it could not create.
    fs::remove_all(folder);
    m_host.ids.clear();
    m_host.texts.clear();
    m_export.wizard = [](RynExportOptions& options) {
        // The audio export above stored type 2 for this song, so MIDI has to be chosen again.
        options.type = 1;
        return true;
    };
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    ASSERT_EQ(m_host.texts.size(), 1u);
    EXPECT_NE(m_host.texts[0].find(m_out.string() + "/Export\xE9s/Caf\xE9.mid"), std::string::npos) << m_host.texts[0];
}
} // namespace
