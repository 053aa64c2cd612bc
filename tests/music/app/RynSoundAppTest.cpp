#include "app/product/ConfigManager.h"
#include "tests/support/TestHome.h"
#include "tests/music/segment/controls/SegmentEditorHarness.h"
#include "music/events/RynLyricSegment.h"
#include "music/segment/controls/RynLyricDataCtrl.h"
#include "music/tracks/RynLinkContext.h"
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "common/VrxProduct.h"
#include "framework/devices/KepMidiDevices.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/settings/KepGeneralSettings.h"
#include "music/app/RynApp.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/compiler/RynThruSetup.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/events/SegmentEventKinds.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "framework/app/KepAppCommands.h"
#include "framework/document/KepDoc.h"
#include "music/theory/RynPattern.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/registry/RegKey.h"
#include "platform/resources/KepResources.h"
#include "platform/vrmulti/VrmConfig.h"
#include "platform/vrmulti/VrmDevices.h"
#include "platform/vrmulti/VrmEngine.h"
#include "platform/vrmulti/VrmMessages.h"
#include "platform/vrmulti/VrmServer.h"
#include "platform/vrmulti/VrmSession.h"
#include "platform/vrmulti/Vrmulti.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The music application with a plain song document, its questions answered by the test.
class SoundApp : public CRynApp {
public:
    SoundApp() : CRynApp("Kestrova") {}
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned) override
    {
        shown.push_back(stringId);
        fieldTexts.push_back(fields.empty() ? std::string() : fields.front().text);
        if (answers.empty())
            return kKepIdYes;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The questions with their "Check each time in future" switch; the test may untick it.
    int ShowCheckedMessage(const std::string& text, unsigned type, bool& keep) override
    {
        asked.push_back(text);
        askedTypes.push_back(type);
        keep = keepAsking;
        if (answers.empty())
            return kKepIdYes;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void SendAppCommand(int commandId, bool) override { commands.push_back(commandId); }
    const CKepMidiStream* Playing() const { return m_playing.stream; }
    std::vector<std::string> asked;
    std::vector<unsigned> askedTypes;
    bool keepAsking = true;
    std::vector<int> shown;
    std::vector<std::string> fieldTexts;
    std::vector<int> commands;
    std::deque<int> answers;

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override
    {
        return std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    }
};

class SoundAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const bool registered = [] {
            RegisterSegmentEventKindsOnce();
            return true;
        }();
        (void)registered;
    }

    void SetUp() override
    {
        folder_ = KesTestHome() / ("kes-sound-app-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "run");
        fs::permissions(folder_ / "run", fs::perms::owner_all);
        RegSetStoreFile(RegRoot::CurrentUser, (folder_ / "user.ini").string());
        RegSetStoreFile(RegRoot::LocalMachine, (folder_ / "machine.ini").string());
        // An installation's values, so that loading the settings keeps what the user stored.
        const std::string path =
            "Software\\" + VrxGetMakerKeyName() + "\\" + VrxGetProductName(VrxGetProductCode(), false);
        CRegKey::Create(RegRoot::LocalMachine, path, kRegKeyAllAccess)->SetString("Regstamp", "1");
        auto store = std::make_unique<CConfigManager>();
        store->LoadAll();
        store_ = store.get();
        app_ = std::make_unique<SoundApp>();
        app_->SetConfigManager(std::move(store));
        VrmConfig config;
        config.runtimeFolder = (folder_ / "run").string();
        config.servicePath = "-";
        config.liveAudio = false;
        config.soundFont = "/nonexistent.sf2";
        app_->ConfigureService(config);
    }

    void TearDown() override
    {
        app_.reset();
        RegSetStoreFile(RegRoot::CurrentUser, {});
        RegSetStoreFile(RegRoot::LocalMachine, {});
        fs::remove_all(folder_);
    }

    CRynMidiSettings& Midi() { return *store_->GetMidiSettings(); }

    // The editor on the song's first cell of the part, which it holds with a voice of its own
    // (program 93), so that the set-up is seen to go out with a note.
    static void PlaceOnFirstCellWithVoice93(segtest::Harness& editor, const CRynSong& song, const RynPartRecord& part)
    {
        editor.part = part;
        editor.part.rangeSetting.Copy(editor.setting);
        editor.part.controllerState.Copy(part.controllerState);
        const uint32_t voice[][3] = {{RYN_MUSIC_VOICE, 93, 0}};
        editor.part.controllerState.SetValues(1, voice, false);
        editor.placement.sectionId = song.GetSections().GetAt(0)->GetDescriptor().id;
        editor.placement.cellIndex = 0;
    }

    // Waits for note 67 on the channel among the messages from index from on; programFirst
    // tells whether program 93 went out before it. A preview still sounding hands over to the
    // next one through the event loop.
    bool NoteAfterVoice93(size_t from, int channel, bool& programFirst)
    {
        bool played = false;
        PollUntil([&] {
            const auto messages = Received(0);
            programFirst = false;
            for (size_t i = from; i < messages.size() && !played; ++i) {
                if (messages[i][0] == (0xC0 | channel) && messages[i][1] == 93)
                    programFirst = true;
                played = messages[i][0] == (0x90 | channel) && messages[i][1] == 67 && messages[i][2] != 0;
            }
            return played;
        }, true);
        return played;
    }

    // The song's first melody part and the channel it plays on.
    void FirstMelodyPart(const CRynSong& song, const RynPartRecord*& melody, int& channel)
    {
        const CRynSongParts& parts = song.GetSongSettings().GetParts();
        melody = nullptr;
        for (int i = 0; i < parts.GetCount() && melody == nullptr; ++i) {
            if (RynTrackKind(parts.GetAt(i)->trackId) == 4)
                melody = parts.GetAt(i);
        }
        ASSERT_NE(melody, nullptr);
        channel = app_->GetPartChannel(melody->trackId, nullptr);
        ASSERT_LT(channel, 16);
    }

    // Starts the program as the first instance: on the software synthesizer, as on a
    // machine without any MIDI device.
    void Start()
    {
        ASSERT_TRUE(app_->InitInstance({}));
        ASSERT_TRUE(app_->IsFirstInstance());
    }

    // Moves the output onto a recording device so that what is sent can be read.
    void RecordOutput()
    {
        VrmServer* server = Vrm_Session().HostedServer();
        ASSERT_NE(server, nullptr);
        server->Engine().Devices().SetOutputOpener([this](uint32_t) {
            auto output = std::make_unique<RecordingMidiOutput>();
            output_ = output.get();
            return std::unique_ptr<MidiOutput>(std::move(output));
        });
        Vrm_SetMidiOut(0, 0, 0);
        app_->OpenMidiDevicesFromSettings();
        app_->ApplyThru(false);
        ASSERT_NE(output_, nullptr);
    }

    // Polls the player thread's output until the condition holds; the limit only keeps a
    // broken test from hanging, however busy the machine.
    static bool PollUntil(const std::function<bool()>& condition, bool turnEvents = false)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            if (turnEvents)
                QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // The channel messages the output received so far (status, data 1, data 2), after
    // waiting until at least count have arrived.
    std::vector<std::array<int, 3>> Received(size_t count)
    {
        std::vector<std::array<int, 3>> messages;
        PollUntil([&] {
            messages.clear();
            for (const auto& message : output_->Messages()) {
                if (!message.bytes.empty() && message.bytes[0] >= 0x80 && message.bytes[0] < 0xF0)
                    messages.push_back({message.bytes[0], message.bytes.size() > 1 ? message.bytes[1] : 0,
                        message.bytes.size() > 2 ? message.bytes[2] : 0});
            }
            return messages.size() >= count;
        });
        return messages;
    }

    // The channel messages received once count notes have started: a stream sends its set-up
    // first, and a busy machine may deliver the notes well after it.
    std::vector<std::array<int, 3>> ReceivedNotes(size_t count)
    {
        std::vector<std::array<int, 3>> messages;
        PollUntil([&] {
            messages = Received(0);
            return NotesOn(messages).size() >= count;
        });
        return messages;
    }

    static std::vector<std::array<int, 3>> NotesOn(const std::vector<std::array<int, 3>>& messages)
    {
        std::vector<std::array<int, 3>> notes;
        for (const auto& message : messages) {
            if ((message[0] & 0xF0) == 0x90 && message[2] != 0)
                notes.push_back(message);
        }
        return notes;
    }

    fs::path folder_;
    CConfigManager* store_ = nullptr;
    std::unique_ptr<SoundApp> app_;
    RecordingMidiOutput* output_ = nullptr;
};

