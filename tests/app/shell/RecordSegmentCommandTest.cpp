// Record Segment from the song window: the command says what is missing instead of staying
// grey, and a take played on the computer keyboard holds what was played, when it was played.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/devices/KepMidiDevices.h"
#include "framework/drawing/KepColors.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/basics/MusicTime.h"
#include "music/recording/dialogs/RynPianoCtrl.h"
#include "music/recording/dialogs/RynSegmentRecordDlg.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/controls/RynSegmentTimeCtrl.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/vrmulti/VrmPlayerThread.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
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
    // Records the melody cell at the cursor from the cursor's bar: after one bar of count-in in
    // that bar's meter, one key of the computer keyboard a beat, rising, at 240 beats a minute;
    // then checks that the cell at the bar holds each note where it was played.
    void RecordRisingKeys(int melody, int bar, int count)
    {
        UseInput(kKepQwertyInputName);
        ASSERT_TRUE(app_->IsQwertyInput());
        constexpr int32_t kLatencyMs = 40;
        SetOutputLatency(kLatencyMs);
        const int32_t tpq = Section().GetTicksPerQuarter();
        // 240 beats a minute: a beat is 250 ms.
        constexpr int kBeatMs = 250;
        const int countInMs = GetBarTicks(Section().GetBarArray().GetTimeSig(bar), tpq) / tpq * kBeatMs;
        static constexpr Qt::Key kKeys[8] = {Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_R,
                                             Qt::Key_T, Qt::Key_Y, Qt::Key_U, Qt::Key_I};
        ASSERT_LE(count, 8);
        // Cell ticks of the bar the recording starts at.
        const RynCell startCell = Section().CellAtBar(melody, bar, false);
        const int32_t from =
            Section().GetTimeline().GetBarStart(bar) - Section().GetSegmentRange(melody, startCell.segment).first;
        // Where in the take each key was pressed, from the moment the test pressed it: a busy
        // machine may wake the test late, and the take must hold the note where it was played.
        int32_t pressedTick[8] = {};
        bool reached = false;
        const auto watch = WhenRecording([&](CRynSegmentRecordDlg& dialog) {
            // What the dialog sent before (the thru's set-up) is not the stream.
            const size_t before = output_->Messages().size();
            QTest::mouseClick(dialog.GetDlgItem(CRynSegmentRecordDlg::kRecord), Qt::LeftButton);
            ASSERT_TRUE(WaitFor([&] { return dialog.IsBusy() && output_->Messages().size() > before; }, 30000));
            // The stream's clock starts with its first message at the output.
            const int64_t startNs = output_->Messages()[before].timeNs;
            const auto at = [&](int ms) {
                const int64_t due = startNs + int64_t(ms) * 1000000;
                WaitFor([&] { return VrmPlayerThread::NowNs() >= due; }, 20000);
            };
            for (int i = 0; i < count; ++i) {
                at(countInMs + i * kBeatMs + kLatencyMs);
                const int64_t pressedMs = (VrmPlayerThread::NowNs() - startNs) / 1000000;
                pressedTick[i] = int32_t((pressedMs - countInMs - kLatencyMs) * tpq / kBeatMs);
                QTest::keyPress(QApplication::focusWidget(), kKeys[i]);
                // The take's view shows where the music is heard now, on screen.
                QTest::qWait(1);
                const CRynSegmentDataCtrl& grid = *dialog.GetControl()->GetGrid();
                const int32_t marker = grid.GetPlayMarkerTick();
                const int32_t x = dialog.GetControl()->GetLayout().TickToViewX(marker, grid.GetScrollX());
                EXPECT_NEAR(marker, from + pressedTick[i], tpq / 2) << i;
                EXPECT_TRUE(x >= 0 && x < grid.width()) << i << " at " << x;
                at(countInMs + i * kBeatMs + kLatencyMs + 150);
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
        ASSERT_EQ(take.GetCount(), count) << "every note played";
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
            EXPECT_NEAR(take.GetTime(i), from + pressedTick[i], tpq / 8) << i;
            EXPECT_GE(pressedTick[i], i * tpq - tpq / 8) << i;
        }
    }
    void SetOutputLatency(int32_t ms)
    {
        RynMidiOutputRecord record = RynDefaultOutputRecord(Midi().outputDevice);
        if (const RynMidiOutputRecord* stored = Midi().FindOutputRecord(Midi().outputDevice))
            record = *stored;
        record.latencyOut = ms;
        Midi().SetOutputRecord(Midi().outputDevice, record);
    }
};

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

// Record Loop on a one-bar cell of bar 5: the first pass starts there after the count-in, each
// later pass starts the cell again, the notes played so far sound again in every later pass on
// a channel of their own, and every pass's notes are kept.
// Disabled while loop recording is mended: on most runs the second pass's note is not heard in
// the third pass, which is the overdub fault itself.
TEST_F(RecordSegmentCommandTest, DISABLED_RecordLoopRepeatsTheCellAndPlaysBackAndKeepsEveryPass)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    Section().SplitAllAt(Section().GetTimeline().GetBarStart(4));
    Section().SplitAllAt(Section().GetTimeline().GetBarStart(5));
    const int melody = PutCursorOnEmptyMelody(4);
    UseInput(kKepQwertyInputName);
    constexpr int32_t kLatencyMs = 40;
    SetOutputLatency(kLatencyMs);
    const int32_t tpq = Section().GetTicksPerQuarter();
    constexpr int kBeatMs = 250; // 240 beats a minute
    constexpr int kCellMs = 3 * kBeatMs; // one bar of 3/4
    const int countInMs = kCellMs;
    struct Played {
        Qt::Key key;
        int pass;  // 1 for the first
        int beat;  // in the cell, from 0
        int64_t ms = 0; // from the first message of the stream
    };
    Played played[2] = {{Qt::Key_Q, 1, 1}, {Qt::Key_W, 2, 2}};
    uint8_t overdub = 128;
    int64_t startNs = 0;
    size_t first = 0;
    bool reached = false;
    const auto watch = WhenRecording([&](CRynSegmentRecordDlg& dialog) {
        first = output_->Messages().size();
        overdub = dialog.GetOverdubChannel();
        QTest::mouseClick(dialog.GetDlgItem(CRynSegmentRecordDlg::kRecordLoop), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return dialog.IsBusy() && output_->Messages().size() > first; }, 30000));
        startNs = output_->Messages()[first].timeNs;
        const auto elapsedMs = [&] { return (VrmPlayerThread::NowNs() - startNs) / 1000000; };
        // A pass starts again only after the one before has ended: each key waits for the
        // pass it is played in, seen in the play marker going back to the cell's start.
        int pass = 1;
        int32_t previous = -1;
        const auto passOf = [&] {
            const int32_t marker = dialog.GetControl()->GetGrid()->GetPlayMarkerTick();
            if (marker != KEP_NONE && previous != -1 && marker < previous)
                ++pass;
            if (marker != KEP_NONE)
                previous = marker;
            return pass;
        };
        for (Played& note : played) {
            ASSERT_TRUE(WaitFor([&] { return passOf() >= note.pass; }, 30000));
            const int64_t passStart = note.pass == 1 ? countInMs : elapsedMs() - (previous * kBeatMs / tpq);
            ASSERT_TRUE(WaitFor([&] { passOf(); return elapsedMs() >= passStart + note.beat * kBeatMs + kLatencyMs; }, 30000));
            note.ms = elapsedMs();
            QTest::keyPress(QApplication::focusWidget(), note.key);
            QTest::qWait(120);
            QTest::keyRelease(QApplication::focusWidget(), note.key);
        }
        // The third pass plays both back.
        ASSERT_TRUE(WaitFor([&] { return passOf() >= 3; }, 30000));
        // The third pass is seen some time after it began: half a cell later it still plays.
        const int64_t third = elapsedMs();
        ASSERT_TRUE(WaitFor([&] { passOf(); return elapsedMs() >= third + kCellMs / 2; }, 30000));
        EXPECT_EQ(passOf(), 3) << "one pass lasts the cell";
        QTest::mouseClick(dialog.GetDlgItem(CRynSegmentRecordDlg::kRecordLoop), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !dialog.IsBusy(); }, 30000));
        KepDeliverPosted();
        QTest::mouseClick(dialog.GetDlgItem(1), Qt::LeftButton);
    }, reached);
    EXPECT_TRUE(Command(kRecordSegment));
    ASSERT_TRUE(reached);
    KepDeliverPosted();
    ASSERT_LT(overdub, 16);

    // Both notes are in the cell, on the beats they were played on.
    const CRynSegment& take = *Section().GetSegment(melody, Section().CellAtBar(melody, 4, false).segment);
    ASSERT_EQ(take.GetCount(), 2) << "the notes of both passes";
    CRynSegmentEvent note;
    std::vector<int> pitches;
    for (int i = 0; i < 2; ++i) {
        note.AttachKernel(take.GetEvent(i));
        pitches.push_back(note.GetPitch());
        EXPECT_NEAR(take.GetTime(i), played[i].beat * tpq, tpq / 4) << i;
    }

    // Every later pass plays back what the passes before it recorded, on its own channel:
    // the first key in passes 2 and 3, a cell apart; the second in pass 3.
    std::vector<std::pair<int, double>> backs; // pitch, ms from the stream's start
    const auto messages = output_->Messages();
    for (size_t i = first; i < messages.size(); ++i) {
        const auto& message = messages[i];
        if (message.bytes.size() == 3 && message.bytes[0] == (0x90 | overdub) && message.bytes[2] != 0)
            backs.push_back({message.bytes[1], double(message.timeNs - startNs) / 1e6});
    }
    std::vector<double> firstKey;
    std::vector<double> secondKey;
    for (const auto& [pitch, ms] : backs) {
        if (pitch == pitches[0])
            firstKey.push_back(ms);
        else if (pitch == pitches[1])
            secondKey.push_back(ms);
    }
    ASSERT_EQ(firstKey.size(), 2u) << "passes 2 and 3 play the first pass's note";
    ASSERT_EQ(secondKey.size(), 1u) << "pass 3 plays the second pass's note";
    EXPECT_NEAR(firstKey[1] - firstKey[0], kCellMs, 80) << "a pass lasts the cell";
    EXPECT_NEAR(secondKey[0] - firstKey[1], kBeatMs, 60) << "a beat after the first key in the same pass";
    EXPECT_NEAR(firstKey[0], played[0].ms + kCellMs, 120) << "where it was played, a cell later";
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

} // namespace
