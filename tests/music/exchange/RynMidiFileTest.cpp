/*
 * Checks reading and writing of Standard MIDI files on byte strings built by hand, without a file
 * on disk. Small helpers compose header and track chunks; two more pass them through a new
 * CRynMidiFile, where Read has to succeed before ReadTracks, and Build comes before Write. Decoded
 * tracks are compared by the text form of their events, written files by their bytes or by
 * decoding them again. The cases run from refused headers through event decoding and writing to a
 * round trip.
 */
#include "music/exchange/RynMidiFile.h"

#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "platform/core/MulDiv.h"
#include "platform/shell/MemoryFile.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Takes ints so that values above 127 can stand in the braces without a narrowing error. The cast
// keeps the low eight bits, so a high part may come unmasked: 0xE728 >> 8 gives 0xE7.
std::string FileBytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes += char(uint8_t(v));
    return bytes;
}

// The chunk takes 14 bytes: id, length 6 and three 16-bit words, high byte first. The first track
// chunk thus begins at offset 14, the 0x0000000e in the error messages.
std::string Header(int format, int tracks, int division)
{
    return FileBytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, format >> 8, format & 0xFF, tracks >> 8, tracks & 0xFF,
                  division >> 8, division & 0xFF});
}

// The length written is the true one, high byte first, so a body of 4 bytes makes a chunk of 12. A
// case that needs a false length spells its chunk out by hand.
std::string Track(const std::string& body)
{
    const size_t n = body.size();
    return FileBytes({'M', 'T', 'r', 'k', int(n >> 24), int((n >> 16) & 0xFF), int((n >> 8) & 0xFF), int(n & 0xFF)})
           + body;
}

// Events are joined by '|' and begin with the tick in hexadecimal: 0,10030090,1,3C,64 is a note on
// at tick 0, channel 1, pitch 60, velocity 100.
std::string TextOf(const CKepEventArray& events)
{
    std::string text;
    events.ToText(text);
    return text;
}

// Reads a file and decodes its tracks; the error text when it cannot be read.
struct Decoded {
    bool read = false;
    std::string error;
    // What ReadTracks returned: the end tick, or KEP_NONE when a track could not be decoded. It
    // stays 0 when Read has already failed.
    int32_t end = 0;
    std::vector<CKepMidiTrack> tracks;
    int32_t division = 0;
};

Decoded Decode(const std::string& bytes)
{
    Decoded result;
    CMemoryFile file(bytes);
    CRynMidiFile midi;
    result.read = midi.Read(file, result.error);
    if (!result.read)
        return result;
    result.division = midi.GetDivision();
    // At least one track is made, so that tracks[0] exists even when the file holds no track
    // chunk.
    result.tracks.resize(size_t(std::max(1, midi.CountTrackChunks())));
    result.end = midi.ReadTracks(int(result.tracks.size()), result.tracks.data(), 4256, false, nullptr, nullptr);
    return result;
}

// With KEP_NONE as endTick the file ends with its last event. A failed Write is reported here, but
// the bytes are returned all the same and the caller's comparison still runs.
std::string Encode(std::vector<const CKepEventArray*> tracks, int16_t format, int32_t division, int32_t endTick)
{
    CRynMidiFile midi;
    midi.Build(int(tracks.size()), tracks.data(), format, division, endTick);
    CMemoryFile out;
    EXPECT_TRUE(midi.Write(out));
    return out.Bytes();
}

} // namespace

