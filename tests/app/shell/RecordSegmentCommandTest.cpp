// Record Segment from the song window: the command says what is missing instead of staying
// grey, and a take played on the computer keyboard holds what was played, when it was played.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/controls/KepButton.h"
#include "framework/devices/KepMidiDevices.h"
#include "framework/drawing/KepColors.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/basics/MusicTime.h"
#include "music/recording/dialogs/RynSegmentRecordDlg.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/controls/RynSegmentTimeCtrl.h"
#include "music/settings/RynRecordSettings.h"
#include "music/songdialogs/RynPartSetupPage.h"
#include "music/songdialogs/RynPartSetupSheet.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/ui/KepDispatch.h"
#include "music/tools/dialogs/RynPianoCtrl.h"
#include "music/tracks/RynLinkContext.h"
#include "music/views/RynTransportBar.h"
#include "platform/vrmulti/VrmPlayerThread.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace {

using songview::SongViewTest;

constexpr int kRecordSegment = 59969;
constexpr int kMsgNoMidiInput = 10376;

// Acts on the record dialog as soon as it shows; reached tells whether it was ever found. The
// watch ends with the returned object.
std::unique_ptr<QTimer> WhenRecording(std::function<void(CRynSegmentRecordDlg&)> act, bool& reached)
{
    reached = false;
    auto poll = std::make_unique<QTimer>();
    QTimer* timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, &reached] {
        if (auto* dialog = dynamic_cast<CRynSegmentRecordDlg*>(QApplication::activeModalWidget())) {
            timer->stop();
            reached = true;
            act(*dialog);
        }
    });
    poll->start(10);
    return poll;
}

