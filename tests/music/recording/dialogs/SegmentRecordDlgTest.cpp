#include "common/VrxTrace.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/tools/dialogs/RynPianoCtrl.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/vrmulti/VrmStreamPlayer.h"
#include "music/events/RynScaleSegment.h"
#include "music/tracks/RynLinkContext.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/events/SegmentEventKinds.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/recording/dialogs/RynRecordOptionsDlg.h"
#include "music/recording/dialogs/RynSegmentRecordDlg.h"
#include "music/songdialogs/RynPartSetupPage.h"
#include "music/songdialogs/RynPartSetupSheet.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "music/segment/model/RynEventGridModel.h"
#include "framework/devices/KepRecordGateway.h"

#include "DisplayApp.h"
#include "RecordingDialogSupport.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "ResourceIcons.h"
#include "framework/controls/KepButton.h"
#include "framework/drawing/KepIcon.h"
#include "framework/drawing/KepIconProvider.h"
#include "framework/icons/KepIconManager.h"
#include "framework/controls/KepDropValueCtrl.h"
#include <algorithm>
#include <map>

#include <QApplication>
#include <QToolTip>
#include <QHelpEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int32_t kBar = 1920;

// The record dialog without a sound service: what it would start is noted, and the test
// plays the sound service's part by sending the stream, live-input and capture messages.
class TestRecordDlg : public CRynSegmentRecordDlg {
public:
    struct Start {
        int bar;
        int32_t countIn;
        bool metronome;
        int overrideEvents;
    };
    std::vector<Start> starts;
    // The part's set-up events each compile was given, in order.
    std::vector<CKepEventState> playedSetups;
    // Whether the wait cursor showed while each start compiled.
    std::vector<bool> waitCursors;
    std::vector<uint32_t> sent;
    int cancels = 0;
    // Record Loop: how often the cell was compiled for repetition, and the streams of the
    // later passes as the sound service would be given them.
    int loopCompiles = 0;
    std::vector<VrmStreamJob> loopPasses;
    int32_t latencyMs = 0; // input plus output, as calibrated
    int32_t outputLatencyMs = 0;

protected:
    int32_t CompileAndStart(int bar, bool, bool metronome, int32_t countIn, int32_t, const CRynSegment& override,
                            const CKepEventState& setup) override
    {
        starts.push_back({bar, countIn, metronome, override.GetCount()});
        waitCursors.push_back(QGuiApplication::overrideCursor() != nullptr &&
                              QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
        playedSetups.emplace_back();
        playedSetups.back().Copy(setup);
        return countIn * kBar;
    }
    // The cell as it repeats: one note of its own on channel 0, four bars long.
    bool CompileLoop(CKepMidiStream& stream, bool, int32_t, const CRynSegment&, const CKepEventState& setup) override
    {
        ++loopCompiles;
        playedSetups.emplace_back();
        playedSetups.back().Copy(setup);
        CKepMidiTrack track;
        CKepMidiEvent midi;
        track.Insert(0, midi.SetNoteOn(0, 40, 100), false);
        track.Insert(240, midi.SetNoteOff(0, 40, 0), false);
        stream.BuildFromTracks(1, &track, 1200, 0x3FFF, 40, 480, 0, 4 * kBar, false, 0);
        return true;
    }
    bool StartLoopStream(CKepMidiStream& stream) override
    {
        VrmStreamJob job;
        job.ticksPerQuarter = stream.GetTicksPerQuarter();
        job.tempo = stream.GetTempo();
        job.first.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetBufferSize() / 4);
        loopPasses.push_back(std::move(job));
        return true;
    }
    void CancelStream() override { ++cancels; }
    bool StartCapture() override { return true; }
    void SendInput(uint32_t message) override { sent.push_back(message); }
    int32_t GetLatencyMs() const override { return latencyMs; }
    int32_t GetOutputLatencyMs() const override { return outputLatencyMs; }
    void ReadThruSetup(CKepEventState& events) const override { events.Copy(thruSetup); }
    void TakeInput(bool) override {}
    int64_t ClockMs() const override { return clockMs; }
    bool IsQwertyInput() const override { return qwerty; }
    // The part sheet as the user fills it: the set-up events it is given, OK unless cancelled.
    bool RunPartSheet(RynPartRecord& edited, const CKepMidiMap& notes) override
    {
        if (realSheet)
            return CRynSegmentRecordDlg::RunPartSheet(edited, notes);
        sheetNotes = notes;
        if (!sheetSetup.has_value())
            return false;
        edited.controllerState.Copy(*sheetSetup);
        return true;
    }

public:
    int64_t clockMs = 0;
    bool qwerty = false;
    bool realSheet = false; // Part Setup opens the program's own part sheet
    CKepEventState thruSetup; // the MIDI settings' thru set-up
    std::optional<CKepEventState> sheetSetup;
    CKepMidiMap sheetNotes;
};

// Capture data as the sound service delivers it: {stream tick, short message} pairs.
struct CaptureData {
    std::vector<uint32_t> words;
    void Note(int32_t streamTick, uint8_t key, int32_t length)
    {
        words.insert(words.end(), {uint32_t(streamTick), 0x90u | uint32_t(key) << 8 | 100u << 16});
        words.insert(words.end(), {uint32_t(streamTick + length), 0x80u | uint32_t(key) << 8});
    }
    void Deliver(CRynSegmentRecordDlg& dialog, bool stopped = false) const
    {
        const uint64_t first = uint64_t(words.size() / 2) | (stopped ? 0x80000000u : 0);
        dialog.WindowProc(kKepMsgRecordData, WPARAM(first), LPARAM(reinterpret_cast<intptr_t>(words.data())));
    }
};

// A note as it reached the output: channel, pitch, start and length in ticks (480 a quarter
// at 120 beats a minute, so 960 ticks a second).
struct Sounded {
    int channel;
    int pitch;
    int32_t tick;
    int32_t length;
    bool operator==(const Sounded&) const = default;
};

// Plays a stream as the sound service does, on a clock stepped to each record, into a
// recording output; answers the notes that sounded.
std::vector<Sounded> PlayStream(const VrmStreamJob& job)
{
    struct Listener : VrmPlayerListener {
        void OnStreamMessage(uint32_t, uint32_t, uint32_t) override {}
    } listener;
    int64_t now = 0;
    RecordingMidiOutput output([&now] { return now; });
    VrmStreamPlayer player(listener);
    player.SetOutput(&output);
    EXPECT_TRUE(player.Start(job, 0));
    while (player.IsActive()) {
        now = player.NextDueNs();
        player.Pump(now);
    }
    std::vector<Sounded> notes;
    for (const RecordingMidiOutput::Message& message : output.Messages()) {
        if (message.bytes.size() != 3)
            continue;
        const int kind = message.bytes[0] & 0xF0, channel = message.bytes[0] & 0x0F, pitch = message.bytes[1];
        const auto tick = int32_t((message.timeNs * 960 + 500000000) / 1000000000);
        if (kind == 0x90 && message.bytes[2] != 0) {
            notes.push_back({channel, pitch, tick, -1});
            continue;
        }
        for (Sounded& note : notes)
            if ((kind == 0x80 || kind == 0x90) && note.channel == channel && note.pitch == pitch && note.length < 0)
                note.length = tick - note.tick;
    }
    return notes;
}

class SegmentRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseProgramForms();
        RegisterSegmentEventKindsOnce();
        tempo.Init(480, 500000);
        tempo.Finish(8 * kBar);
        sigs.Reset(480);
        sigs.AppendBars(0x0404, 8);
        request.placement.timeSigs = &sigs;
        cell.SetLength(4 * kBar, 480);
        range.MakeNoteRange(36, 96);
        part.name = "Lead";
        request.cell = &cell;
        request.part = &part;
        request.partSetting = range.GetKernel();
        request.placement.resolution = 480;
        request.placement.segmentKind = 4;
        request.placement.firstBar = 0;
        request.placement.lastBar = 3;
        request.placement.cellIndex = 0;
        request.cellLength = 4 * kBar;
        request.tempoMap = &tempo;
        request.barTicks = kBar;
        request.partName = "Lead";
    }
    void Open(TestRecordDlg& dialog)
    {
        dialog.SetSegment(request);
        ASSERT_TRUE(dialog.Create());
    }
    // Opens the dialog playing from the computer keyboard, active, with the focus on its tempo
    // list; the list, or nullptr when the dialog did not come up active.
    QWidget* OpenForComputerKeys(TestRecordDlg& dialog)
    {
        dialog.qwerty = true;
        dialog.SetSegment(request);
        if (!dialog.Create())
            return nullptr;
        dialog.show();
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog))
            return nullptr;
        QWidget* list = dialog.GetDlgItem(CRynSegmentRecordDlg::kTempoList);
        if (list != nullptr)
            list->setFocus();
        return list;
    }
    static void Send(CRynSegmentRecordDlg& dialog, uint32_t message, int64_t second = 0)
    {
        dialog.WindowProc(message, 0, LPARAM(second));
    }

    CKepTempoArray tempo;
    CRynTimeSigArray sigs;
    CRynMelodySegment cell;
    CRynSegmentEvent range;
    RynPartRecord part;
    RynRecordRequest request;
    RecordingMessageHost host;
};

} // namespace

TEST_F(SegmentRecord, RecordingWithCountInPutsNotesOnTheirTicks)
{
    TestRecordDlg dialog;
    Open(dialog);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Record Lead Segment");
    EXPECT_FALSE(dialog.GetDlgItem(IDOK)->isEnabled());
    Press(dialog, CRynSegmentRecordDlg::kRecord);
    ASSERT_EQ(dialog.starts.size(), 1u);
    EXPECT_EQ(dialog.starts[0].countIn, 1); // the default count-off
    EXPECT_TRUE(dialog.starts[0].metronome);
    Send(dialog, 0x140A);
    EXPECT_TRUE(dialog.IsBusy());
    CaptureData data;
    data.Note(kBar + 0, 60, 240);      // the first beat of the cell
    data.Note(kBar + 960, 64, 240);    // its third beat
    data.Note(100, 62, 100);           // during the count-in: dropped
    data.Deliver(dialog);
    Send(dialog, 0x140D, 0);
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_TRUE(dialog.GetDlgItem(IDOK)->isEnabled());
    const auto segment = dialog.GetSegment();
    ASSERT_NE(segment, nullptr);
    ASSERT_EQ(segment->GetCount(), 2);
    EXPECT_EQ(segment->GetTime(0), 0);
    EXPECT_EQ(segment->GetTime(1), 960);
}

