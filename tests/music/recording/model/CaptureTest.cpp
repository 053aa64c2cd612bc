#include "framework/foundation/KepEventState.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"
#include "music/events/SegmentEventValues.h"
#include "music/recording/model/RynCapture.h"
#include "music/recording/model/RynRecordTake.h"
#include "music/recording/model/RynRecordTiming.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "platform/midi/MidiThruRouter.h"
#include "platform/midi/RecordingMidiOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kResolution = 480;
constexpr int32_t kBar = 4 * kResolution;
constexpr int32_t kUsPerQuarter = 500000; // 120 beats a minute

// An eight-bar section at 120 bpm, 4/4.
CKepTempoArray SectionMap()
{
    CKepTempoArray map;
    map.Init(kResolution, kUsPerQuarter);
    map.Finish(8 * kBar);
    return map;
}

struct Played {
    int32_t tick; // where the note belongs, counted from the cell start
    uint8_t key;
    int32_t length;
};

struct Note {
    int32_t tick;
    int32_t row;
    int32_t length;
};

std::vector<Note> NotesOf(const CRynMusicTrack& track)
{
    std::vector<Note> notes;
    for (int i = 0; i < track.GetCount(); ++i) {
        if (track.GetTypeAt(i) == RYN_MUSIC_NOTE)
            notes.push_back({track.GetTime(i), track.GetEvent(i)->GetByte(1), track.GetEvent(i)->GetInt(0)});
    }
    return notes;
}

// Plays notes into the input side the way the sound service does: each message passes the
// thru and is kept with the stream tick at which it arrived, late by the latency.
class LiveInput {
public:
    LiveInput(const CRynRecordTiming& timing, int32_t streamOffset, int32_t latencyMs)
        : timing_(timing), countIn_(streamOffset), latencyMs_(latencyMs)
    {
    }

    void Play(const Played& note, uint8_t velocity = 100)
    {
        Deliver(note.tick, uint8_t(0x90), note.key, velocity);
        Deliver(note.tick + note.length, uint8_t(0x80), note.key, 0);
    }

    void Deliver(int32_t cellTick, uint8_t status, uint8_t key, uint8_t velocity)
    {
        const uint8_t bytes[3] = {status, key, velocity};
        thru.Route(bytes, 3, output);
        // The stream started that many ticks before the cell; the message arrives latency later.
        const int32_t late = latencyMs_ > 0 ? timing_.MsToTick(timing_.TickToMs(cellTick) + latencyMs_) : cellTick;
        const int32_t streamTick = late + countIn_;
        words_.push_back(uint32_t(streamTick));
        words_.push_back(uint32_t(status) | uint32_t(key) << 8 | uint32_t(velocity) << 16);
    }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes(words_.size() * 4);
        std::memcpy(bytes.data(), words_.data(), bytes.size());
        return bytes;
    }
    uint32_t Items() const { return uint32_t(words_.size() / 2); }

    MidiThruRouter thru;
    RecordingMidiOutput output;

private:
    const CRynRecordTiming& timing_;
    int32_t countIn_;
    int32_t latencyMs_;
    std::vector<uint32_t> words_;
};

CKepMidiMap MelodyKeyMap(uint8_t lowest)
{
    // Row r is pitch lowest + r: key k records into row k - lowest.
    CKepMidiMap map;
    map.Fill(CKepMidiMap::kUnmapped);
    for (int k = lowest; k < 128 && k - lowest < 48; ++k)
        map.SetAt(uint8_t(k), uint8_t(k - lowest));
    return map;
}

class Capture : public ::testing::Test {
protected:
    CRynRecordTiming timing{SectionMap(), kUsPerQuarter, kBar};

    RynCaptureSetup MakeSetup(int32_t latencyMs, int32_t countIn)
    {
        RynCaptureSetup setup;
        setup.cellStart = 0;
        setup.cellLength = 4 * kBar;
        setup.leadInOffset = -countIn;
        setup.latencyMs = latencyMs;
        setup.keyMap = MelodyKeyMap(36);
        return setup;
    }

