/*
 * Checks how MIDI tracks are built, merged, given a setup block and queried. Most tests fill a
 * track through Insert or one of the From... calls, render it with ToText and compare the whole
 * string, so order, times and data bytes are checked together. In that text events are separated
 * by a bar, numbers are hexadecimal, and a channel event shows time, type, channel and data bytes.
 * Misuse is checked through AssertCapture, which must be alive before the faulty call because it
 * counts the faults raised meanwhile.
 */
#include "framework/foundation/KepMidiTrack.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepTempoArray.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string TrackText(const CKepEventArray& track)
{
    std::string text;
    track.ToText(text);
    return text;
}

uint32_t Short(uint8_t status, uint8_t data1, uint8_t data2)
{
    // Status sits in the lowest byte and the data bytes above it; data1 and data2 are widened
    // before the shift so it works on unsigned 32-bit values.
    return status | uint32_t(data1) << 8 | uint32_t(data2) << 16;
}

// Input is pairs of delta and message, and the size is given in bytes. From start 100 the deltas
// 10 and 5 give 110 (6E) and 115 (73). The F8 message is dropped, yet its delta of 3 still counts,
// so the last note lands at 100+10+5+3+1 = 119 (77).
TEST(KepMidiTrackTest, FromShortMessagesAccumulatesDeltas)
{
    const uint32_t words[] = {10, Short(0x90, 60, 64), 5, Short(0x80, 60, 0), 3, Short(0xF8, 0, 0),
                              1, Short(0x93, 0xFF, 0xFF)};  // data bytes keep 7 bits
    CKepMidiTrack track;
    track.Insert(0, CKepMidiEvent().SetNull(), false);  // removed first
    EXPECT_EQ(track.FromShortMessages(words, sizeof words, 100, 128), 3);
    EXPECT_EQ(TrackText(track), "6E,10030090,0,3C,40|73,10030080,0,3C,0|77,10030090,3,7F,7F");

    // A channel below 128 replaces the one in each message, so the note sent on channel 3 also
    // comes out on 9; 128 above kept the original channels. The second call also replaces the
    // earlier contents.
    EXPECT_EQ(track.FromShortMessages(words, sizeof words, 0, 9), 3);
    EXPECT_EQ(TrackText(track), "A,10030090,9,3C,40|F,10030080,9,3C,0|13,10030090,9,7F,7F");

    EXPECT_EQ(track.FromShortMessages(words, 4, 0, 128), 0);  // fewer than two words
    EXPECT_TRUE(track.IsEmpty());
    EXPECT_EQ(track.FromShortMessages(words, 12, 0, 128), 1);  // a trailing half pair is ignored

    // Times wrap as 32-bit words instead of overflowing.
    const uint32_t far[] = {0x7FFFFFFF, Short(0x90, 1, 1), 2, Short(0x80, 1, 0)};
    // Start 1 plus 0x7FFFFFFF gives 0x80000000, and the next delta of 2 continues from there.
    EXPECT_EQ(track.FromShortMessages(far, sizeof far, 1, 128), 2);
    EXPECT_EQ(TrackText(track), "80000000,10030090,0,1,1|80000002,10030080,0,1,0");
}

// Here the words are messages only, without deltas, so both kept events share tick 480 (1E0) and
// stay in input order. FE is left out of the track and of the returned count. A program change
// carries one data byte, a pitch bend two.
TEST(KepMidiTrackTest, FromMessagesAtPlacesAllAtOneTick)
{
    const uint32_t messages[] = {Short(0xC1, 5, 0), Short(0xFE, 0, 0), Short(0xE1, 0, 64)};
    CKepMidiTrack track;
    EXPECT_EQ(track.FromMessagesAt(messages, sizeof messages, 480, 128), 2);
    EXPECT_EQ(TrackText(track), "1E0,100200C0,1,5|1E0,100300E0,1,0,40");
}

