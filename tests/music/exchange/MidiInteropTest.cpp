// Files we write must read without complaint in other MIDI tools, and files they write
// must read here with the same events. The other side is mido and midicsv/csvmidi.
#include "music/exchange/RynMidiFile.h"
#include "music/exchange/RynMidiFileChunk.h"

#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "platform/core/MulDiv.h"
#include "platform/shell/DiskFile.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// The script is run with dump, csvdump or make as its first argument, and its output must match
// the text built by Canonical character for character.
const std::string kTool = std::string(KES_TEST_DATA) + "/midi/midi_tool.py";

struct CommandResult {
    // Stays -1 if the pipe cannot be opened, so a command that never started fails the callers'
    // check for 0.
    int status = -1;
    std::string output;
};

// The paths are ours (the data folder and a fresh temporary folder), never user input.
CommandResult RunTool(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n;
    // The output is read to its end before pclose waits for the command, which could otherwise
    // block on a full pipe. Exactly n bytes are appended, as the buffer is not null-terminated.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}

// Gives each test a new temporary folder and removes it with its contents afterwards, so tests
// running side by side do not overwrite each other's files.
class MidiInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This has to be a writable array, because mkdtemp replaces the X characters in place with
        // the name it made.
        char pattern[] = "/tmp/kes-midi-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::string PathOf(const char* name) const { return (m_folder / name).string(); }

    std::filesystem::path m_folder;
};

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    // Room for two digits and the terminating null, with one byte to spare.
    char cell[4];
    for (uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%02X", b);
        text += cell;
    }
    return text;
}

// Our events in the tool's form: "track tick HEX", meta events as FF, type and data,
// system exclusive as F0 and the data without its closing F7.
std::string Canonical(const std::vector<CKepMidiTrack>& tracks, bool metaData)
{
    std::string text;
    CRynMidiFileChunk encoder;
    std::vector<uint8_t> head;
    std::vector<uint8_t> data;
    for (size_t t = 0; t < tracks.size(); ++t) {
        for (int i = 0; i < tracks[t].GetCount(); ++i) {
            const bool hasData = encoder.EncodeEvent(*tracks[t].GetEvent(i), head, data);
            // An empty head means the event has no form in a file, so it gets no line.
            if (head.empty())
                continue;
            std::vector<uint8_t> raw = head;
            // System exclusive data is always added, but meta data only on request, since the
            // csvdump comparison covers just the type of a meta event.
            if (hasData && (head[0] == 0xF0 || metaData)) {
                // The closing F7 is dropped to match the tool's form: data 7E 7F 09 01 F7 is
                // printed as F07E7F0901.
                if (head[0] == 0xF0 && !data.empty() && data.back() == 0xF7)
                    data.pop_back();
                raw.insert(raw.end(), data.begin(), data.end());
            }
            text += std::to_string(t) + " " + std::to_string(tracks[t].GetTime(i)) + " " + Hex(raw) + "\n";
        }
    }
    return text;
}

std::vector<CKepMidiTrack> ReadOurs(const std::string& path, int32_t* division = nullptr)
{
    CDiskFile file;
    EXPECT_TRUE(file.Open(path, CDiskFile::Mode::Read));
    CRynMidiFile midi;
    std::string error;
    EXPECT_TRUE(midi.Read(file, error)) << error;
    // At least one track is made even if the file has no track chunk, so there is an array to pass
    // on.
    std::vector<CKepMidiTrack> tracks(size_t(std::max(1, midi.CountTrackChunks())));
    // KEP_NONE reports a failed read. EXPECT is used because ASSERT cannot stand in a function
    // that returns a value.
    EXPECT_NE(midi.ReadTracks(int(tracks.size()), tracks.data(), 4256, false, nullptr, nullptr), KEP_NONE);
    if (division != nullptr)
        *division = midi.GetDivision();
    return tracks;
}

// Saves the tracks at 480 ticks per quarter. Each step is checked, closing included, before a
// caller opens the file again by its path.
void WriteOurs(const std::string& path, const std::vector<const CKepEventArray*>& tracks, int16_t format)
{
    CRynMidiFile midi;
    midi.Build(int(tracks.size()), tracks.data(), format, 480, KEP_NONE);
    CDiskFile file;
    ASSERT_TRUE(file.Open(path, CDiskFile::Mode::Save));
    ASSERT_TRUE(midi.Write(file));
    ASSERT_TRUE(file.Close());
}

