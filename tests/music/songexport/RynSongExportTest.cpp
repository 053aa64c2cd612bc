#include "music/songexport/RynSongExport.h"

#include "framework/foundation/KepMidiTrack.h"
#include "music/compiler/RynSoundServices.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynExportSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/song/RynSongSettings.h"
#include "platform/core/Cp1252.h"
#include "tests/music/document/SongCommandFixture.h"

#include <algorithm>
#include <climits>

namespace {

using namespace songcommands;
namespace fs = std::filesystem;

class ExportDialogs : public ScriptedDialogs {
public:
    bool ExportSong(RynExportOptions& options, const CRynSection&, int32_t& firstBar, int32_t& lastBar,
                    int32_t gain) override
    {
        shown = options;
        shownFirst = firstBar;
        shownLast = lastBar;
        shownGain = gain;
        return wizard && wizard(options);
    }
    bool RenderAudio(const std::vector<CKepMidiTrack>& tracks, const RynRenderRequest& request,
                     const RynExportOptions&, int32_t& gain) override
    {
        renderedTracks = int(tracks.size());
        rendered = request;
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

class SongExportTest : public SongCommandTest {
protected:
    void SetUp() override
    {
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
        CRynSongExport::Install(&m_environment);
        m_songPath = (m_folder / "My Song.vrs").string();
        PutNotes(0x400, 0, {60, 64, 67});
        ASSERT_TRUE(m_song->DoSaveAs(m_songPath));
    }
    void TearDown() override
    {
        CRynSongExport::Install(nullptr);
        SongCommandTest::TearDown();
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_out))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ExportDialogs m_export;
    CRynSoundSettings m_sound;
    CRynMidiSettings m_midi;
    CRynExportSettings m_exportSettings;
    CRynSoundServices m_services {m_sound, m_midi};
    RynExportEnvironment m_environment;
    fs::path m_out;
    std::string m_songPath;
};

TEST_F(SongExportTest, WritesOneMidiFileAndRemembersTheOptions)
{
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
    ASSERT_EQ(m_host.ids, std::vector<int>{0});
    EXPECT_NE(m_host.texts[0].find("My Song.mid"), std::string::npos) << m_host.texts[0];
    ASSERT_NE(m_exportSettings.Find(m_songPath), nullptr);
    EXPECT_EQ(m_exportSettings.Find(m_songPath)->transpose, 2);
    // The next export starts from the stored options.
    m_export.wizard = nullptr;
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_EQ(m_export.shown.transpose, 2);
}

TEST_F(SongExportTest, OneFilePerTrackLeavesOutTheControlTrackWhenAsked)
{
    m_export.wizard = [](RynExportOptions& options) {
        options.midiLayout = 0x8000;
        options.controlTrack = false;
        return true;
    };
    m_song->ExportSong(0, 0, 3);
    const std::vector<std::string> files = Files();
    ASSERT_FALSE(files.empty());
    ASSERT_EQ(m_host.ids, std::vector<int>{0});
    const std::string& message = m_host.texts[0];
    for (const std::string& file : files)
        EXPECT_NE(message.find("\x95 " + file), std::string::npos) << file << " in " << message;
    EXPECT_TRUE(std::find(files.begin(), files.end(), "Melody.mid") != files.end());
}

TEST_F(SongExportTest, ChannelConflictAnsweredNoWritesNothing)
{
    Part(0x401).channel = Part(0x400).channel;
    m_song->GetSections().RefreshAll(m_song->GetSongSettings());
    m_export.wizard = [](RynExportOptions&) { return true; };
    m_host.confirmAnswers[235] = kKepIdNo;
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_EQ(m_host.confirmed, std::vector<int>{235});
    EXPECT_TRUE(Files().empty());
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
    ASSERT_EQ(m_export.rendered.id3Tag.size(), 128u);
    EXPECT_EQ(std::string(m_export.rendered.id3Tag.begin(), m_export.rendered.id3Tag.begin() + 3), "TAG");
    ASSERT_EQ(m_host.ids, std::vector<int>{10398});
    EXPECT_EQ(m_host.texts, (std::vector<std::string>{m_out.string(), "\x95 My Song.wav", "80"}));
    // Message texts are Windows-1252: the user sees a bullet, not the bytes of another encoding.
    EXPECT_EQ(Cp1252ToUtf8(m_host.texts[1]), "\u2022 My Song.wav");
}

TEST_F(SongExportTest, WithoutAnExportFolderTheSongsFolderIsUsed)
{
    m_environment.exportFolder.clear();
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_EQ(m_export.shown.folder, m_folder.string());
}

} // namespace
