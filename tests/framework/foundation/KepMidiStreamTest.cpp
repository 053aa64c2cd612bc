/*
 * Checks how tracks of timed MIDI events are merged into one buffer of 32-bit words for playback.
 * Each event becomes a word with the ticks since the event before it, followed by one or more
 * words for the event itself. A build takes its tracks in a given order, may begin at a later tick
 * with the earlier state restored, and may end at a fixed tick. Events that cannot be streamed are
 * passed over, and bad arguments leave the stream unbuilt and report a fault. The expected words
 * are written out in full, so a change in the layout shows at once.
 */
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiTrack.h"
#include "platform/core/MulDiv.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Words = std::vector<uint32_t>;

// A stream that holds no words may give a null buffer, which is turned into an empty list.
Words StreamWords(const CKepMidiStream& stream)
{
    const uint32_t* words = stream.GetBuffer();
    return words == nullptr ? Words() : Words(words, words + stream.GetBufferSize() / 4);
}

// The bytes of the words in memory order, as the player reads them.
std::vector<uint8_t> BytesOf(const Words& words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(word >> (8 * i)));
    return bytes;
}

// Builds with fixed settings: tempo 1200, volume 0x3FFF, reverb 40, 480 ticks per quarter note and
// user value 77. KEP_NONE as the end means that the stream runs to the last event.
void Build(CKepMidiStream& stream, std::vector<const CKepMidiTrack*> tracks, int32_t start = 0,
           int32_t end = KEP_NONE, bool chase = false)
{
    // An array of track pointers cannot be passed as an array of base pointers, so each pointer is
    // converted into a new array.
    std::vector<const CKepEventArray*> lists(tracks.begin(), tracks.end());
    stream.Build(int(lists.size()), lists.data(), 1200, 0x3FFF, 40, 480, start, end, chase, 77);
}

// Makes a system message from its kind code. Values are written only as far as the kind has them:
// two for 0xF2, one for 0xF1 and none for 0xF8, whose arguments are ignored.
CKepEventKernel SystemRecord(uint32_t type, uint8_t v0, uint8_t v1)
{
    CKepEventKernel record;
    record.SetType(type);
    if (KepEventParamCount(type) > 0)
        record.SetByte(0, v0);
    if (KepEventParamCount(type) > 1)
        record.SetByte(1, v1);
    return record;
}

TEST(KepMidiStreamTest, RecordsAreTheExactWordsOfEachKind)
{
    CKepMidiEvent e;
    CKepMidiTrack track;
    // The track keeps its own copy of the record, which is why the same facade can build the next
    // event.
    track.Insert(0, e.SetNoteOn(2, 60, 100), false);
    track.Insert(1, e.SetProgram(0, 5), false);
    track.Insert(3, e.SetTempo(1200), false);
    track.Insert(6, e.SetGeneralMidi(true), false);
    track.Insert(10, e.SetNull(), false);
    const CKepEventKernel songPosition = SystemRecord(0x100200F2, 0x11, 0x22);
    const CKepEventKernel quarterFrame = SystemRecord(0x100100F1, 0x33, 0);
    const CKepEventKernel clock = SystemRecord(0x100000F8, 0, 0);
    track.Insert(10, &songPosition, false);
    track.Insert(11, &quarterFrame, false);
    track.Insert(11, &clock, false);
    track.Insert(20, e.SetController(15, 7, 127), false);
    track.Insert(20, e.SetStreamTempo(1200, 1000), false);

    CKepMidiStream stream;
    Build(stream, {&track});
    // The first word of each group is the distance to the previous event: ticks 0, 1, 3, 6, 10, 10
    // give 0, 1, 2, 3, 4, 0. Short messages fit one word with the status lowest. A system
    // exclusive message has 0x80000000 plus its length, then its bytes filled up to whole words,
    // and the length leaves out the filling. Tempo has 1 in the top byte above the microseconds,
    // and 2 there marks a null event.
    const Words expected = {
        0,  0x00643C92,                          // note on
        1,  0x000005C0,                          // program
        2,  0x0107A120,                          // tempo
        3,  0x80000006, 0x097F7EF0, 0x0000F701,  // F0 7E 7F 09 01 F7
        4,  0x02000000,                          // null
        0,  0x002211F2,                          // song position
        1,  0x000033F1,                          // quarter frame
        0,  0x000000F8,                          // clock
        9,  0x007F07BF,                          // controller on channel 15
        0,  0x80000008, 0x09027DF0, 0xF7680730,  // F0 7D 02 09 30 07 68 F7
    };
    EXPECT_EQ(StreamWords(stream), expected);
    const std::vector<uint8_t> noteOn(BytesOf({0x00643C92}));
    EXPECT_EQ(noteOn, (std::vector<uint8_t>{0x92, 0x3C, 0x64, 0x00}));
    EXPECT_EQ(BytesOf({0x000005C0}), (std::vector<uint8_t>{0xC0, 0x05, 0x00, 0x00}));
    // The tempo bytes lie lowest first here, the reverse of their order in the tempo event's own
    // data.
    EXPECT_EQ(BytesOf({0x0107A120}), (std::vector<uint8_t>{0x20, 0xA1, 0x07, 0x01}));
    EXPECT_EQ(BytesOf({0x80000006, 0x097F7EF0, 0x0000F701}),
              (std::vector<uint8_t>{0x06, 0, 0, 0x80, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0, 0}));
}