std::vector<uint32_t> Packed(const CKepEventState& events)
{
    std::vector<uint32_t> words;
    RynPackThruSetup(words, events, nullptr);
    return words;
}

} // namespace

TEST_F(SoundAppTest, StartsOnTheSoftwareSynthesizerWithTheStoredThruAndKeepsItsSetupAtExit)
{
    Midi().outputDevice = kKepSoftSynthName;
    Midi().inputDevice = kKepQwertyInputName;
    Midi().workspaceThru = true;
    Midi().updateDefault = true;
    Midi().thruChannel = 5;
    Start();
    EXPECT_TRUE(app_->HasMidiOut(false));
    EXPECT_TRUE(app_->IsMidiInOpen());
    EXPECT_TRUE(app_->shown.empty());
    std::vector<uint32_t> words;
    app_->GetThruSetupEvents(&words);
    EXPECT_FALSE(words.empty());
    EXPECT_EQ(words, Packed(Midi().thruEvents));

    // The thru's set-up changes while the program runs (a record dialog sends its part's sound).
    std::vector<uint32_t> edited = words;
    edited.push_back(0x2AC0); // program 42
    Vrm_SetThruSetupEvent(0);
    for (uint32_t word : edited)
        Vrm_SetThruSetupEvent(word);
    CKepEventState expected(false);
    app_->ReadThruSetupEvents(expected);
    app_->ExitInstance();
    EXPECT_EQ(Packed(Midi().thruEvents), Packed(expected));

    // The kept set-up is in the user's settings file.
    CConfigManager reloaded;
    reloaded.LoadAll();
    EXPECT_EQ(reloaded.GetMidiSettings()->outputDevice, kKepSoftSynthName);
    EXPECT_EQ(Packed(reloaded.GetMidiSettings()->thruEvents), Packed(expected));
}

