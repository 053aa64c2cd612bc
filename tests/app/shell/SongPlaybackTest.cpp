// Playing the song from the window: what reaches the output, Stop, Pause and resume, Play
// Bar, loops, a mixer change while playing, and a playback that cannot start.
#include "tests/app/shell/SongViewHarness.h"
#include "tests/app/shell/ImportMidiFile.h"

#include "framework/app/KepStatusBar.h"
#include "framework/controls/KepSliderCtrl.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/compiler/RynSoundServices.h"
#include "music/events/RynChordSegment.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynPitchArray.h"
#include "music/settings/RynSoundSettings.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/songdialogs/RynImportChordPage.h"
#include "music/songdialogs/RynImportSectionPage.h"
#include "music/songdialogs/RynImportSheet.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepLevelMeter.h"
#include "music/views/RynMixerPanel.h"
#include "music/views/RynTransportBar.h"
#include "platform/ui/UiDefs.h"
#include "tests/support/AssertCapture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <fstream>
#include <utility>

#include <QApplication>
#include <QTimer>

#include <QProgressBar>

namespace {

using songview::SongViewTest;
using songview::Timed;

constexpr int kPlay = 59904;
constexpr int kPause = 59905;
constexpr int kStop = 59906;
constexpr int kPlayLoop = 59907;
constexpr int kPlayBar = 59916;
constexpr int kPlaySolo = 59938;

bool IsNoteOn(const Timed& m)
{
    return m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0;
}

std::vector<std::vector<uint8_t>> NotesOn(const std::vector<Timed>& messages)
{
    std::vector<std::vector<uint8_t>> notes;
    for (const Timed& m : messages)
        if (IsNoteOn(m))
            notes.push_back(m.bytes);
    return notes;
}

class SongPlaybackTest : public SongViewTest {
protected:
    // A compiler for the open song as the view makes it.
    std::unique_ptr<CRynSectionCompiler> Compiler() const
    {
        CRynConfigManager& store = *app_->GetMusicConfig();
        CRynSoundServices services(*store.GetSoundSettings(), *store.GetMidiSettings());
        services.SetSong(&Song().GetSongSettings());
        return services.MakeCompiler(Song().GetSongSettings(), Section());
    }
    // Play Loop chooses this span and loop.
    static void ChooseSpan(int first, int last, int loop)
    {
        CRynSongView::SetPlaySpecialChooser([=](const RynPlaySpecialRequest&, RynPlaySpecialChoice& choice) {
            choice.allTracks = true;
            choice.firstBar = first;
            choice.lastBar = last;
            choice.loopChoice = loop;
            choice.transpose = 0;
            return true;
        });
    }
    bool WaitUntilIdle(int milliseconds = 15000)
    {
        return WaitFor([this] { return View().GetPlayCommand() == 0 && !View().IsPlaying(); }, milliseconds);
    }
    // Every expected message arrives in order, sent by the player for a record due at the time
    // the stream gives it, never before that time, and on time as a rule. A busy machine can
    // hold the player up, so a message may go out late; the time it was due still keeps the
    // stream's schedule. The only others are the level batches the view sends on the stream's
    // notices (controllers 7, 39, 10 and 42). Only the first message of each moment counts for
    // the median: the others of a burst (the set-up at the start) also carry the time it takes
    // to send the ones before them.
    void ExpectStream(const std::vector<Timed>& expected, const std::vector<Timed>& received)
    {
        size_t next = 0;
        std::optional<double> startDue;
        std::vector<double> late;
        for (const Timed& got : received) {
            if (next < expected.size() && got.bytes == expected[next].bytes) {
                const size_t i = next++;
                if (!got.dueMs) {
                    ADD_FAILURE() << "message " << i << " was not sent by the player";
                    continue;
                }
                if (!startDue)
                    startDue = *got.dueMs - expected[i].ms;
                EXPECT_NEAR(*got.dueMs - *startDue, expected[i].ms, 0.05) << "message " << i << " is due off its time";
                EXPECT_GE(got.ms, *got.dueMs) << "message " << i << " went out early";
                if (i == 0 || expected[i].ms != expected[i - 1].ms)
                    late.push_back(got.ms - *got.dueMs);
                continue;
            }
            const bool level = got.bytes.size() == 3 && (got.bytes[0] & 0xF0) == 0xB0 &&
                               (got.bytes[1] == 7 || got.bytes[1] == 39 || got.bytes[1] == 10 || got.bytes[1] == 42);
            EXPECT_TRUE(level) << "unexpected message " << int(got.bytes[0]) << " " << int(got.bytes.size() > 1 ? got.bytes[1] : 0);
        }
        EXPECT_EQ(next, expected.size());
        if (late.empty())
            return;
        std::nth_element(late.begin(), late.begin() + long(late.size() / 2), late.end());
        EXPECT_LE(late[late.size() / 2], 5.0) << "the median moment goes out on time";
    }
    void StartRecording()
    {
        Start();
        OpenFixtureSong();
        RecordOutput();
        output_->Clear();
    }
};

TEST_F(SongPlaybackTest, TwoBarsReachTheOutputExactlyAsTheCompilerBuiltThem)
{
    StartRecording();
    ChooseSpan(0, 1, 1);
    ASSERT_TRUE(Enabled(kPlayLoop));
    EXPECT_TRUE(Command(kPlayLoop));
    ASSERT_TRUE(WaitFor([this] { return View().IsPlaying(); }, 30000));
    EXPECT_EQ(View().GetPlayCommand(), kPlayLoop);
    EXPECT_TRUE(Enabled(kStop));
    EXPECT_EQ(View().GetStatusText(), "Playback");
    ASSERT_TRUE(WaitUntilIdle());

    CKepMidiStream stream;
    CKepMidiStream loop;
    ASSERT_TRUE(Compiler()->CompileStream(stream, &loop, {}, 0, 1, 0, 1, 2, 0));
    const std::vector<Timed> expected = songview::StreamMessages(stream);
    ASSERT_FALSE(NotesOn(expected).empty());
    ExpectStream(expected, Received());
    // The grid went back to its plain state after the natural end.
    EXPECT_FALSE(Grid().IsPlaying());
}

// The mixer's meters show the levels of the synthesizer's sound while the song plays, and
// fall back to nothing when it stops.
TEST_F(SongPlaybackTest, TheMixersMetersFollowTheSoundWhilePlayingAndFallBackWhenStopped)
{
    StartRecording();
    ASSERT_TRUE(View().SelectEntryByKey(201, true)); // the mixer zone
    KepDeliverPosted();
    CRynMixerPanel& mixer = *View().GetMixerPanel();
    ASSERT_NE(mixer.GetMeter(false), nullptr);
    EXPECT_TRUE(Command(kPlay));
    ASSERT_TRUE(WaitFor([this] { return View().IsPlaying(); }, 30000));
    // The sound service reports the peaks of what it renders, as bytes of 128 for full scale.
    app_->OnAudioLevels(64 | 32 << 8, 0);
    KepDeliverPosted();
    EXPECT_EQ(mixer.GetMeter(false)->GetLevel(), 64);
    EXPECT_EQ(mixer.GetMeter(true)->GetLevel(), 32);
    EXPECT_TRUE(Command(kStop));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(mixer.GetMeter(false)->GetLevel(), 0);
    EXPECT_EQ(mixer.GetMeter(true)->GetLevel(), 0);
}

TEST_F(SongPlaybackTest, SpaceStartsPlayAndStopSilencesEveryChannel)
{
    StartRecording();
    Grid().setFocus();
    QTest::keyClick(&Grid(), Qt::Key_Space);
    // The first note can sound before the view hears that the play started.
    ASSERT_TRUE(WaitFor([this] { return !NotesOn(Received()).empty() && View().IsPlaying(); }, 30000));
    EXPECT_EQ(View().GetPlayCommand(), kPlay);
    EXPECT_TRUE(Grid().IsPlaying());
    // The play marker follows the stream's positions.
    ASSERT_TRUE(WaitFor([this] { return View().GetPositionBar() >= 1; }, 30000));
    // The transport bar shows the play and where it is.
    CRynTransportBar& bar = *View().GetTransportBar();
    EXPECT_TRUE(bar.GetButton(CRynTransportBar::kStopId)->isEnabled());
    EXPECT_TRUE(bar.GetButton(CRynTransportBar::kPlayId)->GetCheck());
    EXPECT_EQ(bar.GetLocationText(), View().GetLocationText(0, 0));
    EXPECT_NE(bar.GetLocationText().rfind("1|B|", 0), 0u) << bar.GetLocationText();
    const size_t before = output_->Messages().size();
    EXPECT_TRUE(Command(kStop));
    ASSERT_TRUE(WaitUntilIdle());
    const auto messages = output_->Messages();
    std::vector<int> silenced;
    for (size_t i = before; i < messages.size(); ++i) {
        const auto& bytes = messages[i].bytes;
        if (bytes.size() == 3 && (bytes[0] & 0xF0) == 0xB0 && bytes[1] == 123)
            silenced.push_back(bytes[0] & 0x0F);
    }
    EXPECT_EQ(silenced.size(), 16u) << "all notes off on every channel";
    EXPECT_FALSE(Grid().IsPlaying());
    EXPECT_FALSE(Enabled(kStop));
}

// The Staff view has no grid to move the location display with the play: the idle passes
// of a playing song, which leave the view's controls alone, still bring it up to date.
TEST_F(SongPlaybackTest, TheLocationFollowsThePlayInTheStaffView)
{
    StartRecording();
    ASSERT_TRUE(View().SelectEntryByKey(203, true));
    KepDeliverPosted();
    EXPECT_TRUE(Command(kPlay));
    ASSERT_TRUE(WaitFor([this] { return View().IsPlaying() && View().GetPositionBar() >= 0; }, 30000));
    app_->OnIdle(0);
    app_->OnIdle(1);
    const int bar = View().GetPositionBar();
    ASSERT_TRUE(WaitFor([this, bar] { return View().GetPositionBar() > bar; }, 30000));
    app_->OnIdle(0);
    EXPECT_EQ(View().GetTransportBar()->GetLocationText(), View().GetLocationText(0, 0));
    EXPECT_TRUE(Command(kStop));
    ASSERT_TRUE(WaitUntilIdle());
}

// While a song plays the idle passes leave the bars alone, so Pause itself shows its check
// mark and greys nothing else, in a zone whose controls do not refresh the bar on their own.
TEST_F(SongPlaybackTest, PauseAndResumeShowOnThePauseButtonWhilePlaying)
{
    StartRecording();
    ASSERT_TRUE(View().SelectEntryByKey(203, true));
    KepDeliverPosted();
    EXPECT_TRUE(Command(kPlay));
    ASSERT_TRUE(WaitFor([this] { return View().IsPlaying() && Enabled(kPause); }, 30000));
    app_->OnIdle(0);
    app_->OnIdle(0);
    CRynTransportBar& bar = *View().GetTransportBar();
    const CKepButton& pause = *bar.GetButton(CRynTransportBar::kPauseId);
    ASSERT_FALSE(pause.GetCheck());
    for (const bool paused : { true, false }) {
        EXPECT_TRUE(Command(kPause));
        app_->OnIdle(0);
        EXPECT_EQ(View().IsPaused(), paused);
        EXPECT_EQ(pause.GetCheck(), paused);
        EXPECT_TRUE(bar.GetButton(CRynTransportBar::kPlayId)->GetCheck());
        EXPECT_TRUE(bar.GetButton(CRynTransportBar::kStopId)->isEnabled());
    }
    EXPECT_TRUE(Command(kStop));
    ASSERT_TRUE(WaitUntilIdle());
}

// While Play compiles the song the status bar says "Compiling" and its bar runs to the end;
// once the song plays, the bar is gone and the pane shows what it showed before.
TEST_F(SongPlaybackTest, PlayShowsTheCompileProgressInTheStatusBar)
{
    StartRecording();
    CKepStatusBar& status = *app_->GetFrame()->GetStatusBar();
    const std::string before = status.GetPaneText(0);
    std::vector<std::string> labels;
    std::vector<int> positions;
    // The bar is a whole progress bar only once it is shown (polished).
    struct Watch : QObject {
        std::function<void(QProgressBar*)> added;
        QObject* seen = nullptr;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::ChildPolished)
                return false;
            auto* bar = qobject_cast<QProgressBar*>(static_cast<QChildEvent*>(event)->child());
            if (bar != nullptr && bar != seen) {
                seen = bar;
                added(bar);
            }
            return false;
        }
    } watch;
    watch.added = [&](QProgressBar* bar) {
        labels.push_back(status.GetShownText(0));
        QObject::connect(bar, &QProgressBar::valueChanged, &watch, [&positions, bar](int value) {
            positions.push_back(value * 100 / std::max(1, bar->maximum()));
        });
    };
    status.installEventFilter(&watch);
    EXPECT_TRUE(Command(kPlay));
    status.removeEventFilter(&watch);
    EXPECT_EQ(labels, std::vector<std::string>{" Compiling "});
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), 100);
    EXPECT_FALSE(status.InProgress());
    EXPECT_EQ(status.GetPaneText(0), before);
    ASSERT_TRUE(WaitFor([this] { return !NotesOn(Received()).empty(); }, 30000));
    EXPECT_TRUE(Command(kStop));
    ASSERT_TRUE(WaitUntilIdle());
}

