#pragma once
// The running program with a song of eight tracks over ten bars (two of them in 3/4), two
// marked sections ("Verse" and "Chorus"), chords, a melody and drums, saved and opened again
// through File > Open; its output can be moved onto a recording device.
#include "app/shell/KestrovaApp.h"
#include "app/shell/KestrovaView.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/devices/KepMidiDevices.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/frame/KepCmdUI.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/views/RynSectionTrackZone.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynSegmentArray.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/ui/KepDispatch.h"
#include "platform/vrmulti/VrmDevices.h"
#include "platform/vrmulti/VrmEngine.h"
#include "platform/vrmulti/VrmServer.h"
#include "platform/vrmulti/VrmSession.h"
#include "platform/vrmulti/Vrmulti.h"
#include "tests/app/shell/ShellTestFolder.h"
#include "TimersDue.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace songview {

// The program with its questions answered by the test and its messages kept.
class TestApp : public CKestrovaApp {
public:
    // File New makes an empty song, as with Shift held, unless a test wants the wizard.
    bool IsNewSongPlain() const override { return plainNew; }
    bool plainNew = true;
    // A product's own range page table, when a test sets one.
    const char* KindRangePageClass(int32_t kind) const override
    {
        return rangePage ? rangePage(kind) : CKestrovaApp::KindRangePageClass(kind);
    }
    std::function<const char*(int32_t)> rangePage;
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned) override
    {
        shown.push_back(stringId);
        shownFirstFields.push_back(fields.empty() ? std::string() : fields.front().text);
        // The messages a message quotes, such as the reason of a read error.
        for (const KepMessageField& field : fields)
            if (field.stringId != 0)
                quoted.push_back(field.stringId);
        return Answer();
    }
    int DoMessageBox(const std::string& prompt, uint32_t, uint32_t) override
    {
        boxes.push_back(prompt);
        return Answer();
    }
    int ShowCheckedMessage(const std::string& text, unsigned, bool&) override
    {
        boxes.push_back(text);
        return Answer();
    }
    bool PromptFileName(const KepFileDialogRequest&, KepFileDialogResult& result) override
    {
        if (dialogPath.empty())
            return false;
        result.path = dialogPath;
        result.extension = "vrs";
        return true;
    }
    int Answer()
    {
        if (answers.empty())
            return kKepIdYes;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<int> answers;
    std::vector<int> shown;
    // The first field of each message shown, as the program's text.
    std::vector<std::string> shownFirstFields;
    std::vector<int> quoted;
    std::vector<std::string> boxes;
    std::string dialogPath;
};

// Every cell of the bars and of every track, in order: equal texts mean equal sections.
// The chord or scale pattern of the cell that holds the bar, 0 for none.
inline uint32_t PatternAtBar(const CRynSection& section, int track, int bar)
{
    const RynCell cell = section.CellAtBar(track, bar, false);
    const CRynSegment* segment = section.GetSegment(track, cell.segment);
    return segment != nullptr ? segment->GetPattern() : 0;
}

inline std::string SectionText(const CRynSection& section)
{
    std::string all;
    std::string text;
    for (int track = -1; track < section.GetTrackCount(); ++track) {
        const CRynSegmentArray& array = track < 0 ? section.GetBarArray() : *section.GetTrackArray(track);
        all += "#" + std::to_string(track) + ":";
        for (int i = 0; i < array.GetCount(); ++i) {
            array.GetAt(i)->ToText(text);
            all += text + ";";
        }
        all += "\n";
    }
    return all;
}

inline std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One MIDI message as the output receives it, with its time in milliseconds from the first;
// for a message the player sent, also the time its record was due, on the same scale.
struct Timed {
    double ms = 0;
    std::vector<uint8_t> bytes;
    std::optional<double> dueMs;
};