TEST_F(SoundAppTest, AThruSetupKeptAtExitKeepsTheStoredEventsTheThruNoLongerHolds)
{
    Midi().outputDevice = kKepSoftSynthName;
    Midi().inputDevice = kKepQwertyInputName;
    Midi().workspaceThru = true;
    Midi().updateDefault = true;
    Midi().thruChannel = 5;
    CKepEventKernel volume;
    volume.SetType(RYN_MUSIC_CHAN_VOLUME);
    volume.SetLong(0, 0x2800);
    Midi().thruEvents.SetEvent(&volume);
    Start();

    // Only a program change is left in the thru's set-up when the program ends.
    Vrm_SetThruSetupEvent(0);
    Vrm_SetThruSetupEvent(0x2AC0);
    app_->ExitInstance();
    const CKepEventState& kept = Midi().thruEvents;
    CKepEventState defaults(false);
    RynDefaultThruEvents(defaults);
    EXPECT_EQ(kept.GetCount(), defaults.GetCount());
    EXPECT_EQ(kept.GetWord(RYN_MUSIC_VOICE, 0), 42);
    EXPECT_EQ(kept.GetWord(RYN_MUSIC_CHAN_VOLUME, 0), 0x2800);
    EXPECT_EQ(kept.GetWord(RYN_MUSIC_PAN, 0), 0x2000);
}