    // The captured notes; with playback, also the notes the loop plays back in real pitches.
    std::vector<Note> Convert(const LiveInput& input, const RynCaptureSetup& setup,
                              std::vector<Note>* playback = nullptr)
    {
        std::vector<RynCapturedMessage> items;
        const std::vector<uint8_t> bytes = input.Bytes();
        EXPECT_TRUE(RynReadCapture(bytes.data(), bytes.size(), input.Items(), items));
        CKepEventState state;
        CRynMusicTrack track, played;
        CRynCaptureConverter(timing, setup).Convert(items, state, track, playback != nullptr ? &played : nullptr);
        if (playback != nullptr)
            *playback = NotesOf(played);
        return NotesOf(track);
    }
};

} // namespace

TEST_F(Capture, FourBarsWithCountInLandOnTheirTicksAfterLatencyCorrection)
{
    constexpr int32_t latency = 37; // input plus output, as calibrated
    LiveInput input(timing, kBar, latency);
    // The thru plays the notes an octave up through the key map.
    uint8_t thruMap[128];
    for (int k = 0; k < 128; ++k)
        thruMap[k] = k + 12 < 128 ? uint8_t(k + 12) : 128;
    input.thru.SetMode(2, 0, thruMap);

    std::vector<Played> played;
    for (int i = 0; i < 16; ++i)
        played.push_back({i * kResolution + (i % 3) * 5, uint8_t(60 + i % 12), 200 + i});
    for (const Played& note : played)
        input.Play(note);

    const std::vector<Note> notes = Convert(input, MakeSetup(latency, kBar));
    ASSERT_EQ(notes.size(), played.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(notes[i].tick, played[i].tick, 1);
        EXPECT_EQ(notes[i].row, played[i].key - 36);
        EXPECT_NEAR(notes[i].length, played[i].length, 2);
    }

    const auto sent = input.output.Messages();
    ASSERT_EQ(sent.size(), 2 * played.size());
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(sent[2 * i].bytes, (std::vector<uint8_t>{0x92, uint8_t(played[i].key + 12), 100}));
        EXPECT_EQ(sent[2 * i + 1].bytes, (std::vector<uint8_t>{0x82, uint8_t(played[i].key + 12), 0}));
    }
}

TEST_F(Capture, WithoutLatencyTimesStayAsRecorded)
{
    LiveInput input(timing, 0, 0);
    input.Play({1001, 64, 333});
    const std::vector<Note> notes = Convert(input, MakeSetup(0, 0));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].tick, 1001);
    EXPECT_EQ(notes[0].length, 333);
}

TEST_F(Capture, NotesAroundTheStartBarAreCutOrDropped)
{
    // Recording starts at bar 1 of the cell, the stream one bar earlier (count-in): at the
    // cell's start.
    LiveInput input(timing, 0, 0);
    input.Play({kBar - 400, 60, 200});  // released before the start bar: dropped
    input.Play({kBar - 100, 62, 300});  // held across it: starts at the bar
    input.Play({kBar + 480, 64, 100});  // inside
    RynCaptureSetup setup = MakeSetup(0, kBar);
    setup.startOffset = kBar;
    const std::vector<Note> notes = Convert(input, setup);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].tick, kBar);
    EXPECT_EQ(notes[0].length, 200);
    EXPECT_EQ(notes[1].tick, kBar + 480);
}

TEST_F(Capture, SnapMovesNotesToTheGridAndKeepsShortOnesAStepLong)
{
    LiveInput input(timing, 0, 0);
    input.Play({250, 60, 10}); // nearest line 240; its end would snap onto its start
    input.Play({360, 62, 130}); // halfway goes up: 480; its end too
    input.Play({7670, 64, 5});  // snaps to the end of the cell: dropped
    RynCaptureSetup setup = MakeSetup(0, 0);
    setup.gridStep = 240;
    const std::vector<Note> notes = Convert(input, setup);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].tick, 240);
    EXPECT_EQ(notes[0].length, 240);
    EXPECT_EQ(notes[1].tick, 480);
    EXPECT_EQ(notes[1].length, 240);
}

