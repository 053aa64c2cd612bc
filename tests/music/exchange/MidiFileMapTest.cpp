#include "music/exchange/MidiListing.h"
#include "music/exchange/RynMidiFile.h"

#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiTrack.h"
#include "framework/foundation/KepStatusProgress.h"
#include "platform/core/MulDiv.h"
#include "platform/shell/MemoryFile.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>

namespace {

std::string MapBytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes += char(uint8_t(v));
    return bytes;
}

std::string Golden(const char* name)
{
    std::string path = KES_TEST_DATA;
    path.append("/midi/").append(name);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file that shows every kind of map line: header fields, running status, a meta event
// with data, SysEx, end of track with bytes after it, a chunk of another id, and a track
// that fails part way.
std::string MappedFile()
{
    std::string bytes = MapBytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0, 96});
    bytes += MapBytes({'M', 'T', 'r', 'k', 0, 0, 0, 38, 0, 0xFF, 0x03, 5, 'P', 'i', 'a', 'n', 'o', 0, 0xC0, 5, 0, 0x90, 60, 100,
               0x60, 64, 90, 0x81, 0x00, 0xB0, 7, 100, 0, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0, 0xFF, 0x2F, 0,
               0xAA, 0xBB});
    bytes += MapBytes({'X', 'y', 'z', 'w', 0, 0, 0, 3, 1, 2, 3});
    bytes += MapBytes({'M', 'T', 'r', 'k', 0, 0, 0, 9, 0, 0x80, 60, 0, 10, 0xF2, 1, 2, 3});
    return bytes;
}

} // namespace

TEST(MidiFileMap, ListsEveryByteWithItsMeaning)
{
    CMemoryFile file(MappedFile());
    CRynMidiFile midi;
    std::string error;
    ASSERT_TRUE(midi.Read(file, error)) << error;
    ASSERT_EQ(midi.CountTrackChunks(), 2);
    std::vector<CKepMidiTrack> tracks(1);
    CMemoryFile map;
    // Mapping decodes every track into the one array, and goes on after a failure.
    EXPECT_EQ(midi.ReadTracks(1, tracks.data(), 4256, false, nullptr, &map), KEP_NONE);
    EXPECT_EQ(map.Bytes(), Golden("map.txt"));
}

// The error line names the first byte the decoder could not take: past a delta it read, the
// status or data byte; inside a delta it could not read, the event's first byte.
TEST(MidiFileMap, TheErrorLinePointsAtTheByteThatFailed)
{
    const struct {
        const char* name;
        std::string body;
        const char* offset;
    } cases[] = {
        {"a data byte first", MapBytes({0, 60, 100}), "00000017"},
        {"a data byte after system exclusive", MapBytes({0, 0xF0, 1, 0xF7, 0, 61, 1}), "0000001B"},
        {"a system common status", MapBytes({0, 0xF2, 1, 1}), "00000017"},
        {"cut after the status", MapBytes({0, 0x90}), "00000018"},
        {"a delta of five bytes", MapBytes({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}), "00000016"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = MapBytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0});
        bytes += char(c.body.size());
        CMemoryFile file(bytes + c.body);
        CRynMidiFile midi;
        std::string error;
        ASSERT_TRUE(midi.Read(file, error)) << error;
        std::vector<CKepMidiTrack> tracks(1);
        CMemoryFile map;
        EXPECT_EQ(midi.ReadTracks(1, tracks.data(), 4256, false, nullptr, &map), KEP_NONE);
        const std::string text = map.Bytes();
        const size_t at = text.find("**** ERROR:");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(text.substr(at, text.find("\r\n", at) - at),
                  std::string("**** ERROR:  Invalid byte value or EOF at offset ") + c.offset);
    }
}

namespace {

// What the status bar was told, in order: "B label range", "S position", "E".
std::vector<std::string> g_progress;

} // namespace

// Mapping shows "Mapping" in the status bar over the file's size and moves to each track
// chunk's offset; reading without a map shows nothing.
TEST(MidiFileMap, MappingShowsItsProgressInTheStatusBar)
{
    g_progress.clear();
    KepSetStatusProgressHandler([](int32_t position) { g_progress.push_back("S " + std::to_string(position)); });
    KepSetStatusProgressBounds(
        [](int32_t label, int32_t range) { g_progress.push_back("B " + std::to_string(label) + " " + std::to_string(range)); },
        [] { g_progress.push_back("E"); });
    CMemoryFile file(MappedFile());
    CRynMidiFile midi;
    std::string error;
    ASSERT_TRUE(midi.Read(file, error)) << error;
    std::vector<CKepMidiTrack> tracks(2);
    midi.ReadTracks(2, tracks.data(), 4256, false, nullptr, nullptr);
    EXPECT_TRUE(g_progress.empty());
    CMemoryFile map;
    midi.ReadTracks(2, tracks.data(), 4256, false, nullptr, &map);
    KepSetStatusProgressHandler(nullptr);
    KepSetStatusProgressBounds(nullptr, nullptr);
    const std::string size = std::to_string(midi.GetTotalSize());
    EXPECT_EQ(g_progress, (std::vector<std::string>{"B 10353 " + size, "S 14", "S 71", "E"}));
}

TEST(MidiFileMap, ListingShowsTicksOncePerTimeAndDumpsData)
{
    CKepMidiTrack track;
    CKepMidiEvent e;
    track.Insert(0, e.SetNoteOn(0, 60, 100), false);
    track.Insert(0, e.SetController(0, 7, 90), false);
    track.Insert(0, e.SetTrackName("A long track name"), false);
    const uint8_t gmOn[] = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
    track.Insert(480, e.SetSysEx(5, gmOn), false);
    track.Insert(960, e.SetPitchBend(0, 0), false);
    CMemoryFile out;
    WriteMidiListingBanner(out, "DISCARDED MIDI EVENTS");
    WriteMidiListing(out, track, 4256, false, nullptr);
    EXPECT_EQ(out.Bytes(), Golden("listing.txt"));
}