TEST_F(SoundAppTest, StartingDoesNotWaitForTheSynthesizerToReadItsSoundFont)
{
    // A SoundFont that cannot be read until the test lets it: a pipe that nobody writes yet.
    const fs::path soundFont = folder_ / "slow.sf2";
    ASSERT_EQ(mkfifo(soundFont.c_str(), 0600), 0);
    VrmConfig config;
    config.runtimeFolder = (folder_ / "run").string();
    config.servicePath = "-";
    config.liveAudio = false;
    config.soundFont = soundFont.string();
    app_->ConfigureService(config);
    Midi().outputDevice = kKepSoftSynthName;

    Start();
    EXPECT_EQ(Vrm_GetMidiOut(), VRM_SOFT_SYNTH);
    EXPECT_TRUE(app_->shown.empty());
    // The window's event loop turns while the synthesizer is still reading.
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    QElapsedTimer waited;
    waited.start();
    while (!turned && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(turned);
    VrmSynthHost& synth = Vrm_Session().HostedServer()->Engine().Devices().SynthHost();
    EXPECT_FALSE(synth.IsReady());
    // A chord asked for now waits in the service for the synthesizer, not in the window.
    app_->PlayChordSample(CRynPattern(RynMakePattern(1, 0x89000000)), false);
    EXPECT_TRUE(Vrm_IsStreamActive(0));

    // The pipe ends without a SoundFont: the synthesizer is ready, silent.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            const int fd = open(soundFont.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    EXPECT_TRUE(synth.WaitReady(10000));
    done = true;
    writer.join();
}

TEST_F(SoundAppTest, WithoutItsDeviceTheProgramStartsSilentAndReportsADeviceThatFails)
{
    // A device that is not there (unplugged): start-up goes on, and nothing plays.
    Midi().outputDevice = "Unplugged Synth";
    Midi().AddDefaultOutputRecord("Unplugged Synth");
    Start();
    EXPECT_FALSE(app_->HasMidiOut(false));
    app_->PlayChordSample(CRynPattern(RynMakePattern(1, 0x89000000)), false);
    EXPECT_EQ(app_->Playing(), nullptr);
    EXPECT_TRUE(app_->shown.empty()); // auditioning is silent

    // The default output is chosen, stored and announced.
    app_->SelectDefaultMidiOutput();
    EXPECT_EQ(Midi().outputDevice, kKepSoftSynthName);
    EXPECT_EQ(app_->commands, std::vector<int>{53506});
    CConfigManager reloaded;
    reloaded.LoadAll();
    EXPECT_EQ(reloaded.GetMidiSettings()->outputDevice, kKepSoftSynthName);

    // A device that refuses to open is reported to the user with its name.
    Vrm_Session().HostedServer()->Engine().Devices().SetOutputOpener([](uint32_t) { return nullptr; });
    app_->OpenMidiDevicesFromSettings();
    ASSERT_EQ(app_->shown, std::vector<int>{6241});
    EXPECT_EQ(app_->fieldTexts.front(), kKepSoftSynthName);
    EXPECT_FALSE(app_->HasMidiOut(false));
}

TEST_F(SoundAppTest, ChordAndScaleSamplesPlayAtTheAuditionPitchOnTheSoundChannel)
{
    Midi().outputDevice = kKepSoftSynthName;
    CRynSoundSettings& sound = *store_->GetSoundSettings();
    sound.GetElement(101)->voice = 24;
    sound.globalReverb = 30;
    Start();
    RecordOutput();

    const int root = app_->GetAuditionPitch(1, false);
    EXPECT_EQ(root, 48); // C of the chord sound's octave 4
    app_->PlayChordSample(CRynPattern(RynMakePattern(1, 0x89000000)), false); // C major
    ASSERT_NE(app_->Playing(), nullptr);
    EXPECT_EQ(app_->Playing()->GetTicksPerQuarter(), 1000);
    EXPECT_EQ(app_->Playing()->GetTempo(), 600);
    EXPECT_EQ(app_->Playing()->GetMasterVolume(), 0x3000);
    EXPECT_EQ(app_->Playing()->GetReverb(), 30);
    const int channel = app_->GetPreviewChannel(0);
    const auto messages = ReceivedNotes(3);
    EXPECT_NE(std::find(messages.begin(), messages.end(), std::array<int, 3>{0xC0 | channel, 24, 0}), messages.end());
    const std::vector<std::array<int, 3>> chord{
        {0x90 | channel, root, 100}, {0x90 | channel, root + 4, 100}, {0x90 | channel, root + 7, 100}};
    EXPECT_EQ(NotesOn(messages), chord);
    app_->CancelStream();
}

TEST_F(SoundAppTest, PreparedTracksTakeTheirChannelsAndReverb)
{
    Midi().outputDevice = kKepSoftSynthName;
    Start();
    RecordOutput();
    CRynMusicTrack first;
    CRynMusicTrack second;
    CRynSampleCompiler(&first).CompileNote(nullptr, 60, 500, 100);
    CRynSampleCompiler(&second).CompileNote(nullptr, 67, 500, 90);
    const CRynMusicTrack* tracks[] = {&first, &second};
    const uint8_t channels[] = {128, 5};
    app_->PlayEvents(2, tracks, channels, true, 12);
    ASSERT_NE(app_->Playing(), nullptr);
    EXPECT_EQ(app_->Playing()->GetReverb(), 12);
    const auto notes = NotesOn(ReceivedNotes(2));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0][0], 0x90 | app_->GetPreviewChannel(0));
    EXPECT_EQ(notes[1], (std::array<int, 3>{0x95, 67, 90}));
    app_->CancelStream();
}