TEST(RynMidiFileRead, RefusesBadHeadersAndTrackConfigurationsWithTheirMessages)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    const std::string notMidi = "It  is not a midi file or has an invalid midi file header.";
    const std::string configuration = "It has an unknown or invalid midi file track configuration.";
    const std::string tinyTrack = Track(FileBytes({0, 0xFF, 0x2F, 0}));
    // The header is judged before the chunks: "no tracks" has no chunk at all and still gets the
    // configuration message. Chunks are numbered from 1, and offset 0x1a is the 14 bytes of the
    // header plus 12 of the first track. A length of 0xFFFFFFFF would wrap or turn negative in
    // 32-bit arithmetic, yet has to count as too long. 0xE801 gives 24 ticks a second, just 12 for
    // a quarter of half a second.
    const Case cases[] = {
        {"empty file", "", notMidi},
        {"header of 8 bytes", FileBytes({'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0, 96, 0, 0}) + tinyTrack, notMidi},
        {"lower-case id", FileBytes({'m', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}) + tinyTrack, notMidi},
        {"format 0 with two tracks", Header(0, 2, 96) + tinyTrack + tinyTrack, configuration},
        {"format 3", Header(3, 1, 96) + tinyTrack, configuration},
        {"no tracks", Header(1, 0, 96), configuration},
        {"division 0", Header(0, 1, 0) + tinyTrack, notMidi},
        {"division 23", Header(0, 1, 23) + tinyTrack, notMidi},
        {"header only", Header(0, 1, 96), "EOF in chunk header in midi file chunk #1 (chunk offset 0x0000000e)."},
        {"chunk longer than the file", Header(1, 2, 96) + tinyTrack + FileBytes({'M', 'T', 'r', 'k', 0, 0, 1, 0, 0}),
         "EOF in chunk data in midi file chunk #2 (chunk offset 0x0000001a)."},
        {"length near 4 GB", Header(0, 1, 96) + FileBytes({'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 0}),
         "EOF in chunk data in midi file chunk #1 (chunk offset 0x0000000e)."},
        {"24 frames of 1 tick", Header(0, 1, 0xE801) + tinyTrack,
         "It counts time in frames at a rate that cannot be converted to ticks per quarter note."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(c.bytes);
        EXPECT_FALSE(d.read);
        EXPECT_EQ(d.error, c.error);
    }
}

TEST(RynMidiFileRead, AcceptsFormatTwoAndChunksOfOtherNames)
{
    const std::string tinyTrack = Track(FileBytes({0, 0xFF, 0x2F, 0}));
    const std::string other = FileBytes({'X', 'y', 'z', 'w', 0, 0, 0, 2, 1, 2});
    // The header announces 3 chunks and the foreign one counts towards them, so reading stops
    // after the second track. The last three bytes are too few for a chunk header and must not be
    // taken for one.
    CMemoryFile file(Header(2, 3, 96) + tinyTrack + other + tinyTrack + FileBytes({1, 2, 3}));
    CRynMidiFile midi;
    std::string error;
    ASSERT_TRUE(midi.Read(file, error)) << error;
    EXPECT_EQ(midi.GetFormat(), 2);
    EXPECT_EQ(midi.GetChunkCount(), 3);
    EXPECT_EQ(midi.CountTrackChunks(), 2);
}

TEST(RynMidiFileRead, TimeCodeDivisionBecomesTicksPerQuarterAtTheFirstTempo)
{
    // 25 frames of 40 ticks: 1000 ticks a second; a quarter of 0.6 s lasts 600 of them.
    const std::string body = FileBytes({0, 0xFF, 0x51, 3, 0x09, 0x27, 0xC0, 0, 0xFF, 0x2F, 0});
    // The high byte of the division is the negative frame rate, 0xE7 = 231 - 256 = -25, the low
    // byte the ticks in a frame, 0x28 = 40. The tempo bytes 09 27 C0 are 600000 microseconds, so
    // the result is 1000 * 0.6 = 600.
    const Decoded d = Decode(Header(0, 1, 0xE728) + Track(body));
    ASSERT_TRUE(d.read) << d.error;
    EXPECT_EQ(d.division, 600);
    // Without a tempo a quarter lasts half a second.
    const Decoded plain = Decode(Header(0, 1, 0xE728) + Track(FileBytes({0, 0xFF, 0x2F, 0})));
    ASSERT_TRUE(plain.read);
    EXPECT_EQ(plain.division, 500);
}

TEST(RynMidiFileRead, DecodesEventsByTheRulesOfTheFormat)
{
    struct Case {
        const char* name;
        std::string body;
        std::string events;  // text form of the decoded track
        int32_t end;
    };
    // The delta 83 60 is 3 * 128 + 96 = 480, or 1E0. Running status outlives a meta event but not
    // an F7 packet. A SysEx split over packets becomes one event at the tick of its first packet:
    // with deltas 0, 1 and 1 it stands at 0 while the track ends at 2. Its text leaves out the
    // leading F0. Outside a SysEx an F7 packet is an escape whose bytes are parsed as messages, so
    // FA F3 05 F8 gives three events at one tick.
    const Case cases[] = {
        {"note on without velocity is a note off",
         FileBytes({0, 0x90, 60, 100, 10, 0x90, 60, 0, 0, 0xFF, 0x2F, 0}),
         "0,10030090,0,3C,64|A,10030080,0,3C,0", 10},
        {"running status across a meta event",
         FileBytes({0, 0x91, 60, 100, 0, 0xFF, 0x01, 1, 'a', 5, 62, 90, 0, 0xFF, 0x2F, 0}),
         "0,10030090,1,3C,64|0,1080FF01,61|5,10030090,1,3E,5A", 5},
        {"program change has one data byte", FileBytes({0, 0xC2, 5, 3, 0xD2, 9}), "0,100200C0,2,5|3,100200D0,2,9", 3},
        {"unknown meta type keeps its type", FileBytes({0, 0xFF, 0x4B, 2, 1, 2}), "0,1081FF80,4B,0102", 0},
        {"empty meta and sysex", FileBytes({0, 0xFF, 0x01, 0, 0, 0xF0, 0}), "0,1080FF01,|0,108000F0,", 0},
        {"track without end of track", FileBytes({0x83, 0x60, 0x80, 60, 0}), "1E0,10030080,0,3C,0", 480},
        {"bytes after end of track are ignored", FileBytes({4, 0xFF, 0x2F, 0, 0x90, 1}), "", 4},
        {"largest delta", FileBytes({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0}), "", 0x0FFFFFFF},
        {"sysex continued by F7 packets",
         FileBytes({0, 0xF0, 3, 0x43, 0x12, 0x00, 5, 0xF7, 2, 0x01, 0xF7, 0, 0x80, 60, 0}),
         "0,108000F0,43120001F7|5,10030080,0,3C,0", 5},
        {"sysex continued across several packets",
         FileBytes({0, 0xF0, 1, 0x43, 1, 0xF7, 1, 0x10, 1, 0xF7, 2, 0x20, 0xF7}), "0,108000F0,431020F7", 2},
        {"F7 escape opening a message the next packet ends", FileBytes({0, 0xF7, 1, 0xF0, 0, 0xF7, 2, 0x41, 0xF7}),
         "0,108000F0,41F7", 0},
        {"F7 escape of a whole sysex", FileBytes({0, 0xF7, 4, 0xF0, 0x7E, 0x01, 0xF7}), "0,108000F0,7E01F7", 0},
        {"F7 escape of real-time and common bytes", FileBytes({2, 0xF7, 4, 0xFA, 0xF3, 0x05, 0xF8}),
         "2,100000FA|2,100100F3,5|2,100000F8", 2},
        {"F7 ends running status", FileBytes({0, 0x90, 60, 1, 0, 0xF7, 1, 0xFA, 0, 60, 0}), "0,10030090,0,3C,1|0,100000FA",
         KEP_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(Header(0, 1, 96) + Track(c.body));
        ASSERT_TRUE(d.read) << d.error;
        EXPECT_EQ(d.end, c.end);
        EXPECT_EQ(TextOf(d.tracks[0]), c.events);
    }
}

TEST(RynMidiFileRead, BadEventsFailTheTrackAndKeepWhatCameBefore)
{
    struct Case {
        const char* name;
        std::string body;
        std::string kept;
    };
    // A delta may take four bytes, so a fifth is refused. A SysEx ends running status, which
    // leaves the data byte 61 without a status. In the last row each step adds 0x0FFFFFFF: eight
    // reach 0x7FFFFFF8, which a signed 32-bit tick can hold, while the ninth would give 0x8FFFFFF7
    // and fails the track.
    const Case cases[] = {
        {"data byte first", FileBytes({0, 60, 100}), ""},
        {"running status after sysex", FileBytes({0, 0x90, 60, 1, 0, 0xF0, 1, 0xF7, 0, 61, 1}), "0,10030090,0,3C,1|0,108000F0,F7"},
        {"system common status", FileBytes({0, 0x90, 60, 1, 0, 0xF2, 1, 1}), "0,10030090,0,3C,1"},
        {"five-byte delta", FileBytes({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}), ""},
        {"meta length past the body", FileBytes({0, 0xFF, 0x01, 5, 'a'}), ""},
        {"meta type with top bit", FileBytes({0, 0xFF, 0x81, 0}), ""},
        {"data byte with top bit", FileBytes({0, 0x90, 60, 0x80}), ""},
        {"cut after status", FileBytes({0, 0x90}), ""},
        {"ticks beyond 32 bits", FileBytes({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 2,
                                        0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 3, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 4,
                                        0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 5, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 6,
                                        0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 7, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 8,
                                        0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 9}),
         "FFFFFFF,10030090,0,3C,1|1FFFFFFE,10030090,0,3C,2|2FFFFFFD,10030090,0,3C,3|3FFFFFFC,10030090,0,3C,4|"
         "4FFFFFFB,10030090,0,3C,5|5FFFFFFA,10030090,0,3C,6|6FFFFFF9,10030090,0,3C,7|7FFFFFF8,10030090,0,3C,8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(Header(0, 1, 96) + Track(c.body));
        // Read succeeds because header and chunk lengths are right; the bad event comes to light
        // in ReadTracks.
        ASSERT_TRUE(d.read) << d.error;
        EXPECT_EQ(d.end, KEP_NONE);
        EXPECT_EQ(TextOf(d.tracks[0]), c.kept);
    }
}

TEST(RynMidiFileWrite, WritesEventsWithoutRunningStatusAndMasksDataBytes)
{
    CKepMidiTrack track;
    CKepMidiEvent e;
    track.Insert(0, e.SetNoteOff(0, 60, 0), false);
    // Both lose their upper bits on the way to the file: 17 & 0x0F = 1 gives status C1, and 200 &
    // 0x7F = 0x48. The controller below goes from 0x87 to 0x07 and from 0xFF to 0x7F.
    track.Insert(0, e.SetProgram(17, 200), false);  // channel and value out of range
    track.Insert(0, e.SetNull(), false);
    track.Insert(96, e.SetMeta(0x4B, 1, reinterpret_cast<const uint8_t*>("x")), false);
    track.Insert(100, e.SetController(1, 0x87, 0xFF), false);
    const std::string bytes = Encode({&track}, 0, 96, 200);
    // Deltas are distances between neighbouring events: 0, 0, 96 = 0x60, 100 - 96 = 4, and 200 -
    // 100 = 100 for the end of track. The null event leaves no bytes.
    const std::string expected = Header(0, 1, 96)
                                 + Track(FileBytes({0, 0x80, 60, 0, 0, 0xC1, 0x48, 0x60, 0xFF, 0x4B, 1, 'x', 4, 0xB1,
                                                0x07, 0x7F, 100, 0xFF, 0x2F, 0}));
    EXPECT_EQ(bytes, expected);
}

TEST(RynMidiFileWrite, EmptyTrackAndLargestDelta)
{
    CKepMidiTrack empty;
    EXPECT_EQ(Encode({&empty}, 1, 96, 0), Header(1, 1, 96) + Track(FileBytes({0, 0xFF, 0x2F, 0})));
    EXPECT_EQ(Encode({&empty}, 1, 96, 0x0FFFFFFF), Header(1, 1, 96) + Track(FileBytes({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0})));
}

// A track ends with the file's longest: one that ends further past its last event than a
// delta time can say ends as far out as one can, and the file reads back whole.
TEST(RynMidiFileWrite, ATrackEndingBeyondTheLargestDeltaEndsAtIt)
{
    CKepMidiTrack shortTrack;
    CKepMidiTrack longTrack;
    CKepMidiEvent e;
    shortTrack.Insert(0, e.SetNoteOn(0, 60, 1), false);
    // 0x1FFFFFFE is 2 * 0x0FFFFFFF, so the long track gets there in two of the largest deltas. The
    // short track, with its last event at 0, would need that distance in one.
    longTrack.Insert(0x0FFFFFFF, e.SetNoteOn(1, 62, 2), false);
    longTrack.Insert(0x1FFFFFFE, e.SetNoteOff(1, 62, 0), false);
    const std::string bytes = Encode({&shortTrack, &longTrack}, 1, 96, KEP_NONE);
    EXPECT_NE(bytes.find(FileBytes({0, 0x90, 60, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0})), std::string::npos);
    const Decoded back = Decode(bytes);
    ASSERT_TRUE(back.read) << back.error;
    ASSERT_EQ(back.tracks.size(), 2u);
    EXPECT_EQ(back.end, 0x1FFFFFFE);
    EXPECT_EQ(TextOf(back.tracks[0]), "0,10030090,0,3C,1");
    EXPECT_EQ(TextOf(back.tracks[1]), "FFFFFFF,10030090,1,3E,2|1FFFFFFE,10030080,1,3E,0");
}

TEST(RynMidiFileWrite, FormatsAndEndTicks)
{
    CKepMidiTrack a;
    CKepMidiTrack b;
    CKepMidiEvent e;
    a.Insert(960, e.SetNoteOn(0, 60, 1), false);
    b.Insert(0, e.SetNoteOn(1, 62, 2), false);
    b.Insert(1920, e.SetNoteOff(1, 62, 0), false);
    // This null event lies after the last note off but does not extend the file: the end is 1920,
    // not 2000.
    b.Insert(2000, e.SetNull(), false);

    const Decoded one = Decode(Encode({&a, &b}, 1, 96, KEP_NONE));
    ASSERT_EQ(one.tracks.size(), 2u);
    EXPECT_EQ(one.end, 1920);
    EXPECT_EQ(TextOf(one.tracks[0]), "3C0,10030090,0,3C,1");
    EXPECT_EQ(TextOf(one.tracks[1]), "0,10030090,1,3E,2|780,10030080,1,3E,0");

    const Decoded zero = Decode(Encode({&a, &b}, 0, 96, KEP_NONE));
    ASSERT_EQ(zero.tracks.size(), 1u);
    EXPECT_EQ(TextOf(zero.tracks[0]), "0,10030090,1,3E,2|3C0,10030090,0,3C,1|780,10030080,1,3E,0");
}

TEST(RynMidiFileWrite, MisuseIsAnInternalCheck)
{
    AssertCapture faults;
    CKepMidiTrack track;
    const CKepEventArray* list[] = {&track};
    CRynMidiFile midi;
    // The three calls are wrong in one argument: format 2, a division of 23, and no tracks. None
    // leaves a file to write, so the Write after them fails too and returns false.
    midi.Build(1, list, 2, 96, 0);
    midi.Build(1, list, 0, 23, 0);
    midi.Build(0, list, 0, 96, 0);
    CMemoryFile out;
    EXPECT_FALSE(midi.Write(out));
    CKepMidiEvent e;
    track.Insert(50, e.SetNoteOn(0, 60, 1), false);
    midi.Build(1, list, 0, 96, 10);
    EXPECT_EQ(faults.Faults().size(), 5u);
    for (const char* check : {"A371@", "A370@", "A369@", "A484@", "A346@"}) {
        // rfind from position 0 can match at the start of the text alone, so this is a prefix
        // test, and the order of the faults does not matter.
        EXPECT_TRUE(std::any_of(faults.Faults().begin(), faults.Faults().end(),
                                [&](const std::string& f) { return f.rfind(check, 0) == 0; }))
            << check;
    }
}

TEST(RynMidiFileRoundTrip, EveryKindOfFileEventComesBackExactly)
{
    CKepMidiTrack track;
    CKepMidiEvent e;
    const uint8_t sysex[] = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
    track.Insert(0, e.SetTempo(1200), false);
    track.Insert(0, e.SetTimeSignature(3, 4, 24, 8), false);
    track.Insert(0, e.SetKeySignature(-3, true), false);
    track.Insert(0, e.SetSysEx(5, sysex), false);
    track.Insert(0, e.SetTrackName("Piano"), false);
    track.Insert(0, e.SetProgram(3, 40), false);
    track.Insert(10, e.SetMarker("Verse"), false);
    track.Insert(10, e.SetLyric("la"), false);
    track.Insert(10, e.SetNoteOn(3, 60, 90), false);
    track.Insert(20, e.SetPitchBend(3, -8192), false);
    track.Insert(20, e.SetKeyPressure(3, 60, 5), false);
    track.Insert(30, e.SetChannelPressure(3, 7), false);
    track.Insert(40, e.SetController(3, 64, 127), false);
    // From 40 to 0x200000 the delta is 0x1FFFD8, which takes three bytes, a length the short gaps
    // above do not reach.
    track.Insert(0x200000, e.SetNoteOff(3, 60, 64), false);
    const Decoded d = Decode(Encode({&track}, 0, 480, KEP_NONE));
    ASSERT_TRUE(d.read);
    EXPECT_EQ(d.division, 480);
    EXPECT_EQ(d.end, 0x200000);
    EXPECT_EQ(TextOf(d.tracks[0]), TextOf(track));
}
