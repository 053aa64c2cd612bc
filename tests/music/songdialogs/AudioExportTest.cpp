// Export Song as audio: the render dialog turns compiled tracks into WAVE and MP3 files
// through the software synthesizer, and the whole command does so for a song.
#include "music/songdialogs/RynAudioCodecDlg.h"
#include "music/songdialogs/RynExportFormatPage.h"
#include "music/songdialogs/RynExportSheet.h"
#include "music/songdialogs/RynRenderWaveDlg.h"
#include "music/songdialogs/RynSongDialogSet.h"

#include "framework/controls/KepLevelMeter.h"
#include "framework/controls/KepListBox.h"
#include "framework/controls/KepPositionCtrl.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiKinds.h"
#include "music/compiler/RynSoundServices.h"
#include "music/document/RynCreditSettings.h"
#include "music/exchange/RynAudioCodec.h"
#include "music/settings/RynExportSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/song/RynSongSettings.h"
#include "music/songexport/RynSongExport.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/midi/SoftSynth.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "platform/vrmulti/VrmConfig.h"
#include "platform/vrmulti/Vrmulti.h"
#include "tests/music/document/SongCommandFixture.h"
#include "tests/platform/audio/Mp3Probe.h"
#include "tests/support/TestData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <sndfile.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

using namespace songcommands;
namespace fs = std::filesystem;

constexpr int32_t kTicks = 192;

// A tempo meta event of the given microseconds per quarter.
void AddTempo(CKepMidiTrack& track, int32_t tick, uint32_t usPerQuarter)
{
    CKepEventKernel tempo;
    tempo.SetType(KEP_MIDI_META_TEMPO);
    const uint8_t bytes[] = {uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)};
    tempo.SetData(3, bytes);
    track.Insert(tick, &tempo, false);
}

// Two bars of 4/4: the first at 120 beats per minute, the second at 60, a chord in each:
// 2 s + 4 s.
std::vector<CKepMidiTrack> TwoTempoTracks()
{
    std::vector<CKepMidiTrack> tracks(2);
    AddTempo(tracks[0], 0, 500000);
    AddTempo(tracks[0], 4 * kTicks, 1000000);
    const uint32_t notes[] = {0, 0x00703C90, 0, 0x00704090, 3 * kTicks, 0x00003C80, 0, 0x00004080,
                              kTicks, 0x00704390, 3 * kTicks, 0x00004380};
    tracks[1].FromShortMessages(notes, int(sizeof notes), 0, 128);
    return tracks;
}

RynRenderRequest RenderRequest()
{
    RynRenderRequest request;
    request.tempo = 1200;
    request.ticksPerQuarter = kTicks;
    request.endTick = 8 * kTicks;
    return request;
}

struct WaveInfo {
    int64_t frames = 0;
    int rate = 0;
    int channels = 0;
    int peak = 0;
    int endPeak = 0; // the loudest sample of the last 50 ms
};