TEST_F(SoundAppTest, TheThruFollowsTheSettingsAndTheProgramsActivation)
{
    Midi().outputDevice = kKepSoftSynthName;
    Midi().inputDevice = kKepQwertyInputName;
    Midi().thruChannel = 3;
    Midi().retainDeactivated = false;
    Start();
    RecordOutput();
    const auto passes = [this](int pitch) {
        output_->Clear();
        Vrm_SendQwertyEvent(0x90u | uint32_t(pitch) << 8 | 100u << 16);
        const auto notes = NotesOn(Received(1));
        return !notes.empty() && notes.back() == std::array<int, 3>{0x93, pitch, 100};
    };
    EXPECT_TRUE(passes(60));

    app_->OnActivateApp(false); // the thru goes with this instance's focus
    EXPECT_FALSE(passes(61));
    app_->OnActivateApp(true);
    EXPECT_TRUE(passes(62));

    Midi().retainDeactivated = true;
    app_->OnActivateApp(false);
    EXPECT_TRUE(passes(63));

    Midi().workspaceThru = false;
    app_->ApplyThru(false);
    EXPECT_FALSE(passes(64));
}

TEST_F(SoundAppTest, AuditionPitchCountsUpFromTheFirstNoteOfTheNoteOrder)
{
    struct Case {
        int firstNote;
        int root;
        bool scale;
        int pitch;
    };
    store_->GetSoundSettings()->GetElement(104)->octave = 5;
    const Case cases[] = {
        {1, 1, false, 48}, {1, 12, false, 59}, {1, 1, true, 60}, {3, 3, false, 38}, {3, 1, false, 48},
        {3, 2, false, 49}, {12, 1, true, 60}, {12, 12, true, 59},
    };
    for (const Case& c : cases) {
        store_->GetGeneralSettings()->SetItem(201, c.firstNote);
        EXPECT_EQ(app_->GetAuditionPitch(c.root, c.scale), c.pitch) << c.firstNote << " " << c.root;
    }
    // The voices, chord style and tutorial level come from the sound settings.
    CRynSoundSettings& sound = *store_->GetSoundSettings();
    sound.GetElement(104)->voice = 73;
    sound.GetElement(108)->level = 90;
    sound.chordStyle = 2;
    EXPECT_EQ(app_->GetAuditionVoice(true), 73);
    EXPECT_EQ(app_->GetAuditionVoice(false), 0);
    EXPECT_EQ(app_->GetChordStyle(), 2);
    EXPECT_EQ(app_->GetPreviewVolume(), 90);
}

