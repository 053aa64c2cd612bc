// The song view in the running program: from the Play command to the first note the output
// receives, for a 200-bar song; and a chord typed into a grid cell, applied and repainted.
#include <benchmark/benchmark.h>

#include "app/shell/KestrovaApp.h"
#include "app/shell/KestrovaInstall.h"
#include "app/shell/KestrovaView.h"
#include "framework/app/KepFrame.h"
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
#include "music/tracks/RynSegmentArray.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/vrmulti/VrmDevices.h"
#include "platform/vrmulti/VrmEngine.h"
#include "platform/vrmulti/VrmServer.h"
#include "platform/vrmulti/VrmSession.h"
#include "platform/vrmulti/Vrmulti.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs the event loop until the condition holds or the time is up.
template <class Condition>
void WaitUntil(Condition condition, int64_t limitNs)
{
    const int64_t start = NowNs();
    while (!condition() && NowNs() - start < limitNs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// The program with every question answered Yes and no file dialogs.
class BenchApp : public CKestrovaApp {
public:
    int ShowMessage(int, const std::vector<KepMessageField>&, unsigned) override { return kKepIdYes; }
    int DoMessageBox(const std::string&, uint32_t, uint32_t) override { return kKepIdOk; }
};

// One running program with a 200-bar song of a melody note on every beat, on a recording output.
struct Program {
    fs::path folder;
    std::unique_ptr<BenchApp> app;
    RecordingMidiOutput* output = nullptr;

    Program()
    {
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication qt(argc, argv);
        RegisterSegmentEventKinds();
        folder = fs::temp_directory_path() / ("kes-song-view-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "run");
        fs::permissions(folder / "run", fs::perms::owner_all);
        RegSetStoreFile(RegRoot::CurrentUser, (folder / "user.ini").string());
        KesWriteInstallValues(folder.string(), "1");
        KepForms::AddFolder(KES_SOURCE_DIR "/app/resources/dialogs");
        // A real SoundFont where there is one, so that the start-up's sound check finds nothing
        // to offer fixing; the output itself is a recording device.
        const fs::path installed = "/usr/share/sounds/sf2/default-GM.sf2";
        const fs::path soundFont = fs::exists(installed) ? installed : folder / "bench.sf2";
        if (!fs::exists(soundFont))
            std::ofstream(soundFont) << "RIFF";
        VrmConfig config;
        config.runtimeFolder = (folder / "run").string();
        config.servicePath = "-";
        config.liveAudio = false;
        config.soundFont = soundFont.string();
        app = std::make_unique<BenchApp>();
        app->ConfigureService(config);
        app->InitInstance({});
        app->GetFrame()->setGeometry(0, 0, 1280, 800);
        // The start-up's own windows (the welcome box, the help) come and go first: a window
        // over the frame stops a playing song.
        WaitUntil([] { return false; }, 1'000'000'000);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != app->GetFrame() && window->isVisible())
                window->close();
        WaitUntil([] { return false; }, 200'000'000);
        BuildSong();
        RecordOutput();
    }
    ~Program()
    {
        app.reset();
        RegSetStoreFile(RegRoot::CurrentUser, {});
        RegSetStoreFile(RegRoot::LocalMachine, {});
        fs::remove_all(folder);
    }

    CRynSong& Song() const { return *static_cast<CRynSong*>(app->GetDocument()); }
    CKestrovaView& View() const { return *static_cast<CKestrovaView*>(app->GetFrame()->GetView()); }

    void BuildSong()
    {
        CRynSong& song = Song();
        CRynSongSettings& settings = song.GetSongSettings();
        song.GetSections().RefreshSection(0, settings, 200, nullptr);
        CRynSection& section = *song.GetSections().GetAt(0);
        const int melody = section.FindTrack(0x0400);
        const int32_t tpq = section.GetTicksPerQuarter();
        std::unique_ptr<CRynSegment> line = section.GetTrackArray(melody)->CreateSegment();
        line->Copy(*section.GetSegment(melody, 0), true);
        CRynSegmentEvent e;
        for (int beat = 0; beat < 200 * 4; ++beat)
            line->Insert(beat * tpq, e.MakeNote(tpq / 2, 60 + beat % 12, 100), false);
        section.SetSegment(melody, 0, *line);
        song.GetUndoManager().Clear();
        View().ShowSongSection(true);
        View().OnSongChanged(true);
        KepDeliverPosted();
    }

    void RecordOutput()
    {
        app->GetMusicConfig()->GetMidiSettings()->outputDevice = "Software Synthesizer";
        Vrm_Session().HostedServer()->Engine().Devices().SetOutputOpener([this](uint32_t) {
            auto device = std::make_unique<RecordingMidiOutput>(NowNs);
            device->Reserve(1 << 16);
            output = device.get();
            return std::unique_ptr<MidiOutput>(std::move(device));
        });
        Vrm_SetMidiOut(0, 0, 0);
        app->OpenMidiDevicesFromSettings();
    }

    // The time of the first note on since the output was cleared, 0 when none came.
    int64_t FirstNoteNs() const
    {
        for (const auto& message : output->Messages())
            if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] != 0)
                return message.timeNs;
        return 0;
    }
};

// A key typed into the widget, as the keyboard would deliver it.
void Type(QWidget* widget, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

void TypeText(QWidget* widget, const char* text)
{
    for (const char* c = text; *c != 0; ++c) {
        const QChar ch = QChar::fromLatin1(*c);
        const Qt::Key key = ch.isLetter() ? Qt::Key(Qt::Key_A + (ch.toUpper().unicode() - 'A'))
                            : ch.isDigit() ? Qt::Key(Qt::Key_0 + (ch.unicode() - '0'))
                                           : Qt::Key_Slash;
        Type(widget, key, QString(ch));
    }
}

Program& TheProgram()
{
    static Program program;
    return program;
}

void BM_PlayToFirstNote(benchmark::State& state)
{
    Program& p = TheProgram();
    CKepFrame& frame = *p.app->GetFrame();
    int64_t commandNs = 0;
    int64_t firstMessageNs = 0;
    for (auto _ : state) {
        p.output->Clear();
        const int64_t start = NowNs();
        frame.OnCmdMsg(59904);
        commandNs += NowNs() - start;
        WaitUntil([&] { return p.FirstNoteNs() != 0; }, 2'000'000'000);
        const int64_t first = p.FirstNoteNs();
        if (first == 0) {
            state.SkipWithError("no note reached the output");
            break;
        }
        state.SetIterationTime(double(first - start) / 1e9);
        const auto messages = p.output->Messages();
        firstMessageNs += messages.empty() ? 0 : messages.front().timeNs - start;
        frame.OnCmdMsg(59906);
        // The service has let the stream go before the next Play.
        WaitUntil([&] { return p.View().GetPlayCommand() == 0 && !p.app->IsStreamActive(false); }, 5'000'000'000);
        // The service's last word on the stream (its end) arrives after the stop.
        WaitUntil([] { return false; }, 300'000'000);
    }
    state.counters["bars"] = p.Song().GetSections().GetAt(0)->GetBarCount();
    // The part of it spent compiling and handing the stream over, in milliseconds.
    state.counters["command_ms"] = double(commandNs) / 1e6 / double(state.iterations());
    // When the stream's first event (its set-up) reached the output.
    state.counters["first_event_ms"] = double(firstMessageNs) / 1e6 / double(state.iterations());
}

void BM_TypedChordWithRepaint(benchmark::State& state)
{
    Program& p = TheProgram();
    CRynSectionCtrl& grid = *p.View().GetGrid();
    const CRynSection& section = *p.Song().GetSections().GetAt(0);
    const int chords = section.FindTrack(0x0100);
    int bar = 0;
    const char* names[] = {"Am7", "G7sus4", "F/A", "C"};
    for (auto _ : state) {
        grid.SetSelection(section.CellAtBar(chords, bar % 16, false), kRynNoneCellRange, false);
        const char* name = names[(bar + bar / 16) % 4];
        QElapsedTimer timer;
        timer.start();
        TypeText(&grid, name);
        Type(&grid, Qt::Key_Return, QStringLiteral("\r"));
        KepDeliverPosted();
        grid.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        ++bar;
    }
    state.counters["undo steps"] = p.Song().GetUndoManager().GetCount(true);
}

} // namespace

// One Play per program: run the benchmark several times for a spread (a second Play in the same
// benchmark process does not start while the service still holds the first; see the note).
BENCHMARK(BM_PlayToFirstNote)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypedChordWithRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