TEST(KepMidiStreamTest, HeaderAndLifecycle)
{
    CKepMidiStream stream;
    EXPECT_TRUE(stream.IsEmpty());
    EXPECT_EQ(stream.GetBufferSize(), 0u);

    CKepMidiEvent e;
    CKepMidiTrack track;
    track.Insert(0, e.SetNoteOn(0, 60, 100), false);
    Build(stream, {&track});
    EXPECT_FALSE(stream.IsEmpty());
    // One word for the ticks and one for the note, four bytes each.
    EXPECT_EQ(stream.GetBufferSize(), 8u);  // one short record
    EXPECT_EQ(stream.GetTicksPerQuarter(), 480);
    EXPECT_EQ(stream.GetTempo(), 1200);
    EXPECT_EQ(stream.GetMasterVolume(), 0x3FFF);
    EXPECT_EQ(stream.GetReverb(), 40);
    EXPECT_EQ(stream.GetUserValue(), 77u);

    stream.SetTempo(900);
    stream.SetMasterVolume(100);
    EXPECT_EQ(stream.GetTempo(), 900);
    EXPECT_EQ(stream.GetMasterVolume(), 100);

    stream.Reset();
    EXPECT_TRUE(stream.IsEmpty());
    EXPECT_EQ(stream.GetBufferSize(), 0u);
    EXPECT_EQ(stream.GetTempo(), 0);
    EXPECT_EQ(stream.GetTicksPerQuarter(), 0);
    EXPECT_EQ(stream.GetUserValue(), 77u);  // kept across a reset

    // Building again starts from a reset.
    Build(stream, {&track});
    Build(stream, {&track});
    // Had the second build appended to the first, the note would be here twice.
    EXPECT_EQ(StreamWords(stream), (Words{0, 0x00643C90}));
}

TEST(KepMidiStreamTest, MergeOrdersByTimeThenLowerTrack)
{
    CKepMidiEvent e;
    CKepMidiTrack first, second;
    first.Insert(0, e.SetNoteOn(0, 60, 100), false);
    first.Insert(480, e.SetNoteOff(0, 60, 0), false);
    second.Insert(0, e.SetProgram(1, 5), false);
    CKepMidiStream stream;
    Build(stream, {&first, &second});
    // At tick 0 both tracks have an event, and the one listed first goes first.
    EXPECT_EQ(StreamWords(stream), (Words{0, 0x00643C90, 0, 0x000005C1, 480, 0x00003C80}));

    // A track's events at one tick stay together; the other track follows at delta 0.
    CKepMidiTrack a, b;
    a.Insert(10, e.SetController(0, 1, 1), false);
    a.Insert(10, e.SetController(0, 2, 2), false);
    a.Insert(20, e.SetController(0, 3, 3), false);
    b.Insert(10, e.SetController(1, 4, 4), false);
    b.Insert(15, e.SetController(1, 5, 5), false);
    b.Insert(20, e.SetController(1, 6, 6), false);
    // The second track is listed first here, so its events lead at ticks 10 and 20. The position
    // in the list decides, not the order in which the tracks were made.
    Build(stream, {&b, &a});
    EXPECT_EQ(StreamWords(stream), (Words{10, 0x000404B1, 0, 0x000101B0, 0, 0x000202B0, 5, 0x000505B1, 5, 0x000606B1,
                                      0, 0x000303B0}));
}