TEST_F(SongPlaybackTest, PlayAgainAfterStopPlaysAgain)
{
    StartRecording();
    for (int round = 0; round < 3; ++round) {
        output_->Clear();
        EXPECT_TRUE(Command(kPlay)) << round;
        ASSERT_TRUE(WaitFor([this] { return !NotesOn(Received()).empty(); }, 30000)) << round;
        EXPECT_TRUE(Command(kStop));
        ASSERT_TRUE(WaitUntilIdle()) << round;
    }
}

// Escape stops the play, from the grid (which takes no key while it plays) as from the mixer.
TEST_F(SongPlaybackTest, EscapeStopsThePlay)
{
    StartRecording();
    ChooseSpan(0, 1, 0); // loops until stopped
    for (QWidget* focus : {static_cast<QWidget*>(&Grid()), static_cast<QWidget*>(View().GetMixerPanel())}) {
        EXPECT_TRUE(Command(kPlayLoop));
        ASSERT_TRUE(WaitFor([this] { return View().IsPlaying(); }, 30000));
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_TRUE(WaitUntilIdle(5000));
    }
}

// Escape cancels what the zone holds before it stops the play: a range in the grid goes first.
TEST_F(SongPlaybackTest, EscapeDropsTheGridRangeBeforeItStopsThePlay)
{
    StartRecording();
    ASSERT_TRUE(BringToFront(*app_->GetFrame()));
    ChooseSpan(0, 1, 0); // loops until stopped
    EXPECT_TRUE(Command(kPlayLoop));
    ASSERT_TRUE(WaitFor([this] { return View().IsPlaying(); }, 30000));
    const CRynSection& section = Section();
    const RynCellRange allTracks = section.MakeCellRange(KEP_NONE, 0, 1);
    Grid().SetSelection(section.CellAtBar(0, 0, false), allTracks, false);
    Grid().setFocus();
    ASSERT_EQ(Grid().GetSelection().lastTrack, allTracks.lastTrack);
    QTest::keyClick(&Grid(), Qt::Key_Escape);
    EXPECT_EQ(Grid().GetSelection().lastTrack, 0) << "the range is dropped";
    QTest::qWait(300);
    EXPECT_TRUE(View().IsPlaying()) << "the first Escape only drops the range";
    QTest::keyClick(&Grid(), Qt::Key_Escape);
    EXPECT_TRUE(WaitUntilIdle(5000));
}