// What a recording starts from: the part's set-up, with the bend range of the thru the
// player heard (the part's own where the thru sets none).
TEST_F(SegmentRecord, TheCaptureStartsWithTheBendRangeOfTheThru)
{
    CRynMusicEvent music;
    part.controllerState.SetEvent(music.SetBendLimits(2, 0));
    part.controllerState.SetEvent(music.SetVoice(25));
    struct Case {
        std::optional<int> thruSemitones;
        int recorded;
    };
    for (const Case& c : {Case{12, 12}, Case{std::nullopt, 2}}) {
        SCOPED_TRACE(c.recorded);
        TestRecordDlg dialog;
        if (c.thruSemitones)
            dialog.thruSetup.SetEvent(music.SetBendLimits(uint8_t(*c.thruSemitones), 0));
        Open(dialog);
        Press(dialog, CRynSegmentRecordDlg::kRecord);
        Send(dialog, 0x140A);
        CaptureData data;
        data.Note(kBar + 480, 60, 200);
        data.Deliver(dialog);
        Send(dialog, 0x140D, 0);
        ASSERT_EQ(dialog.GetTake().GetCaptureCount(), 1);
        const CKepEventState* start = dialog.GetTake().GetCapture(0).GetInitialState();
        ASSERT_NE(start, nullptr);
        const CKepEventKernel* limit = start->Find(RYN_MUSIC_BEND_LIMITS);
        ASSERT_NE(limit, nullptr);
        EXPECT_EQ(limit->GetByte(0), c.recorded);
        EXPECT_NE(start->Find(RYN_MUSIC_VOICE), nullptr) << "the part's set-up stays";
    }
}

TEST_F(SegmentRecord, FourBarsPlayedWithCalibratedLatencyLandWithinATick)
{
    TestRecordDlg dialog;
    dialog.latencyMs = 45;
    Open(dialog);
    if (dialog.GetViewSettings().flag2 != 0)
        Press(dialog, CRynSegmentRecordDlg::kSnap); // the times as played, not moved to the grid
    Press(dialog, CRynSegmentRecordDlg::kRecord);
    ASSERT_EQ(dialog.starts.size(), 1u);
    EXPECT_EQ(dialog.starts[0].countIn, 1);
    EXPECT_TRUE(dialog.starts[0].metronome);
    Send(dialog, 0x140A);
    // Sixteen notes a little off the beat; each reaches the input 45 ms (43 ticks at 120 beats
    // a minute) after it was played, counted from the start of the count-in bar.
    CaptureData data;
    std::vector<int32_t> played;
    for (int i = 0; i < 16; ++i) {
        played.push_back(i * 480 + (i % 3) * 7);
        data.Note(kBar + played.back() + 45 * 960 / 1000, uint8_t(60 + i % 12), 200);
    }
    data.Deliver(dialog);
    Send(dialog, 0x140D, 0);
    const auto segment = dialog.GetSegment();
    ASSERT_EQ(segment->GetCount(), 16);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(segment->GetTime(i), played[size_t(i)], 1);
        EXPECT_NEAR(segment->GetEvent(i)->GetInt(0), 200, 1);
    }
}

TEST_F(SegmentRecord, StoppingKeepsOnlyWhatBeganBeforeTheLastPositionShown)
{
    TestRecordDlg dialog;
    Open(dialog);
    Press(dialog, CRynSegmentRecordDlg::kRecord);
    Send(dialog, 0x140A);
    Send(dialog, 0x140B, int64_t(1) << 16 | 0); // bar 1, tick 0
    Send(dialog, 0x140D, 1);
    CaptureData data;
    data.Note(kBar + 480, 60, 200);
    data.Note(2 * kBar + 10, 62, 200);
    data.Deliver(dialog, true);
    const auto segment = dialog.GetSegment();
    ASSERT_EQ(segment->GetCount(), 1);
    EXPECT_EQ(segment->GetTime(0), 480);
}

TEST_F(SegmentRecord, LoopPassesOverdubAndTheEndWaitsForItsCapture)
{
    TestRecordDlg dialog;
    Open(dialog);
    Press(dialog, CRynSegmentRecordDlg::kSnap); // the capture snaps to the grid
    Press(dialog, CRynSegmentRecordDlg::kRecordLoop);
    Send(dialog, 0x140A);
    // The pass ends before its capture arrives: the next pass waits for it.
    Send(dialog, 0x140D, 0);
    EXPECT_TRUE(dialog.loopPasses.empty());
    CaptureData first;
    first.Note(kBar + 480, 60, 200);
    first.Deliver(dialog);
    // The next pass repeats the cell from its first bar without count-in, with the first
    // pass played back on a channel of its own (its end snapped to the grid, as captured).
    EXPECT_EQ(dialog.starts.size(), 1u);
    EXPECT_EQ(dialog.loopCompiles, 1);
    ASSERT_EQ(dialog.loopPasses.size(), 1u);
    EXPECT_EQ(PlayStream(dialog.loopPasses[0]), (std::vector<Sounded>{{0, 40, 0, 240}, {15, 60, 480, 240}}));
    Send(dialog, 0x140A);
    CaptureData second;
    second.Note(1440, 67, 200); // no count-in in later passes
    Send(dialog, 0x140D, 1);    // stopped by the user
    second.Deliver(dialog, true);
    EXPECT_FALSE(dialog.IsBusy());
    const auto segment = dialog.GetSegment();
    ASSERT_EQ(segment->GetCount(), 2);
    EXPECT_EQ(segment->GetTime(0), 480);
    EXPECT_EQ(segment->GetTime(1), 1440);
    EXPECT_EQ(dialog.GetTake().GetCaptureCount(), 2);
}

// Stop pressed between two passes, while the ended pass's capture is still on its way, stops
// the loop: the capture is kept and no further pass starts.
TEST_F(SegmentRecord, StopBetweenLoopPassesEndsTheLoopOnceTheCaptureArrives)
{
    TestRecordDlg dialog;
    Open(dialog);
    Press(dialog, CRynSegmentRecordDlg::kRecordLoop);
    Send(dialog, 0x140A);
    Send(dialog, 0x140D, 0);
    Press(dialog, CRynSegmentRecordDlg::kRecordLoop);
    EXPECT_EQ(dialog.cancels, 1);
    CaptureData first;
    first.Note(kBar + 480, 60, 200);
    first.Deliver(dialog);
    EXPECT_TRUE(dialog.loopPasses.empty()) << "no pass after the stop";
    EXPECT_FALSE(dialog.IsBusy());
    ASSERT_EQ(dialog.GetSegment()->GetCount(), 1);
    EXPECT_EQ(dialog.GetSegment()->GetTime(0), 480);
}

// Between two passes no capture runs. A note played there, as the take wraps round, is kept
// as played just before the next pass began: at the end of the cell. Notes that a capture
// holds are not taken twice.
TEST_F(SegmentRecord, ANotePlayedAsTheLoopWrapsIsKeptAtTheEndOfTheCell)
{
    TestRecordDlg dialog;
    Open(dialog);
    std::vector<uint16_t> masks(128, 0);
    const auto input = [&](int64_t at, uint8_t status, uint8_t key) {
        dialog.clockMs = at;
        masks[key] = status == 0x90 ? 1 : 0;
        const uint32_t velocity = status == 0x90 ? 100 : 0;
        dialog.WindowProc(kKepMsgMidiHook, WPARAM(status | uint32_t(key) << 8 | velocity << 16),
                          LPARAM(reinterpret_cast<intptr_t>(masks.data())));
    };
    Press(dialog, CRynSegmentRecordDlg::kRecordLoop);
    Send(dialog, 0x140A);
    input(100, 0x90, 60); // in the first pass: its capture holds it
    input(300, 0x80, 60);
    CaptureData first;
    first.Note(kBar + 480, 60, 200);
    first.Deliver(dialog);
    Send(dialog, 0x140D, 0);
    ASSERT_EQ(dialog.loopPasses.size(), 1u);
    input(1000, 0x90, 67); // 250 ms before the second pass starts, released 100 ms later
    input(1100, 0x80, 67);
    dialog.clockMs = 1250;
    Send(dialog, 0x140A);
    CaptureData second;
    second.Note(1440, 64, 200);
    Send(dialog, 0x140D, 1);
    second.Deliver(dialog, true);
    const auto segment = dialog.GetSegment();
    ASSERT_EQ(segment->GetCount(), 3);
    std::vector<std::pair<int32_t, int>> notes;
    for (int i = 0; i < segment->GetCount(); ++i)
        notes.emplace_back(segment->GetTime(i), segment->GetEvent(i)->GetInt(0));
    // At 120 beats a minute, 480 ticks a quarter: 250 ms are 240 ticks, 100 ms 96.
    EXPECT_EQ(notes, (std::vector<std::pair<int32_t, int>>{{480, 200}, {1440, 200}, {4 * kBar - 240, 96}}));
}