TEST(KepMidiStreamTest, EventsThatCannotBeStreamedAreSkipped)
{
    CKepMidiEvent e;
    CKepMidiTrack texts;
    texts.Insert(0, e.SetText("intro"), false);
    texts.Insert(100, e.SetTrackName("Bass"), false);
    CKepMidiTrack empty;
    CKepMidiStream stream;
    Build(stream, {&texts, &empty});
    // The build succeeded although no event could be sent. Being empty means not built, so it must
    // not be read from the size of the buffer.
    EXPECT_TRUE(stream.IsReady());
    EXPECT_FALSE(stream.IsEmpty());
    EXPECT_EQ(stream.GetBufferSize(), 0u);

    texts.Insert(50, e.SetNoteOn(0, 1, 1), false);
    texts.Insert(200, e.SetNoteOff(0, 1, 0), false);
    Build(stream, {&texts, &empty});
    // The skipped text at tick 100 does not count as the previous event: the note off is 200 - 50
    // = 150 ticks after the note on.
    EXPECT_EQ(StreamWords(stream), (Words{50, 0x00010190, 150, 0x00000180}));
}

TEST(KepMidiStreamTest, ChaseRestoresTheLastStateOfEachKindControllerAndChannel)
{
    CKepMidiEvent e;
    CKepMidiTrack track;
    // The later tempo at 400 and volume at 480 replace the ones set here, while the pan value has
    // no successor and is kept.
    track.Insert(0, e.SetController(0, 7, 100), false);
    track.Insert(0, e.SetController(0, 10, 20), false);
    track.Insert(0, e.SetTempo(1000), false);
    // This note is over before the start tick and must not sound again.
    track.Insert(100, e.SetNoteOn(0, 50, 90), false);
    track.Insert(200, e.SetNoteOff(0, 50, 0), false);
    track.Insert(250, e.SetController(0, 123, 0), false);
    track.Insert(300, e.SetProgram(1, 9), false);
    track.Insert(400, e.SetTempo(1200), false);
    track.Insert(480, e.SetController(0, 7, 90), false);
    track.Insert(500, e.SetProgram(0, 5), false);
    track.Insert(960, e.SetNoteOn(0, 60, 100), false);

    CKepMidiStream stream;
    // Starts at tick 960 with chasing on. The restored events all have delta 0, and so has the
    // note at 960, because time is counted from the start.
    Build(stream, {&track}, 960, KEP_NONE, true);
    // The channel-less state first, then channel 0, then channel 1. Each controller keeps its
    // own last value where it first appeared (volume 90, then pan 20); all notes off is a
    // command, not a state, and is not sent again.
    EXPECT_EQ(StreamWords(stream), (Words{0, 0x0107A120, 0, 0x005A07B0, 0, 0x00140AB0, 0, 0x000005C0, 0, 0x000009C1,
                                          0, 0x00643C90}));

    Build(stream, {&track}, 960, KEP_NONE, false);
    // Without chasing, the events before the start are simply left out.
    EXPECT_EQ(StreamWords(stream), (Words{0, 0x00643C90}));
}

TEST(KepMidiStreamTest, EndSilencesNoteOnsThereAndPadsTheStream)
{
    CKepMidiEvent e;
    CKepMidiTrack track;
    track.Insert(1440, e.SetNoteOff(0, 60, 0), false);
    track.Insert(1920, e.SetNoteOff(0, 62, 0), false);
    // A note starting exactly at the end would have no time to sound and nothing to stop it. The
    // note off at the same tick is kept, so that a sounding note does not hang.
    track.Insert(1920, e.SetNoteOn(0, 64, 100), false);
    track.Insert(2400, e.SetNoteOn(0, 65, 100), false);
    CKepMidiStream stream;
    Build(stream, {&track}, 0, 1920);
    // The deltas add up to 1440 + 480 + 0 = 1920, the end tick. The closing null event carries
    // that length, and the note at 2400 lies beyond it.
    EXPECT_EQ(StreamWords(stream), (Words{1440, 0x00003C80, 480, 0x00003E80, 0, 0x02000000}));

    CKepMidiTrack shorter;
    shorter.Insert(1440, e.SetNoteOff(0, 60, 0), false);
    Build(stream, {&shorter}, 0, 1920);
    // The last real event is at 1440, so the null event waits another 480 ticks to give the stream
    // its full length.
    EXPECT_EQ(StreamWords(stream), (Words{1440, 0x00003C80, 480, 0x02000000}));

    // Deltas count from the start tick.
    Build(stream, {&shorter}, 1000, 1920);
    // 1440 - 1000 = 440 ticks to the note off, then 480 to the end.
    EXPECT_EQ(StreamWords(stream), (Words{440, 0x00003C80, 480, 0x02000000}));
    CKepMidiTrack empty;
    Build(stream, {&empty}, 100, 500);
    // Even a track with no events gives a stream of the right length, 500 - 100 = 400 ticks.
    EXPECT_EQ(StreamWords(stream), (Words{400, 0x02000000}));
}