class RecordSegmentCommandTest : public SongViewTest {
protected:
    // An empty melody cell at the cursor, in the bar given.
    int PutCursorOnEmptyMelody(int bar = 0)
    {
        const int melody = Section().FindTrack(0x0401);
        EXPECT_GE(melody, 0);
        Grid().SetSelection(Section().CellAtBar(melody, bar, false), kRynNoneCellRange, false);
        KepDeliverPosted();
        return melody;
    }
    void UseInput(const std::string& name)
    {
        Midi().inputDevice = name;
        app_->OpenMidiDevicesFromSettings();
    }
    // The record dialog plays at the slowest tempo step: half the song's 240 beats a minute,
    // so that a busy machine has half a second to press each key on its beat.
    static constexpr int kBeatMs = 500;
    void RecordAtHalfTempo()
    {
        CRynRecordSettings settings;
        settings.CopyFrom(*app_->GetMusicConfig()->GetRecordSettings(), true);
        settings.tempoAdj = -10;
        app_->GetMusicConfig()->SetRecordSettings(settings);
    }
    // Records the melody cell at the cursor from the cursor's bar: after one bar of count-in in
    // that bar's meter, one key of the computer keyboard a beat, rising, at 120 beats a minute;
    // then checks that the cell at the bar holds each note where it was played.
    void RecordRisingKeys(int melody, int bar, int count)
    {
        UseInput(kKepQwertyInputName);
        ASSERT_TRUE(app_->IsQwertyInput());
        constexpr int32_t kLatencyMs = 40;
        SetOutputLatency(kLatencyMs);
        const int32_t tpq = Section().GetTicksPerQuarter();
        RecordAtHalfTempo();
        const int countInMs = GetBarTicks(Section().GetBarArray().GetTimeSig(bar), tpq) / tpq * kBeatMs;
        static constexpr Qt::Key kKeys[8] = {Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_R,
                                             Qt::Key_T, Qt::Key_Y, Qt::Key_U, Qt::Key_I};
        ASSERT_LE(count, 8);
        // Cell ticks of the bar the recording starts at.
        const RynCell startCell = Section().CellAtBar(melody, bar, false);
        const int32_t from =
            Section().GetTimeline().GetBarStart(bar) - Section().GetSegmentRange(melody, startCell.segment).first;
        // Where in the take each key was pressed: between the moments just before and just after
        // the test pressed it. A busy machine may wake the test late or stall it while it
        // presses, and the take must hold the note where it was played all the same.
        struct Pressed {
            int32_t from = 0;
            int32_t to = 0;
        };
        Pressed pressedTick[8] = {};
        bool reached = false;
        const auto watch = WhenRecording([&](CRynSegmentRecordDlg& dialog) {
            // What the dialog sent before (the thru's set-up) is not the stream.
            const size_t before = output_->Messages().size();
            QTest::mouseClick(dialog.GetDlgItem(CRynSegmentRecordDlg::kRecord), Qt::LeftButton);
            // The stream's clock starts when its first record was due: the player's own start,
            // which a busy machine may send late.
            int64_t startNs = RecordingMidiOutput::kNotDue;
            ASSERT_TRUE(WaitFor([&] {
                const auto messages = output_->Messages();
                for (size_t m = before; m < messages.size() && startNs == RecordingMidiOutput::kNotDue; ++m)
                    startNs = messages[m].dueNs;
                return dialog.IsBusy() && startNs != RecordingMidiOutput::kNotDue;
            }, 30000));
            const auto at = [&](int ms) {
                const int64_t due = startNs + int64_t(ms) * 1000000;
                WaitFor([&] { return VrmPlayerThread::NowNs() >= due; }, 20000);
            };
            // The cell tick heard now, the output's latency taken off.
            const auto heardTick = [&] {
                const int64_t ms = (VrmPlayerThread::NowNs() - startNs) / 1000000;
                return int32_t((ms - countInMs - kLatencyMs) * tpq / kBeatMs);
            };
            for (int i = 0; i < count; ++i) {
                at(countInMs + i * kBeatMs + kLatencyMs);
                pressedTick[i].from = heardTick();
                QTest::keyPress(QApplication::focusWidget(), kKeys[i]);
                pressedTick[i].to = heardTick();
                // The take's view follows the music to where the key was pressed, never ahead
                // of what is heard, and shows it on screen.
                const CRynSegmentDataCtrl& grid = *dialog.GetControl()->GetGrid();
                EXPECT_TRUE(WaitFor([&] { return grid.GetPlayMarkerTick() >= from + pressedTick[i].from - tpq / 2; }, 30000))
                    << i;
                const int32_t marker = grid.GetPlayMarkerTick();
                ASSERT_NE(marker, KEP_NONE) << i;
                EXPECT_LE(marker, from + heardTick() + tpq / 2) << i;
                const int32_t x = dialog.GetControl()->GetLayout().TickToViewX(marker, grid.GetScrollX());
                EXPECT_TRUE(x >= 0 && x < grid.width()) << i << " at " << x;
                // Held a moment, also when the test was woken late to press it.
                const int pressedMs = int((VrmPlayerThread::NowNs() - startNs) / 1000000);
                at(std::max(countInMs + i * kBeatMs + kLatencyMs + 150, pressedMs + 120));
                QTest::keyRelease(QApplication::focusWidget(), kKeys[i]);
            }
            ASSERT_TRUE(WaitFor([&] { return !dialog.IsBusy(); }, 30000));
            KepDeliverPosted();
            QTest::mouseClick(dialog.GetDlgItem(1), Qt::LeftButton);
        }, reached);
        EXPECT_TRUE(Command(kRecordSegment));
        ASSERT_TRUE(reached);
        KepDeliverPosted();
        const RynCell cell = Section().CellAtBar(melody, bar, false);
        const CRynSegment& take = *Section().GetSegment(melody, cell.segment);
        std::string held;
        for (int i = 0; i < take.GetCount(); ++i)
            held += " " + std::to_string(take.GetTime(i) - from);
        std::string pressed;
        for (int i = 0; i < count; ++i)
            pressed += " " + std::to_string(pressedTick[i].from) + ".." + std::to_string(pressedTick[i].to);
        ASSERT_EQ(take.GetCount(), count) << "every note played: pressed at" << pressed << ", held at" << held;
        // Rising, from middle C; the melody keeps to the scale of the chord under each note.
        CRynSegmentEvent note;
        int32_t previous = 59;
        for (int i = 0; i < count; ++i) {
            note.AttachKernel(take.GetEvent(i));
            EXPECT_GT(note.GetPitch(), previous) << i;
            if (i == 0) {
                EXPECT_EQ(note.GetPitch(), 60);
            }
            previous = note.GetPitch();
            // Within a thirty-second note of where it was played, and that on its beat.
            EXPECT_GE(take.GetTime(i), from + pressedTick[i].from - tpq / 8) << i;
            EXPECT_LE(take.GetTime(i), from + pressedTick[i].to + tpq / 8) << i;
            EXPECT_GE(pressedTick[i].from, i * tpq - tpq / 8) << i;
        }
    }
    void RecordLoopOnCellOf(int bars);
    void SetOutputLatency(int32_t ms)
    {
        RynMidiOutputRecord record = RynDefaultOutputRecord(Midi().outputDevice);
        if (const RynMidiOutputRecord* stored = Midi().FindOutputRecord(Midi().outputDevice))
            record = *stored;
        record.latencyOut = ms;
        Midi().SetOutputRecord(Midi().outputDevice, record);
    }
};