TEST_F(SoundAppTest, CompilingAsksBeforeTwoSourcesShareAChannel)
{
    Start();
    auto* song = dynamic_cast<CRynSong*>(app_->GetDocument());
    ASSERT_NE(song, nullptr);
    const CRynSection& section = *song->GetSections().GetAt(0);
    const uint16_t sectionId = section.GetDescriptor().id;
    // The metronome on the channel of a part that plays notes.
    const CRynSongParts& parts = song->GetSongSettings().GetParts();
    uint8_t taken = 128;
    uint16_t part = 0;
    for (int i = 0; i < parts.GetCount() && taken == 128; ++i) {
        if (parts.GetAt(i)->channel < 16 && parts.GetAt(i)->channel != 9) {
            taken = parts.GetAt(i)->channel;
            part = parts.GetAt(i)->trackId;
        }
    }
    ASSERT_NE(taken, 128);
    // The part's first bar, as the part set-up page plays it.
    const auto compile = [&] {
        CKepMidiStream stream;
        int32_t countIn = 0;
        return app_->CompileSection(stream, countIn, sectionId, part, true, true, KEP_NONE, 0, false, 0, 100, false,
            nullptr, nullptr);
    };
    const int clean = compile();
    EXPECT_NE(clean, 0);
    EXPECT_TRUE(app_->shown.empty());

    Midi().metronomeChannel = taken;
    app_->answers = {kKepIdNo};
    EXPECT_EQ(compile(), 0);
    // The item's own question, a warning, with its "Check each time in future" switch.
    ASSERT_EQ(app_->asked.size(), 1u);
    EXPECT_EQ(app_->asked[0], KepLoadString(10583));
    EXPECT_EQ(app_->askedTypes[0], unsigned(kKepMbYesNo | kKepMbIconExclamation));
    EXPECT_TRUE(app_->shown.empty());
    app_->answers = {kKepIdYes};
    EXPECT_EQ(compile(), clean);
    // Unticking the switch silences the question: later requests go on without asking.
    app_->keepAsking = false;
    EXPECT_EQ(compile(), clean);
    EXPECT_EQ(store_->GetGeneralSettings()->GetItem(235), 0);
    EXPECT_EQ(compile(), clean);
    EXPECT_EQ(app_->asked.size(), 3u);
    CKepMidiStream stream;
    int32_t countIn = 0;
    EXPECT_EQ(app_->CompileSection(stream, countIn, 0x7777, part, true, true, KEP_NONE, 0, false, 0, 100, false,
                  nullptr, nullptr),
        0); // no such section
}

TEST_F(SoundAppTest, ARecentFileChosenWhilePlayingOnlyStopsThePlayback)
{
    Midi().outputDevice = kKepSoftSynthName;
    Start();
    RecordOutput();
    const std::string path = (folder_ / "Recent.vrs").string();
    ASSERT_TRUE(app_->GetDocument()->DoSaveAs(path));
    ASSERT_TRUE(app_->GetDocument()->OnNewDocument());
    app_->AddToRecentFileList(path);

    CRynMusicTrack track;
    CRynSampleCompiler(&track).CompileNote(nullptr, 60, 5000, 100);
    const CRynMusicTrack* tracks[] = {&track};
    app_->PlayEvents(1, tracks, nullptr, true, 0xFFFF);
    ASSERT_TRUE(app_->IsStreamActive(false));
    EXPECT_TRUE(app_->OnCmdMsg(kKepCmdFileMruFirst));
    EXPECT_NE(app_->GetDocument()->GetPath(), path) << "the file is not opened while a song plays";
    EXPECT_TRUE(PollUntil([this] { return !app_->IsStreamActive(false); })) << "the note plays to its end";

    EXPECT_TRUE(app_->OnCmdMsg(kKepCmdFileMruFirst));
    EXPECT_EQ(app_->GetDocument()->GetPath(), path);
}

