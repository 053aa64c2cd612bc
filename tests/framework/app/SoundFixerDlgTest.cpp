/*
 * Runs the sound fixer dialog against a fake mixer and checks what it diagnoses, shows and
 * repairs. TestFixer feeds the dialog a mixer and a pretended MIDI output through its replaceable
 * sources, and RecordingHost catches the messages it would show. A test sets levels and mutes in
 * the FakeMixer first, because Create() already takes a reading; later changes reach the fields
 * through OnFix or OnMixerChange. The fixture swaps in process-wide state, namely the document
 * host, the sound service configuration and the system mixer path, and puts it back after each
 * test.
 */
#include "framework/app/KepSoundFixerDlg.h"

#include "../devices/FakeMixer.h"
#include "framework/controls/KepButton.h"
#include "framework/devices/KepMidiGateway.h"
#include "framework/document/KepDocHost.h"
#include "platform/ui/KepForms.h"
#include "platform/vrmulti/VrmConfig.h"
#include "platform/vrmulti/Vrmulti.h"
#include "tests/support/TestData.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kFix = 7283;
constexpr int kDiagnosis = 7267;
constexpr int kMainValue = 7268;
constexpr int kWaveValue = 7274;
constexpr int kSynthValue = 7269;
constexpr int kOutput = 7270;
constexpr int kMainMute = 7271;
constexpr int kSynthMute = 7272;
// Expected field colours: kRed for a very low volume such as 15 % and for a diagnosis of trouble,
// kDark for a low one such as 30 %, kGreen for a good one such as 80 %.
const QColor kRed(0xFF, 0, 0);
const QColor kDark(0x80, 0, 0);
const QColor kGreen(0, 0x80, 0);

// The dialog on a test mixer, with or without a MIDI output; the mixer stays the test's.
class TestFixer : public CKepSoundFixerDlg {
public:
    TestFixer(FakeMixer* mixer, bool output)
        : CKepSoundFixerDlg(nullptr)
        , output_(output)
    {
        // The source hands over ownership, so it returns a fresh wrapper; the dialog may destroy
        // that while the test's mixer lives on. A null mixer plays a machine without a sound card.
        SetMixerSource([mixer]() -> std::unique_ptr<AudioMixer> {
            if (mixer == nullptr)
                return nullptr;
            return std::make_unique<Borrowed>(*mixer);
        });
        // Stands in for the user choosing an output in the options: from here on HasMidiOutput()
        // answers true, so a check made afterwards finds the output present.
        SetMidiOutputOptions([this] {
            ++optionsShown;
            output_ = true;
        });
    }
    std::string Text(int id) const { return GetDlgItemText(id); }
    bool Enabled(int id) const { return GetDlgItem(id)->isEnabled(); }
    int optionsShown = 0;

protected:
    bool HasMidiOutput() const override { return output_; }
    std::string GetMidiOutputName() const override { return "Software Synthesizer"; }

private:
    // Hands the calls to the test's mixer.
    struct Borrowed : AudioMixer {
        // Keeps only a reference, so the mixer must outlive the dialog; the tests declare the
        // mixer first for that reason.
        explicit Borrowed(FakeMixer& mixer)
            : mixer_(mixer)
        {
        }
        std::vector<AudioMixerLine> Destinations() const override { return mixer_.Destinations(); }
        bool Read(uint32_t id, std::vector<int32_t>& values) override { return mixer_.Read(id, values); }
        bool Write(uint32_t id, const std::vector<int32_t>& values) override { return mixer_.Write(id, values); }
        FakeMixer& mixer_;
    };
    bool output_;
};

// Records the messages the dialog shows.
class RecordingHost : public CKepDocHost {
public:
    // Answers OK at once, so no message box waits for a user, and keeps the string id for the test
    // to compare.
    int ShowMessage(int stringId, const std::vector<KepMessageField>&, unsigned) override
    {
        shown.push_back(stringId);
        return kKepIdOk;
    }
    bool PromptFileName(const KepFileDialogRequest&, KepFileDialogResult&) override { return false; }
    int GetNewDocCount(int) override { return 0; }
    void UpdateFrameTitle() override {}
    void AddRecentFile(const std::string&) override {}
    void NewWindow(const std::string&) override {}
    void SendAppCommand(int, bool) override {}
    void BeginStatusProgress(int, int) override {}
    void EndStatusProgress() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    std::vector<int> shown;
};

class SoundFixerDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        previous_ = KepGetDocHost();
        KepSetDocHost(&host_);
        // A sound service of the test's own: a running program's open output is not this test's.
        char pattern[] = "/tmp/kes-fixer-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, which is why the pattern is a
        // writable array and not a pointer to a literal.
        runtime_ = mkdtemp(pattern);
        VrmConfig config;
        config.runtimeFolder = runtime_;
        config.servicePath = "-";
        config.liveAudio = false;
        config.soundFont = "/nonexistent.sf2";
        Vrm_Configure(config);
    }
    void TearDown() override
    {
        // The host is a member of this fixture, so the global pointer has to let go of it before
        // the fixture is destroyed.
        KepSetDocHost(previous_);
        // The path is static and would otherwise carry over into the next test.
        CKepSoundFixerDlg::SetSystemMixer({}, {});
        // The default configuration returns before the folder goes, so the configuration never
        // names a deleted folder.
        Vrm_Configure(VrmConfig{});
        std::filesystem::remove_all(runtime_);
    }
    std::string runtime_;
    static void Levels(FakeMixer& mixer, int main, int wave, int synth)
    {
        mixer.SetPercent(FakeMixer::MainVolume, main);
        mixer.SetPercent(FakeMixer::WaveVolume, wave);
        mixer.SetPercent(FakeMixer::SynthVolume, synth);
    }
    RecordingHost host_;
    CKepDocHost* previous_ = nullptr;
};

TEST_F(SoundFixerDlgTest, DiagnosisNamesTheLinesThatNeedAttention)
{
    struct Case {
        const char* name;
        int main, wave, synth;
        bool muteMain, muteSynth, output;
        const char* startsWith;
        const char* lines;
    };
    // The cases fix the order of precedence: a missing output hides mutes and low levels, and a
    // very low line hides a merely low one. In the second case wave at 15 % is named while main at
    // 30 % is not. An empty last column matches any text.
    const Case cases[] = {
        {"main and synthesizer muted", 80, 80, 80, true, true, true, "There is a mute setting on the", "Main and Midi"},
        {"wave very low, main low", 30, 15, 80, false, false, true, "There is a very low setting on the", "Wave Volume"},
        {"main low only", 40, 80, 80, false, false, true, "There is a low setting on the", "Main Volume"},
        {"everything low", 40, 40, 40, false, false, true, "There is a low setting on the", "Main, Wave and Midi"},
        {"no output comes first", 10, 10, 10, true, false, false, "You do not currently have a Midi Output", ""},
        {"all well", 80, 80, 80, false, false, true, "All sound settings seem to be OK.", ""},
    };
    for (const Case& c : cases) {
        FakeMixer mixer;
        Levels(mixer, c.main, c.wave, c.synth);
        mixer.values_[FakeMixer::MainMute] = {c.muteMain ? 1 : 0};
        mixer.values_[FakeMixer::SynthMute] = {c.muteSynth ? 1 : 0};
        TestFixer dialog(&mixer, c.output);
        ASSERT_TRUE(dialog.Create()) << c.name;
        const std::string text = dialog.Text(kDiagnosis);
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        EXPECT_EQ(text.rfind(c.startsWith, 0), 0u) << c.name << ": " << text;
        EXPECT_NE(text.find(c.lines), std::string::npos) << c.name << ": " << text;
        // The case name doubles as the flag for the one healthy case; renaming "all well" changes
        // what is expected here.
        EXPECT_EQ(dialog.Enabled(kFix), std::string(c.name) != "all well") << c.name;
    }
}