TEST_F(SegmentRecord, LoopPlaybackOfAHeldRhythmNoteFollowsTheChordChangeAsThePartSays)
{
    // A rhythm cell over C major for two bars, then F major: its first row sounds 48, then 53.
    CRynRhythmSegment rhythm;
    rhythm.SetLength(4 * kBar, 480);
    CRynScaleSegment first, second;
    first.SetLength(2 * kBar, 480);
    second.SetLength(2 * kBar, 480);
    CRynPitchArray cChord, fChord;
    for (uint8_t pitch : {48, 52, 55, 60})
        cChord.Add(pitch);
    for (uint8_t pitch : {53, 57, 60, 65})
        fChord.Add(pitch);
    CRynLinkContext harmony;
    harmony.LinkSegment(0x0100, 0, 4 * kBar, &first, &cChord);
    harmony.AddItem(2 * kBar, 1, &second, &fChord);
    request.cell = &rhythm;
    request.partSetting = nullptr;
    request.placement.segmentKind = 2;
    request.trackId = 0x201;
    request.harmony = &harmony;
    request.usedChannels = 1u << 15; // the song plays on channel 15: the passes play on 14
    const struct {
        uint16_t mode;
        std::vector<Sounded> played;
    } cases[] = {
        {0, {{14, 48, kBar, kBar + 960}}},
        {1, {{14, 48, kBar, kBar}}},
        {2, {{14, 48, kBar, kBar}, {14, 53, 2 * kBar, 960}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CRynMusicEvent mode;
        part.controllerState.SetEvent(mode.SetChangeMode(c.mode));
        TestRecordDlg dialog;
        Open(dialog);
        ASSERT_EQ(dialog.GetChangeMode(), c.mode);
        uint8_t key = 128;
        for (int k = 127; k >= 0; --k)
            if (dialog.GetMaps().keyMap.GetAt(uint8_t(k)) == 0)
                key = uint8_t(k);
        ASSERT_LT(key, 128);
        Press(dialog, CRynSegmentRecordDlg::kRecordLoop);
        Send(dialog, 0x140A);
        // Held from bar 1 to the middle of bar 3, across the change; the count-in bar first.
        CaptureData pass1;
        pass1.Note(kBar + kBar, key, kBar + 960);
        pass1.Deliver(dialog);
        Send(dialog, 0x140D, 0);
        ASSERT_EQ(dialog.loopPasses.size(), 1u);
        std::vector<Sounded> played = PlayStream(dialog.loopPasses[0]);
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played.front(), (Sounded{0, 40, 0, 240})); // the cell itself still plays
        played.erase(played.begin());
        EXPECT_EQ(played, c.played);
        // The stored capture keeps the note whole, as it was played.
        ASSERT_EQ(dialog.GetTake().GetCaptureCount(), 1);

        // A second pass adds a short note on the first beat; the third plays both passes back.
        Send(dialog, 0x140A);
        CaptureData pass2;
        pass2.Note(0, key, 240);
        pass2.Deliver(dialog);
        Send(dialog, 0x140D, 0);
        ASSERT_EQ(dialog.loopPasses.size(), 2u);
        played = PlayStream(dialog.loopPasses[1]);
        EXPECT_EQ(played.size(), c.played.size() + 2);
        EXPECT_NE(std::find(played.begin(), played.end(), Sounded{14, 48, 0, 240}), played.end());
        Send(dialog, 0x140A);
        Send(dialog, 0x140D, 1);
        EXPECT_FALSE(dialog.IsBusy());
        EXPECT_EQ(dialog.GetTake().GetCaptureCount(), 2);
    }
}

TEST_F(SegmentRecord, EarlierEventsStayUnlessTheUserLetsThemGo)
{
    CRynSegmentEvent note;
    cell.Insert(3 * kBar, note.MakeNote(240, 72, 90), false);
    TestRecordDlg dialog;
    Open(dialog);
    EXPECT_TRUE(dialog.IsButtonChecked(CRynSegmentRecordDlg::kKeepOriginal));
    Press(dialog, CRynSegmentRecordDlg::kRecord);
    Send(dialog, 0x140A);
    CaptureData data;
    data.Note(kBar, 60, 240);
    data.Deliver(dialog);
    Send(dialog, 0x140D, 0);
    EXPECT_EQ(dialog.GetSegment()->GetCount(), 2);
    // Clear drops only what was not stored; the cell's own events are never part of a capture.
    Press(dialog, CRynSegmentRecordDlg::kStoreCapture);
    Press(dialog, CRynSegmentRecordDlg::kRecord);
    Send(dialog, 0x140A);
    data.Deliver(dialog);
    Send(dialog, 0x140D, 0);
    EXPECT_EQ(dialog.GetSegment()->GetCount(), 3);
    Press(dialog, CRynSegmentRecordDlg::kClearCapture);
    EXPECT_EQ(dialog.GetSegment()->GetCount(), 2);
    Press(dialog, CRynSegmentRecordDlg::kKeepOriginal);
    EXPECT_EQ(dialog.GetSegment()->GetCount(), 1);
    EXPECT_EQ(dialog.GetSegment()->GetTime(0), 0);
}

// A repeat or autostyle cell has no events of its own: the recording starts from an empty grid
// of plain events, so nothing is drawn that the recording would not keep.
TEST_F(SegmentRecord, ARepeatOrAutostyleCellStartsFromAnEmptyGrid)
{
    CRynMelodySegment played;
    played.SetLength(kBar, 480);
    CRynSegmentEvent note;
    played.Insert(0, note.MakeNote(240, 72, 90), false);
    for (const uint16_t mode : {CRynSegment::kFillRepeat, CRynSegment::kFillAutostyle}) {
        SCOPED_TRACE(mode);
        cell.SetFillMode(mode);
        request.placement.repeatSource = &played;
        request.placement.autostyleSource = &played;
        TestRecordDlg dialog;
        Open(dialog);
        EXPECT_FALSE(dialog.IsButtonChecked(CRynSegmentRecordDlg::kKeepOriginal));
        EXPECT_FALSE(dialog.GetDlgItem(CRynSegmentRecordDlg::kKeepOriginal)->isEnabled());
        const CRynSegment* shown = dialog.GetControl()->GetSegment();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetFillMode(), CRynSegment::kFillEvents);
        EXPECT_EQ(shown->GetCount(), 0);
        // A capture cleared again leaves the grid as empty as it started.
        Press(dialog, CRynSegmentRecordDlg::kRecord);
        Send(dialog, 0x140A);
        CaptureData data;
        data.Note(kBar + 480, 60, 240);
        data.Deliver(dialog);
        Send(dialog, 0x140D, 0);
        EXPECT_EQ(dialog.GetControl()->GetSegment()->GetCount(), 1);
        Press(dialog, CRynSegmentRecordDlg::kClearCapture);
        EXPECT_EQ(dialog.GetControl()->GetSegment()->GetFillMode(), CRynSegment::kFillEvents);
        EXPECT_EQ(dialog.GetControl()->GetSegment()->GetCount(), 0);
    }
}

// With an output latency the play shown waits at the current bar's start, lighting no note,
// until the music is heard there; a position heard past the cell hides the marker.
TEST_F(SegmentRecord, TheLatencyLeadInLightsNoNoteAndPastTheCellTheMarkerGoes)
{
    CRynSegmentEvent note;
    cell.Insert(0, note.MakeNote(240, 67, 90), false);
    for (int32_t latency : {0, 300}) {
        SCOPED_TRACE(latency);
        TestRecordDlg dialog;
        dialog.outputLatencyMs = latency;
        Open(dialog);
        Press(dialog, CRynSegmentRecordDlg::kPlay);
        Send(dialog, 0x140A);
        Send(dialog, 0x140B, 0); // bar 0, tick 0
        const CRynSegmentCtrl* control = dialog.GetControl();
        const int32_t row = control->GetGrid()->Model().PitchToRow(67);
        ASSERT_GE(row, 0);
        EXPECT_EQ(control->GetHeader()->GetSoundingRows()[size_t(row)] != 0, latency == 0);
        EXPECT_EQ(control->GetGrid()->GetPlayMarkerTick(), 0);
        Send(dialog, 0x140B, int64_t(5) << 16); // bar 5: after the cell
        EXPECT_EQ(control->GetGrid()->GetPlayMarkerTick(), KEP_NONE);
        Press(dialog, CRynSegmentRecordDlg::kPlay);
        Send(dialog, 0x140D, 1);
    }
}

// Escape stops what runs and never closes the dialog, whose captures would be lost with it.
TEST_F(SegmentRecord, EscapeStopsThePlayAndNeverClosesTheDialog)
{
    TestRecordDlg dialog;
    Open(dialog);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.cancels, 0);
    Press(dialog, CRynSegmentRecordDlg::kPlay);
    ASSERT_EQ(dialog.waitCursors.size(), 1u);
    EXPECT_TRUE(dialog.waitCursors[0]) << "the wait cursor shows while the cell compiles";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Send(dialog, 0x140A);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.cancels, 1);
    Send(dialog, 0x140D, 1);
    EXPECT_EQ(dialog.GetRunningCommand(), 0);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SegmentRecord, TransportKeysStartAndStopAndThePianoMarksRows)
{
    range.MakeNoteRange(60, 72); // an octave: keys to spare for the transport
    TestRecordDlg dialog;
    Open(dialog);
    uint8_t recordKey = 128;
    for (int key = 0; key < 128; ++key)
        if (dialog.GetMaps().functionMap.GetAt(uint8_t(key)) == 1)
            recordKey = uint8_t(key);
    ASSERT_LT(recordKey, 128);
    std::vector<uint16_t> masks(128, 0);
    dialog.WindowProc(kKepMsgMidiHook, WPARAM(0x90u | uint32_t(recordKey) << 8 | 100u << 16),
                      LPARAM(reinterpret_cast<intptr_t>(masks.data())));
    EXPECT_EQ(dialog.GetRunningCommand(), CRynSegmentRecordDlg::kRecord);
    // The same key while the recording runs stops it.
    Send(dialog, 0x140A);
    dialog.WindowProc(kKepMsgMidiHook, WPARAM(0x90u | uint32_t(recordKey) << 8 | 100u << 16),
                      LPARAM(reinterpret_cast<intptr_t>(masks.data())));
    EXPECT_EQ(dialog.cancels, 1);
    // A key pressed on the piano marks the row it records into; it plays nothing as input.
    dialog.WindowProc(WM_COMMAND, MakeWParam(CRynSegmentRecordDlg::kKeyboard, CRynPianoCtrl::kKeyPressed), 0);
    EXPECT_EQ(dialog.GetControl()->GetHeader()->GetMarkedRow(), KEP_NONE); // nothing is selected
    Send(dialog, 0x140D, 1);
    CRynPianoCtrl* piano = dialog.GetPiano();
    uint8_t played = 128;
    for (int key = 127; key >= 0; --key)
        if (dialog.GetMaps().keyMap.GetAt(uint8_t(key)) != CKepMidiMap::kUnmapped && !CRynPianoLayout::IsBlack(uint8_t(key)))
            played = uint8_t(key);
    ASSERT_LT(played, 128);
    const int32_t x = piano->GetLayout().GetKeyX(played, piano->GetScrollX()) + 1;
    QTest::mousePress(piano, Qt::LeftButton, {}, QPoint(x, piano->height() - 3));
    KepDeliverPosted(); // the owner reads the key while it is held
    const int32_t row = dialog.GetMaps().keyMap.GetAt(played);
    CRynSegmentHeaderCtrl* header = dialog.GetControl()->GetHeader();
    EXPECT_EQ(header->GetMarkedRow(), row);
    EXPECT_EQ(header->GetHoverRow(), KEP_NONE) << "the mark is not the pointer's";
    EXPECT_TRUE(header->IsRowHighlighted(row));
    // The pointer passing over the header and leaving it keeps the key's row marked.
    const QPointF over(header->width() / 2.0, 2.0);
    QMouseEvent move(QEvent::MouseMove, over, header->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header, &move);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(header, &leave);
    EXPECT_TRUE(header->IsRowHighlighted(row));
    QTest::mouseRelease(piano, Qt::LeftButton, {}, QPoint(x, piano->height() - 3));
    KepDeliverPosted();
    EXPECT_EQ(header->GetMarkedRow(), KEP_NONE);
    EXPECT_FALSE(header->IsRowHighlighted(row));
    EXPECT_TRUE(dialog.sent.empty());
}