TEST_F(SoundAppTest, AnEventChosenInTheSegmentEditorSoundsWithItsPartsSetup)
{
    Midi().outputDevice = kKepSoftSynthName;
    Start();
    RecordOutput();
    auto* song = dynamic_cast<CRynSong*>(app_->GetDocument());
    ASSERT_NE(song, nullptr);
    const RynPartRecord* melody = nullptr;
    int channel = 0;
    FirstMelodyPart(*song, melody, channel);
    if (HasFatalFailure())
        return;

    // The editor of the part's first cell, as the Track view places it.
    segtest::Harness editor;
    PlaceOnFirstCellWithVoice93(editor, *song, *melody);
    editor.AddNote(0, segtest::kRes, 67);
    editor.Load();

    const auto noteAfterSetup = [&](size_t from) {
        bool programFirst = false;
        const bool heard = NoteAfterVoice93(from, channel, programFirst);
        EXPECT_TRUE(heard) << "the note was not played";
        return heard && programFirst;
    };

    // Choosing the note sounds it as the song plays it: after the part's own set-up.
    size_t sent = Received(0).size();
    editor.Press(editor.At(0, 67));
    editor.Release(editor.At(0, 67));
    EXPECT_TRUE(noteAfterSetup(sent));

    // With the sound action off, choosing sounds nothing; Play still plays.
    store_->GetSoundSettings()->action = false;
    editor.Grid()->SelectAllEvents(false);
    KepDeliverPosted();
    sent = Received(0).size();
    editor.Press(editor.At(0, 67));
    editor.Release(editor.At(0, 67));
    ASSERT_EQ(editor.Grid()->Model().GetSelectedCount(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto after = Received(0);
    EXPECT_TRUE(NotesOn({after.begin() + std::ptrdiff_t(sent), after.end()}).empty());
    // Play from the editor's context menu.
    EXPECT_TRUE(editor.editor->ExecuteCommand(CRynSegmentCtrl::kCmdPlay));
    EXPECT_TRUE(noteAfterSetup(sent));
}

namespace {

// An editor that sounds its rows through the application, as the program's editors do.
class SoundingEditor : public segtest::TestEditor {
public:
    using TestEditor::TestEditor;

protected:
    void SoundRow(int32_t row, int32_t tick) override { CRynSegmentCtrl::SoundRow(row, tick); }
};

} // namespace

// A row pressed in the header sounds with the part's set-up as the editor holds it: in the
// Edit Segment dialog that is the copy whose instrument Part Setup has just changed.
TEST_F(SoundAppTest, ARowPressedInTheHeaderSoundsWithTheEditorsPartSetup)
{
    Midi().outputDevice = kKepSoftSynthName;
    Start();
    RecordOutput();
    auto* song = dynamic_cast<CRynSong*>(app_->GetDocument());
    ASSERT_NE(song, nullptr);
    const RynPartRecord* melody = nullptr;
    int channel = 0;
    FirstMelodyPart(*song, melody, channel);
    if (HasFatalFailure())
        return;

    segtest::Harness editor;
    delete editor.editor;
    auto* sounding = new SoundingEditor(new CRynMelodyHeaderCtrl(), new CRynMelodyDataCtrl(), &editor.host);
    KepSetControlId(sounding, segtest::kEditorId);
    sounding->setGeometry(0, 0, 800, 400);
    sounding->show();
    editor.editor = sounding;
    editor.host.editor = sounding;
    // The part as the dialog holds it: another instrument than the song's part has.
    PlaceOnFirstCellWithVoice93(editor, *song, *melody);
    editor.Load();

    const size_t sent = Received(0).size();
    CRynSegmentHeaderCtrl* header = sounding->GetHeader();
    const CRynSegmentLayout& layout = sounding->GetLayout();
    const QPoint row(header->width() / 2,
                     layout.RowToViewY(editor.Grid()->Model().PitchToRow(67), editor.Grid()->GetScrollY()) -
                         layout.GetRowHeight() / 2);
    QTest::mouseMove(header, row);
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, row);
    KepDeliverPosted();
    bool programFirst = false;
    const bool heard = NoteAfterVoice93(sent, channel, programFirst);
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, row);
    KepDeliverPosted();
    EXPECT_TRUE(heard) << "the row was not sounded";
    EXPECT_TRUE(programFirst) << "the row sounded with the song's instrument, not the editor's";
}