// While the record window runs, the keys sound through the window's own thru (or not at all
// when the options switch it off), never through the workspace's; once it closes, the
// workspace's thru is back.
TEST_F(RecordSegmentCommandTest, TheWorkspaceThruIsOffWhileRecordingAndBackAfterwards)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    PutCursorOnEmptyMelody();
    UseInput(kKepQwertyInputName);
    Midi().workspaceThru = true;
    for (const bool recordingThru : {false, true}) {
        SCOPED_TRACE(recordingThru ? "with recording thru" : "without recording thru");
        Midi().recordingThru = recordingThru;
        app_->ApplyThru(false);
        ASSERT_TRUE(app_->IsThruOwner());
        bool thruWhileRecording = false;
        bool reached = false;
        const auto watch = WhenRecording([&](CRynSegmentRecordDlg& dialog) {
            thruWhileRecording = app_->IsThruOwner();
            QTest::mouseClick(dialog.GetDlgItem(2), Qt::LeftButton);
        }, reached);
        EXPECT_TRUE(Command(kRecordSegment));
        ASSERT_TRUE(reached);
        KepDeliverPosted();
        EXPECT_EQ(thruWhileRecording, recordingThru);
        EXPECT_TRUE(app_->IsThruOwner()) << "the workspace's thru is back";
    }
}

// A key of the computer keyboard still held when the record window closes stops sounding
// with it: its release, which comes after the window has gone, could not end the note.
TEST_F(RecordSegmentCommandTest, AKeyHeldWhenTheRecordWindowClosesStopsSounding)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    PutCursorOnEmptyMelody();
    UseInput(kKepQwertyInputName);
    Midi().recordingThru = true;
    // Sounding notes by pitch, from what reached the output.
    const auto sounding = [this] {
        std::vector<int> held(128, 0);
        for (const auto& message : output_->Messages()) {
            if (message.bytes.size() < 3)
                continue;
            const uint8_t kind = message.bytes[0] & 0xF0;
            if (kind == 0x90 && message.bytes[2] != 0)
                ++held[message.bytes[1]];
            else if ((kind == 0x80 || kind == 0x90) && held[message.bytes[1]] > 0)
                --held[message.bytes[1]];
        }
        return held;
    };
    bool struck = false;
    bool reached = false;
    const auto watch = WhenRecording([&](CRynSegmentRecordDlg& dialog) {
        dialog.activateWindow();
        WaitFor([&] { return dialog.isActiveWindow(); }, 5000);
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Q);
        struck = WaitFor([&] { return sounding()[60] > 0; }, 5000);
        QTest::mouseClick(dialog.GetDlgItem(2), Qt::LeftButton);
    }, reached);
    EXPECT_TRUE(Command(kRecordSegment));
    ASSERT_TRUE(reached);
    ASSERT_TRUE(struck) << "the key sounds through the record window's thru";
    EXPECT_TRUE(WaitFor([&] { return sounding()[60] == 0; }, 5000)) << "middle C still sounds";
    QTest::keyRelease(app_->GetFrame(), Qt::Key_Q);
}