TEST(KepMidiTrackTest, MergeInterleavesByTimeLowerTrackFirst)
{
    CKepMidiEvent e;
    CKepMidiTrack a, b, c, merged;
    a.Insert(0, e.SetNoteOn(0, 1, 1), false);
    a.Insert(20, e.SetNoteOff(0, 1, 0), false);
    b.Insert(0, e.SetText("b"), false);
    b.Insert(10, e.SetNoteOn(1, 2, 2), false);
    b.Insert(20, e.SetNoteOff(1, 2, 0), false);
    // Must be gone afterwards: Merge replaces the target's contents rather than adding to them.
    merged.Insert(5, e.SetNull(), false);
    const CKepEventArray* tracks[] = {&a, &b, &c};
    EXPECT_EQ(merged.Merge(3, tracks), 5);
    EXPECT_EQ(TrackText(merged), "0,10030090,0,1,1|0,1080FF01,62|A,10030090,1,2,2|14,10030080,0,1,0|14,10030080,1,2,0");

    // The track may be one of its own sources.
    const CKepEventArray* self[] = {&a, &a};
    // Clearing the target before its sources are read would yield 0 here; instead both listings of
    // the track contribute their two events.
    EXPECT_EQ(a.Merge(2, self), 4);
    EXPECT_EQ(TrackText(a), "0,10030090,0,1,1|0,10030090,0,1,1|14,10030080,0,1,0|14,10030080,0,1,0");

    // A zero track count and a null track list are each reported once and return 0.
    AssertCapture capture;
    EXPECT_EQ(merged.Merge(0, tracks), 0);
    EXPECT_EQ(merged.Merge(1, nullptr), 0);
    EXPECT_EQ(capture.Count(), 2u);
}

// The mask 0x0201 selects channels 0 and 9, and everything is placed at tick 100 (64), the time of
// the first event already there. 14-bit values are split into 7-bit halves: 0x1234 becomes high
// 0x24 and low 0x34, and 0x0081 becomes 1 and 1. The 50 shows up as 32 in controller 5B.
TEST(KepMidiTrackTest, InsertSetupPutsEachChannelBlockAheadOfTheTrack)
{
    CKepMidiEvent e;
    CKepMidiTrack track;
    track.Insert(100, e.SetNoteOn(9, 36, 100), false);
    track.InsertSetup(0x3FFF, 0x0201, 0x1234, 0x0081, 50, true);

    // Order matters within this list: controllers 64 and 65 select the parameter that the data
    // entry controllers 6 and 26 then set.
    const std::string reset = "7B,0|2A,0|40,0|5B,0|5D,0|1,0|21,0|8,40|28,0|0,0|20,0|64,0|65,0|6,2|26,0";
    // Builds the expected text for one channel: the reset list, a centred pitch bend, then pan and
    // the values passed in. Only the pan differs between the channels.
    auto block = [&](int channel, const char* pan) {
        std::string text;
        const std::string head = "64,100300B0," + std::to_string(channel) + ",";
        size_t from = 0;
        // Cuts the list at each bar; the last item has no bar after it, so the loop ends through
        // the break.
        while (from <= reset.size()) {
            const size_t bar = reset.find('|', from);
            const std::string item = reset.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
            text += head + item + "|";
            if (bar == std::string::npos)
                break;
            from = bar + 1;
        }
        text += "64,100300E0," + std::to_string(channel) + ",0,40|";
        text += head + "A," + pan + "|";
        text += head + "5B,32|";
        text += head + "2B,1|" + head + "B,1|";
        text += head + "27,34|" + head + "7,24|";
        return text;
    };
    // The system exclusive message with the 0x3FFF level (7F7F) comes first, then the block of
    // channel 9 before that of channel 0, and the original note last.
    const std::string expected
        = "64,108000F0,7F7F04017F7FF7|" + block(9, "5F") + block(0, "1F") + "64,10030090,9,24,64";
    EXPECT_EQ(TrackText(track), expected);
}