WaveInfo ReadWave(const std::string& path)
{
    WaveInfo wave;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return wave;
    wave.frames = info.frames;
    wave.rate = info.samplerate;
    wave.channels = info.channels;
    std::vector<int16_t> samples(size_t(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    for (const int16_t s : samples)
        wave.peak = std::max(wave.peak, std::abs(int(s)));
    const size_t end = size_t(info.samplerate / 20 * info.channels);
    for (size_t i = samples.size() > end ? samples.size() - end : 0; i < samples.size(); ++i)
        wave.endPeak = std::max(wave.endPeak, std::abs(int(samples[i])));
    return wave;
}

class AudioExportTest : public SongCommandTest {
protected:
    void SetUp() override
    {
        SongCommandTest::SetUp();
        if (!fs::exists(SoftSynth::DefaultSoundFont()))
            GTEST_SKIP() << "no General MIDI SoundFont installed";
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        m_out = m_folder / "out";
        fs::create_directories(m_out);
        m_options.folder = m_out.string();
        m_options.fileName = "Take";
        m_options.type = 2;
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_out))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    int Render(const RynExportOptions& options, const RynRenderRequest& request = RenderRequest())
    {
        CRynRenderWaveDlg dialog;
        dialog.Setup(TwoTempoTracks(), request, options);
        EXPECT_EQ(dialog.GetDuration(), 6000) << "2 s at 120, then 4 s at 60";
        const int result = dialog.DoModal();
        m_gain = dialog.GetAppliedGain();
        return result;
    }

    fs::path m_out;
    RynExportOptions m_options;
    int32_t m_gain = 0;
};

// The times stand in the large bold interface font and the meters' letters in the dark
// shadow colour, whatever there is to render.
class RenderDialogLookTest : public SongCommandTest {};

TEST_F(RenderDialogLookTest, TimesStandInTheLargeBoldFontAndMeterLettersInTheDarkShadow)
{
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
    RynExportOptions options;
    options.type = 2;
    options.folder = m_folder.string();
    options.fileName = "Look";
    CRynRenderWaveDlg dialog;
    dialog.Setup({}, RynRenderRequest(), options);
    ASSERT_TRUE(dialog.Create());  // nothing to render: it ends at once, its controls made
    const KepLogFont large = KepLogFontOf(VrxGetAppFont(true, true));
    for (const int id : {CRynRenderWaveDlg::kElapsed, CRynRenderWaveDlg::kTotal}) {
        const auto* display = dynamic_cast<const CKepPositionCtrl*>(dialog.GetDlgItem(id));
        ASSERT_NE(display, nullptr) << id;
        EXPECT_EQ(display->GetTextFont().faceName, large.faceName) << id;
        EXPECT_EQ(display->GetTextFont().height, large.height) << id;
        EXPECT_EQ(display->GetTextFont().weight, large.weight) << id;
    }
    for (const int id : {CRynRenderWaveDlg::kLeftMeter, CRynRenderWaveDlg::kRightMeter}) {
        const auto* meter = dynamic_cast<const CKepLevelMeter*>(dialog.GetDlgItem(id));
        ASSERT_NE(meter, nullptr) << id;
        EXPECT_EQ(meter->GetLabelColor(), KepGetSysColor(COLOR_3DDKSHADOW)) << id;
    }
}

// The song's playback stream is built under the wait cursor, and the cursor comes back.
TEST_F(RenderDialogLookTest, PreparesTheSongUnderTheWaitCursor)
{
    RynExportOptions options;
    options.type = 2;
    options.wavFormat = 0x0800;
    CRynRenderWaveDlg dialog;
    const int before = m_host.waitCursors;
    dialog.Setup(TwoTempoTracks(), RenderRequest(), options);
    EXPECT_EQ(m_host.waitCursors, before + 1);
    EXPECT_EQ(m_host.waitDepth, 0);
}

// The meters show the sound at the options' gain, or at the output device's monitor gain when
// the options leave the gain to the program; they stop at their top.
TEST(RenderDialogMeters, FollowTheOptionsGainOrTheDevicesMonitorGain)
{
    struct Case {
        int32_t peak;
        int32_t optionsGain;
        int32_t monitorGain;
        int32_t level;
    };
    const Case cases[] = {
        {16384, 0, 100, 50},
        {16384, 0, 150, 75},
        {16384, 50, 400, 25},
        {16384, 300, 50, 100},
        {0, 0, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRynRenderWaveDlg::MeterLevel(c.peak, c.optionsGain, c.monitorGain), c.level)
            << c.peak << " at " << c.optionsGain << "/" << c.monitorGain;
}

TEST_F(AudioExportTest, WaveFilesLastTheSongsLengthAtItsTempiAndSound)
{
    struct Case {
        uint16_t format;
        int rate, channels;
    };
    for (const Case c : {Case{0x0800, 44100, 2}, Case{0x0040, 22050, 1}}) {
        m_options.wavFormat = c.format;
        ASSERT_EQ(Render(m_options), IDOK) << c.format;
        EXPECT_EQ(Files(), std::vector<std::string>{"Take.wav"});
        const WaveInfo wave = ReadWave((m_out / "Take.wav").string());
        EXPECT_EQ(wave.rate, c.rate);
        EXPECT_EQ(wave.channels, c.channels);
        EXPECT_NEAR(double(wave.frames) * 1000 / c.rate, 6000.0, 10.0);
        // Brought up to 95 % of full scale.
        EXPECT_NEAR(wave.peak, 31129, 2);
        EXPECT_GT(m_gain, 100);
        EXPECT_TRUE(m_host.ids.empty());
    }
}

// A note held to the song's last tick rings on after it: the file goes on until its sound
// has died away, not a moment longer than it has room for.
TEST_F(AudioExportTest, TheLastNoteRingsOutBeforeTheFileEnds)
{
    std::vector<CKepMidiTrack> tracks(2);
    AddTempo(tracks[0], 0, 500000);
    const uint32_t notes[] = {0, 0x000000C0, 0, 0x007F3C90, 0, 0x007F4090, 2 * kTicks, 0x00003C80, 0, 0x00004080};
    tracks[1].FromShortMessages(notes, int(sizeof notes), 0, 128);
    RynRenderRequest request = RenderRequest();
    request.endTick = 2 * kTicks; // the notes end with the song: one second
    CRynRenderWaveDlg dialog;
    dialog.Setup(tracks, request, m_options);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const WaveInfo wave = ReadWave((m_out / "Take.wav").string());
    const double ms = double(wave.frames) * 1000 / wave.rate;
    EXPECT_GT(ms, 1100.0) << "the release is heard";
    EXPECT_LT(ms, 6000.0) << "at most five seconds after the end";
    EXPECT_LT(wave.endPeak * 200, wave.peak) << "it ends where the sound has died away";
}

TEST_F(AudioExportTest, Mp3FilesCarryTheChosenBitRateAndTheCreditsTitle)
{
    CRynAudioCodec codec;
    ASSERT_TRUE(codec.Enumerate(std::array{CRynAudioCodec::kTagMpegLayer3}.data(), 1));
    m_options.type = 3;
    m_options.codecName = codec.GetEntry(0).name;
    m_options.codecFormatTag = CRynAudioCodec::kTagMpegLayer3;
    m_options.codecSampleRate = 44100;
    m_options.codecByteRate = 192 * 125;
    m_options.codecChannels = 2;
    CRynCreditSettings credits;
    credits.SetTitle("Rain Song");
    RynRenderRequest request = RenderRequest();
    credits.MakeId3Tag(request.id3Tag, "Take");
    ASSERT_EQ(Render(m_options, request), IDOK);
    EXPECT_EQ(Files(), std::vector<std::string>{"Take.mp3"});
    const std::vector<uint8_t> bytes = mp3probe::ReadAll((m_out / "Take.mp3").string());
    const mp3probe::Frame frame = mp3probe::FirstFrame(bytes);
    ASSERT_TRUE(frame.valid);
    EXPECT_EQ(frame.kbps, 192);
    EXPECT_EQ(frame.sampleRate, 44100);
    EXPECT_EQ(mp3probe::TagTitle(bytes), "Rain Song");
    // Six seconds at 192 kbit/s, and the tag.
    EXPECT_NEAR(double(bytes.size()), 6 * 24000.0 + 128, 6000.0);
}

TEST_F(AudioExportTest, CancelAndFailuresLeaveTheOlderFileAndNothingElse)
{
    const std::string target = (m_out / "Take.wav").string();
    {
        std::ofstream(target) << "older take";
    }
    // Cancel while the song renders.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CRynRenderWaveDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        KepSendCommand(dialog, IDCANCEL);
    });
    EXPECT_EQ(Render(m_options), IDCANCEL);
    EXPECT_EQ(Files(), std::vector<std::string>{"Take.wav"});
    EXPECT_EQ(fs::file_size(target), 10u);

    // A folder that is not there: the message names the file.
    m_options.folder = (m_out / "missing").string();
    EXPECT_EQ(Render(m_options), IDCANCEL);
    ASSERT_EQ(m_host.ids, std::vector<int>{6233});
    EXPECT_EQ(m_host.texts, std::vector<std::string>{(m_out / "missing" / "Take.wav").string()});
    EXPECT_EQ(Files(), std::vector<std::string>{"Take.wav"});

    // A silent song is reported and writes nothing.
    m_host.ids.clear();
    m_options.folder = m_out.string();
    CRynRenderWaveDlg dialog;
    std::vector<CKepMidiTrack> silent(1);
    AddTempo(silent[0], 0, 500000);
    dialog.Setup(silent, RenderRequest(), m_options);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetAppliedGain(), -1);
    EXPECT_EQ(m_host.ids, std::vector<int>{10489});
    EXPECT_EQ(fs::file_size(target), 10u);
}