// The Track Setup that Record Segment opens knows the part as the song does: its Reset goes back
// to the part's default set-up, not to the part as the dialog found it.
TEST_F(RecordSegmentCommandTest, PartSetupResetGoesBackToThePartsDefaults)
{
    Start();
    OpenFixtureSong();
    PutCursorOnEmptyMelody();
    UseInput(kKepQwertyInputName);
    RynPartContext context;
    Song().GetPartContext(context, 0x0401);
    const CKepEventKernel* standard = context.state.Find(RYN_MUSIC_VOICE);
    ASSERT_NE(standard, nullptr);
    const uint32_t defaultVoice = standard->GetDword(0);
    RynPartRecord* part = Section().GetParts().Lookup(0x0401);
    ASSERT_NE(part, nullptr);
    CRynMusicEvent voice;
    part->controllerState.SetEvent(voice.SetVoice(uint8_t((defaultVoice + 7) % 128)));
    uint32_t setUpVoice = 128;
    bool reached = false;
    const auto watch = WhenRecording([&](CRynSegmentRecordDlg& dialog) {
        QTimer::singleShot(0, [] {
            auto* sheet = dynamic_cast<CRynPartSetupSheet*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            ASSERT_NE(sheet->GetSetupPage(), nullptr);
            KepSendMessage(sheet->GetSetupPage(), WM_COMMAND, MakeWParam(uint16_t(CRynPartSetupPage::kReset), 0), 0);
            sheet->PressButton(IDOK);
        });
        KepSendMessage(&dialog, WM_COMMAND, MakeWParam(uint16_t(CRynSegmentRecordDlg::kPartSetup), 0), 0);
        if (const CKepEventKernel* chosen = dialog.GetPart().controllerState.Find(RYN_MUSIC_VOICE))
            setUpVoice = chosen->GetDword(0);
        QTest::mouseClick(dialog.GetDlgItem(2), Qt::LeftButton);
    }, reached);
    EXPECT_TRUE(Command(kRecordSegment));
    ASSERT_TRUE(reached);
    KepDeliverPosted();
    EXPECT_EQ(setUpVoice, defaultVoice);
}

TEST_F(RecordSegmentCommandTest, WithoutAMidiInputRecordSaysSoAndASlowThruAsksFirst)
{
    Start();
    OpenFixtureSong();
    PutCursorOnEmptyMelody();
    UseInput("");
    ASSERT_FALSE(app_->IsMidiInOpen());
    EXPECT_TRUE(Enabled(kRecordSegment)) << "the command explains itself rather than staying grey";
    bool reached = false;
    const auto watch = WhenRecording([](CRynSegmentRecordDlg& dialog) { dialog.EndDialog(2); }, reached);
    EXPECT_TRUE(Command(kRecordSegment));
    QTest::qWait(50);
    EXPECT_FALSE(reached);
    EXPECT_EQ(app_->shown, std::vector<int>{kMsgNoMidiInput});

    // A thru that answers 200 ms late: the user is asked, and No records nothing.
    UseInput(kKepQwertyInputName);
    ASSERT_TRUE(app_->IsMidiInOpen());
    Midi().thruDevice = Midi().outputDevice;
    SetOutputLatency(200);
    app_->answers = {kKepIdNo};
    EXPECT_TRUE(Command(kRecordSegment));
    QTest::qWait(50);
    EXPECT_FALSE(reached);
    ASSERT_EQ(app_->boxes.size(), 1u);
    EXPECT_EQ(app_->boxes[0].rfind("Your selected Midi Thru device has a latency greater than 150 ms.", 0), 0u);
}

// Rising notes on the computer keyboard, one a beat from the start of the cell after a bar
// of count-in, come back as rising notes one a beat from the start of the cell: the output
// latency taken off, as the player heard the music that late.
TEST_F(RecordSegmentCommandTest, ComputerKeyboardTakeHoldsWhatWasPlayedWhenItWasPlayed)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    const int melody = PutCursorOnEmptyMelody();
    RecordRisingKeys(melody, 0, 8);
}

// Recording from bar 5 starts there, after a count-in bar of its meter (3/4), and what is
// played lands in bars 5 and 6 where it was played: in a melody cell of its own (bars 5-6),
// and from the cursor on bar 5 of a cell that starts in bar 1.
TEST_F(RecordSegmentCommandTest, ATakeInACellOfBarsFiveAndSixLandsThere)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    Section().SplitAllAt(Section().GetTimeline().GetBarStart(4));
    Section().SplitAllAt(Section().GetTimeline().GetBarStart(6));
    const int melody = PutCursorOnEmptyMelody(4);
    ASSERT_EQ(Section().GetSegmentRange(melody, Grid().GetCursor().segment).first,
              Section().GetTimeline().GetBarStart(4));
    RecordRisingKeys(melody, 4, 6);
}

TEST_F(RecordSegmentCommandTest, ATakeFromBarFiveOfALongerCellLandsInBarsFiveAndSix)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    const int melody = PutCursorOnEmptyMelody(4);
    ASSERT_EQ(Section().GetSegmentRange(melody, Grid().GetCursor().segment).first, 0) << "a cell from bar 1";
    RecordRisingKeys(melody, 4, 6);
}