// Record Options opened from the record dialog marks all four transport keys on its keyboard,
// where the record dialog itself keeps only record and record loop.
TEST_F(SegmentRecord, RecordOptionsMarksEveryTransportKey)
{
    range.MakeNoteRange(60, 72); // an octave: keys to spare for the transport
    TestRecordDlg dialog;
    Open(dialog);
    std::vector<int> shown;
    QTimer::singleShot(0, [&] {
        auto* options = dynamic_cast<CRynRecordOptionsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(options, nullptr);
        for (int key = 0; key < 128; ++key)
            if (const int mark = options->GetPiano()->GetKeyMarks().GetAt(uint8_t(key)); mark != 0)
                shown.push_back(mark);
        KepSendCommand(options, IDCANCEL);
    });
    Press(dialog, CRynSegmentRecordDlg::kRecordOptions);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int> {1, 2, 3, 4}));
    std::vector<int> own;
    for (int key = 0; key < 128; ++key)
        if (const int code = dialog.GetMaps().functionMap.GetAt(uint8_t(key)); code != 0)
            own.push_back(code);
    std::sort(own.begin(), own.end());
    EXPECT_EQ(own, (std::vector<int> {1, 2}));
}

// Writes the dialog's picture when KES_SHOT_DIR names a folder, to look at it.
TEST_F(SegmentRecord, PictureForReview)
{
    const char* folder = std::getenv("KES_SHOT_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "KES_SHOT_DIR is not set";
    // The buttons' pictures straight from the program's icons, the melody part's on Part Setup.
    ResourceIcons resourceIcons;
    KepIconProvider* icons = CKepCtrl::Icons();
    CKepCtrl::SetGlobals(CKepCtrl::Theme(), &resourceIcons);
    struct Restore {
        KepIconProvider* icons;
        ~Restore() { CKepCtrl::SetGlobals(CKepCtrl::Theme(), icons); }
    } restore{icons};
    request.partImage = 9707;
    range.MakeNoteRange(48, 72);
    CRynSegmentEvent note;
    cell.Insert(960, note.MakeNote(480, 67, 90), false);
    TestRecordDlg dialog;
    Open(dialog);
    Press(dialog, CRynSegmentRecordDlg::kRecord);
    Send(dialog, 0x140A);
    CaptureData data;
    for (int i = 0; i < 8; ++i)
        data.Note(kBar + i * 480, uint8_t(60 + (i * 2) % 12), 400);
    data.Deliver(dialog);
    Send(dialog, 0x140D, 0);
    dialog.grab().save(QString(folder) + "/record-segment.png");
    // A second pass with a key held: its note grows and its row is marked.
    Press(dialog, CRynSegmentRecordDlg::kStoreCapture);
    Press(dialog, CRynSegmentRecordDlg::kRecord);
    Send(dialog, 0x140A);
    Send(dialog, 0x140B, int64_t(2) << 16);
    std::vector<uint16_t> masks(128, 0);
    masks[65] = 1;
    dialog.WindowProc(kKepMsgMidiHook, WPARAM(0x90u | 65u << 8 | 100u << 16), LPARAM(reinterpret_cast<intptr_t>(masks.data())));
    Send(dialog, 0x140B, int64_t(2) << 16 | 900);
    dialog.grab().save(QString(folder) + "/record-segment-live.png");
    masks[65] = 0;
    dialog.WindowProc(kKepMsgMidiHook, WPARAM(0x80u | 65u << 8), LPARAM(reinterpret_cast<intptr_t>(masks.data())));
    Send(dialog, 0x140D, 1);
    CaptureData none;
    none.Deliver(dialog, true);
    // Record Loop in its second pass: the first pass's capture shown, a key held again.
    Press(dialog, CRynSegmentRecordDlg::kRecordLoop);
    Send(dialog, 0x140A);
    CaptureData pass;
    pass.Note(kBar + 240, 72, 400);
    pass.Note(kBar + 1200, 69, 600);
    pass.Deliver(dialog);
    Send(dialog, 0x140D, 0);
    Send(dialog, 0x140A);
    Send(dialog, 0x140B, int64_t(1) << 16 | 480);
    masks[62] = 1;
    dialog.WindowProc(kKepMsgMidiHook, WPARAM(0x90u | 62u << 8 | 100u << 16), LPARAM(reinterpret_cast<intptr_t>(masks.data())));
    Send(dialog, 0x140B, int64_t(1) << 16 | 1400);
    dialog.grab().save(QString(folder) + "/record-segment-loop.png");
}

TEST_F(SegmentRecord, ViewControlsZoomAndSetTheGridThatTheCaptureSnapsTo)
{
    request.trackId = 0x401; // a melody track: its rows zoom too
    TestRecordDlg dialog;
    Open(dialog);
    EXPECT_TRUE(dialog.GetDlgItem(CRynSegmentRecordDlg::kVZoomList)->isEnabled());
    EXPECT_FALSE(dialog.IsViewChanged());
    const int32_t zoom = dialog.GetViewSettings().horizontalZoom;
    Press(dialog, CRynSegmentRecordDlg::kHZoomIn);
    EXPECT_GT(dialog.GetViewSettings().horizontalZoom, zoom);
    EXPECT_EQ(SelectedData(dialog, CRynSegmentRecordDlg::kHZoomList), dialog.GetViewSettings().horizontalZoom);
    Choose(dialog, CRynSegmentRecordDlg::kVZoomList, 200);
    EXPECT_EQ(dialog.GetViewSettings().verticalZoom, 200);
    // Only a choice changes the view, not the list's other notifications.
    dynamic_cast<CKepDropComboCtrl*>(dialog.GetDlgItem(CRynSegmentRecordDlg::kVZoomList))->SetCurSel(0);
    KepSendMessage(&dialog, WM_COMMAND, MakeWParam(CRynSegmentRecordDlg::kVZoomList, 3), 0);
    KepSendMessage(&dialog, WM_COMMAND, MakeWParam(CRynSegmentRecordDlg::kSnap, 3), 0);
    EXPECT_EQ(dialog.GetViewSettings().verticalZoom, 200);
    EXPECT_TRUE(dialog.IsViewChanged());
    // The lists are the program's drop lists: a zoom that is no step shows as a value of its own.
    auto* hzoom = dynamic_cast<CKepDropValueCtrl*>(dialog.GetDlgItem(CRynSegmentRecordDlg::kHZoomList));
    ASSERT_NE(hzoom, nullptr);
    EXPECT_NE(dynamic_cast<CKepDropComboCtrl*>(dialog.GetDlgItem(CRynSegmentRecordDlg::kTempoList)), nullptr);
    Press(dialog, CRynSegmentRecordDlg::kZoomToWidth);
    EXPECT_EQ(hzoom->GetValue(0), dialog.GetViewSettings().horizontalZoom);
    EXPECT_EQ(hzoom->GetText(), " " + std::to_string(dialog.GetViewSettings().horizontalZoom) + "%");
    // From a fitted zoom between two steps, Zoom Out goes to the listed step just below it.
    const int32_t fitted = dialog.GetViewSettings().horizontalZoom;
    Press(dialog, CRynSegmentRecordDlg::kHZoomOut);
    const int32_t out = dialog.GetViewSettings().horizontalZoom;
    int count = 0;
    const int32_t* steps = GetZoomSteps(count);
    ASSERT_GT(fitted, steps[0]);
    EXPECT_LT(out, fitted);
    EXPECT_EQ(std::count(steps, steps + count, out), 1) << out;
    for (int i = 0; i < count; ++i)
        EXPECT_FALSE(steps[i] > out && steps[i] < fitted) << "skipped " << steps[i] << " from " << fitted;

    // Grid modes stop at both ends of the list.
    Choose(dialog, CRynSegmentRecordDlg::kGridList, 6);
    Press(dialog, CRynSegmentRecordDlg::kMoreGrid);
    EXPECT_EQ(dialog.GetViewSettings().grid, 6);
    Choose(dialog, CRynSegmentRecordDlg::kGridList, 0);
    Press(dialog, CRynSegmentRecordDlg::kLessGrid);
    EXPECT_EQ(dialog.GetViewSettings().grid, 0);
    Press(dialog, CRynSegmentRecordDlg::kMoreGrid);
    EXPECT_EQ(dialog.GetViewSettings().grid, 1);

    // Snap To Grid is the capture snap of the view record, off until chosen; the editor's
    // snap of positions, which the edit dialog toggles, is carried unchanged.
    EXPECT_EQ(dialog.GetViewSettings().flag2, 0);
    EXPECT_FALSE(dialog.IsButtonChecked(CRynSegmentRecordDlg::kSnap));
    const int32_t editSnap = dialog.GetViewSettings().snap;
    Press(dialog, CRynSegmentRecordDlg::kSnap);
    EXPECT_EQ(dialog.GetViewSettings().flag2, 1);
    EXPECT_EQ(dialog.GetViewSettings().snap, editSnap);
    // With it on, the grid cannot change under a running recording, and a note played
    // off the grid lands on its nearest line.
    EXPECT_TRUE(dialog.IsButtonChecked(CRynSegmentRecordDlg::kSnap));
    Press(dialog, CRynSegmentRecordDlg::kRecord);
    Send(dialog, 0x140A);
    EXPECT_FALSE(dialog.GetDlgItem(CRynSegmentRecordDlg::kGridList)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CRynSegmentRecordDlg::kMoreGrid)->isEnabled());
    CaptureData data;
    const int32_t step = dialog.GetControl()->GetLayout().GetGridStep();
    ASSERT_GT(step, 10);
    data.Note(kBar + step + 7, 60, step);
    data.Deliver(dialog);
    Send(dialog, 0x140D, 0);
    EXPECT_TRUE(dialog.GetDlgItem(CRynSegmentRecordDlg::kGridList)->isEnabled());
    ASSERT_EQ(dialog.GetSegment()->GetCount(), 1);
    EXPECT_EQ(dialog.GetSegment()->GetTime(0), step);
}