TEST_F(Capture, StoppedRecordingKeepsOnlyNotesBeforeTheLastPosition)
{
    LiveInput input(timing, 0, 0);
    input.Play({100, 60, 100});
    input.Play({kBar, 62, 100});
    RynCaptureSetup setup = MakeSetup(0, 0);
    setup.stopTick = kBar;
    const std::vector<Note> notes = Convert(input, setup);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].tick, 100);
}

TEST_F(Capture, LoopPassPutsAnEarlyNoteAtTheEndOfTheCell)
{
    // In the second pass the stream starts at the cell without count-in; a note played 10 ms
    // before it (after latency correction) belongs to the end of the previous pass.
    LiveInput input(timing, 0, 0);
    input.Deliver(-10, 0x90, 60, 90);
    input.Deliver(200, 0x80, 60, 0);
    RynCaptureSetup setup = MakeSetup(0, 0);
    setup.pass = 2;
    const std::vector<Note> notes = Convert(input, setup);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NEAR(notes[0].tick, 4 * kBar - 10, 1);
}

// With the grid on, a loop pass's note played just before the next pass would snap onto the
// cell's end: round the loop that is the cell's start, where it is kept and played back.
TEST_F(Capture, LoopPassPutsANoteSnappedOntoTheCellsEndAtItsStart)
{
    LiveInput input(timing, 0, 0);
    input.Deliver(-10, 0x90, 60, 90);
    input.Deliver(200, 0x80, 60, 0);
    RynCaptureSetup setup = MakeSetup(0, 0);
    setup.pass = 2;
    setup.gridStep = 240;
    CKepMidiMap rows; // row r sounds pitch 36 + r
    rows.Fill(CKepMidiMap::kUnmapped);
    for (uint8_t row = 0; row < 48; ++row)
        rows.SetAt(row, uint8_t(36 + row));
    setup.harmonyRows.push_back({0, setup.cellLength, rows});
    std::vector<Note> playback;
    const std::vector<Note> notes = Convert(input, setup, &playback);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].tick, 0);
    EXPECT_EQ(notes[0].length, 240);
    ASSERT_EQ(playback.size(), 1u);
    EXPECT_EQ(playback[0].tick, 0);
}

TEST_F(Capture, KeysOutsideTheMapAreDropped)
{
    LiveInput input(timing, 0, 0);
    input.Play({0, 20, 100});
    input.Play({480, 60, 100});
    const std::vector<Note> notes = Convert(input, MakeSetup(0, 0));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].row, 24);
}

TEST_F(Capture, ModulationWheelGivesAVibratoOfItsDepth)
{
    // The wheel held at 100 under a note: the note becomes a vibrato note of depth 100.
    LiveInput input(timing, 0, 0);
    input.Deliver(0, 0xB0, 1, 100);
    input.Play({480, 60, 960});
    std::vector<RynCapturedMessage> items;
    const std::vector<uint8_t> bytes = input.Bytes();
    ASSERT_TRUE(RynReadCapture(bytes.data(), bytes.size(), input.Items(), items));
    CKepEventState state;
    auto track = std::make_unique<CRynMusicTrack>();
    CRynCaptureConverter(timing, MakeSetup(0, 0)).Convert(items, state, *track, nullptr);
    CRynMelodySegment cell;
    cell.SetLength(4 * kBar, kResolution);
    CRynRecordTake take;
    take.AddCapture(std::move(track));
    CRynSegmentEvent range;
    range.MakeNoteRange(36, 96);
    const auto recorded = take.BuildSegment(cell, false, range.GetKernel(), false);
    ASSERT_EQ(recorded->GetCount(), 1);
    EXPECT_EQ(recorded->GetEvent(0)->GetType(), RYN_SEG_VIBRATO_NOTE);
    EXPECT_EQ(RynGetValue(*recorded->GetEvent(0), RYN_ATTR_DYN_DEPTH), 100);
}