TEST_F(SongPlaybackTest, PauseHoldsThePlayAndResumeGoesOnFromTheSameTick)
{
    StartRecording();
    ChooseSpan(0, 1, 1);
    EXPECT_TRUE(Command(kPlayLoop));
    // The first notes can sound before the view hears that the play started; Pause is offered
    // only from then on.
    ASSERT_TRUE(WaitFor([this] { return NotesOn(Received()).size() >= 3 && Enabled(kPause); }, 30000));
    EXPECT_TRUE(Command(kPause));
    EXPECT_TRUE(View().IsPaused());
    // The pause has taken hold in the player when the command returns: what it sent is all.
    const size_t notesAtPause = NotesOn(Received()).size();
    // The service answers a call after the positions the player reported before the pause,
    // which the window then takes in.
    (void)Vrm_GetMidiOut();
    KepDeliverPosted();
    QCoreApplication::processEvents();
    const int bar = View().GetPositionBar();
    const int32_t tick = View().GetPositionTick();
    QTest::qWait(400);
    EXPECT_EQ(NotesOn(Received()).size(), notesAtPause) << "nothing sounds while paused";
    EXPECT_EQ(View().GetPositionBar(), bar);
    EXPECT_EQ(View().GetPositionTick(), tick);
    // Pause again resumes.
    EXPECT_TRUE(Command(kPause));
    EXPECT_FALSE(View().IsPaused());
    ASSERT_TRUE(WaitUntilIdle());

    CKepMidiStream stream;
    CKepMidiStream loop;
    ASSERT_TRUE(Compiler()->CompileStream(stream, &loop, {}, 0, 1, 0, 1, 2, 0));
    // Every note of the two bars sounded once: none lost at the pause, none repeated after it.
    EXPECT_EQ(NotesOn(Received()), NotesOn(songview::StreamMessages(stream)));
}