// Record Loop on a cell from bar 5: the first pass starts there after the count-in, each later
// pass starts the cell again once the one before has played to the cell's end, the notes played
// so far sound again in every later pass on a channel of their own, and every pass's notes are
// kept. One key on the second beat of the first pass, one on the last beat of the second
// (the test takes the cell's bars to be of one tempo).
void RecordSegmentCommandTest::RecordLoopOnCellOf(int bars)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    Section().SplitAllAt(Section().GetTimeline().GetBarStart(4));
    Section().SplitAllAt(Section().GetTimeline().GetBarStart(4 + bars));
    const int melody = PutCursorOnEmptyMelody(4);
    UseInput(kKepQwertyInputName);
    constexpr int32_t kLatencyMs = 40;
    SetOutputLatency(kLatencyMs);
    const int32_t tpq = Section().GetTicksPerQuarter();
    RecordAtHalfTempo();
    const int cellBeats = 3 * bars; // bars of 3/4
    const int cellMs = cellBeats * kBeatMs;
    const int countInMs = 3 * kBeatMs;
    struct Played {
        Qt::Key key;
        int pass;  // 1 for the first
        int beat;  // in the cell, from 0
        // When pressed, from the first message of the stream: just before and just after the
        // test pressed it (a busy machine may stall the test in between).
        int64_t ms = 0;
        int64_t msAfter = 0;
        int64_t passMs = 0; // when its pass started to sound
        // Where it was played in the cell, the output's latency taken off.
        int32_t Tick(int32_t tpq, int64_t at) const { return int32_t((at - passMs - kLatencyMs) * tpq / kBeatMs); }
    };
    Played played[2] = {{Qt::Key_Q, 1, 1}, {Qt::Key_W, 2, cellBeats - 1}};
    uint8_t overdub = 128;
    int64_t startNs = 0;
    size_t first = 0;
    std::vector<int64_t> starts; // of the passes, in ms from the first message of the stream
    bool reached = false;
    // Note-ons on the overdub channel since the stream started.
    const auto playedBack = [&] {
        int count = 0;
        const auto messages = output_->Messages();
        for (size_t i = first; i < messages.size(); ++i)
            count += messages[i].bytes.size() == 3 && messages[i].bytes[0] == (0x90 | overdub) && messages[i].bytes[2] != 0;
        return count;
    };
    const auto watch = WhenRecording([&](CRynSegmentRecordDlg& dialog) {
        first = output_->Messages().size();
        overdub = dialog.GetOverdubChannel();
        QTest::mouseClick(dialog.GetDlgItem(CRynSegmentRecordDlg::kRecordLoop), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return dialog.IsBusy() && output_->Messages().size() > first; }, 30000));
        startNs = output_->Messages()[first].timeNs;
        const auto elapsedMs = [&] { return (VrmPlayerThread::NowNs() - startNs) / 1000000; };
        // Where each pass started in the stream: every pass's stream opens with the song's
        // set-up (pitch bends to the centre among it), the first pass's before the count-in.
        const auto passStarts = [&] {
            std::vector<int64_t> found;
            const auto messages = output_->Messages();
            for (size_t i = first; i < messages.size(); ++i) {
                const int64_t ms = (messages[i].timeNs - startNs) / 1000000;
                if (!messages[i].bytes.empty() && (messages[i].bytes[0] & 0xF0) == 0xE0 &&
                    (found.empty() || ms > found.back() + cellMs / 2))
                    found.push_back(ms);
            }
            // The first pass starts a bar of count-in after the stream's first click. The stream
            // keeps its own schedule even when its first message left late on a busy machine, so
            // the schedule's start is the earliest of the count-in clicks, each less its beat.
            if (!found.empty()) {
                int64_t origin = std::numeric_limits<int64_t>::max();
                int clicks = 0;
                uint8_t clickStatus = 0;
                for (size_t i = first; i < messages.size() && clicks < 3; ++i) {
                    const auto& bytes = messages[i].bytes;
                    if (bytes.size() != 3 || (bytes[0] & 0xF0) != 0x90 || bytes[2] == 0 ||
                        (clickStatus != 0 && bytes[0] != clickStatus))
                        continue;
                    clickStatus = bytes[0];
                    origin = std::min(origin, (messages[i].timeNs - startNs) / 1000000 - clicks * kBeatMs);
                    ++clicks;
                }
                found[0] = countInMs + (clicks == 3 ? origin : 0);
            }
            return found;
        };
        // Each key waits for the pass it is played in: a pass starts again only after the one
        // before has ended.
        for (Played& note : played) {
            ASSERT_TRUE(WaitFor([&] { return passStarts().size() >= size_t(note.pass); }, 30000));
            note.passMs = passStarts()[size_t(note.pass - 1)];
            ASSERT_TRUE(WaitFor([&] { return elapsedMs() >= note.passMs + note.beat * kBeatMs + kLatencyMs; }, 30000));
            note.ms = elapsedMs();
            QTest::keyPress(QApplication::focusWidget(), note.key);
            note.msAfter = elapsedMs();
            QTest::qWait(120);
            QTest::keyRelease(QApplication::focusWidget(), note.key);
        }
        // The third pass plays both back: the first key in passes 2 and 3, the second in 3,
        // on its last beat, while the third pass still plays.
        ASSERT_TRUE(WaitFor([&] { return playedBack() >= 3 || passStarts().size() > 3; }, 30000));
        starts = passStarts();
        QTest::mouseClick(dialog.GetDlgItem(CRynSegmentRecordDlg::kRecordLoop), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !dialog.IsBusy(); }, 30000));
        KepDeliverPosted();
        QTest::mouseClick(dialog.GetDlgItem(1), Qt::LeftButton);
    }, reached);
    EXPECT_TRUE(Command(kRecordSegment));
    ASSERT_TRUE(reached);
    KepDeliverPosted();
    ASSERT_LT(overdub, 16);

    // Both notes are in the cell where they were played, within a thirty-second note.
    const CRynSegment& take = *Section().GetSegment(melody, Section().CellAtBar(melody, 4, false).segment);
    ASSERT_EQ(take.GetCount(), 2) << "the notes of both passes";
    CRynSegmentEvent note;
    std::vector<int> pitches;
    for (int i = 0; i < 2; ++i) {
        note.AttachKernel(take.GetEvent(i));
        pitches.push_back(note.GetPitch());
        EXPECT_GE(take.GetTime(i), played[i].Tick(tpq, played[i].ms) - tpq / 8) << i;
        EXPECT_LE(take.GetTime(i), played[i].Tick(tpq, played[i].msAfter) + tpq / 8) << i;
    }

    // Every later pass plays back what the passes before it recorded, on its own channel.
    std::vector<double> firstKey;
    std::vector<double> secondKey;
    const auto messages = output_->Messages();
    for (size_t i = first; i < messages.size(); ++i) {
        const auto& message = messages[i];
        if (message.bytes.size() != 3 || message.bytes[0] != (0x90 | overdub) || message.bytes[2] == 0)
            continue;
        const double ms = double(message.timeNs - startNs) / 1e6;
        if (message.bytes[1] == pitches[0])
            firstKey.push_back(ms);
        else if (message.bytes[1] == pitches[1])
            secondKey.push_back(ms);
    }
    ASSERT_EQ(firstKey.size(), 2u) << "passes 2 and 3 play the first pass's note";
    ASSERT_EQ(secondKey.size(), 1u) << "pass 3 plays the second pass's note";
    // A pass lasts the cell, then the next starts within a beat (as soon as the program hears
    // of the end and starts it again).
    ASSERT_EQ(starts.size(), 3u) << "the third pass still plays";
    for (size_t pass = 1; pass < starts.size(); ++pass) {
        EXPECT_GE(starts[pass] - starts[pass - 1], cellMs - 10) << pass;
        EXPECT_LT(starts[pass] - starts[pass - 1], cellMs + kBeatMs) << pass;
    }
    // Each note sounds where the take holds it.
    const auto heardAt = [&](int i) { return double(take.GetTime(i)) * kBeatMs / tpq; };
    EXPECT_NEAR(firstKey[0] - double(starts[1]), heardAt(0), 40);
    EXPECT_NEAR(firstKey[1] - double(starts[2]), heardAt(0), 40);
    EXPECT_NEAR(secondKey[0] - double(starts[2]), heardAt(1), 40);
}