TEST(CaptureData, CountsThatDoNotFitTheDataAreRefused)
{
    const uint32_t words[4] = {10, 0x403C90, 20, 0x3C80};
    std::vector<RynCapturedMessage> items;
    EXPECT_TRUE(RynReadCapture(words, sizeof words, 2, items));
    EXPECT_EQ(items.size(), 2u);
    EXPECT_FALSE(RynReadCapture(words, sizeof words, 3, items));
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(RynReadCapture(words, 15, 2, items));
    EXPECT_FALSE(RynReadCapture(nullptr, 0, 1, items));
    EXPECT_FALSE(RynReadCapture(words, sizeof words, 0x80000000u, items));
    EXPECT_TRUE(RynReadCapture(nullptr, 0, 0, items));
}

TEST(RecordTiming, PositionsAndTicksConvertBothWays)
{
    const CRynRecordTiming timing(SectionMap(), kUsPerQuarter, kBar);
    struct Case {
        RynRecordPosition position;
        int32_t tick;
    } cases[] = {
        {{-1, 0}, -kBar}, {{-1, 1440}, -480}, {{-2, 0}, -2 * kBar}, {{0, 0}, 0},
        {{3, 100}, 3 * kBar + 100}, {{8, 0}, 8 * kBar}, {{9, 5}, 9 * kBar + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        EXPECT_EQ(timing.PositionToTick(c.position), c.tick);
        const RynRecordPosition back = timing.TickToPosition(c.tick);
        EXPECT_EQ(back.bar, c.position.bar);
        EXPECT_EQ(back.tick, c.position.tick);
    }
    EXPECT_EQ(timing.TickToMs(-480), -500);
    EXPECT_EQ(timing.MsToTick(-500), -480);
    EXPECT_EQ(timing.TickToMs(8 * kBar + 480), 16000 + 500);
    EXPECT_EQ(timing.MsToTick(16500), 8 * kBar + 480);
}

TEST(RecordTake, OverdubKeepsEveryPassAndClearDropsOnlyUnstored)
{
    CRynSegmentEvent range;
    const CKepEventKernel* setting = range.MakeNoteRange(36, 96);
    CRynMelodySegment cell;
    cell.SetLength(4 * kBar, kResolution);
    CRynSegmentEvent old;
    cell.Insert(0, old.MakeNote(100, 48, 80), false);

    auto pass = [](int32_t tick, uint8_t row) {
        auto track = std::make_unique<CRynMusicTrack>();
        CRynMusicEvent note;
        track->Insert(tick, note.SetNote(row, 90, 240), false);
        return track;
    };
    CRynRecordTake take;
    take.AddCapture(pass(0, 24));
    take.AddCapture(pass(kBar, 26));
    take.AddCapture(std::make_unique<CRynMusicTrack>()); // an empty pass adds nothing
    EXPECT_EQ(take.GetCaptureCount(), 2);

    auto withOld = take.BuildSegment(cell, true, setting);
    ASSERT_NE(withOld, nullptr);
    EXPECT_EQ(withOld->GetCount(), 3);
    auto capturesOnly = take.BuildSegment(cell, false, setting);
    ASSERT_EQ(capturesOnly->GetCount(), 2);
    EXPECT_EQ(capturesOnly->GetTime(1), kBar);

    take.StoreAll();
    take.AddCapture(pass(2 * kBar, 28));
    take.ClearUnstored();
    EXPECT_EQ(take.GetCaptureCount(), 2);
    EXPECT_TRUE(take.HasStored());
    EXPECT_FALSE(take.HasUnstored());
}

TEST(ThruRouter, MapsKeysOnTheThruChannelAndEndsWhatItStruck)
{
    MidiThruRouter thru;
    RecordingMidiOutput output;
    const uint8_t on[3] = {0x91, 60, 100}, off[3] = {0x81, 60, 0}, bad[2] = {0x90, 60}, bend[3] = {0xE0, 0, 64};
    EXPECT_FALSE(thru.Route(on, 3, output)); // off until a channel is set
    uint8_t map[128];
    for (int k = 0; k < 128; ++k)
        map[k] = 128;
    map[60] = 67;
    thru.SetMode(9, 0, map);
    EXPECT_TRUE(thru.Route(on, 3, output));
    map[60] = 72; // the map changes while the key is held
    thru.SetMode(9, 0, map);
    EXPECT_TRUE(thru.Route(off, 3, output));
    EXPECT_FALSE(thru.Route(bad, 2, output));
    EXPECT_TRUE(thru.Route(bend, 3, output));
    const uint8_t unmapped[3] = {0x90, 61, 100};
    EXPECT_FALSE(thru.Route(unmapped, 3, output));
    const auto sent = output.Messages();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{0x99, 67, 100}));
    EXPECT_EQ(sent[1].bytes, (std::vector<uint8_t>{0x89, 67, 0}));
    EXPECT_EQ(sent[2].bytes, (std::vector<uint8_t>{0xE9, 0, 64}));
}