TEST_F(SongPlaybackTest, PlayBarPlaysTheCursorBarAndAOnceLoopPlaysTheSpanTwice)
{
    StartRecording();
    const int melody = Section().FindTrack(0x0400);
    const RynCell cell = Section().CellAtBar(melody, 1, false);
    Grid().SetSelection(cell, kRynNoneCellRange, false);
    EXPECT_TRUE(Command(kPlayBar));
    ASSERT_TRUE(WaitFor([this] { return View().GetPlayCommand() == kPlayBar; }, 30000));
    EXPECT_EQ(View().GetFirstBar(), 1);
    ASSERT_TRUE(WaitUntilIdle());
    CKepMidiStream bar;
    int32_t countIn = 0;
    ASSERT_TRUE(Compiler()->CompileSpanStream(bar, countIn, 0x0400, false, true, cell.segment, 1, 1, 0, 100, false,
                                              nullptr, nullptr));
    ExpectStream(songview::StreamMessages(bar), Received());

    output_->Clear();
    ChooseSpan(0, 0, 2);
    EXPECT_TRUE(Command(kPlayLoop));
    ASSERT_TRUE(WaitFor([this] { return View().GetPlays() == 2; }, 30000));
    EXPECT_EQ(View().GetStatusText(), "Playback: Loop 1 of 1");
    ASSERT_TRUE(WaitUntilIdle());
    CKepMidiStream first;
    CKepMidiStream again;
    ASSERT_TRUE(Compiler()->CompileStream(first, &again, {}, 0, 0, 0, 1, 2, 0));
    std::vector<std::vector<uint8_t>> notes = NotesOn(songview::StreamMessages(first));
    const auto repeated = NotesOn(songview::StreamMessages(again));
    ASSERT_FALSE(repeated.empty());
    notes.insert(notes.end(), repeated.begin(), repeated.end());
    EXPECT_EQ(NotesOn(Received()), notes);
}