TEST_F(RecordSegmentCommandTest, RecordLoopRepeatsAOneBarCellAndPlaysBackAndKeepsEveryPass)
{
    RecordLoopOnCellOf(1);
}

// Bars 5 and 6 share the song's tempo: the second key is on the cell's last beat.
TEST_F(RecordSegmentCommandTest, RecordLoopRepeatsACellOfTwoBarsFromItsEnd)
{
    RecordLoopOnCellOf(2);
}

// The dialog opens at the size it had when it last closed, Cancel or Update, in the hidden
// settings (items 208 and 209) that a restart reads.
TEST_F(RecordSegmentCommandTest, TheRecordDialogOpensAtTheSizeItLastHad)
{
    Start();
    OpenFixtureSong();
    PutCursorOnEmptyMelody();
    UseInput(kKepQwertyInputName);
    QSize first;
    QSize kept;
    bool reached = false;
    {
        const auto watch = WhenRecording([&first, &kept](CRynSegmentRecordDlg& dialog) {
            first = dialog.size();
            // Larger, as far as the screen leaves room: the dialog never opens beyond it.
            const QSize room = dialog.screen()->availableGeometry().size() - first;
            kept = first + QSize(std::min(120, room.width()), std::min(90, room.height()));
            dialog.resize(kept);
            dialog.EndDialog(2);
        }, reached);
        EXPECT_TRUE(Command(kRecordSegment));
        ASSERT_TRUE(reached);
    }
    KepDeliverPosted();
    ASSERT_NE(kept, first) << "the screen leaves room to make the dialog larger";
    const CKepHiddenSettings& hidden = *app_->GetMusicConfig()->GetHiddenSettings();
    EXPECT_EQ(hidden.GetItem(208), kept.width());
    EXPECT_EQ(hidden.GetItem(209), kept.height());

    QSize second;
    const auto watch = WhenRecording([&second](CRynSegmentRecordDlg& dialog) {
        second = dialog.size();
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRecordSegment));
    ASSERT_TRUE(reached);
    EXPECT_EQ(second, kept);
}