TEST_F(Capture, FittedMelodyNoteEndsWhereTheHarmonyMovesItsKeyToAnotherRow)
{
    // Bar 2 brings a harmony under which key 61 records into the row of 62; key 60 keeps its row.
    RynCaptureSetup setup = MakeSetup(0, 0);
    CKepMidiMap moved = MelodyKeyMap(36);
    moved.SetAt(61, uint8_t(62 - 36));
    setup.harmonyKeys = {{0, MelodyKeyMap(36)}, {2 * kBar, moved}};
    setup.harmonyEnd = 4 * kBar;
    LiveInput input(timing, 0, 0);
    input.Play({kBar, 61, 2 * kBar});     // held across the change: cut there
    input.Play({kBar, 60, 2 * kBar});     // same row after the change: kept whole
    input.Play({2 * kBar + 480, 61, 240}); // struck under the new harmony: its new row
    const std::vector<Note> notes = Convert(input, setup);
    ASSERT_EQ(notes.size(), 3u);
    struct Expected {
        int32_t tick, row, length;
    } expected[] = {{kBar, 24, 2 * kBar}, {kBar, 25, kBar}, {2 * kBar + 480, 26, 240}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.row);
        const auto it = std::find_if(notes.begin(), notes.end(), [&](const Note& n) { return n.row == e.row; });
        ASSERT_NE(it, notes.end());
        EXPECT_EQ(it->tick, e.tick);
        EXPECT_EQ(it->length, e.length);
    }
}