// The file the render cannot write is named as the user reads it, accented letters included.
TEST_F(AudioExportTest, AFileItCannotWriteIsNamedAsItReads)
{
    m_options.folder = (m_out / "Pist\xC3\xA9s").string();
    EXPECT_EQ(Render(m_options), IDCANCEL);
    ASSERT_EQ(m_host.ids, std::vector<int>{6233});
    EXPECT_EQ(m_host.texts, std::vector<std::string>{m_out.string() + "/Pist\xE9s/Take.wav"});
    EXPECT_TRUE(Files().empty());
}

// Export Song with the program's own wizard and dialogs, the options stored for the song.
class ExportSongTest : public AudioExportTest {
protected:
    void SetUp() override
    {
        AudioExportTest::SetUp();
        if (IsSkipped())
            return;
        CRynSong::SetDialogs(&m_dialogs);
        // The sound service as the program starts it, with the default SoundFont, whatever
        // an earlier test in this process set up.
        Vrm_Configure(VrmConfig{});
        m_sound.Init(0, 0);
        m_midi.Init(0, 0);
        m_exportSettings.Init(0, 0);
        m_environment.exportSettings = &m_exportSettings;
        m_environment.sound = &m_services;
        m_environment.exportFolder = m_out.string();
        CRynSongExport::Install(&m_environment);
        PutNotes(0x400, 0, {60, 64, 67});
        m_songPath = (m_folder / "My Song.vrs").string();
        ASSERT_TRUE(m_song->DoSaveAs(m_songPath));
    }
    void TearDown() override
    {
        CRynSongExport::Install(nullptr);
        AudioExportTest::TearDown();
    }
    // Runs Export Song; the step runs on the options page of the wizard, which then finishes.
    void Export(std::function<void(CRynExportSheet&)> onOptions)
    {
        m_exportSettings.Store(m_songPath, m_options);
        QTimer::singleShot(0, [onOptions] {
            auto* sheet = dynamic_cast<CRynExportSheet*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            KepDeliverPosted();
            EXPECT_TRUE(sheet->PressButton(ID_WIZNEXT));
            KepDeliverPosted();
            if (onOptions)
                onOptions(*sheet);
            EXPECT_TRUE(sheet->PressButton(ID_WIZFINISH));
        });
        m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    }