TEST(KepMidiStreamTest, BuildFromTracksTakesAContiguousArray)
{
    CKepMidiEvent e;
    std::vector<CKepMidiTrack> tracks(3);
    // The last track is filled first, yet track 0 comes out ahead at the shared tick 5. The empty
    // track between them adds nothing.
    tracks[2].Insert(5, e.SetNoteOn(2, 1, 1), false);
    tracks[0].Insert(5, e.SetNoteOn(0, 1, 1), false);
    CKepMidiStream stream;
    stream.BuildFromTracks(3, tracks.data(), 600, 1, 2, 96, 0, KEP_NONE, false, 9);
    EXPECT_EQ(StreamWords(stream), (Words{5, 0x00010190, 0, 0x00010192}));
    EXPECT_EQ(stream.GetUserValue(), 9u);

    CKepMidiStream untouched;
    // With no tracks the call returns with the stream unbuilt, and the null pointer is not read.
    untouched.BuildFromTracks(0, nullptr, 600, 1, 2, 96, 0, KEP_NONE, false, 9);
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST(KepMidiStreamTest, InternalFaults)
{
    AssertCapture capture;
    CKepMidiEvent e;
    CKepMidiTrack track;
    track.Insert(0, e.SetNoteOn(0, 1, 1), false);
    const CKepEventArray* lists[] = {&track};
    CKepMidiStream stream;

    // Reading the buffer before a build is a fault in itself, the first of the five counted below.
    EXPECT_EQ(stream.GetBuffer(), nullptr);  // not ready
    // The four calls break one precondition each: at least one list, a list array that is not
    // null, a start that is not negative, and an end later than the start.
    stream.Build(0, lists, 1200, 0, 0, 480, 0, KEP_NONE, false, 0);
    stream.Build(1, nullptr, 1200, 0, 0, 480, 0, KEP_NONE, false, 0);
    stream.Build(1, lists, 1200, 0, 0, 480, -1, KEP_NONE, false, 0);
    stream.Build(1, lists, 1200, 0, 0, 480, 100, 100, false, 0);
    EXPECT_FALSE(stream.IsReady());
    ASSERT_EQ(capture.Count(), 5u);
    EXPECT_EQ(capture.Faults()[0], "A1@1151013");
    EXPECT_EQ(capture.Faults()[1], "A165@1151018");
    capture.Clear();

    EXPECT_FALSE(stream.AddEvent(0, e.SetText("no")));
    EXPECT_FALSE(stream.AddEvent(0, nullptr));
    const uint8_t twoBytes[] = {1, 2};
    // The kind can be streamed, but a tempo needs three data bytes to fill its word.
    EXPECT_FALSE(stream.AddEvent(0, e.SetMeta(0x51, 2, twoBytes)));
    // The event is checked before its delta is written. A delta left without its event would shift
    // the meaning of the words after it.
    EXPECT_EQ(stream.GetBufferSize(), 0u);  // nothing half-written
    ASSERT_EQ(capture.Count(), 3u);
    EXPECT_EQ(capture.Faults()[0], "A1@1141001");
    EXPECT_EQ(capture.Faults()[2], "A3@1141001");
    capture.Clear();

    // An event before the start tick of 0 would need a negative delta.
    CKepMidiTrack early;
    early.Insert(-10, e.SetNoteOn(0, 1, 1), false);
    const CKepEventArray* earlyList[] = {&early};
    stream.Build(1, earlyList, 1200, 0, 0, 480, 0, KEP_NONE, false, 0);
    // The delta is held at 0 and the note is still sent, so the fault costs the timing of the
    // event but not the event.
    EXPECT_EQ(StreamWords(stream), (Words{0, 0x00010190}));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Faults()[0], "A3@1151021");
}

} // namespace