// A song's worth of events: every channel message, tempo, meter, key, markers, lyrics,
// texts of every kind, a SysEx and a private meta event.
void FillSong(CKepMidiTrack& control, CKepMidiTrack& melody, CKepMidiTrack& drums)
{
    CKepMidiEvent e;
    // System exclusive data carries its own closing F7 here, while the private meta event below
    // has plain data and an explicit length of 2.
    const uint8_t gmOn[] = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const uint8_t own[] = {0x7D, 0x01};
    control.Insert(0, e.SetTrackName("Song"), false);
    control.Insert(0, e.SetCopyright("(c) us"), false);
    control.Insert(0, e.SetText("notes"), false);
    control.Insert(0, e.SetTempo(1325), false);
    control.Insert(0, e.SetTimeSignature(3, 4, 24, 8), false);
    control.Insert(0, e.SetKeySignature(2, false), false);
    control.Insert(0, e.SetSysEx(5, gmOn), false);
    control.Insert(0, e.SetMeta(0x7F, 2, own), false);
    control.Insert(1440, e.SetMarker("Chorus"), false);
    control.Insert(1440, e.SetTempo(900), false);
    control.Insert(2880, e.SetTimeSignature(6, 8, 36, 8), false);
    control.Insert(2880, e.SetKeySignature(-4, true), false);
    melody.Insert(0, e.SetProgram(0, 24), false);
    melody.Insert(0, e.SetController(0, 7, 100), false);
    // The keys run from 60 to 71 twice, with velocities from 40 to 63. Each lyric at +100 is
    // inserted after the note off at +200, so the track depends on Insert placing events by tick
    // and not by the order of the calls.
    for (int i = 0; i < 24; ++i) {
        melody.Insert(i * 240, e.SetNoteOn(0, uint8_t(60 + i % 12), uint8_t(40 + i)), false);
        melody.Insert(i * 240 + 200, e.SetNoteOff(0, uint8_t(60 + i % 12), 0), false);
        melody.Insert(i * 240 + 100, e.SetLyric(i % 2 ? "la" : "di"), false);
    }
    // Both ends of the 14-bit bend range. Tick 5000 is also where the note begun at 4800 ends, so
    // two kinds of event share a tick.
    melody.Insert(5000, e.SetPitchBend(0, 8191), false);
    melody.Insert(5010, e.SetPitchBend(0, -8192), false);
    melody.Insert(5020, e.SetChannelPressure(0, 12), false);
    melody.Insert(5030, e.SetKeyPressure(0, 61, 13), false);
    for (int i = 0; i < 12; ++i) {
        drums.Insert(i * 480, e.SetNoteOn(9, 36, 110), false);
        // The release velocity is 64, so it would be lost if this note off were written as a note
        // on with velocity 0.
        drums.Insert(i * 480 + 10, e.SetNoteOff(9, 36, 64), false);
    }
}

} // namespace

TEST_F(MidiInterop, FilesWeWriteReadTheSameInMidoAndMidicsv)
{
    CKepMidiTrack control;
    CKepMidiTrack melody;
    CKepMidiTrack drums;
    FillSong(control, melody, drums);
    // Format 0 has to merge the three tracks into one, while format 1 keeps them apart, hence the
    // track counts expected below.
    for (int16_t format : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(format);
        const std::string path = PathOf(format == 0 ? "zero.mid" : "one.mid");
        WriteOurs(path, {&control, &melody, &drums}, format);
        // The expected text comes from our own reading of the file, so each comparison sets two
        // readers against the same bytes.
        const std::vector<CKepMidiTrack> back = ReadOurs(path);
        ASSERT_EQ(back.size(), format == 0 ? 1u : 3u);

        // Error output is joined to the normal output, so a failing tool explains itself in the
        // test's message.
        const CommandResult mido = RunTool("/usr/bin/python3 " + kTool + " dump " + path + " 2>&1");
        ASSERT_EQ(mido.status, 0) << mido.output;
        EXPECT_EQ(mido.output, Canonical(back, true));
        const CommandResult csv = RunTool("/usr/bin/python3 " + kTool + " csvdump " + path + " 2>&1");
        ASSERT_EQ(csv.status, 0) << csv.output;
        // Meta events are compared here by track, tick and type only, without their contents.
        EXPECT_EQ(csv.output, Canonical(back, false));
    }
}

TEST_F(MidiInterop, FilesMidoWritesReadWithTheSameEvents)
{
    const std::string path = PathOf("mido.mid");
    const CommandResult made = RunTool("/usr/bin/python3 " + kTool + " make " + path + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;
    int32_t division = 0;
    // The file was made by the tool, so its division and track count test our reader without our
    // writer being involved.
    const std::vector<CKepMidiTrack> tracks = ReadOurs(path, &division);
    EXPECT_EQ(division, 384);
    ASSERT_EQ(tracks.size(), 3u);
    const CommandResult mido = RunTool("/usr/bin/python3 " + kTool + " dump " + path + " 2>&1");
    ASSERT_EQ(mido.status, 0) << mido.output;
    EXPECT_EQ(Canonical(tracks, true), mido.output);
}

TEST_F(MidiInterop, SysExPacketsAndEscapesFromCsvmidi)
{
    const std::string path = PathOf("packets.mid");
    const CommandResult made = RunTool("csvmidi " + std::string(KES_TEST_DATA) + "/midi/packets.csv " + path + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;
    // Any warning from csvmidi also fails the test, since the input must be converted exactly as
    // given.
    ASSERT_TRUE(made.output.empty()) << made.output;
    const std::vector<CKepMidiTrack> tracks = ReadOurs(path);
    ASSERT_EQ(tracks.size(), 1u);
    std::string text;
    tracks[0].ToText(text);
    // The packet after the open message completes it; the next is a whole message sent
    // as it stands; the last a real-time Start. The notes were written with running status.
    EXPECT_EQ(text, "0,108000F0,43120001F7|A,108000F0,7E01F7|C,100000FA|14,10030090,0,3C,64|18,10030090,0,40,64|"
                    "1E,10030080,0,3C,0|1E,10030080,0,40,0|28,1080FF05,6C61");
}
