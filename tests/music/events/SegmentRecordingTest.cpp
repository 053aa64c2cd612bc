/*
 * Checks how raw notes and controller changes recorded on a track turn into melody, drum and
 * rhythm segment events. A test fills a CRynMusicTrack through the Record helpers, sets the
 * segment's length and resolution, calls FromRecording with the range or kit it needs, then
 * compares text, kinds or fields. FitKit and MergeHits are also tried on events added directly.
 * Expected texts hold hexadecimal numbers, so 780 is 1920 ticks and F0 is 240.
 */
#include "framework/foundation/KepEventState.h"
#include "music/events/RynDrumSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/theory/RynDrumKitIndex.h"
#include "music/theory/RynMusicTrack.h"

#include "AssertCapture.h"
#include "SegmentFixtures.h"

#include <gtest/gtest.h>

using namespace segtest;

namespace {

// Kinds as they stand on the recorded track. Conversion replaces them with segment kinds such as
// 0x32150001, so the two sets must not be mixed in expectations.
constexpr uint32_t kRecordedNote = 0x20120900;
constexpr uint32_t kSustainPedal = 0x20010B40;
constexpr uint32_t kModulation = 0x20010B01;
constexpr uint32_t kPitchBend = 0x20010E00;

// The key is not a pitch: a melody adds it to its lowest pitch, a drum segment takes it as a kit
// row and a rhythm segment as a chord tone. Key and velocity are cut to one byte, so keep both
// within 0 to 255.
void RecordNote(CRynMusicTrack& track, int32_t tick, int32_t duration, int key, int velocity) {
    CKepEventKernel note;
    note.SetType(kRecordedNote);
    note.SetInt(0, duration);
    note.SetByte(1, uint8_t(key));
    note.SetByte(2, uint8_t(velocity));
    track.Insert(tick, &note, false);
}

// The value is stored signed, which lets a pitch bend go below zero.
void RecordController(CRynMusicTrack& track, uint32_t kind, int32_t tick, int32_t value) {
    CKepEventKernel controller;
    controller.SetType(kind);
    controller.SetLong(0, value);
    track.Insert(tick, &controller, false);
}

// Returns a copy, since e ends with the function.
CKepEventKernel NoteRange(int lowest, int highest) {
    CRynSegmentEvent e;
    return *e.MakeNoteRange(lowest, highest);
}

// The order of the drums sets the row numbers: with {36, 38, 42, 46}, row 2 is drum 42.
CKepEventKernel Kit(std::vector<uint8_t> drums) {
    CRynSegmentEvent e;
    return *e.MakeDrumKit(int32_t(drums.size()), drums.data());
}

std::vector<uint32_t> Kinds(const CRynSegment& segment) {
    std::vector<uint32_t> kinds;
    for (int i = 0; i < segment.GetCount(); ++i)
        kinds.push_back(segment.GetTypeAt(i));
    return kinds;
}

// Key 12 over a lowest pitch of 48 gives 60, written 3C. The end of the segment is exclusive, so a
// note at tick 1920 is left out of a length of 1920.
TEST(Recording, MelodyKeysCountFromTheLowestPitchOfThePart) {
    CRynMusicTrack track;
    RecordNote(track, 0, 240, 12, 90);
    RecordNote(track, 1920, 240, 0, 90);  // past the segment
    CRynMelodySegment melody;
    melody.SetLength(1920, 480);
    const CKepEventKernel range = NoteRange(48, 84);
    melody.FromRecording(track, &range);
    ASSERT_EQ(melody.GetCount(), 1);
    EXPECT_EQ(TextOf(melody), "780,0|0,34120001,F0,3C,5A");

    // Capturing starts after the valid call, so the single assertion counted comes from passing a
    // kit where a melody expects a note range.
    AssertCapture capture;
    const CKepEventKernel kit = Kit({36});
    melody.FromRecording(track, &kit);
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(Recording, DrumKeysAreKitRows) {
    CRynMusicTrack track;
    RecordNote(track, 0, 60, 2, 100);
    RecordNote(track, 60, 60, 9, 100);  // no such row
    CRynDrumSegment drums;
    drums.SetLength(1920, 480);
    const CKepEventKernel kit = Kit({36, 38, 42, 46});
    drums.FromRecording(track, &kit);
    EXPECT_EQ(TextOf(drums), "780,0|0,35120001,3C,2A,64");
}

// Drum 49 is not in the kit. With true its beat moves to a kit drum, with false it is removed;
// both return the ticks touched, 0 to 60. Drum 36 has a row and stays.
TEST(Recording, FitKitMapsForeignDrumsOntoRows) {
    CRynDrumSegment drums;
    drums.SetLength(1920, 480);
    Add(drums, 0, Beat(60, 49));
    Add(drums, 240, Beat(60, 36));
    CRynDrumSegment removed;
    removed.SetLength(1920, 480);
    // Must be filled before FitKit changes drums, or no foreign beat would be left to remove.
    removed.FillFrom(&drums, true);
    const CKepEventKernel kitRecord = Kit({36, 38, 42, 46});
    CRynDrumKitIndex kit;
    kit.Build(&kitRecord, nullptr);
    // The second call below finds nothing left to fit and returns KepNoneRange.
    EXPECT_EQ(drums.FitKit(&kit, true), (KepRange{0, 60}));
    EXPECT_EQ(drums.GetEvent(0)->GetByte(1), 38);
    EXPECT_EQ(drums.FitKit(&kit, true), KepNoneRange);
    EXPECT_EQ(removed.FitKit(&kit, false), (KepRange{0, 60}));
    EXPECT_EQ(Ticks(removed), (std::vector<int32_t>{240}));
}

TEST(Recording, RhythmNotesBecomeHitsAndMergeIntoChords) {
    CRynMusicTrack track;
    RecordNote(track, 0, 240, 0, 60);
    RecordNote(track, 0, 240, 1, 80);
    RecordNote(track, 0, 240, 2, 100);
    RecordNote(track, 480, 240, 0, 100);
    RecordNote(track, 480, 240, 1, 100);
    RecordNote(track, 480, 240, 3, 100);
    CRynRhythmSegment rhythm;
    rhythm.SetLength(1920, 480);
    rhythm.FromRecording(track, nullptr);
    EXPECT_EQ(rhythm.GetCount(), 6);
    // At tick 0 the velocities 60, 80 and 100 average 80, written 50. The depth 127 * 40 / 160 is
    // 31.75, which MulDiv rounds to 32, written 20.
    rhythm.MergeHits();
    // One hit over tones 0-2, velocity 80, Equalize High, depth MulDiv(127, 40, 160).
    // The tone-3 hit stays; the merged hit follows the events already at its tick.
    EXPECT_EQ(TextOf(rhythm), "780,0|0,32150001,F0,0,2,50,1,20|1E0,32150001,F0,3,3,64,0,0|1E0,32150001,F0,0,1,64,0,0");
}

// A vibrato chord between two plain hits gives the merged chord its kind and its last two values,
// 3 and 40 (28 in hexadecimal), while the tones widen to 0-2.
TEST(Recording, MergeKeepsASpecialHitsValues) {
    CRynRhythmSegment rhythm;
    rhythm.SetLength(1920, 480);
    CRynSegmentEvent e;
    Add(rhythm, 0, Hit(240, 0, 0, 90));
    Add(rhythm, 0, *e.MakeVibratoChord(240, 1, 1, 90, 0, 0, 3, 40));
    Add(rhythm, 0, Hit(240, 2, 2, 90));
    rhythm.MergeHits();
    EXPECT_EQ(TextOf(rhythm), "780,0|0,32170004,F0,0,2,5A,0,0,3,28");
}

TEST(Expression, PlainRecordingStaysPlain) {
    CRynMusicTrack track;
    RecordNote(track, 0, 480, 0, 90);
    CRynRhythmSegment rhythm;
    rhythm.SetLength(1920, 480);
    rhythm.FromRecording(track, nullptr);
    EXPECT_EQ(Kinds(rhythm), (std::vector<uint32_t>{0x32150001}));
}

// The notes go in before the controllers, so the outcome rests on ticks, not on insertion order.
// The first hit sounds from 100 to 500.
TEST(Expression, PedalTurnsHitsIntoSustainChords) {
    CRynMusicTrack track;
    RecordNote(track, 100, 400, 0, 90);
    RecordNote(track, 1000, 400, 0, 90);
    RecordController(track, kSustainPedal, 200, 1);   // down while the first hit sounds: press at its start
    RecordController(track, kSustainPedal, 300, 0);   // a release never touches a sustain chord
    RecordController(track, kSustainPedal, 400, 1);   // pressed again: now at its end
    RecordController(track, kSustainPedal, 450, 0);
    RecordController(track, kSustainPedal, 900, 1);   // down before the second hit starts
    CRynRhythmSegment rhythm;
    rhythm.SetLength(1920, 480);
    rhythm.FromRecording(track, nullptr);
    EXPECT_EQ(Kinds(rhythm), (std::vector<uint32_t>{0x32160007, 0x32160007}));
    EXPECT_EQ(rhythm.GetEvent(0)->GetWord(6), 2);  // press at the end
    EXPECT_EQ(rhythm.GetEvent(1)->GetWord(6), 0);  // press at the start
}

TEST(Expression, BendAndModulationNeedLongEnoughHits) {
    struct Case {
        uint32_t controller;
        int32_t value;
        int32_t duration;
        uint32_t expected;
    };
    const Case cases[] = {
        {kPitchBend, -500, 480, 0x32970005},
        {kPitchBend, -400, 480, 0x32150001},
        {kPitchBend, -500, 200, 0x32150001},   // shorter than half a quarter
        {kModulation, 1000, 480, 0x32170004},
        {kModulation, 800, 480, 0x32150001},
        {kModulation, 1000, 50, 0x32150001},   // shorter than an eighth of a quarter
    };
    for (const Case& c : cases) {
        CRynMusicTrack track;
        // Set at tick 10, before the note starts at 100, so the value is already in force when the
        // hit begins. With 480 ticks to a quarter, the length limits are 240 for a bend and 60 for
        // modulation.
        RecordController(track, c.controller, 10, c.value);
        RecordNote(track, 100, c.duration, 0, 90);
        CRynRhythmSegment rhythm;
        rhythm.SetLength(1920, 480);
        rhythm.FromRecording(track, nullptr);
        EXPECT_EQ(Kinds(rhythm), (std::vector<uint32_t>{c.expected})) << c.controller << " " << c.value;
        if (c.expected == 0x32170004) {
            EXPECT_EQ(rhythm.GetEvent(0)->GetWord(6), 0);  // Flat
            EXPECT_EQ(rhythm.GetEvent(0)->GetByte(7), 7);  // 1000 >> 7
        }
    }
}

TEST(Expression, BendPointCountFollowsTheLength) {
    struct Case {
        int32_t duration;
        int32_t points;
    };
    // One point per 120 ticks gives 16 for 1920. The same step would give 2 for 240 and 64 for
    // 7680, but 3 and 48 are expected, so the count is held at both ends.
    const Case cases[] = {{1920, 16}, {240, 3}, {7680, 48}};
    for (const Case& c : cases) {
        CRynMusicTrack track;
        RecordNote(track, 0, c.duration, 0, 90);
        RecordController(track, kPitchBend, 0, 0);
        RecordController(track, kPitchBend, 10, 2000);
        RecordController(track, kModulation, 10, 2000);
        CRynMelodySegment melody;
        // Long enough to hold the 7680-tick note whole.
        melody.SetLength(7680 * 2, 480);
        const CKepEventKernel range = NoteRange(48, 84);
        melody.FromRecording(track, &range);
        ASSERT_EQ(Kinds(melody), (std::vector<uint32_t>{0x34940006})) << c.duration;  // modulation skips it
        EXPECT_EQ(int32_t(melody.GetEvent(0)->GetDword(4)), c.points);
        // Each point takes two bytes.
        EXPECT_EQ(melody.GetEvent(0)->GetDataSize(), 2 * c.points);
        EXPECT_EQ(melody.GetEvent(0)->GetWord(3), 2);  // the bend range in force
    }
}

}  // namespace