// The caption names the part as the user wrote it, accents and all.
TEST_F(SegmentRecord, TheCaptionNamesAPartWithAccentsAsWritten)
{
    request.partName = "M\xE9lodie \xC0 Deux";
    TestRecordDlg dialog;
    Open(dialog);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Record M\u00E9lodie \u00C0 Deux Segment"));
}

// The part's colour element brings its font as well, as in the segment editor.
TEST_F(SegmentRecord, TextsTakeTheFontOfThePartsColourElement)
{
    DisplayApp app;
    KepLogFont own;
    ASSERT_TRUE(SegmentElementOwnFont(207, own));
    request.colourElement = 207;
    request.backgroundElement = 206;
    TestRecordDlg dialog;
    Open(dialog);
    ASSERT_NE(dialog.GetControl(), nullptr);
    EXPECT_EQ(dialog.GetControl()->GetLayout().GetLabelFont().faceName, own.faceName);
}

TEST_F(SegmentRecord, RhythmCellsHaveNoVerticalZoom)
{
    request.trackId = 0x201;
    TestRecordDlg dialog;
    Open(dialog);
    for (int id : {CRynSegmentRecordDlg::kVZoomList, CRynSegmentRecordDlg::kVZoomIn, CRynSegmentRecordDlg::kZoomToHeight})
        EXPECT_FALSE(dialog.GetDlgItem(id)->isEnabled()) << id;
    EXPECT_TRUE(dialog.GetDlgItem(CRynSegmentRecordDlg::kHZoomList)->isEnabled());
}

TEST_F(SegmentRecord, PartSetupChangesTheCopyAndEnablesUpdate)
{
    CRynSegmentEvent note;
    cell.Insert(0, note.MakeNote(240, 67, 90), false);
    TestRecordDlg dialog;
    Open(dialog);
    EXPECT_EQ(dialog.GetThruFlags(), 0u);
    // Cancelled: nothing changes.
    Press(dialog, CRynSegmentRecordDlg::kPartSetup);
    EXPECT_FALSE(dialog.IsPartChanged());
    EXPECT_FALSE(dialog.GetDlgItem(IDOK)->isEnabled());
    EXPECT_EQ(dialog.sheetNotes.GetAt(67), 1); // the sheet sees the notes the cell holds

    // Held notes retrigger on a harmony change: the thru is asked to do the same.
    CRynMusicEvent event;
    dialog.sheetSetup = CKepEventState();
    dialog.sheetSetup->SetEvent(event.SetChangeMode(2));
    Press(dialog, CRynSegmentRecordDlg::kKeepOriginal);
    Press(dialog, CRynSegmentRecordDlg::kPartSetup);
    EXPECT_TRUE(dialog.IsPartChanged());
    EXPECT_EQ(dialog.GetChangeMode(), 2);
    EXPECT_EQ(dialog.GetThruFlags(), 0x0800u);
    ASSERT_NE(dialog.GetPart().controllerState.Find(RYN_MUSIC_CHANGE_MODE), nullptr);
    EXPECT_EQ(part.controllerState.Find(RYN_MUSIC_CHANGE_MODE), nullptr); // the caller's part is untouched
    EXPECT_TRUE(dialog.GetDlgItem(IDOK)->isEnabled());
    // The hidden events were set aside under the old set-up: they stay out.
    EXPECT_FALSE(dialog.GetDlgItem(CRynSegmentRecordDlg::kKeepOriginal)->isEnabled());
    EXPECT_EQ(dialog.GetSegment()->GetCount(), 0);
    // Play, Record and Record Loop sound the part as set up here, not as the song still holds it.
    for (int command : {CRynSegmentRecordDlg::kPlay, CRynSegmentRecordDlg::kRecordLoop}) {
        dialog.playedSetups.clear();
        Press(dialog, command);
        ASSERT_FALSE(dialog.playedSetups.empty()) << command;
        for (const CKepEventState& setup : dialog.playedSetups)
            EXPECT_NE(setup.Find(RYN_MUSIC_CHANGE_MODE), nullptr) << command;
        Press(dialog, command);
        Send(dialog, 0x140D, 1);
    }
}

// The part sheet of Part Setup knows the notes the part plays elsewhere in the song as well as
// those the cell holds, so the range pages show them all.
TEST_F(SegmentRecord, PartSetupSeesTheNotesThePartPlaysElsewhere)
{
    CKepMidiMap elsewhere;
    elsewhere.Fill(0);
    elsewhere.SetAt(40, 1);
    request.usedNotes = &elsewhere;
    CRynSegmentEvent note;
    cell.Insert(0, note.MakeNote(240, 67, 90), false);
    TestRecordDlg dialog;
    Open(dialog);
    Press(dialog, CRynSegmentRecordDlg::kPartSetup);
    EXPECT_EQ(dialog.sheetNotes.GetAt(40), 1);
    EXPECT_EQ(dialog.sheetNotes.GetAt(67), 1);
    EXPECT_EQ(dialog.sheetNotes.GetAt(41), 0);
}

// Part Setup opens the part sheet on the bar being recorded: Test Bar and Test Bar Solo
// play it, with the cell as recorded so far.
TEST_F(SegmentRecord, PartSetupSheetCanTestTheCurrentBar)
{
    request.sectionId = 3;
    TestRecordDlg dialog;
    dialog.realSheet = true;
    Open(dialog);
    Press(dialog, CRynSegmentRecordDlg::kNextBar);
    std::vector<bool> testBar;
    QTimer::singleShot(0, [&] {
        auto* sheet = dynamic_cast<CRynPartSetupSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(sheet->GetSetupPage(), nullptr);
        for (int id : {CRynPartSetupPage::kTestBar, CRynPartSetupPage::kTestBarSolo})
            testBar.push_back(sheet->GetSetupPage()->GetDlgItem(id)->isEnabled());
        sheet->PressButton(IDCANCEL);
    });
    Press(dialog, CRynSegmentRecordDlg::kPartSetup);
    EXPECT_EQ(testBar, (std::vector<bool>{true, true}));
    EXPECT_FALSE(dialog.IsPartChanged());
}

// Part Setup hands the sheet the song's context of the part, as the edit dialog does: Reset
// there goes back to the part's defaults, not to the part as the dialog found it.
TEST_F(SegmentRecord, PartSetupResetGivesThePartsDefaults)
{
    CRynMusicEvent event;
    part.controllerState.SetEvent(event.SetVoice(11));
    RynPartContext context;
    context.part = &part;
    context.values[0] = 1; // a display element of the part's colour
    context.state.SetEvent(event.SetVoice(40));
    CRynSegmentEvent defaultRange;
    context.record = *defaultRange.MakeNoteRange(48, 84);
    request.partContext = &context;
    TestRecordDlg dialog;
    dialog.realSheet = true;
    Open(dialog);
    QTimer::singleShot(0, [&] {
        auto* sheet = dynamic_cast<CRynPartSetupSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(sheet->GetSetupPage(), nullptr);
        KepSendMessage(sheet->GetSetupPage(), WM_COMMAND, MakeWParam(uint16_t(CRynPartSetupPage::kReset), 0), 0);
        sheet->PressButton(IDOK);
    });
    Press(dialog, CRynSegmentRecordDlg::kPartSetup);
    ASSERT_TRUE(dialog.IsPartChanged());
    const CKepEventKernel* voice = dialog.GetPart().controllerState.Find(RYN_MUSIC_VOICE);
    ASSERT_NE(voice, nullptr);
    const CKepEventKernel* expected = context.state.Find(RYN_MUSIC_VOICE);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(voice->GetDword(0), expected->GetDword(0));
}

// A part whose own range shows in the cell: Part Setup's OK hands it back whole, the range
// page untouched or not.
TEST_F(SegmentRecord, PartSetupOkKeepsThePartsOwnRange)
{
    part.trackId = 0x0401; // a melody part: its sheet has a Note Range page
    part.rangeSetting = *range.GetKernel();
    request.partSetting = &part.rangeSetting;
    TestRecordDlg dialog;
    dialog.realSheet = true;
    Open(dialog);
    QTimer::singleShot(0, [] {
        auto* sheet = dynamic_cast<CRynPartSetupSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        sheet->PressButton(IDOK);
    });
    Press(dialog, CRynSegmentRecordDlg::kPartSetup);
    ASSERT_TRUE(dialog.IsPartChanged());
    EXPECT_EQ(dialog.GetPart().rangeSetting.GetType(), RYN_SEG_NOTE_RANGE);
    EXPECT_EQ(dialog.GetPart().rangeSetting.GetByte(0), 36);
    EXPECT_EQ(dialog.GetPart().rangeSetting.GetByte(1), 96);
}

// Records which icons the buttons draw.
class DrawnIcons : public KepIconProvider {
public:
    std::vector<uint32_t> ids;
    bool DrawIcon(KepDC&, uint32_t iconId, const KepRect&, int, int) override
    {
        ids.push_back(iconId);
        return true;
    }
    void GetIconSize(int32_t& width, int32_t& height, uint32_t, int32_t, int32_t) const override
    {
        width = height = 16;
    }
};

TEST_F(SegmentRecord, PartSetupShowsThePartsPictureOrTheSetupPicture)
{
    const CKepThemeXP* theme = CKepCtrl::Theme();
    KepIconProvider* icons = CKepCtrl::Icons();
    const struct {
        uint32_t partImage;
        uint32_t shown;
    } cases[] = {{0, 5391}, {9705, 9705}};
    for (const auto& c : cases) {
        DrawnIcons drawn;
        CKepCtrl::SetGlobals(theme, &drawn);
        request.partImage = c.partImage;
        TestRecordDlg dialog;
        Open(dialog);
        auto* setup = dynamic_cast<CKepButton*>(dialog.GetDlgItem(CRynSegmentRecordDlg::kPartSetup));
        ASSERT_NE(setup, nullptr);
        drawn.ids.clear();
        setup->grab();
        CKepCtrl::SetGlobals(theme, icons);
        EXPECT_EQ(drawn.ids, std::vector<uint32_t>{c.shown}) << c.partImage;
    }
}