// Play Special of one bar, Continuously: the loop restarts after every pass, the service's
// end reports of the passes before never end the program, and Stop ends the loop.
TEST_F(SongPlaybackTest, AOneBarLoopPlaysOnUntilStoppedWithoutAFailedCheck)
{
    StartRecording();
    AssertCapture faults;
    ChooseSpan(4, 4, 0);
    EXPECT_TRUE(Command(kPlayLoop));
    ASSERT_TRUE(WaitFor([this] { return View().GetPlays() >= 4; }, 20000)) << "plays " << View().GetPlays();
    EXPECT_EQ(View().GetPlayCommand(), kPlayLoop);
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
    EXPECT_TRUE(Command(kStop));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
    EXPECT_FALSE(app_->IsStreamActive(false));
}

TEST_F(SongPlaybackTest, AMixerLevelChangedWhilePlayingReachesTheStreamAtOnce)
{
    StartRecording();
    EXPECT_TRUE(Command(kPlay));
    ASSERT_TRUE(WaitFor([this] { return View().IsPlaying(); }, 30000));
    CRynMixerPanel& panel = *View().GetMixerPanel();
    auto* slider = static_cast<CKepSliderCtrl*>(KepGetDlgItem(&panel, CRynMixerPanel::kLevelId));
    ASSERT_NE(slider, nullptr);
    const uint8_t channel = Song().GetSongSettings().GetParts().Lookup(0x0400)->channel;
    slider->SetPos(33);
    KepPostNotify(slider, KEP_SN_CHANGED);
    KepDeliverPosted();
    const auto sent = [&] {
        for (const Timed& m : Received())
            if (m.bytes == std::vector<uint8_t>{uint8_t(0xB0 | channel), 7, 33})
                return true;
        return false;
    };
    EXPECT_TRUE(WaitFor(sent, 30000));
    EXPECT_TRUE(Command(kStop));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(Command(57643));
    EXPECT_NE(Song().GetSongSettings().GetParts().Lookup(0x0400)->controllerState.Find(0x20010B07)->GetWord(0),
              CRynMixerPanel::PositionToValue(33));
}