TEST_F(RecordSegmentCommandTest, AMutedHarmonyStandsOnTheMuteBackgroundWhileRecording)
{
    Start();
    OpenFixtureSong();
    PutCursorOnEmptyMelody();
    UseInput(kKepQwertyInputName);
    const uint16_t linked = Section().GetParts().Lookup(0x0401)->secondLink;
    ASSERT_NE(linked, 0);
    Song().ToggleMute(linked);
    KepDeliverPosted();
    ASSERT_TRUE(Song().IsPartMuted(linked));
    ASSERT_TRUE(View().SelectEntryByKey(201, true));
    KepDeliverPosted();

    uint16_t background = 0;
    bool reached = false;
    const auto watch = WhenRecording([&background](CRynSegmentRecordDlg& dialog) {
        const CRynLinkContext* harmony = dialog.GetControl()->GetLayout().GetHarmony();
        background = harmony != nullptr ? harmony->GetColorElement(false) : 0;
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRecordSegment));
    ASSERT_TRUE(reached);
    EXPECT_EQ(background, 231);
}

TEST_F(RecordSegmentCommandTest, TheRecordDialogShowsThePartInItsOwnColours)
{
    Start();
    OpenFixtureSong();
    PutCursorOnEmptyMelody();
    UseInput(kKepQwertyInputName);
    ASSERT_TRUE(View().SelectEntryByKey(202, true));
    KepDeliverPosted();
    ASSERT_TRUE(View().GetMelodyEditor()->HasSegment());
    const CRynSegmentLayout& track = View().GetMelodyEditor()->GetLayout();
    const std::pair<KepColor, KepColor> shown{track.GetForeColour(), track.GetBackColour()};
    ASSERT_NE(shown, std::make_pair(KepColor(0x404040), KepColor(0xFFFFFF))) << "the fixture's part has colours";
    // The harmony the part follows is drawn in its track's colours.
    ASSERT_NE(track.GetHarmony(), nullptr);
    const std::pair<uint16_t, uint16_t> harmony{track.GetHarmony()->GetColorElement(true),
                                                track.GetHarmony()->GetColorElement(false)};
    ASSERT_NE(harmony.first, 0);
    ASSERT_TRUE(View().SelectEntryByKey(201, true));
    KepDeliverPosted();

    std::pair<KepColor, KepColor> recording;
    std::pair<uint16_t, uint16_t> recordingHarmony;
    KepColor keys = 0;
    bool reached = false;
    const auto watch = WhenRecording([&recording, &recordingHarmony, &keys](CRynSegmentRecordDlg& dialog) {
        const CRynSegmentLayout& layout = dialog.GetControl()->GetLayout();
        recording = {layout.GetForeColour(), layout.GetBackColour()};
        keys = dialog.GetPiano()->GetPressedColour();
        if (layout.GetHarmony() != nullptr)
            recordingHarmony = {layout.GetHarmony()->GetColorElement(true), layout.GetHarmony()->GetColorElement(false)};
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRecordSegment));
    ASSERT_TRUE(reached);
    EXPECT_EQ(recording, shown) << "the dialog draws the part as the Track view does";
    EXPECT_EQ(recordingHarmony, harmony) << "and the harmony it follows";
    // Held keys in the part's colour, lighter.
    const uint32_t part = ColorToHls(shown.first);
    EXPECT_EQ(keys, HlsToColor((part & 0xFFFF) | std::min<uint32_t>((part >> 16) + 40, 240) << 16));
}