TEST_F(SegmentRecord, EveryButtonDrawsItsPictureAndKeepsItsTextAsItsTip)
{
    const CKepThemeXP* theme = CKepCtrl::Theme();
    KepIconProvider* icons = CKepCtrl::Icons();
    DrawnIcons drawn;
    CKepCtrl::SetGlobals(theme, &drawn);
    struct Restore {
        const CKepThemeXP* theme;
        KepIconProvider* icons;
        ~Restore() { CKepCtrl::SetGlobals(theme, icons); }
    } restore{theme, icons};
    using D = CRynSegmentRecordDlg;
    const struct {
        int id;
        uint32_t image;
        const char* tip;
    } cases[] = {
        {D::kZoomToWidth, 9518, "Zoom To Width"}, {D::kHZoomIn, 9482, "Zoom In"},
        {D::kHZoomOut, 9483, "Zoom Out"},         {D::kZoomToHeight, 9505, "Zoom To Height"},
        {D::kVZoomIn, 9482, "Zoom In"},           {D::kVZoomOut, 9483, "Zoom Out"},
        {D::kSnap, 9517, "Snap To Grid"},         {D::kMoreGrid, 5422, "More Grid Lines"},
        {D::kLessGrid, 5421, "Less Grid Lines"},  {D::kResetTempo, 9551, "Reset Tempo"},
        {D::kTempoUp, 5422, "Increase Tempo"},    {D::kTempoDown, 5421, "Reduce Tempo"},
        {D::kGoToStart, 9499, "Go To Start"},     {D::kPriorBar, 9501, "Prior Bar"},
        {D::kNextBar, 9502, "Next Bar"},          {D::kRecord, 9500, "Record"},
        {D::kRecordLoop, 9540, "Record Loop"},    {D::kClearCapture, 5420, "Clear Capture"},
        {D::kStoreCapture, 5412, "Store Capture"}, {D::kPlay, 9486, "Play"},
        {D::kPlaySolo, 9526, "Play Solo"},        {D::kRecordOptions, 5403, "Record Options"},
        {D::kKeepOriginal, 9539, "Keep Original Events"},
    };
    TestRecordDlg dialog;
    Open(dialog);
    for (const auto& c : cases) {
        auto* button = dynamic_cast<CKepButton*>(dialog.GetDlgItem(c.id));
        ASSERT_NE(button, nullptr) << c.id;
        drawn.ids.clear();
        button->grab();
        EXPECT_EQ(drawn.ids, std::vector<uint32_t>{c.image}) << c.id;
        EXPECT_EQ(button->toolTip().toStdString(), c.tip) << c.id;
        EXPECT_EQ(button->accessibleName().toStdString(), c.tip) << c.id;
    }
    // The tempo list and Part Setup have tips of their own.
    EXPECT_EQ(dialog.GetDlgItem(D::kTempoList)->toolTip().toStdString(), "Adjust Tempo");
    EXPECT_EQ(dialog.GetDlgItem(D::kPartSetup)->toolTip().toStdString(), "Setup Lead");
    // The program has each picture among its icons.
    CKepCtrl::SetGlobals(theme, icons);
    for (const auto& c : cases) {
        CKepIcon icon;
        EXPECT_TRUE(icon.Load(c.image, 0x808080, 0xFFFFFF, 0x808080, 0xFFFFFF)) << c.image;
        EXPECT_GE(icon.FindBestImage(32, 32, 32), 0) << c.image;
    }
}