TEST_F(SoundFixerDlgTest, FieldsShowVolumesMutesAndOutputInTheirColours)
{
    FakeMixer mixer;
    Levels(mixer, 30, 15, 80);
    mixer.values_[FakeMixer::SynthMute] = {1};
    TestFixer dialog(&mixer, true);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.Text(kMainValue), "30%");
    EXPECT_EQ(dialog.Text(kWaveValue), "15%");
    // Muting leaves the synthesizer's percentage and its green colour alone; only the separate
    // mute field reports it.
    EXPECT_EQ(dialog.Text(kSynthValue), "80%");
    EXPECT_EQ(dialog.Text(kSynthMute), "MUTE");
    EXPECT_EQ(dialog.Text(kMainMute), "");
    EXPECT_EQ(dialog.Text(kOutput), "  Software Synthesizer");
    EXPECT_EQ(dialog.GetFieldColor(kMainValue), kDark);
    EXPECT_EQ(dialog.GetFieldColor(kWaveValue), kRed);
    EXPECT_EQ(dialog.GetFieldColor(kSynthValue), kGreen);
    EXPECT_EQ(dialog.GetFieldColor(kOutput), kGreen);
    EXPECT_EQ(dialog.GetFieldColor(kDiagnosis), kRed);
    // GetFieldColor tells what the dialog decided; the palette shows that the label really
    // received it.
    const auto* label = qobject_cast<QLabel*>(dialog.GetDlgItem(kWaveValue));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), kRed);
}

TEST_F(SoundFixerDlgTest, ValueFieldsStandInPanelFrames)
{
    FakeMixer mixer;
    Levels(mixer, 80, 80, 80);
    TestFixer dialog(&mixer, true);
    ASSERT_TRUE(dialog.Create());
    const QImage picture = dialog.grab().toImage();
    // Compares two pixels left of the field at half its height, one 1 pixel out and one 4 pixels
    // out. A frame edge makes them differ, while plain background gives the same colour twice.
    auto framed = [&](int id) {
        const QWidget* field = dialog.GetDlgItem(id);
        const QPoint origin = field->mapTo(&dialog, QPoint(0, 0));
        const int y = origin.y() + field->height() / 2;
        return picture.pixel(origin.x() - 1, y) != picture.pixel(origin.x() - 4, y);
    };
    for (int id : {kMainValue, kWaveValue, kSynthValue, kOutput})
        EXPECT_TRUE(framed(id)) << "field " << id;
    EXPECT_FALSE(framed(kDiagnosis)) << "the diagnosis is plain text";
}

TEST_F(SoundFixerDlgTest, TestSoundIsTheProgramsImageButtonWithItsTip)
{
    FakeMixer mixer;
    Levels(mixer, 80, 80, 80);
    TestFixer dialog(&mixer, true);
    ASSERT_TRUE(dialog.Create());
    const auto* button = dynamic_cast<const CKepButton*>(dialog.GetDlgItem(7266));
    ASSERT_NE(button, nullptr) << "a plain button stands where the image button belongs";
    EXPECT_EQ(button->GetImageId(), 5385u);
    // isHidden() and not isVisible(), since a child of a dialog that is not on screen is never
    // visible, even when nobody hid it.
    EXPECT_FALSE(button->isHidden());
    EXPECT_FALSE(button->toolTip().isEmpty());
}

TEST_F(SoundFixerDlgTest, WithoutWaveAndSynthesizerLinesOnlyMainDecides)
{
    FakeMixer mixer(false);
    mixer.SetPercent(FakeMixer::MainVolume, 60);
    TestFixer dialog(&mixer, true);
    ASSERT_TRUE(dialog.Create());
    // A missing line shows "--" in black and takes no part in the diagnosis, unlike a missing
    // mixer, which leaves the fields empty. Main at 60 % is then enough for a good result.
    EXPECT_EQ(dialog.Text(kWaveValue), "--");
    EXPECT_EQ(dialog.Text(kSynthValue), "--");
    EXPECT_EQ(dialog.GetFieldColor(kWaveValue), QColor(Qt::black));
    EXPECT_EQ(dialog.Text(kDiagnosis).rfind("All sound settings seem to be OK.", 0), 0u);
    EXPECT_FALSE(dialog.Enabled(kFix));
}