TEST_F(SongPlaybackTest, ACellPlayedWhileTheSongIsStartingGivesWayToTheSong)
{
    StartRecording();
    // A cell's sound asked for twice (as Return or a click on a cell asks the view) before the
    // song's play is heard to start.
    EXPECT_TRUE(Command(kPlay));
    ASSERT_FALSE(View().IsPlaying());
    const int melody = Section().FindTrack(0x0400);
    const RynCell cell = Section().CellAtBar(melody, 1, false);
    for (int i = 0; i < 2; ++i)
        View().PlayBar(View().GetSongZone()->GetCurrentSection(), melody, cell.segment, 1, true, 0);
    ASSERT_TRUE(WaitFor([this] { return View().IsPlaying(); }, 30000));
    EXPECT_EQ(View().GetPlayCommand(), kPlay);
    EXPECT_TRUE(Command(kStop));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_FALSE(Grid().IsPlaying());
}

// A new or opened song ends the play of the one it replaces: the grid takes keys and clicks
// again, and a chord typed into it goes into its cell and sounds.
TEST_F(SongPlaybackTest, ANewOrOpenedSongEndsThePlayOfTheSongItReplaces)
{
    StartRecording();
    const std::string path = Song().GetPath();
    // Each while the song plays, and while its play is asked for and not yet heard to start.
    for (const auto& [command, started] : {std::pair{kKepCmdFileNew, true}, std::pair{kKepCmdFileOpen, true},
                                           std::pair{kKepCmdFileNew, false}, std::pair{kKepCmdFileOpen, false}}) {
        SCOPED_TRACE(testing::Message() << command << (started ? " playing" : " asked"));
        EXPECT_TRUE(Command(kPlay));
        if (started) {
            ASSERT_TRUE(WaitFor([this] { return View().IsPlaying(); }, 30000));
        }
        app_->dialogPath = path;
        ASSERT_TRUE(app_->GetFrame()->OnCmdMsg(command));
        app_->dialogPath.clear();
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_FALSE(Grid().IsPlaying());
        EXPECT_TRUE(WaitFor([this] { return !app_->HasPlayingStream(); }, 15000));
    }
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    const RynCell cell = section.CellAtBar(chords, 2, false);
    Grid().SetSelection(cell, kRynNoneCellRange, true);
    Grid().setFocus();
    output_->Clear();
    QTest::keyClicks(&Grid(), "Ebm");
    QTest::keyClick(&Grid(), Qt::Key_Return);
    KepDeliverPosted();
    const CRynSegment* typed = section.GetSegment(chords, cell.segment);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetPattern() & 0xFF, 4u) << "the cell holds E flat minor";
    // The typed chord is heard: E flat, G flat and B flat reach the output (a short audition
    // may be over before a busy machine looks at the stream, so listen rather than ask it).
    EXPECT_TRUE(WaitFor([this] {
        std::set<int> classes;
        for (const auto& note : NotesOn(Received()))
            classes.insert(note[1] % 12);
        return classes.count(3) && classes.count(6) && classes.count(10);
    }, 30000)) << "the chord sounds";
}

// A chord cell sounded alone (as a click on it asks the view) plays the chord as the song voices
// it, with its own bass and voicing, not a sample of the chord's name in the audition register.
TEST_F(SongPlaybackTest, AChordCellAloneSoundsAsTheSongVoicesIt)
{
    StartRecording();
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    const RynCell cell = section.CellAtBar(chords, 0, false);
    std::unique_ptr<CRynSegment> chord = section.GetTrackArray(chords)->CreateSegment();
    chord->Copy(*section.GetSegment(chords, cell.segment), true);
    auto& voiced = dynamic_cast<CRynChordSegment&>(*chord);
    voiced.SetBass(43);
    CRynPitchArray low;
    for (const uint8_t pitch : {43, 48, 52})
        low.Add(pitch);
    voiced.SetVoicing(&low);
    section.SetSegment(chords, cell.segment, *chord);
    CRynInverter inverter;
    ASSERT_TRUE(section.PrimeInverter(inverter, cell.segment + 1));
    std::multiset<int> expected;
    for (int i = 0; i < inverter.GetVoicing().GetCount(); ++i)
        if (inverter.GetVoicing().GetAt(i) < 128)
            expected.insert(inverter.GetVoicing().GetAt(i));
    ASSERT_EQ(expected.count(43), 1u);
    View().PlayBar(section.GetDescriptor().id, chords, cell.segment, 0, true, 0);
    WaitFor([&] { return NotesOn(Received()).size() >= expected.size(); });
    std::multiset<int> played;
    for (const auto& note : NotesOn(Received()))
        played.insert(note[1]);
    EXPECT_EQ(played, expected);
}