TEST_F(SegmentRecord, TransportAndCheckButtonsShowPressedWhileOn)
{
    CRynSegmentEvent note;
    cell.Insert(0, note.MakeNote(240, 67, 90), false);
    TestRecordDlg dialog;
    Open(dialog);
    using D = CRynSegmentRecordDlg;
    EXPECT_TRUE(dialog.IsButtonChecked(D::kKeepOriginal));
    Press(dialog, D::kRecordLoop);
    for (int id : {D::kRecord, D::kRecordLoop, D::kPlay, D::kPlaySolo})
        EXPECT_EQ(dialog.IsButtonChecked(id), id == D::kRecordLoop) << id;
    Send(dialog, 0x140A);
    Send(dialog, 0x140D, 1);
    EXPECT_FALSE(dialog.IsButtonChecked(D::kRecordLoop));
    // A click turns "Keep Original Events" off and on again: the dialog keeps the state.
    Press(dialog, D::kKeepOriginal);
    EXPECT_FALSE(dialog.IsButtonChecked(D::kKeepOriginal));
    EXPECT_EQ(dialog.GetSegment()->GetCount(), 0);
    Press(dialog, D::kKeepOriginal);
    EXPECT_TRUE(dialog.IsButtonChecked(D::kKeepOriginal));
    EXPECT_EQ(dialog.GetSegment()->GetCount(), 1);
    // Next Bar repeats while held: it moves on the press, not once more on the release.
    QWidget* next = dialog.GetDlgItem(D::kNextBar);
    QTest::mousePress(next, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(dialog.GetCurrentBar(), 1);
    QTest::mouseRelease(next, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(dialog.GetCurrentBar(), 1);
}

// After a bar button or Part Setup the cell has the keys again, as in the edit dialog.
TEST_F(SegmentRecord, BarButtonsAndPartSetupGiveTheCellTheFocus)
{
    TestRecordDlg dialog;
    Open(dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    using D = CRynSegmentRecordDlg;
    const auto cellHasFocus = [&] {
        const QWidget* focus = QApplication::focusWidget();
        return focus == dialog.GetControl() || dialog.GetControl()->isAncestorOf(focus);
    };
    for (int id : {D::kNextBar, D::kPriorBar, D::kGoToStart}) {
        QWidget* button = dialog.GetDlgItem(id);
        button->setFocus();
        ASSERT_FALSE(cellHasFocus());
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_TRUE(cellHasFocus()) << id;
    }
    EXPECT_EQ(dialog.GetCurrentBar(), 0);
    // So does a part set up anew: the cell is shown again for it.
    dialog.sheetSetup = CKepEventState();
    QWidget* setup = dialog.GetDlgItem(D::kPartSetup);
    setup->setFocus();
    QTest::mouseClick(setup, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(dialog.IsPartChanged());
    EXPECT_TRUE(cellHasFocus());
}

TEST_F(SegmentRecord, ResizingKeepsEachControlOnItsEdges)
{
    TestRecordDlg dialog;
    Open(dialog);
    const QRect control = dialog.GetControl()->geometry();
    const QRect piano = dialog.GetPiano()->geometry();
    const QRect ok = dialog.GetDlgItem(IDOK)->geometry();
    const QRect tempoList = dialog.GetDlgItem(CRynSegmentRecordDlg::kTempoList)->geometry();
    const QRect record = dialog.GetDlgItem(CRynSegmentRecordDlg::kRecord)->geometry();
    const QRect zoom = dialog.GetDlgItem(CRynSegmentRecordDlg::kHZoomList)->geometry();
    const int32_t keyWidth = dialog.GetPiano()->GetLayout().GetKeyWidth();
    dialog.resize(dialog.width() + 200, dialog.height() + 100);
    EXPECT_EQ(dialog.GetControl()->geometry(), control.adjusted(0, 0, 200, 100));
    EXPECT_EQ(dialog.GetPiano()->geometry(), piano.adjusted(0, 100, 200, 100));
    EXPECT_EQ(dialog.GetDlgItem(IDOK)->geometry(), ok.translated(200, 100));
    EXPECT_EQ(dialog.GetDlgItem(CRynSegmentRecordDlg::kTempoList)->geometry(), tempoList.translated(200, 0));
    EXPECT_EQ(dialog.GetDlgItem(CRynSegmentRecordDlg::kRecord)->geometry(), record.translated(0, 100));
    EXPECT_EQ(dialog.GetDlgItem(CRynSegmentRecordDlg::kHZoomList)->geometry(), zoom);
    EXPECT_GE(dialog.GetPiano()->GetLayout().GetKeyWidth(), keyWidth); // the keys widen with it
}

TEST_F(SegmentRecord, NotesShowWhilePlayedAndHeldKeysMarkTheirRows)
{
    CRynSegmentEvent old;
    cell.Insert(3 * kBar, old.MakeNote(240, 72, 90), false);
    TestRecordDlg dialog;
    Open(dialog);
    const uint8_t row60 = dialog.GetMaps().keyMap.GetAt(60);
    ASSERT_LT(row60, 128);
    const CRynSegment* shown = dialog.GetControl()->GetSegment();
    ASSERT_EQ(shown->GetCount(), 1);
    EXPECT_TRUE(shown->TestFlagsAt(0, CRynSegmentRecordDlg::kMarkPrevious)); // drawn as a guide

    std::vector<uint16_t> masks(128, 0);
    const auto input = [&](uint8_t status, uint8_t key, uint8_t velocity) {
        masks[key] = status == 0x90 && velocity != 0 ? 1 : 0;
        dialog.WindowProc(kKepMsgMidiHook, WPARAM(status | uint32_t(key) << 8 | uint32_t(velocity) << 16),
                          LPARAM(reinterpret_cast<intptr_t>(masks.data())));
    };
    const auto position = [&](int bar, int tick) { Send(dialog, 0x140B, int64_t(bar) << 16 | tick); };
    // Before a recording a held key only marks its row.
    input(0x90, 60, 100);
    EXPECT_TRUE(dialog.GetControl()->GetHeader()->IsRowHighlighted(row60));
    input(0x80, 60, 0);
    EXPECT_FALSE(dialog.GetControl()->GetHeader()->IsRowHighlighted(row60));
    EXPECT_EQ(dialog.GetControl()->GetSegment()->GetCount(), 1);

    Press(dialog, CRynSegmentRecordDlg::kRecord);
    Send(dialog, 0x140A);
    position(1, 0);
    input(0x90, 60, 100);
    position(1, 480);
    // The held note grows with the play position.
    const auto live = [&]() {
        std::vector<std::pair<int32_t, int32_t>> notes;
        const CRynSegment* now = dialog.GetControl()->GetSegment();
        for (int i = 0; i < now->GetCount(); ++i)
            if (now->TestFlagsAt(i, CRynSegmentRecordDlg::kMarkLive))
                notes.push_back({now->GetTime(i), now->GetEvent(i)->GetInt(0)});
        return notes;
    };
    EXPECT_EQ(live(), (std::vector<std::pair<int32_t, int32_t>>{{kBar, 480}}));
    input(0x80, 60, 0);
    position(1, 960); // released: it stops growing
    EXPECT_EQ(live(), (std::vector<std::pair<int32_t, int32_t>>{{kBar, 480}}));
    EXPECT_EQ(dialog.GetSegment()->GetCount(), 1); // live notes are not part of the result

    // The pass's capture replaces the live notes.
    CaptureData data;
    data.Note(2 * kBar, 60, 480);
    data.Deliver(dialog);
    EXPECT_TRUE(live().empty());
    const CRynSegment* after = dialog.GetControl()->GetSegment();
    ASSERT_EQ(after->GetCount(), 2);
    int captured = 0;
    for (int i = 0; i < after->GetCount(); ++i)
        captured += after->TestFlagsAt(i, CRynSegmentRecordDlg::kMarkCapture) ? 1 : 0;
    EXPECT_EQ(captured, 1);
    Send(dialog, 0x140D, 0);
    Press(dialog, CRynSegmentRecordDlg::kStoreCapture);
    after = dialog.GetControl()->GetSegment();
    EXPECT_TRUE(after->TestFlagsAt(after->GetTime(0) == kBar ? 0 : 1, CRynSegmentRecordDlg::kMarkStored));
}

// A note played while recording is drawn as it is played, in a straight recording and in a
// loop pass alike: the recording display paints through cached tiles, and they must not keep
// showing the grid as it was before the note.
TEST_F(SegmentRecord, NotesPlayedWhileRecordingAreDrawnAsTheyArePlayed)
{
    for (const int command : {CRynSegmentRecordDlg::kRecord, CRynSegmentRecordDlg::kRecordLoop}) {
        SCOPED_TRACE(command);
        TestRecordDlg dialog;
        Open(dialog);
        Press(dialog, command);
        Send(dialog, 0x140A);
        const auto position = [&](int bar, int tick) { Send(dialog, 0x140B, int64_t(bar) << 16 | tick); };
        position(1, 0);
        CRynSegmentDataCtrl& grid = *dialog.GetControl()->GetGrid();
        const QImage before = grid.grab().toImage();
        std::vector<uint16_t> masks(128, 0);
        masks[60] = 1;
        dialog.WindowProc(kKepMsgMidiHook, WPARAM(0x90 | 60u << 8 | 100u << 16), LPARAM(reinterpret_cast<intptr_t>(masks.data())));
        position(1, 480);
        const CRynSegment* shown = dialog.GetControl()->GetSegment();
        int live = -1;
        for (int i = 0; i < shown->GetCount(); ++i)
            if (shown->TestFlagsAt(i, CRynSegmentRecordDlg::kMarkLive))
                live = i;
        ASSERT_GE(live, 0);
        const KepRect note =
            grid.Model()
                .GetEventShape(*shown->GetEvent(live), shown->GetTime(live), grid.GetScrollX(), grid.GetScrollY())
                .GetBoundingRect();
        ASSERT_TRUE(note.right > note.left && note.left >= 0 && note.right <= grid.width()) << "the note is in view";
        const QImage after = grid.grab().toImage();
        int changed = 0;
        for (int y = std::max(0, note.top); y < std::min(note.bottom, after.height()); ++y)
            for (int x = note.left; x < note.right; ++x)
                changed += after.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
        EXPECT_GT(changed, (note.right - note.left) * (note.bottom - note.top) / 2) << "the note is drawn";
        Send(dialog, 0x140D, 1);
    }
}

// A recording marks the play position in the live colour (a play does not); when the play
// goes back to the start of the cell, as a loop pass does, the notes shown live are dropped.
TEST_F(SegmentRecord, LiveNotesShowUnderTheLiveMarkerUntilThePlayGoesBack)
{
    TestRecordDlg dialog;
    Open(dialog);
    Press(dialog, CRynSegmentRecordDlg::kPlay);
    Send(dialog, 0x140A);
    EXPECT_TRUE(dialog.GetControl()->IsRecording());
    EXPECT_FALSE(dialog.GetControl()->IsLiveRecording());
    Send(dialog, 0x140D, 1);

    Press(dialog, CRynSegmentRecordDlg::kRecordLoop);
    Send(dialog, 0x140A);
    EXPECT_TRUE(dialog.GetControl()->IsLiveRecording());
    std::vector<uint16_t> masks(128, 0);
    const auto input = [&](uint8_t status, uint8_t key, uint8_t velocity) {
        masks[key] = status == 0x90 && velocity != 0 ? 1 : 0;
        dialog.WindowProc(kKepMsgMidiHook, WPARAM(status | uint32_t(key) << 8 | uint32_t(velocity) << 16),
                          LPARAM(reinterpret_cast<intptr_t>(masks.data())));
    };
    const auto position = [&](int bar, int tick) { Send(dialog, 0x140B, int64_t(bar) << 16 | tick); };
    const auto liveCount = [&] {
        int count = 0;
        const CRynSegment* now = dialog.GetControl()->GetSegment();
        for (int i = 0; i < now->GetCount(); ++i)
            count += now->TestFlagsAt(i, CRynSegmentRecordDlg::kMarkLive) ? 1 : 0;
        return count;
    };
    position(1, 0);
    input(0x90, 60, 100);
    position(2, 0);
    input(0x80, 60, 0);
    position(3, 0);
    EXPECT_EQ(liveCount(), 1);
    position(3, 480);
    EXPECT_EQ(liveCount(), 1) << "going on keeps them";
    position(0, 0);
    EXPECT_EQ(liveCount(), 0) << "back at the start of the cell";
    Send(dialog, 0x140D, 1);
}

// C major for the first two bars, D major for the next two.
class SegmentRecordOverTwoScales : public SegmentRecord {
protected:
    void SetUp() override
    {
        SegmentRecord::SetUp();
        cMajor.SetLength(2 * kBar, 480);
        dMajor.SetLength(2 * kBar, 480);
        cMajor.SetPattern(0xAD500001);
        dMajor.SetPattern(0xAD500003);
        harmony.LinkSegment(0x0300, 0, 4 * kBar, &cMajor, nullptr);
        harmony.AddItem(2 * kBar, 1, &dMajor, nullptr);
        request.harmony = &harmony;
    }

    CRynScaleSegment cMajor, dMajor;
    CRynLinkContext harmony;
};

TEST_F(SegmentRecordOverTwoScales, MelodyKeysFollowTheScaleUnderThePlayPosition)
{
    // C major for two bars, then D major: the F key records F, then a row of D major.
    TestRecordDlg dialog;
    Open(dialog);
    const uint8_t fRow = 65 - 36;
    EXPECT_EQ(dialog.GetMaps().keyMap.GetAt(65), fRow);
    // Moving to a bar of the other scale fits the keys to it.
    Press(dialog, CRynSegmentRecordDlg::kNextBar);
    Press(dialog, CRynSegmentRecordDlg::kNextBar);
    EXPECT_NE(dialog.GetMaps().keyMap.GetAt(65), fRow);
    Press(dialog, CRynSegmentRecordDlg::kGoToStart);
    EXPECT_EQ(dialog.GetMaps().keyMap.GetAt(65), fRow);

    Press(dialog, CRynSegmentRecordDlg::kRecord);
    Send(dialog, 0x140A);
    std::vector<uint16_t> masks(128, 0);
    Send(dialog, 0x140B, int64_t(1) << 16);
    masks[65] = 1;
    dialog.WindowProc(kKepMsgMidiHook, WPARAM(0x90u | 65u << 8 | 100u << 16), LPARAM(reinterpret_cast<intptr_t>(masks.data())));
    // The scale changes under the held key: the live note ends there and the keys follow.
    Send(dialog, 0x140B, int64_t(2) << 16);
    EXPECT_NE(dialog.GetMaps().keyMap.GetAt(65), fRow);
    Send(dialog, 0x140B, int64_t(2) << 16 | 960);
    const CRynSegment* shown = dialog.GetControl()->GetSegment();
    ASSERT_EQ(shown->GetCount(), 1);
    EXPECT_EQ(shown->GetTime(0), kBar);
    EXPECT_EQ(shown->GetEvent(0)->GetInt(0), kBar);

    // The capture is cut at the change the same way.
    CaptureData data;
    data.Note(2 * kBar, 65, 2 * kBar); // bar 1 to bar 3 of the cell, after the count-in bar
    data.Deliver(dialog);
    Send(dialog, 0x140D, 0);
    const auto segment = dialog.GetSegment();
    ASSERT_EQ(segment->GetCount(), 1);
    EXPECT_EQ(segment->GetTime(0), kBar);
    EXPECT_EQ(segment->GetEvent(0)->GetInt(0), kBar);
    // Stopped: the keys are those of the bar a recording starts at.
    EXPECT_EQ(dialog.GetMaps().keyMap.GetAt(65), fRow);
}

// Record Options shows the keyboard as the recording would use it: under D major, with the keys
// held to the scale, F has no row and F sharp has.
TEST_F(SegmentRecordOverTwoScales, RecordOptionsKeyboardFollowsTheHarmonyWhereTheRecordingStarts)
{
    TestRecordDlg dialog;
    Open(dialog);
    Press(dialog, CRynSegmentRecordDlg::kNextBar);
    Press(dialog, CRynSegmentRecordDlg::kNextBar);
    std::optional<bool> fEnabled, fSharpEnabled;
    QTimer::singleShot(0, [&] {
        auto* options = dynamic_cast<CRynRecordOptionsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(options, nullptr);
        auto* strictness = qobject_cast<QComboBox*>(options->GetDlgItem(CRynRecordOptionsDlg::kStartKey));
        ASSERT_NE(strictness, nullptr);
        const int strict = strictness->findData(2);
        ASSERT_GE(strict, 0);
        strictness->setCurrentIndex(strict);
        KepSendCommand(options, CRynRecordOptionsDlg::kStartKey, CBN_SELCHANGE);
        fEnabled = options->GetPiano()->IsKeyEnabled(65);
        fSharpEnabled = options->GetPiano()->IsKeyEnabled(66);
        KepSendCommand(options, IDCANCEL);
    });
    Press(dialog, CRynSegmentRecordDlg::kRecordOptions);
    ASSERT_TRUE(fEnabled.has_value());
    EXPECT_FALSE(*fEnabled);
    EXPECT_TRUE(*fSharpEnabled);
}

// A key clicked on the keyboard just before the harmony under the play position takes its row
// away marks nothing; it is no fault of the program.
TEST_F(SegmentRecordOverTwoScales, AKeyClickedAsTheHarmonyTakesItsRowAwayMarksNothing)
{
    TestRecordDlg dialog;
    Open(dialog);
    // The keys held to the scale: F records under C major and has no row under D major.
    QTimer::singleShot(0, [&] {
        auto* options = dynamic_cast<CRynRecordOptionsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(options, nullptr);
        auto* strictness = qobject_cast<QComboBox*>(options->GetDlgItem(CRynRecordOptionsDlg::kStartKey));
        ASSERT_NE(strictness, nullptr);
        strictness->setCurrentIndex(strictness->findData(2));
        KepSendCommand(options, CRynRecordOptionsDlg::kStartKey, CBN_SELCHANGE);
        KepSendCommand(options, IDOK);
    });
    Press(dialog, CRynSegmentRecordDlg::kRecordOptions);
    ASSERT_TRUE(dialog.GetPiano()->IsKeyEnabled(65));
    Press(dialog, CRynSegmentRecordDlg::kPlay);
    Send(dialog, 0x140A);

    static std::vector<std::string> faults;
    faults.clear();
    const VrxFaultHandler before = VrxGetFaultHandler();
    VrxSetFaultHandler([](const char* text) { faults.emplace_back(text); });
    CRynPianoCtrl* piano = dialog.GetPiano();
    int x = 0;
    while (x < piano->width() && piano->GetLayout().HitTest(x, piano->GetScrollX()) != 65)
        ++x;
    ASSERT_LT(x, piano->width());
    // The press is reported after the play position has moved into D major.
    QTest::mousePress(piano, Qt::LeftButton, {}, QPoint(x, piano->height() - 4));
    Send(dialog, 0x140B, int64_t(2) << 16);
    ASSERT_FALSE(piano->IsKeyEnabled(65));
    KepDeliverPosted();
    EXPECT_EQ(dialog.GetControl()->GetHeader()->GetMarkedRow(), KEP_NONE);
    QTest::mouseRelease(piano, Qt::LeftButton, {}, QPoint(x, piano->height() - 4));
    KepDeliverPosted();
    VrxSetFaultHandler(before);
    EXPECT_TRUE(faults.empty()) << faults.front();
}

namespace {
// Whether every opaque pixel of the icon's image of that size lies somewhere in the picture.
bool ShowsIconImage(const QImage& picture, uint32_t iconId, int side)
{
    const KepBitmap image = LoadIconImage(iconId, side, side, true);
    if (image.Width() != side)
        return false;
    for (int top = 0; top + side <= picture.height(); ++top)
        for (int left = 0; left + side <= picture.width(); ++left) {
            bool all = true;
            for (int y = 0; y < side && all; ++y)
                for (int x = 0; x < side && all; ++x)
                    if (image.GetAlpha(x, y) == 255)
                        all = (picture.pixel(left + x, top + y) & 0xFFFFFF) == (image.Bits()[y * side + x] & 0xFFFFFF);
            if (all)
                return true;
        }
    return false;
}
} // namespace

TEST_F(SegmentRecord, AtTwiceTheDensityButtonsShowTheirThirtyTwoPixelPictures)
{
    CKepIconManager manager;
    const struct {
        int id;
        uint32_t image;
    } cases[] = {{CRynSegmentRecordDlg::kSnap, 9517}, {CRynSegmentRecordDlg::kRecord, 9500},
                 {CRynSegmentRecordDlg::kPartSetup, 5391}};
    for (const auto& c : cases)
        ASSERT_TRUE(manager.LoadIcon(c.image, 0)) << c.image;
    const CKepThemeXP* theme = CKepCtrl::Theme();
    KepIconProvider* icons = CKepCtrl::Icons();
    CKepCtrl::SetGlobals(theme, &manager);
    struct Restore {
        const CKepThemeXP* theme;
        KepIconProvider* icons;
        ~Restore() { CKepCtrl::SetGlobals(theme, icons); }
    } restore{theme, icons};
    TestRecordDlg dialog;
    Open(dialog);
    for (const auto& c : cases) {
        auto* button = dynamic_cast<CKepButton*>(dialog.GetDlgItem(c.id));
        ASSERT_NE(button, nullptr) << c.id;
        for (int ratio : {1, 2}) {
            QImage picture(button->size() * ratio, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::white);
            {
                QPainter painter(&picture);
                button->render(&painter);
            }
            picture.setDevicePixelRatio(1.0);
            EXPECT_TRUE(ShowsIconImage(picture, c.image, 16 * ratio)) << c.id << " at " << ratio;
        }
    }
}

// The computer keyboard plays whichever control of the dialog has the focus: a list that would
// search its items for the letter does not swallow the note.
TEST_F(SegmentRecord, ComputerKeysPlayWhateverControlHasTheFocus)
{
    TestRecordDlg dialog;
    auto* list = dynamic_cast<CKepDropComboCtrl*>(OpenForComputerKeys(dialog));
    ASSERT_NE(list, nullptr);
    const int selected = list->GetCurSel();
    QTest::keyPress(list, Qt::Key_Q);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q", true);
    QApplication::sendEvent(list, &repeat);
    QTest::keyRelease(list, Qt::Key_Q);
    ASSERT_TRUE(SentCount(dialog.sent, 2));
    QTest::keyClick(list, Qt::Key_Z);
    ASSERT_TRUE(SentCount(dialog.sent, 4));
    QTest::keyClick(list, Qt::Key_2);
    ASSERT_TRUE(SentCount(dialog.sent, 6));
    EXPECT_EQ(dialog.sent, (std::vector<uint32_t>{0x603C90, 0x3C80, 0x603090, 0x3080, 0x603D90, 0x3D80}));
    EXPECT_EQ(list->GetCurSel(), selected);
    // Keys outside the map keep their meaning.
    dialog.sent.clear();
    QTest::keyClick(list, Qt::Key_A);
    EXPECT_TRUE(dialog.sent.empty());
    dialog.close();
}

// A held key is one note as long as it is held. The windowing system repeats it as release and
// press pairs, and a pair whose press was not yet queued comes unmarked as a repeat: such a
// pair does not end the note. The last release ends it, and a release still waiting when the
// dialog closes is sent then.
TEST_F(SegmentRecord, AHeldComputerKeyIsOneNoteOfTheHeldLength)
{
    TestRecordDlg dialog;
    QWidget* focus = OpenForComputerKeys(dialog);
    ASSERT_NE(focus, nullptr);
    QTest::keyPress(focus, Qt::Key_Q);
    for (int pair = 0; pair < 3; ++pair) {
        const bool marked = pair != 1;
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, "q", marked);
        QApplication::sendEvent(focus, &up);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q", marked);
        QApplication::sendEvent(focus, &down);
        QTest::qWait(5);
    }
    // Still sounding once every wait for a repeat is over.
    QTest::qWait(2 * CRynQwertyKeyRelay::kRepeatWindowMs);
    EXPECT_EQ(dialog.sent, (std::vector<uint32_t>{0x603C90}));
    QTest::keyRelease(focus, Qt::Key_Q);
    ASSERT_TRUE(SentCount(dialog.sent, 2));
    EXPECT_EQ(dialog.sent, (std::vector<uint32_t>{0x603C90, 0x3C80}));

    // Struck again at once, later than a repeat would come: two notes.
    dialog.sent.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, "e");
    press.setTimestamp(1000);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_E, Qt::NoModifier, "e");
    release.setTimestamp(1100);
    QApplication::sendEvent(focus, &release);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, "e");
    again.setTimestamp(1120);
    QApplication::sendEvent(focus, &again);
    EXPECT_EQ(dialog.sent, (std::vector<uint32_t>{0x604090, 0x4080, 0x604090}));

    dialog.sent.clear();
    QTest::keyRelease(focus, Qt::Key_E);
    QTest::keyClick(focus, Qt::Key_W);
    dialog.close();
    EXPECT_EQ(dialog.sent, (std::vector<uint32_t>{0x603E90, 0x4080, 0x3E80}));
}

