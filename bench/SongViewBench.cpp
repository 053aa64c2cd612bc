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
#include <QTest>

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
        std::ofstream(folder / "bench.sf2") << "RIFF";
        VrmConfig config;
        config.runtimeFolder = (folder / "run").string();
        config.servicePath = "-";
        config.liveAudio = false;
        config.soundFont = (folder / "bench.sf2").string();
        app = std::make_unique<BenchApp>();
        app->ConfigureService(config);
        app->InitInstance({});
        app->GetFrame()->setGeometry(0, 0, 1280, 800);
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

Program& TheProgram()
{
    static Program program;
    return program;
}

void BM_PlayToFirstNote(benchmark::State& state)
{
    Program& p = TheProgram();
    CKepFrame& frame = *p.app->GetFrame();
    for (auto _ : state) {
        p.output->Clear();
        const int64_t start = NowNs();
        frame.OnCmdMsg(59904);
        while (p.FirstNoteNs() == 0 && NowNs() - start < 2'000'000'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const int64_t first = p.FirstNoteNs();
        state.SetIterationTime(double(first - start) / 1e9);
        frame.OnCmdMsg(59906);
        QTest::qWaitFor([&] { return p.View().GetPlayCommand() == 0; }, 5000);
    }
    state.counters["bars"] = p.Song().GetSections().GetAt(0)->GetBarCount();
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
        QElapsedTimer timer;
        timer.start();
        QTest::keyClicks(&grid, names[bar % 4]);
        QTest::keyClick(&grid, Qt::Key_Return);
        KepDeliverPosted();
        grid.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        ++bar;
    }
    state.counters["undo steps"] = p.Song().GetUndoManager().GetCount(true);
}

} // namespace

BENCHMARK(BM_PlayToFirstNote)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TypedChordWithRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