// The messages of a stream that reach the output, with their times from the stream's start:
// short and long messages in order; tempo records change the pace; the stream's own controls
// (F0 7D ...) stay in the player.
inline std::vector<Timed> StreamMessages(const CKepMidiStream& stream)
{
    std::vector<Timed> out;
    const uint32_t* words = stream.GetBuffer();
    const size_t count = stream.GetBufferSize() / 4;
    double usPerTick = 600000000.0 / stream.GetTempo() / stream.GetTicksPerQuarter();
    double time = 0;
    for (size_t i = 0; i + 1 < count;) {
        time += words[i] * usPerTick / 1000.0;
        const uint32_t event = words[i + 1];
        i += 2;
        const uint32_t kind = event >> 24;
        if (kind == 0x00) {
            const uint8_t status = uint8_t(event);
            const size_t length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
            std::vector<uint8_t> bytes{status, uint8_t(event >> 8), uint8_t(event >> 16)};
            bytes.resize(length);
            out.push_back({time, bytes, std::nullopt});
        } else if (kind == 0x01) {
            usPerTick = double(event & 0xFFFFFF) / stream.GetTicksPerQuarter();
        } else if (kind == 0x80) {
            const size_t length = event & 0xFFFFFF;
            std::vector<uint8_t> bytes;
            for (size_t b = 0; b < length; ++b)
                bytes.push_back(uint8_t(words[i + b / 4] >> (8 * (b % 4))));
            i += (length + 3) / 4;
            if (!(length >= 2 && bytes[0] == 0xF0 && bytes[1] == 0x7D))
                out.push_back({time, bytes, std::nullopt});
        }
    }
    return out;
}

class SongViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            RegisterSegmentEventKindsOnce();
            return true;
        }();
        (void)registered;
        ASSERT_TRUE(folder_.Create("kes-song-view"));
        // A SoundFont that is there, so that the software synthesizer counts as usable; the
        // tests that listen move the output onto a recording device.
        soundFont_ = (folder_.Path() / "test.sf2").string();
        std::ofstream(soundFont_, std::ios::binary) << std::string("RIFF\4\0\0\0sfbk", 12);
        VrmConfig config = folder_.QuietService();
        config.soundFont = soundFont_;
        app_ = std::make_unique<TestApp>();
        app_->ConfigureService(config);
    }
    void TearDown() override
    {
        CRynSongView::SetPlaySpecialChooser({});
        app_.reset();
        folder_.Remove();
    }

    CKepFrame& Start()
    {
        EXPECT_TRUE(app_->InitInstance({}));
        CKepFrame* frame = app_->GetFrame();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        frame->showNormal();
        frame->setGeometry(0, 0, 900, 560);
        // The window has its size and what it set off has run, however busy the machine.
        EXPECT_TRUE(QTest::qWaitFor([frame] { return frame->size() == QSize(900, 560); }, 30000)) << frame->size().width();
        EXPECT_TRUE(RunTimersDueWithin(20));
        return *frame;
    }
    // Closes the dialogs the start left open (the welcome box) and makes the main window the
    // active one, as a user's click on it does, so that keys go to it.
    bool BringToFront(CKepFrame& frame) const
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != &frame && window->isVisible() && qobject_cast<QDialog*>(window) != nullptr)
                window->close();
        frame.activateWindow();
        return QTest::qWaitForWindowActive(&frame);
    }
    CRynSong& Song() const { return *static_cast<CRynSong*>(app_->GetDocument()); }
    CKestrovaView& View() const { return *static_cast<CKestrovaView*>(app_->GetFrame()->GetView()); }
    CRynSectionCtrl& Grid() const { return *View().GetGrid(); }
    CRynSection& Section() const { return *Song().GetSections().GetAt(0); }
    std::string Path(const char* name) const { return (folder_.Path() / name).string(); }
    CRynMidiSettings& Midi() const { return *app_->GetMusicConfig()->GetMidiSettings(); }

    // The Track view with the cursor on the first chord cell, and the relation panel showing it.
    CRynPatrelPanel& ShowFirstChordCellsRelations()
    {
        View().SelectEntryByKey(202, true);
        CRynSection& section = Section();
        Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0100), 1, true), kRynNoneCellRange, true);
        KepDeliverPosted();
        return *View().GetTrackZone()->GetRelationPanel();
    }

    // Builds the song in the open document, saves it, starts a new song and opens it again.
    void OpenFixtureSong()
    {
        CRynSong& song = Song();
        CRynSongSettings& settings = song.GetSongSettings();
        settings.CreateLayoutParts({0x0600, 0x0400, 0x0401, 0x0300, 0x0100, 0x0200, 0x0402, 0x0500});
        settings.countOff = 0;
        settings.SetTempo(2400);
        song.GetSections().RefreshSection(0, settings, KEP_NONE, nullptr);
        CRynSection& section = Section();
        section.InsertBars(4, 2, 0x0304);
        CRynSegmentEvent e;
        section.SetBarControl(0, RYN_SEG_SECTION_MARKER, e.MakeSectionMarker(1, 0, 0, "Verse"));
        section.SetBarControl(4, RYN_SEG_SECTION_MARKER, e.MakeSectionMarker(2, 0, 0, "Chorus <b>&amp;</b>"));
        section.SetBarControl(6, RYN_SEG_TEMPO_CHANGE, e.MakeTempoChange(0, 1166667, 1166667));
        const int32_t tpq = section.GetTicksPerQuarter();
        const int chords = section.FindTrack(0x0100);
        static constexpr uint32_t kProgression[4] = {0x89000001, 0x89000006, 0x89000008, 0x89000001};
        for (int bar = 0; bar < 4; ++bar) {
            const RynCell cell = section.CellAtBar(chords, bar, false);
            std::unique_ptr<CRynSegment> chord = section.GetTrackArray(chords)->CreateSegment();
            chord->Copy(*section.GetSegment(chords, cell.segment), true);
            chord->SetFillMode(CRynSegment::kFillEvents);
            chord->SetPattern(kProgression[bar]);
            section.SetSegment(chords, cell.segment, *chord);
        }
        const int melody = section.FindTrack(0x0400);
        std::unique_ptr<CRynSegment> line = section.GetTrackArray(melody)->CreateSegment();
        line->Copy(*section.GetSegment(melody, 0), true);
        for (int beat = 0; beat < 8; ++beat)
            line->Insert(beat * tpq, e.MakeNote(tpq / 2, 60 + beat, 100), false);
        section.SetSegment(melody, 0, *line);
        const int drums = section.FindTrack(0x0500);
        for (int bar = 0; bar < 2; ++bar) {
            const RynCell cell = section.CellAtBar(drums, bar, false);
            std::unique_ptr<CRynSegment> beats = section.GetTrackArray(drums)->CreateSegment();
            beats->Copy(*section.GetSegment(drums, cell.segment), true);
            beats->SetFillMode(CRynSegment::kFillEvents);
            for (int beat = 0; beat < 4; ++beat)
                beats->Insert(beat * tpq, e.MakeDrumBeat(36, 36, 100), false);
            section.SetSegment(drums, cell.segment, *beats);
        }
        song.GetUndoManager().Clear();
        const std::string path = Path("Two Sections.vrs");
        ASSERT_TRUE(song.DoSaveAs(path));
        // A copy to open in the program by hand.
        if (qEnvironmentVariableIsSet("KES_SONG_COPY"))
            std::filesystem::copy_file(path, qEnvironmentVariable("KES_SONG_COPY").toStdString(),
                                       std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(app_->GetFrame()->OnCmdMsg(kKepCmdFileNew));
        app_->dialogPath = path;
        ASSERT_TRUE(app_->GetFrame()->OnCmdMsg(kKepCmdFileOpen));
        ASSERT_EQ(Song().GetPath(), path);
        KepDeliverPosted();
    }

    // Moves the output onto a recording device with a steady clock.
    void RecordOutput()
    {
        Midi().outputDevice = kKepSoftSynthName;
        VrmServer* server = Vrm_Session().HostedServer();
        ASSERT_NE(server, nullptr);
        server->Engine().Devices().SetOutputOpener([this](uint32_t) {
            auto output = std::make_unique<RecordingMidiOutput>([] {
                return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
            });
            output_ = output.get();
            return std::unique_ptr<MidiOutput>(std::move(output));
        });
        Vrm_SetMidiOut(0, 0, 0);
        app_->OpenMidiDevicesFromSettings();
        ASSERT_NE(output_, nullptr);
        ASSERT_TRUE(app_->HasMidiOut(false));
    }

    // Runs the event loop until the condition holds or the time is up.
    static bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000)
    {
        return QTest::qWaitFor(condition, milliseconds);
    }

    bool Command(int id) const { return app_->GetFrame()->OnCmdMsg(id); }
    bool Enabled(int id) const
    {
        CKepCmdUI ui(id);
        ui.DoUpdate(*app_->GetFrame(), true);
        return ui.GetEnabled();
    }

    // The channel messages received since the output was cleared, with their times.
    std::vector<Timed> Received() const
    {
        std::vector<Timed> out;
        const auto messages = output_->Messages();
        if (messages.empty())
            return out;
        const int64_t start = messages.front().timeNs;
        for (const auto& message : messages) {
            out.push_back({double(message.timeNs - start) / 1e6, message.bytes, std::nullopt});
            if (message.dueNs != RecordingMidiOutput::kNotDue)
                out.back().dueMs = double(message.dueNs - start) / 1e6;
        }
        return out;
    }

    ShellTestFolder folder_;
    std::string soundFont_;
    std::unique_ptr<TestApp> app_;
    RecordingMidiOutput* output_ = nullptr;
};

} // namespace songview