// A bar chosen in the dialog, in its ruler or with Next Bar, is where the recording starts, and
// the song's grid follows it when the dialog closes, Cancel or Update, as after Edit Segment.
TEST_F(RecordSegmentCommandTest, TheBarChosenInTheDialogIsWhereRecordingStartsAndTheGridFollows)
{
    Start();
    OpenFixtureSong();
    const int melody = PutCursorOnEmptyMelody();
    ASSERT_EQ(Section().CellAtBar(melody, 3, false).segment, Grid().GetCursor().segment) << "one cell for bars 1-4";
    UseInput(kKepQwertyInputName);
    int32_t fromRuler = KEP_NONE;
    int32_t fromButton = KEP_NONE;
    bool changed = false;
    bool reached = false;
    {
        const auto watch = WhenRecording([&](CRynSegmentRecordDlg& dialog) {
            CRynSegmentTimeCtrl& ruler = *dialog.GetControl()->GetRuler();
            const KepRect box = ruler.GetBarBox(2, ruler.GetScrollX());
            QTest::mouseClick(&ruler, Qt::LeftButton, {}, QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
            KepDeliverPosted();
            fromRuler = dialog.GetCurrentBar();
            QTest::mouseClick(dialog.GetDlgItem(CRynSegmentRecordDlg::kNextBar), Qt::LeftButton);
            fromButton = dialog.GetCurrentBar();
            changed = dialog.IsBarChanged();
            dialog.EndDialog(2);
        }, reached);
        EXPECT_TRUE(Command(kRecordSegment));
        ASSERT_TRUE(reached);
    }
    KepDeliverPosted();
    EXPECT_EQ(fromRuler, 2) << "the bar clicked in the ruler";
    EXPECT_EQ(fromButton, 3);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Grid().GetCursor().track, melody);
    EXPECT_EQ(Grid().GetCursor().bar, 3) << "the grid's cursor follows after Cancel";
}

// A take started with the transport bar's Record button: the button takes the focus with the
// click and waits while the record window is up, so when the window closes the keys go back to
// the song's grid, as they do after Record from the menu, not to the bar's next button.
TEST_F(RecordSegmentCommandTest, AfterATakeFromTheRecordButtonTheArrowsReachTheGrid)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    RecordOutput();
    ASSERT_TRUE(BringToFront(frame));
    const int melody = PutCursorOnEmptyMelody();
    UseInput(kKepQwertyInputName);
    CKepButton* record = View().GetTransportBar()->GetButton(CRynTransportBar::kRecordId);
    ASSERT_NE(record, nullptr);
    bool waited = false;
    bool reached = false;
    {
        const auto watch = WhenRecording([&](CRynSegmentRecordDlg& dialog) {
            // The bar's buttons are brought up to date while the window is up.
            app_->OnIdle(0);
            waited = !record->isEnabled();
            QTest::mouseClick(dialog.GetDlgItem(2), Qt::LeftButton);
        }, reached);
        // The bars are brought up to date when the program waits for input.
        app_->OnIdle(0);
        ASSERT_TRUE(record->isEnabled());
        QTest::mouseClick(record, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return reached; }, 5000));
    }
    EXPECT_TRUE(waited) << "Record waits while the record window is up";
    // The window manager makes the main window the active one again.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    app_->OnIdle(0);
    EXPECT_TRUE(WaitFor([&] { return Grid().hasFocus(); }, 5000))
        << "the keys are with " << (QApplication::focusWidget() != nullptr
                                        ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    const int bar = Grid().GetCursor().bar;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    KepDeliverPosted();
    EXPECT_EQ(Grid().GetCursor().track, melody);
    EXPECT_NE(Grid().GetCursor().bar, bar) << "Right moves the grid's cursor";
}

} // namespace