// A key held while another window takes the focus never sends its release to the dialog: its
// note ends when the focus goes, and the key plays again when struck on the way back.
TEST_F(SegmentRecord, AComputerKeyHeldWhenTheFocusGoesElsewhereStopsSounding)
{
    TestRecordDlg dialog;
    QWidget* focus = OpenForComputerKeys(dialog);
    ASSERT_NE(focus, nullptr);
    QTest::keyPress(focus, Qt::Key_Q);
    QTest::keyPress(focus, Qt::Key_Shift);
    EXPECT_EQ(dialog.sent, (std::vector<uint32_t>{0x603C90, 0x7F40B0}));

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(dialog.sent, (std::vector<uint32_t>{0x603C90, 0x7F40B0, 0x3C80, 0x40B0}));

    dialog.sent.clear();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    focus->setFocus();
    QTest::keyPress(focus, Qt::Key_Q);
    QTest::keyRelease(focus, Qt::Key_Q);
    ASSERT_TRUE(SentCount(dialog.sent, 2));
    EXPECT_EQ(dialog.sent, (std::vector<uint32_t>{0x603C90, 0x3C80}));
    dialog.close();
}

// The tips of the dialog's buttons and lists show in the dialog's font, whatever font another
// window's tip left behind.
TEST_F(SegmentRecord, TipsShowInTheDialogsFont)
{
    TestRecordDlg dialog;
    Open(dialog);
    const QFont other(QStringLiteral("DejaVu Serif"), 23);
    for (const int id : {CRynSegmentRecordDlg::kPartSetup, CRynSegmentRecordDlg::kPlay,
                         CRynSegmentRecordDlg::kZoomToWidth, CRynSegmentRecordDlg::kHZoomList,
                         CRynSegmentRecordDlg::kTempoList}) {
        SCOPED_TRACE(id);
        QWidget* item = dialog.GetDlgItem(id);
        ASSERT_NE(item, nullptr);
        ASSERT_FALSE(item->toolTip().isEmpty());
        QToolTip::setFont(other);
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), item->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(item, &tip);
        EXPECT_EQ(QToolTip::font(), dialog.font());
        QToolTip::hideText();
    }
}

// Tab and Shift+Tab pressed in the cell stay with it: the dialog's own navigation does not take
// them away to the buttons.
TEST_F(SegmentRecord, TabInTheCellKeepsTheFocusThere)
{
    TestRecordDlg dialog;
    Open(dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QWidget* grid = dialog.GetControl()->GetGrid();
    for (const auto modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
        grid->setFocus();
        ASSERT_TRUE(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Tab, modifier);
        EXPECT_TRUE(grid->hasFocus()) << modifier;
    }
    // Elsewhere Tab still steps through the dialog.
    QWidget* next = dialog.GetDlgItem(CRynSegmentRecordDlg::kNextBar);
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Tab);
    EXPECT_FALSE(next->hasFocus());
    // The cell disabled while it has the focus hands it on to the dialog's next control.
    grid->setFocus();
    grid->setEnabled(false);
    EXPECT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(grid->hasFocus());
}