// Play Solo chosen again before its play is heard to start stops that play, as Play does: the
// window ends idle with nothing left to start, and the next Play plays.
TEST_F(SongPlaybackTest, PlaySoloChosenTwiceBeforeItStartsStopsItAndTheNextPlayPlays)
{
    StartRecording();
    const int melody = Section().FindTrack(0x0400);
    Grid().SetSelection(Section().CellAtBar(melody, 0, false), kRynNoneCellRange, true);
    EXPECT_TRUE(Command(kPlaySolo));
    ASSERT_FALSE(View().IsPlaying());
    EXPECT_TRUE(Command(kPlaySolo));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_FALSE(app_->IsStreamActive(false));

    EXPECT_TRUE(Command(kPlay));
    ASSERT_TRUE(WaitFor([this] { return View().IsPlaying() && View().GetPlayCommand() == kPlay; }, 15000));
    EXPECT_TRUE(Command(kStop));
    ASSERT_TRUE(WaitUntilIdle());
}

// A SoundFont that is not there is named as it reads, accented letters included.
TEST_F(SongPlaybackTest, AMissingSoundFontIsNamedAsItReads)
{
    VrmConfig config = folder_.QuietService();
    config.soundFont = (folder_.Path() / "Sons \xC3\xA9t\xC3\xA9" / "test.sf2").string();
    app_->ConfigureService(config);
    Start();
    OpenFixtureSong();
    RecordOutput();
    app_->shown.clear();
    app_->shownFirstFields.clear();
    EXPECT_TRUE(Command(kPlay));
    KepDeliverPosted();
    EXPECT_EQ(app_->shown, std::vector<int>{6269});
    EXPECT_EQ(app_->shownFirstFields, std::vector<std::string>{folder_.Path().string() + "/Sons \xE9t\xE9/test.sf2"});
}

// A file where the SoundFont should be that is no SoundFont would play silence: Play names it
// as it names a missing one, and plays nothing.
TEST_F(SongPlaybackTest, AFileThatIsNoSoundFontIsNamedLikeAMissingOne)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text", "Not a SoundFont at all\n"},
        {"wave", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(soundFont_, std::ios::binary | std::ios::trunc) << c.bytes;
        app_->shown.clear();
        EXPECT_TRUE(Command(kPlay));
        KepDeliverPosted();
        EXPECT_EQ(app_->shown, std::vector<int>{6269});
        EXPECT_EQ(View().GetPlayCommand(), 0);
        EXPECT_FALSE(View().IsPlaying());
    }
}

TEST_F(SongPlaybackTest, APlayThatCannotStartSaysSoOnceAndChangesNothing)
{
    Start();
    OpenFixtureSong();
    // No output device.
    Midi().outputDevice.clear();
    Vrm_SetMidiOut(0, 0, 0);
    ASSERT_FALSE(app_->HasMidiOut(false));
    const std::string text = songview::SectionText(Section());
    app_->shown.clear();
    EXPECT_TRUE(Command(kPlay));
    KepDeliverPosted();
    EXPECT_EQ(app_->shown, std::vector<int>{6263});
    EXPECT_EQ(View().GetPlayCommand(), 0);
    EXPECT_FALSE(View().IsPlaying());
    EXPECT_FALSE(Grid().IsPlaying());
    EXPECT_EQ(songview::SectionText(Section()), text);
    EXPECT_FALSE(Song().IsModified());

    // The software synthesizer without its SoundFont.
    RecordOutput();
    std::filesystem::remove(soundFont_);
    app_->shown.clear();
    EXPECT_TRUE(Command(kPlay));
    KepDeliverPosted();
    EXPECT_EQ(app_->shown, std::vector<int>{6269});
    EXPECT_EQ(View().GetPlayCommand(), 0);
    EXPECT_TRUE(output_->Messages().empty() || NotesOn(Received()).empty());
    EXPECT_FALSE(Song().IsModified());
}