    CRynSongDialogSet m_dialogs;
    CRynSoundSettings m_sound;
    CRynMidiSettings m_midi;
    CRynExportSettings m_exportSettings;
    CRynSoundServices m_services{m_sound, m_midi};
    RynExportEnvironment m_environment;
    std::string m_songPath;
};

TEST_F(ExportSongTest, RendersTheSongAndSaysWhereItWent)
{
    Export(nullptr);
    EXPECT_EQ(Files(), std::vector<std::string>{"Take.wav"});
    ASSERT_EQ(m_host.ids, std::vector<int>{10398});
    ASSERT_EQ(m_host.texts.size(), 3u);
    EXPECT_EQ(m_host.texts[1], "\x95 Take.wav");
    EXPECT_GT(std::stoi(m_host.texts[2]), 0);
    const WaveInfo wave = ReadWave((m_out / "Take.wav").string());
    const CRynSection& section = Section();
    // The compiled song starts with its lead-in, where early notes may sound.
    const CRynSongSettings& settings = m_song->GetSongSettings();
    const double leadInMs = settings.GetTimingTicks(true) * 600000.0 / (settings.GetTempo() * settings.resolution);
    const double songMs = double(section.TicksToMilliseconds(section.GetBarCount(), 0)) + leadInMs;
    EXPECT_GT(wave.peak, 20000);
    EXPECT_NEAR(double(wave.frames) * 1000 / wave.rate, songMs, 10.0);
}