TEST(KepMidiTrackTest, InsertSetupLeavesOutWhatIsUnchanged)
{
    CKepMidiTrack empty;
    // 0x4000, one above the largest 14-bit value, and 128, one above the largest 7-bit value, mean
    // "leave unchanged". With no channel in the mask either, nothing is inserted.
    empty.InsertSetup(0x4000, 0, 0x4000, 0x4000, 128, false);
    EXPECT_TRUE(empty.IsEmpty());

    CKepMidiTrack track;
    track.InsertSetup(0x4000, 0x0004, 0x4000, 0x4000, 128, false);
    // 15 reset controllers, one bend and one pan make 17, so the pan is event 16. An empty track
    // has no first event to take a time from, and the block goes to tick 0.
    ASSERT_EQ(track.GetCount(), 17);  // reset list, bend and pan only
    EXPECT_EQ(track.GetTime(0), 0);
    std::string text;
    track.GetEvent(16)->ToText(text);
    EXPECT_EQ(text, "100300B0,2,A,40");  // centred without spread

    // One step past the "unchanged" marker is already a fault, as 0x4001 shows. Each call breaks
    // just one argument, reports once and inserts nothing.
    AssertCapture capture;
    CKepMidiTrack faulty;
    faulty.InsertSetup(0x4000, 1, 0x4001, 0x4000, 128, false);
    faulty.InsertSetup(0x4000, 1, 0x4000, 0x4000, 200, false);
    faulty.InsertSetup(0x4001, 1, 0x4000, 0x4000, 128, false);
    EXPECT_EQ(capture.Count(), 3u);
    EXPECT_TRUE(faulty.IsEmpty());
}

TEST(KepMidiTrackTest, QueriesOverTheEvents)
{
    CKepMidiEvent e;
    CKepMidiTrack track;
    EXPECT_EQ(track.GetLastFileTime(), 0);
    // Filled beforehand to show that GetChannels empties the list even when the track has no
    // events.
    std::vector<uint8_t> channels{1, 2};
    track.GetChannels(channels);
    EXPECT_TRUE(channels.empty());

    const uint8_t port[] = {0};
    track.Insert(0, e.SetMeta(0x21, 1, port), false);
    track.Insert(0, e.SetNoteOn(3, 60, 100), false);
    track.Insert(10, e.SetNoteOff(3, 60, 0), false);
    track.Insert(10, e.SetController(1, 7, 100), false);
    track.GetChannels(channels);
    EXPECT_EQ(channels, (std::vector<uint8_t>{1, 3}));  // the port meta event does not count
    track.Insert(30, e.SetNull(), false);  // not a file kind
    EXPECT_EQ(track.GetLastFileTime(), 10);
    EXPECT_EQ(track.CountNoteOns(), 1);
    EXPECT_EQ(track.CountOtherEvents(), 3);

    // A tempo of 1000 is stored as 0x0927C0 = 600000 microseconds per quarter, that is 100.0 beats
    // per minute, so the unit is tenths of a beat.
    track.Insert(20, e.SetTempo(1000), false);
    track.GetChannels(channels);
    EXPECT_EQ(channels, (std::vector<uint8_t>{128, 1, 3}));

    CKepMidiTrack copy;
    copy.Insert(0, e.SetNull(), false);
    track.CopyChannel(copy, 3);
    EXPECT_EQ(TrackText(copy), "0,10030090,3,3C,64|A,10030080,3,3C,0");
    // Asking for channel 128 copies the events that have no channel, the port event and the null
    // event included.
    track.CopyChannel(copy, 128);
    EXPECT_EQ(TrackText(copy), "0,1080FF21,00|14,1080FF51,0927C0|1E,10000000");
    // Source and target are the same object, so the track is reduced to its channel 1 event.
    track.CopyChannel(track, 1);
    EXPECT_EQ(TrackText(track), "A,100300B0,1,7,64");
}

// Tempo 1500 is 150 beats per minute, or 60000000 / 150 = 400000 microseconds per quarter. The map
// ends with three points: the initial one and one for each tempo event, while the note at 240 adds
// none.
TEST(KepMidiTrackTest, CollectTemposFeedsTheTempoMap)
{
    CKepMidiEvent e;
    CKepMidiTrack track;
    track.Insert(480, e.SetTempo(1500), false);
    track.Insert(240, e.SetNoteOn(0, 1, 1), false);
    const uint8_t odd[] = {1, 2};
    track.Insert(960, e.SetMeta(0x51, 2, odd), false);
    CKepTempoArray map;
    map.Init(480, 500000);
    track.CollectTempos(map);
    ASSERT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.GetPoint(1).tick, 480);
    EXPECT_EQ(map.GetPoint(1).usPerQuarter, 400000);
    EXPECT_EQ(map.GetPoint(2).usPerQuarter, 500000);  // a malformed tempo reads as the default
}

} // namespace