// The Import wizard's chord rhythm played over the song, which gives way to it, and stopped:
// the song's own stop and its next play still reach its window, which stops and plays again.
TEST_F(SongPlaybackTest, AnImportPreviewPlayedOverTheSongLeavesTheSongItsOwnPlays)
{
    StartRecording();
    const std::string midi = Path("Four Chords.mid");
    std::ofstream(midi, std::ios::binary) << commandsweep::BlockChordMidi();
    ASSERT_TRUE(Command(kPlay));
    ASSERT_TRUE(WaitFor([this] { return View().IsPlaying(); }, 30000));
    bool previewPlayed = false;
    QTimer::singleShot(0, [&] {
        auto* sheet = dynamic_cast<CRynImportSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        KepDeliverPosted();
        sheet->PressButton(ID_WIZNEXT);
        // The destination page builds the song on its timer once it has been drawn.
        if (auto* destinations = dynamic_cast<CRynImportSectionPage*>(sheet->GetActivePage()))
            destinations->RunScheduled();
        sheet->PressButton(ID_WIZNEXT);
        CRynImportChordPage* chords = sheet->GetChordPage();
        if (chords != nullptr) {
            chords->RunScheduled();
            QTest::mouseClick(chords->GetDlgItem(CRynImportChordPage::kPlayChords), Qt::LeftButton);
            QWidget* stop = chords->GetDlgItem(CRynImportChordPage::kStop);
            previewPlayed = WaitFor([this, stop] {
                KepDeliverPosted();
                return stop->isEnabled() && !View().IsPlaying() && app_->IsStreamActive(false);
            }, 30000);
            QTest::mouseClick(stop, Qt::LeftButton);
            KepDeliverPosted();
        }
        sheet->PressButton(IDCANCEL);
    });
    app_->dialogPath = midi;
    Command(commandsweep::kCmdImportMidi);
    app_->dialogPath.clear();
    EXPECT_TRUE(previewPlayed) << "the preview takes the output from the song";
    EXPECT_TRUE(WaitUntilIdle()) << "the song's window heard its play end";
    ASSERT_TRUE(WaitFor([this] { return !app_->IsStreamActive(false); }, 15000));
    EXPECT_TRUE(Command(kPlay));
    EXPECT_TRUE(WaitFor([this] { return View().IsPlaying(); }, 15000)) << "the next play is heard to start";
    EXPECT_TRUE(Command(kStop));
    EXPECT_TRUE(WaitUntilIdle());
}

// Stop on the Import wizard's destination page, or its running Play button pressed again,
// leaves the cursor on the bar where the marker stood: the grid shows the place, and the next
// Play goes on from there.
TEST_F(SongPlaybackTest, StoppingAnImportPlayLeavesTheCursorWhereTheMarkerStood)
{
    StartRecording();
    const std::string midi = Path("Four Chords.mid");
    std::ofstream(midi, std::ios::binary) << commandsweep::BlockChordMidi();
    std::vector<int> stoppedAt;
    QTimer::singleShot(0, [&] {
        auto* sheet = dynamic_cast<CRynImportSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        KepDeliverPosted();
        sheet->PressButton(ID_WIZNEXT);
        auto* page = dynamic_cast<CRynImportSectionPage*>(sheet->GetActivePage());
        if (page != nullptr) {
            page->RunScheduled();
            CRynSectionCtrl* grid = page->GetGrid();
            const int last = page->GetSection()->GetBarCount() - 1;
            for (int stopper : {CRynImportSectionPage::kStop, CRynImportSectionPage::kPlayAll}) {
                grid->SetCursorCell(page->GetSection()->CellAtBar(0, 0, false), false, false);
                QTest::mouseClick(page->GetDlgItem(CRynImportSectionPage::kPlayAll), Qt::LeftButton);
                if (!WaitFor([page] { KepDeliverPosted(); return page->IsPlaying(); }, 30000))
                    break;
                // The marker where the playback has come to.
                grid->SetPlayPosition(last, 0);
                QTest::mouseClick(page->GetDlgItem(stopper), Qt::LeftButton);
                KepDeliverPosted();
                EXPECT_FALSE(page->GetDlgItem(CRynImportSectionPage::kStop)->isEnabled());
                stoppedAt.push_back(grid->GetCursor().bar);
                stoppedAt.push_back(last);
            }
        }
        sheet->PressButton(IDCANCEL);
    });
    app_->dialogPath = midi;
    Command(commandsweep::kCmdImportMidi);
    app_->dialogPath.clear();
    ASSERT_EQ(stoppedAt.size(), 4U) << "both plays started";
    EXPECT_EQ(stoppedAt[0], stoppedAt[1]) << "Stop";
    EXPECT_EQ(stoppedAt[2], stoppedAt[3]) << "Play All pressed again";
    EXPECT_GT(stoppedAt[1], 0);
}

} // namespace