// The song is rendered with the SoundFont the sound service was set up with, as it plays: one
// that cannot be read is reported by name and nothing is written, rather than the song being
// rendered with another.
TEST_F(ExportSongTest, RendersWithTheConfiguredSoundFont)
{
    struct Restore {
        ~Restore() { Vrm_Configure(VrmConfig{}); }
    } restore;
    VrmConfig config;
    config.liveAudio = false;
    config.soundFont = (m_folder / "missing.sf2").string();
    Vrm_Configure(config);
    Export(nullptr);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(m_host.ids, std::vector<int>{6269});
    EXPECT_EQ(m_host.texts, std::vector<std::string>{config.soundFont});

    // A file that is there but is no SoundFont would render silence: the same message.
    m_host.ids.clear();
    m_host.texts.clear();
    config.soundFont = (m_folder / "notes.sf2").string();
    std::ofstream(config.soundFont) << "Not a SoundFont\n";
    Vrm_Configure(config);
    Export(nullptr);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(m_host.ids, std::vector<int>{6269});

    // The default under another name renders the song.
    m_host.ids.clear();
    m_host.texts.clear();
    config.soundFont = (m_folder / "My Font.sf2").string();
    fs::create_symlink(SoftSynth::DefaultSoundFont(), config.soundFont);
    Vrm_Configure(config);
    Export(nullptr);
    EXPECT_EQ(Files(), std::vector<std::string>{"Take.wav"});
    EXPECT_EQ(m_host.ids, std::vector<int>{10398});
}

TEST_F(ExportSongTest, TheChosenMp3QualityIsWhatTheFileCarries)
{
    m_options.type = 3;
    m_song->GetCredits().SetTitle("Evening Rain");
    std::string before, after;
    bool cancelled = false;
    Export([&](CRynExportSheet& sheet) {
        CRynExportFormatPage& page = sheet.GetFormatPage();
        EXPECT_NE(dynamic_cast<CKepListBox*>(page.GetDlgItem(CRynExportFormatPage::kPaths)), nullptr)
            << "the destination files are the framework's list";
        const auto* format = qobject_cast<QLabel*>(page.GetDlgItem(CRynExportFormatPage::kCodecText));
        before = format->text().toStdString();
        // Cancel keeps the format; OK takes the quality chosen in the list.
        for (const bool ok : {false, true}) {
            QTimer::singleShot(0, [ok, &cancelled] {
                auto* dialog = dynamic_cast<CRynAudioCodecDlg*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                auto* list = qobject_cast<QListWidget*>(dialog->GetDlgItem(CRynAudioCodecDlg::kQuality));
                const auto* type = qobject_cast<QComboBox*>(dialog->GetDlgItem(CRynAudioCodecDlg::kType));
                EXPECT_EQ(type->currentText(), " MPEG Layer-3");
                const QList<QListWidgetItem*> rows =
                    list->findItems(QStringLiteral(" 192 kBit/s, 44,100 Hz, Stereo"), Qt::MatchExactly);
                ASSERT_EQ(rows.size(), 1);
                list->setCurrentItem(rows[0]);
                KepSendCommand(dialog, ok ? IDOK : IDCANCEL);
                cancelled = cancelled || !ok;
            });
            KepSendCommand(&page, CRynExportFormatPage::kSelectCodec);
            if (!ok) {
                EXPECT_EQ(format->text().toStdString(), before);
            }
        }
        after = format->text().toStdString();
    });
    EXPECT_TRUE(cancelled);
    EXPECT_NE(before.find("\nMPEG Layer-3\n320 kBit/s, 44,100 Hz, Stereo"), std::string::npos) << before;
    EXPECT_NE(after.find("\nMPEG Layer-3\n192 kBit/s, 44,100 Hz, Stereo"), std::string::npos) << after;
    EXPECT_EQ(Files(), std::vector<std::string>{"Take.mp3"});
    const std::vector<uint8_t> bytes = mp3probe::ReadAll((m_out / "Take.mp3").string());
    const mp3probe::Frame frame = mp3probe::FirstFrame(bytes);
    EXPECT_TRUE(frame.valid);
    EXPECT_EQ(frame.kbps, 192);
    EXPECT_EQ(mp3probe::TagTitle(bytes), "Evening Rain");
    EXPECT_EQ(m_exportSettings.Find(m_songPath)->codecByteRate, 192u * 125) << "the choice is remembered";
}