TEST_F(Capture, LoopPlaybackSoundsRhythmRowsInRealPitchesSplitAsTheChangeModeSays)
{
    // A rhythm cell: C major for two bars, then F major; row 0 sounds the chord's root, row 1
    // its third. Key 60 records into row 0, key 62 into row 1.
    CKepMidiMap keys;
    keys.Fill(CKepMidiMap::kUnmapped);
    keys.SetAt(60, 0);
    keys.SetAt(62, 1);
    const auto rows = [](uint8_t root, uint8_t third) {
        CKepMidiMap map;
        map.Fill(CKepMidiMap::kUnmapped);
        map.SetAt(0, root);
        map.SetAt(1, third);
        return map;
    };
    struct Sounded {
        int32_t tick;
        int32_t pitch;
        int32_t length;
        bool operator==(const Sounded&) const = default;
    };
    const struct {
        int mode;
        std::vector<Sounded> expected;
    } cases[] = {
        // Struck and released inside bar 0; held from bar 1 to the middle of bar 3.
        {0, {{0, 64, 480}, {kBar, 60, 2 * kBar + 960}}},
        {1, {{0, 64, 480}, {kBar, 60, kBar}}},
        {2, {{0, 64, 480}, {kBar, 60, kBar}, {2 * kBar, 65, kBar + 960}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        RynCaptureSetup setup = MakeSetup(0, 0);
        setup.keyMap = keys;
        setup.harmonyRows = {{0, 2 * kBar, rows(60, 64)}, {2 * kBar, 4 * kBar, rows(65, 69)}};
        setup.harmonyFollowing = true;
        setup.changeMode = c.mode;
        setup.resolution = kResolution;
        LiveInput input(timing, 0, 0);
        input.Play({0, 62, 480});
        input.Play({kBar, 60, 2 * kBar + 960});
        std::vector<Note> playback;
        // The capture itself keeps row notes, whole.
        const std::vector<Note> notes = Convert(input, setup, &playback);
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[1].length, 2 * kBar + 960);
        std::vector<Sounded> sounded;
        for (const Note& n : playback)
            sounded.push_back({n.tick, n.row, n.length});
        EXPECT_EQ(sounded, c.expected);
    }
}

TEST_F(Capture, RetriggerDropsARestTooShortToMatter)
{
    CKepMidiMap keys;
    keys.Fill(CKepMidiMap::kUnmapped);
    keys.SetAt(60, 0);
    CKepMidiMap c, f;
    c.Fill(CKepMidiMap::kUnmapped);
    f.Fill(CKepMidiMap::kUnmapped);
    c.SetAt(0, 60);
    f.SetAt(0, 65);
    RynCaptureSetup setup = MakeSetup(0, 0);
    setup.keyMap = keys;
    setup.harmonyRows = {{0, 2 * kBar, c}, {2 * kBar, 4 * kBar, f}};
    setup.harmonyFollowing = true;
    setup.changeMode = 2;
    setup.resolution = kResolution;
    LiveInput input(timing, 0, 0);
    input.Play({kBar, 60, kBar + 100}); // 100 ticks past the change: less than a sixteenth
    std::vector<Note> sounded;
    Convert(input, setup, &sounded);
    ASSERT_EQ(sounded.size(), 1u);
    EXPECT_EQ(sounded[0].row, 60);
    EXPECT_EQ(sounded[0].length, kBar);
}

TEST(RecordTake, JoinTonesMakesChordHitsOfTonesStruckTogether)
{
    CRynRhythmSegment cell;
    cell.SetLength(kBar, kResolution);
    auto chord = std::make_unique<CRynMusicTrack>();
    CRynMusicEvent note;
    for (uint8_t tone : {0, 1, 2})
        chord->Insert(0, note.SetNote(tone, 90, 240), false);
    chord->Insert(480, note.SetNote(3, 90, 240), false);
    CRynRecordTake take;
    take.AddCapture(std::move(chord));
    EXPECT_EQ(take.BuildSegment(cell, false, nullptr, false)->GetCount(), 4);
    const auto joined = take.BuildSegment(cell, false, nullptr, true);
    ASSERT_EQ(joined->GetCount(), 2);
    EXPECT_EQ(joined->GetTime(0), 0);
    EXPECT_EQ(joined->GetTime(1), 480);
}

namespace {

// Play positions in a section whose bars change meter (4/4, 4/4, 3/4, 3/4, 4/4): each bar
// starts where its meter puts it, count-in bars before the section and bars after it last a
// bar of the section meter.
TEST(RecordTiming, PositionsFollowTheMetersOfTheBars)
{
    constexpr int32_t kThreeFour = 3 * kResolution;
    CRynRecordTiming timing(SectionMap(), kUsPerQuarter, kBar);
    timing.SetBarStarts({0, kBar, 2 * kBar, 2 * kBar + kThreeFour, 2 * kBar + 2 * kThreeFour,
                         3 * kBar + 2 * kThreeFour});
    struct Case {
        RynRecordPosition position;
        int32_t tick;
    };
    const Case cases[] = {
        {{-1, 0}, -kBar},
        {{1, 10}, kBar + 10},
        {{3, 0}, 2 * kBar + kThreeFour},
        {{3, kThreeFour - 1}, 2 * kBar + 2 * kThreeFour - 1},
        {{4, 0}, 2 * kBar + 2 * kThreeFour},
        {{6, 5}, 4 * kBar + 2 * kThreeFour + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        EXPECT_EQ(timing.PositionToTick(c.position), c.tick);
        const RynRecordPosition back = timing.TickToPosition(c.tick);
        EXPECT_EQ(back.bar, c.position.bar);
        EXPECT_EQ(back.tick, c.position.tick);
    }
}

} // namespace