TEST_F(SoundFixerDlgTest, FixRaisesLowVolumesUnmutesAndAsksForAnOutput)
{
    FakeMixer mixer;
    Levels(mixer, 45, 80, 20);
    mixer.values_[FakeMixer::WaveMute] = {1};
    TestFixer dialog(&mixer, false);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetCheck().mainVolume, 45);
    dialog.OnFix();
    // The target is 75 % of full scale on both channels: 65535 * 75 / 100 = 49151 after
    // truncation. Main at 45 % and synthesizer at 20 % are both raised to it.
    EXPECT_EQ(mixer.values_[FakeMixer::MainVolume], (std::vector<int32_t>{49151, 49151}));
    EXPECT_EQ(mixer.values_[FakeMixer::SynthVolume], (std::vector<int32_t>{49151, 49151}));
    EXPECT_EQ(mixer.values_[FakeMixer::WaveVolume][0], 80 * 0xFFFF / 100) << "a loud line is left alone";
    // Level and mute are repaired independently: wave keeps its 80 % but still loses its mute.
    EXPECT_EQ(mixer.values_[FakeMixer::WaveMute], (std::vector<int32_t>{0}));
    EXPECT_EQ(dialog.optionsShown, 1);
    // 49151 of 65535 is 74.9996 %, so reading it back as 75 needs rounding; truncation would give
    // 74.
    EXPECT_EQ(dialog.GetCheck().mainVolume, 75);
    EXPECT_EQ(dialog.GetCheck().problem, 0);
    EXPECT_FALSE(dialog.Enabled(kFix));
}

TEST_F(SoundFixerDlgTest, FixWithoutAnOutputHasTheMidiSidePickItsDefault)
{
    // Counts the requests; it opens nothing, so the output stays missing.
    struct CountingGateway : CKepMidiGateway {
        void SelectDefaultMidiOutput() override { ++selected; }
        int selected = 0;
    } gateway;
    FakeMixer mixer;
    Levels(mixer, 80, 80, 80);
    // The plain dialog is used here because TestFixer overrides the output query. No options
    // callback is set, so the fix has to turn to the gateway.
    CKepSoundFixerDlg dialog(&gateway);
    // Each call copies the mixer, so a write by the dialog would not show in the local one; this
    // test looks only at the gateway.
    dialog.SetMixerSource([&mixer]() -> std::unique_ptr<AudioMixer> { return std::make_unique<FakeMixer>(mixer); });
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetCheck().noMidiOutput, 1);
    dialog.OnFix();
    EXPECT_EQ(gateway.selected, 1);
}

TEST_F(SoundFixerDlgTest, FollowsChangesMadeInTheSystemMixer)
{
    FakeMixer mixer;
    Levels(mixer, 80, 80, 80);
    TestFixer dialog(&mixer, true);
    ASSERT_TRUE(dialog.Create());
    // Writes past the dialog, as another program would, so the fields stay stale until
    // OnMixerChange reads the mixer again.
    mixer.values_[FakeMixer::MainMute] = {1};
    dialog.OnMixerChange();
    EXPECT_EQ(dialog.Text(kMainMute), "MUTE");
    EXPECT_TRUE(dialog.Enabled(kFix));
}

TEST_F(SoundFixerDlgTest, WithoutASoundCardTheFieldsAreEmptyTheErrorIsRedAndFixIsOff)
{
    // The output is present, so the missing mixer is the only trouble and the error text cannot be
    // displaced by the one about the output.
    TestFixer dialog(nullptr, true);
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.HasMixerError());
    for (int id : {kMainValue, kWaveValue, kSynthValue})
        EXPECT_EQ(dialog.Text(id), "") << id;
    EXPECT_EQ(dialog.Text(kDiagnosis).rfind("An error occurred trying to determine", 0), 0u);
    EXPECT_EQ(dialog.GetFieldColor(kDiagnosis), kRed) << "an error shown as all being well";
    EXPECT_FALSE(dialog.Enabled(kFix));
}

TEST_F(SoundFixerDlgTest, SystemMixerStartsOnlyAProgramGivenByAbsolutePath)
{
    FakeMixer mixer;
    TestFixer dialog(&mixer, true);
    ASSERT_TRUE(dialog.Create());
    struct Case {
        const char* path;
        bool started;
    };
    // A bare name is never looked up in the search path, however many programs carry it.
    const Case cases[] = {{"true", false}, {"/nonexistent/mixer", false}, {"/bin/true", true}};
    for (const Case& c : cases) {
        // Without clearing, the 6202 of an earlier case would still be listed when the successful
        // start is checked.
        host_.shown.clear();
        CKepSoundFixerDlg::SetSystemMixer(c.path, {});
        dialog.OnSystemMixer();
        // Starting is judged by silence: a refused or failed start shows message 6202 once, a
        // successful one shows nothing.
        EXPECT_EQ(host_.shown, c.started ? std::vector<int>{} : std::vector<int>{6202}) << c.path;
    }
}

} // namespace