// Each audio format chosen on the page: the file's header says what the controls said, and the
// page's size estimate is within a tenth of the file written.
TEST_F(ExportSongTest, EachFormatChoiceIsWhatTheFileCarriesAndTheEstimateHolds)
{
    struct Case {
        uint16_t type;
        int frequency, resolution; // combo positions
        bool stereo;
        uint16_t code;
        int rate, channels, subtype;
    };
    const Case cases[] = {
        {2, 0, 0, true, 0x0800, 44100, 2, SF_FORMAT_PCM_16},
        {2, 1, 1, false, 0x0010, 22050, 1, SF_FORMAT_PCM_U8},
        {2, 2, 0, false, 0x0004, 11025, 1, SF_FORMAT_PCM_16},
        {3, 0, 0, true, 0, 44100, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        fs::remove_all(m_out);
        fs::create_directories(m_out);
        m_options.type = c.type;
        uint64_t estimate = 0;
        std::string label;
        Export([&](CRynExportSheet& sheet) {
            CRynExportFormatPage& page = sheet.GetFormatPage();
            if (c.type == 2) {
                for (const auto& [id, index] : {std::pair{CRynExportFormatPage::kFrequency, c.frequency},
                                                std::pair{CRynExportFormatPage::kResolution, c.resolution}}) {
                    auto* combo = qobject_cast<QComboBox*>(page.GetDlgItem(id));
                    combo->setCurrentIndex(index);
                    emit combo->activated(index);
                }
                auto* stereo = qobject_cast<QCheckBox*>(page.GetDlgItem(CRynExportFormatPage::kStereo));
                if (stereo->isChecked() != c.stereo)
                    stereo->click();
                EXPECT_EQ(sheet.GetOptions().wavFormat, c.code);
            }
            estimate = page.EstimateBytes();
            label = qobject_cast<QLabel*>(page.GetDlgItem(CRynExportFormatPage::kEstimate))->text().toStdString();
        });
        const std::string path = (m_out / (c.type == 2 ? "Take.wav" : "Take.mp3")).string();
        ASSERT_TRUE(fs::exists(path));
        const double written = double(fs::file_size(path));
        EXPECT_NEAR(double(estimate), written, written / 10);
        char expected[64];
        std::snprintf(expected, sizeof expected, "Estimated File Size :  %d.%02d MB", int(estimate / 1000000),
                      int(estimate % 1000000 / 10000));
        EXPECT_EQ(label, expected);
        if (c.type == 2) {
            SF_INFO info{};
            SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
            ASSERT_NE(file, nullptr);
            sf_close(file);
            EXPECT_EQ(info.samplerate, c.rate);
            EXPECT_EQ(info.channels, c.channels);
            EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
            EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.subtype);
        } else {
            const mp3probe::Frame frame = mp3probe::FirstFrame(mp3probe::ReadAll(path));
            ASSERT_TRUE(frame.valid);
            EXPECT_EQ(frame.sampleRate, c.rate);
            EXPECT_EQ(frame.channels, c.channels);
        }
    }
}

} // namespace