TEST_F(SoundAppTest, ASyllableTypedOnALinkedNoteSoundsThatNote)
{
    Midi().outputDevice = kKepSoftSynthName;
    Start();
    RecordOutput();
    auto* song = dynamic_cast<CRynSong*>(app_->GetDocument());
    ASSERT_NE(song, nullptr);
    CRynSection& section = *song->GetSections().GetAt(0);
    int track = KEP_NONE;
    for (int i = 0; i < section.GetTrackCount() && track == KEP_NONE; ++i) {
        if (RynTrackKind(section.GetTrackId(i)) == 4)
            track = i;
    }
    ASSERT_NE(track, KEP_NONE);
    const uint16_t melodyId = section.GetTrackId(track);
    const int channel = app_->GetPartChannel(melodyId, nullptr);
    ASSERT_LT(channel, 16);
    // The melody's first cell holds one note, at its start.
    const KepRange cell = section.GetSegmentRange(track, 0);
    CRynMelodySegment melody;
    melody.SetLength(cell.Length(), section.GetTicksPerQuarter());
    CRynSegmentEvent note;
    note.MakeNote(section.GetTicksPerQuarter(), 71, 100);
    melody.Insert(0, note.GetKernel(), false);
    section.SetSegment(track, 0, melody);

    // A lyric cell over the same span, following the melody's notes, as the Track view opens it.
    CRynLinkContext harmony;
    ASSERT_TRUE(section.LinkTrack(harmony, melodyId, cell));
    harmony.SetLinkFlags(0x0088);
    CRynLyricSegment lyric;
    lyric.SetLength(cell.Length(), section.GetTicksPerQuarter());
    RynPartRecord part;
    part.trackId = 0x0600;
    CRynSegmentEvent maker;
    CKepEventKernel layout(*maker.MakeLyricLayout(4, 0x00010004, 0, 15));
    SegmentPlacement placement;
    placement.resolution = section.GetTicksPerQuarter();
    placement.segmentKind = 6;
    placement.sectionId = section.GetDescriptor().id;
    placement.cellIndex = 0;
    section.GetSegmentBars(track, 0, placement.firstBar, placement.lastBar);
    placement.meter = section.GetMeter();
    placement.timeSigs = &section.GetTimeline();
    placement.tempoMap = &section.GetTempoMap();
    segtest::Host host;
    host.resize(800, 240);
    auto* grid = new CRynLyricDataCtrl();
    auto* editor = new segtest::TestEditor(new CRynSegmentHeaderCtrl(), grid, &host);
    KepSetControlId(editor, segtest::kEditorId);
    editor->setGeometry(0, 0, 800, 240);
    host.editor = editor;
    host.show();
    (void)QTest::qWaitForWindowExposed(&host);
    editor->SetSegment(&lyric, &part, &layout, placement, placement.firstBar, &harmony, false, 0x8000);
    const uint32_t text = RYN_SEG_TEXT;
    editor->SetToolState(&text, nullptr);
    KepDeliverPosted();

    const size_t sent = Received(0).size();
    const CRynSegmentLayout& view = editor->GetLayout();
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier,
        QPoint(view.TickToViewX(0, grid->GetScrollX()) + 1, view.RowToViewY(0, grid->GetScrollY()) - view.GetRowHeight() / 2));
    KepDeliverPosted();
    QTest::keyClicks(grid->GetEdit(), "la");
    KepDeliverPosted();
    const bool heard = PollUntil([&] {
        const auto messages = Received(0);
        for (size_t i = sent; i < messages.size(); ++i)
            if (messages[i][0] == (0x90 | channel) && messages[i][1] == 71 && messages[i][2] != 0)
                return true;
        return false;
    }, true);
    EXPECT_EQ(editor->GetSegment()->GetCount(), 1);
    EXPECT_TRUE(heard);
}
