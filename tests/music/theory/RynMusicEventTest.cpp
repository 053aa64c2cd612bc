/*
 * Checks how music events become MIDI messages and come back. An event is built by a setter, then
 * WriteMidi is asked for message 0, 1, 2 and so on until it answers 0, in file, preview or stream
 * mode; RawBytes turns each message into hex text for comparison. Reading goes the other way:
 * ReadMidi gets a first message and those that follow it, and returns how many it used, 0 meaning
 * it made no event. The last test covers the text lines that Describe produces.
 */
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"

#include "AssertCapture.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// A raw MIDI record as the bytes it stands for: status and data, F0 and the system-exclusive
// bytes, or FF, the meta type and its data (without the length).
std::string RawBytes(const CKepEventKernel& raw)
{
    std::string text;
    auto add = [&text](unsigned byte) {
        // Two hex digits and the ending zero need three characters; masking the byte keeps it to
        // two digits.
        char buffer[4];
        std::snprintf(buffer, sizeof buffer, "%02X", byte & 0xFF);
        if (!text.empty())
            text += ' ';
        text += buffer;
    };
    uint32_t kind = raw.GetType();
    // A channel message joins the high half of its kind with the channel in byte 0, so kind A0 on
    // channel 3 prints A3. The parameter count includes the channel: 3 means two data bytes,
    // otherwise one is printed.
    if (KepIsChannelKind(kind)) {
        add((kind & 0xF0) | raw.GetByte(0));
        add(raw.GetByte(1));
        if (KepEventParamCount(kind) == 3)
            add(raw.GetByte(2));
    } else {
        if (kind == KEP_MIDI_SYSEX) {
            add(0xF0);
        } else {
            add(0xFF);
            add(kind & 0xFF);
        }
        for (int i = 0; i < raw.GetDataSize(); ++i)
            add(raw.GetDataByte(i));
    }
    return text;
}

// Every message of an event in one mode, joined by "|"; the raw records kept for reading back.
std::string Written(const CRynMusicEvent& event, uint16_t mode, std::vector<CKepEventKernel>* raws = nullptr)
{
    std::string text;
    CKepMidiEvent midi;
    for (int n = 0;; ++n) {
        // Channel 3 is fixed here, which is why the expected controller messages begin with B3.
        // The same midi object is refilled for each message, so its bytes are taken before the
        // next round.
        RynMidiOut out { &midi, n, 3, mode };
        if (event.WriteMidi(out) == 0)
            break;
        if (!text.empty())
            text += '|';
        text += RawBytes(*midi.GetKernel());
        if (raws)
            raws->push_back(*midi.GetKernel());
        // Stops after ten messages if WriteMidi never answers 0. The longest case here needs four,
        // so such an event fails the comparison instead of looping without end.
        if (n > 8)
            break;
    }
    return text;
}

// One event with the text Written must give in each mode; an empty text means the event sends
// nothing in that mode. With readsBack false the return trip is skipped, as for tempo, whose file
// message does not carry the base.
struct WriteCase {
    std::function<void(CRynMusicEvent&)> build;
    const char* file;
    const char* preview;
    const char* stream;
    bool readsBack;
};

// Larger controller values travel as two 7-bit parts, high x 128 + low: 200 is 1 x 128 + 72, hex
// 01 and 48. Tempo counts tenths of a beat per minute, so 1200 becomes 07 A1 20, or 500000
// microseconds per beat, while the stream carries 1200 and its base 1000 as 09 30 and 07 68. Song
// positions use one hex digit per byte, so -2 is 0F 0F 0F 0E. Pitch bend is first raised by 8192:
// 4096 becomes 12288, high part 60, low part 00.
const WriteCase kWriteCases[] = {
    { [](CRynMusicEvent& e) { e.SetSongPos(0x12, -2, 48); }, "", "",
        "F0 7D 00 00 00 00 00 00 00 01 02 0F 0F 0F 0E 00 00 03 00 F7", false },
    { [](CRynMusicEvent& e) { e.SetMasterVolume(0x3060, 0x3000); }, "F0 7F 7F 04 01 60 60 F7",
        "F0 7D 03 60 60 60 00 F7", "F0 7D 03 60 60 60 00 F7", false },
    { [](CRynMusicEvent& e) { e.SetTempo(1200, 1000); }, "FF 51 07 A1 20", "F0 7D 02 09 30 07 68 F7",
        "F0 7D 02 09 30 07 68 F7", false },
    { [](CRynMusicEvent& e) { e.SetTimeSig(0x0608); }, "FF 58 06 03 18 08", "FF 58 06 03 18 08",
        "FF 58 06 03 18 08", true },
    { [](CRynMusicEvent& e) { e.SetSustMode(1); }, "", "", "", false },
    { [](CRynMusicEvent& e) { e.SetChangeMode(2); }, "", "", "", false },
    { [](CRynMusicEvent& e) { e.SetRepeatMode(1); }, "", "", "", false },
    { [](CRynMusicEvent& e) { e.SetNote(60, 100, 120); }, "", "", "", false },
    { [](CRynMusicEvent& e) { e.SetKeyPress(60, 100); }, "A3 3C 64", "A3 3C 64", "A3 3C 64", true },
    { [](CRynMusicEvent& e) { e.SetVoiceBank(0x81); }, "B3 00 01|B3 20 01", "B3 00 01|B3 20 01",
        "B3 00 01|B3 20 01", true },
    { [](CRynMusicEvent& e) { e.SetModWheel(16383); }, "B3 01 7F|B3 21 7F", "B3 01 7F|B3 21 7F",
        "B3 01 7F|B3 21 7F", true },
    { [](CRynMusicEvent& e) { e.SetPortaTime(200); }, "B3 05 01|B3 25 48", "B3 05 01|B3 25 48",
        "B3 05 01|B3 25 48", true },
    { [](CRynMusicEvent& e) { e.SetChanVolume(16383); }, "B3 07 7F|B3 27 7F", "B3 07 7F|B3 27 7F",
        "B3 07 7F|B3 27 7F", true },
    { [](CRynMusicEvent& e) { e.SetBalance(8192); }, "B3 08 40|B3 28 00", "B3 08 40|B3 28 00",
        "B3 08 40|B3 28 00", true },
    { [](CRynMusicEvent& e) { e.SetPanPos(8256); }, "B3 0A 40|B3 2A 40", "B3 0A 40|B3 2A 40",
        "B3 0A 40|B3 2A 40", true },
    { [](CRynMusicEvent& e) { e.SetExpression(12800); }, "B3 0B 64|B3 2B 00", "B3 0B 64|B3 2B 00",
        "B3 0B 64|B3 2B 00", true },
    { [](CRynMusicEvent& e) { e.SetSustain(true); }, "B3 40 7F", "B3 40 7F", "B3 40 7F", true },
    { [](CRynMusicEvent& e) { e.SetPortamento(1); }, "B3 41 7F", "B3 41 7F", "B3 41 7F", true },
    { [](CRynMusicEvent& e) { e.SetSustenuto(0); }, "B3 42 00", "B3 42 00", "B3 42 00", true },
    { [](CRynMusicEvent& e) { e.SetSoftPedal(1); }, "B3 43 7F", "B3 43 7F", "B3 43 7F", true },
    { [](CRynMusicEvent& e) { e.SetReverb(40); }, "B3 5B 28", "B3 5B 28", "B3 5B 28", true },
    { [](CRynMusicEvent& e) { e.SetChorus(10); }, "B3 5D 0A", "B3 5D 0A", "B3 5D 0A", true },
    { [](CRynMusicEvent& e) { e.SetRpn(389, 8193); }, "B3 64 03|B3 65 05|B3 06 40|B3 26 01",
        "B3 64 03|B3 65 05|B3 06 40|B3 26 01", "B3 64 03|B3 65 05|B3 06 40|B3 26 01", true },
    { [](CRynMusicEvent& e) { e.SetAllCtlrOff(); }, "B3 79 00", "B3 79 00", "B3 79 00", true },
    { [](CRynMusicEvent& e) { e.SetAllNoteOff(); }, "B3 7B 00", "B3 7B 00", "B3 7B 00", true },
    { [](CRynMusicEvent& e) { e.SetVoice(25); }, "C3 19", "C3 19", "C3 19", true },
    { [](CRynMusicEvent& e) { e.SetChanPress(90); }, "D3 5A", "D3 5A", "D3 5A", true },
    { [](CRynMusicEvent& e) { e.SetBendLimits(2, 0); }, "B3 64 00|B3 65 00|B3 06 02|B3 26 00",
        "B3 64 00|B3 65 00|B3 06 02|B3 26 00", "B3 64 00|B3 65 00|B3 06 02|B3 26 00", true },
    { [](CRynMusicEvent& e) { e.SetPitchBend(4096); }, "E3 00 60", "E3 00 60", "E3 00 60", true },
    { [](CRynMusicEvent& e) { e.SetPitchBend(-8192); }, "E3 00 00", "E3 00 00", "E3 00 00", true },
    { [](CRynMusicEvent& e) { e.SetComment("hi"); }, "FF 01 68 69", "FF 01 68 69", "FF 01 68 69", true },
    { [](CRynMusicEvent& e) { e.SetCopyright("c"); }, "FF 02 63", "FF 02 63", "FF 02 63", true },
    { [](CRynMusicEvent& e) { e.SetTrackName("t"); }, "FF 03 74", "FF 03 74", "FF 03 74", true },
    { [](CRynMusicEvent& e) { e.SetLyric(KEP_NONE, "la"); }, "FF 05 6C 61", "FF 05 6C 61", "FF 05 6C 61",
        true },
    { [](CRynMusicEvent& e) { e.SetMarker("A"); }, "FF 06 41", "FF 06 41", "FF 06 41", true },
    { [](CRynMusicEvent& e) { e.SetKeySig(0xFF0C); }, "FF 59 FE 00", "FF 59 FE 00", "FF 59 FE 00", true },
    { [](CRynMusicEvent& e) { e.SetEndCount(); }, "", "",
        "F0 7D 01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 F7", false },
    { [](CRynMusicEvent& e) { e.CreateKernel()->SetType(RYN_MUSIC_STREAM_CONTROL), e.GetKernel()->SetDword(0, 2); },
        "", "", "F0 7D 01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 02 F7", false },
};

TEST(RynMusicEventTest, EveryKindInEveryOutputModeAndBack)
{
    std::vector<uint32_t> covered;
    for (const WriteCase& c : kWriteCases) {
        CRynMusicEvent event;
        c.build(event);
        uint32_t kind = event.GetType();
        covered.push_back(kind);
        std::vector<CKepEventKernel> raws;
        EXPECT_EQ(Written(event, RYN_MIDI_MODE_FILE, &raws), c.file) << std::hex << kind;
        EXPECT_EQ(Written(event, RYN_MIDI_MODE_PREVIEW), c.preview) << std::hex << kind;
        EXPECT_EQ(Written(event, RYN_MIDI_MODE_STREAM), c.stream) << std::hex << kind;
        if (!c.readsBack)
            continue;
        // The pointers lead into raws, so it must not grow after this point. ReadMidi takes the
        // first message on its own and the rest as followers.
        std::vector<const CKepEventKernel*> following;
        for (size_t i = 1; i < raws.size(); ++i)
            following.push_back(&raws[i]);
        CRynMusicEvent read;
        EXPECT_EQ(read.ReadMidi(&raws[0], int(following.size()), following.data()), int(raws.size()))
            << std::hex << kind;
        ASSERT_NE(read.GetKernel(), nullptr) << std::hex << kind;
        EXPECT_TRUE(read.GetKernel()->IsEqual(*event.GetKernel())) << std::hex << kind;
    }
    std::vector<uint32_t> kinds;
    // A listed kind without a row in kWriteCases fails here, so a new kind needs one.
    RynListMusicEventTypes(&kinds, true);
    for (uint32_t kind : kinds)
        EXPECT_NE(std::find(covered.begin(), covered.end(), kind), covered.end()) << std::hex << kind;
}

TEST(RynMusicEventTest, MasterVolumeAboveFourteenBitsIsHeldAtFullForFiles)
{
    // 16384 kept to 14 bits would be volume 0: silence. It is held at 16383 instead, and a
    // volume change above full (a song file written elsewhere) exports without a failed check.
    for (const uint16_t volume : {uint16_t(0x4000), uint16_t(0x7FFF), uint16_t(0xFFFF)}) {
        CRynMusicEvent event;
        event.SetMasterVolume(volume, 0x3000);
        EXPECT_EQ(Written(event, RYN_MIDI_MODE_FILE), "F0 7F 7F 04 01 7F 7F F7") << volume;
    }
}

TEST(RynMusicEventTest, PlayedTempoAndVolumePairsAboveFourteenBitsKeepTheirRatio)
{
    // The player scales by value / base, each sent in 14 bits: a pair above that is scaled
    // down together instead of wrapping (19200 would arrive as 2816, a tempo eight times slower).
    struct Pair {
        bool tempo;
        uint16_t value;
        uint16_t base;
    };
    for (const Pair& pair : {Pair{true, 19200, 2400}, Pair{true, 0xFFFF, 1000}, Pair{true, 1200, 0x8000},
                             Pair{false, 0x5000, 0x3000}, Pair{false, 0, 0x4000}, Pair{true, 1200, 1000}}) {
        CRynMusicEvent event;
        if (pair.tempo)
            event.SetTempo(pair.value, pair.base);
        else
            event.SetMasterVolume(pair.value, pair.base);
        std::vector<CKepEventKernel> raws;
        Written(event, RYN_MIDI_MODE_STREAM, &raws);
        ASSERT_EQ(raws.size(), 1u);
        // 7D, the kind, the value and the base as two 7-bit bytes each, F7.
        const std::vector<uint8_t>& bytes = raws[0].GetDataArray();
        ASSERT_EQ(bytes.size(), 7u);
        const uint32_t value = uint32_t(bytes[2]) << 7 | bytes[3];
        const uint32_t base = uint32_t(bytes[4]) << 7 | bytes[5];
        // The base is a divisor, for the player and for the check below, so scaling down must not
        // bring it to 0.
        EXPECT_GT(base, 0u) << pair.value << "/" << pair.base;
        if (pair.tempo)
            EXPECT_GT(value, 0u) << pair.value << "/" << pair.base;
        // The tolerance is one part in 500, tight enough to demand rounding. For 65535 over 1000
        // the scale is about a quarter: 16383 over 250 gives 65.53 against 65.535, but a base cut
        // to 249 would give 65.80 and fail. For volume 0 the tolerance is 0 too, so the value sent
        // must be exactly 0.
        EXPECT_NEAR(double(value) / base, double(pair.value) / pair.base, double(pair.value) / pair.base / 500)
            << pair.value << "/" << pair.base;
    }
}

TEST(RynMusicEventTest, FacadeNamesAndValidity)
{
    CRynMusicEvent event;
    EXPECT_FALSE(event.IsValid());
    EXPECT_EQ(event.GetName(), "");
    // A name can be asked for by kind without an event. Two kinds share this one, so a name does
    // not identify a kind.
    EXPECT_EQ(event.GetName(RYN_MUSIC_PORTA_TIME), "Portamento");
    EXPECT_EQ(event.GetName(RYN_MUSIC_PORTAMENTO), "Portamento");
    // The event now has a kernel, yet it still counts as invalid and has no name: IsValid asks for
    // more than a kernel.
    event.SetEndCount();
    EXPECT_FALSE(event.IsValid());
    EXPECT_EQ(event.GetName(), "");
    event.SetVoice(3);
    EXPECT_TRUE(event.IsValid());
    EXPECT_EQ(event.GetName(), "Voice");
    event.SetSustain(true);
    // The event stores the pedal as 1; the 127 seen in the controller message appears on writing.
    EXPECT_EQ(event.GetKernel()->GetByte(0), 1);
    std::unique_ptr<CKepEventShell> created(CRynMusicEvent::CreateObject());
    EXPECT_FALSE(created->IsValid());
    RynMidiOut out;
    EXPECT_EQ(CRynMusicEvent().WriteMidi(out), 0);
    AssertCapture capture;
    CKepMidiEvent midi;
    out.target = &midi;
    // The event and target are usable here, so the negative message number is what gets reported.
    out.message = -1;
    EXPECT_EQ(event.WriteMidi(out), 0);
    EXPECT_EQ(capture.Faults().at(0).substr(0, 5), "A407@");
}

struct Controller {
    uint8_t channel, number, value;
};

// Reads controllers as the track reader passes them: the first and up to three that follow.
int ReadControllers(CRynMusicEvent& event, std::initializer_list<Controller> controllers)
{
    std::vector<CKepEventKernel> raws;
    for (const Controller& c : controllers) {
        CKepMidiEvent midi;
        midi.SetController(c.channel, c.number, c.value);
        raws.push_back(*midi.GetKernel());
    }
    // Collected only after the loop above, because a growing vector may move its elements and
    // leave earlier pointers dangling.
    std::vector<const CKepEventKernel*> following;
    for (size_t i = 1; i < raws.size(); ++i)
        following.push_back(&raws[i]);
    return event.ReadMidi(&raws[0], int(following.size()), following.data());
}

TEST(RynMusicEventTest, ReadingControllers)
{
    struct Case {
        // Keep this struct a plain aggregate filled in place: that is what makes the lists behind
        // these members live as long as the table.
        std::initializer_list<Controller> controllers;
        int consumed;
        uint32_t kind;
        uint32_t value;
    };
    // A lone high part counts as x 128, so 100 gives 12800, and a low part sent first still joins:
    // 2 x 128 + 16 = 272. A bank needs both parts, so controller 0 alone uses nothing. Bend limits
    // are held in range: 24 reads as 12 and 0 as 1. In the case ending with controller 7, that one
    // is no partner of 6, so three are used and the parameter is 5 x 128 + 3 = 643.
    const Case cases[] = {
        { { { 0, 7, 127 }, { 0, 39, 127 } }, 2, RYN_MUSIC_CHAN_VOLUME, 16383 },
        { { { 0, 7, 100 } }, 1, RYN_MUSIC_CHAN_VOLUME, 12800 },
        { { { 0, 7, 100 }, { 1, 39, 16 } }, 1, RYN_MUSIC_CHAN_VOLUME, 12800 }, // partner on another channel
        { { { 0, 39, 16 }, { 0, 7, 2 } }, 2, RYN_MUSIC_CHAN_VOLUME, 272 }, // least significant part first
        { { { 0, 0, 1 }, { 0, 32, 3 } }, 2, RYN_MUSIC_VOICE_BANK, 131 },
        { { { 0, 0, 1 } }, 0, 0, 0 },
        { { { 0, 39, 16 } }, 0, 0, 0 },
        { { { 0, 64, 1 } }, 1, RYN_MUSIC_SUSTAIN, 1 },
        { { { 0, 67, 0 } }, 1, RYN_MUSIC_SOFT_PEDAL, 0 },
        { { { 0, 93, 20 } }, 1, RYN_MUSIC_CHORUS, 20 },
        { { { 0, 123, 0 } }, 1, RYN_MUSIC_ALL_NOTE_OFF, 0 },
        { { { 0, 74, 0 } }, 0, 0, 0 },
        // Parameter numbers: controller 100's value x 128 + controller 101's.
        { { { 0, 101, 0 }, { 0, 100, 0 }, { 0, 6, 24 } }, 3, RYN_MUSIC_BEND_LIMITS, 12 },
        { { { 0, 101, 0 }, { 0, 100, 0 }, { 0, 6, 0 } }, 3, RYN_MUSIC_BEND_LIMITS, 1 },
        { { { 0, 101, 0 }, { 0, 100, 1 }, { 0, 6, 64 }, { 0, 38, 0 } }, 4, RYN_MUSIC_RPN, 128 },
        { { { 0, 101, 3 }, { 0, 100, 5 }, { 0, 6, 64 }, { 0, 7, 1 } }, 3, RYN_MUSIC_RPN, 643 },
        { { { 0, 101, 0 }, { 0, 6, 64 }, { 0, 100, 0 } }, 0, 0, 0 }, // data entry before 100
        { { { 0, 100, 0 }, { 0, 101, 0 } }, 0, 0, 0 }, // too few to form a sequence
    };
    for (const Case& c : cases) {
        CRynMusicEvent event;
        EXPECT_EQ(ReadControllers(event, c.controllers), c.consumed) << int(c.controllers.begin()->number);
        if (c.consumed == 0)
            continue;
        ASSERT_NE(event.GetKernel(), nullptr);
        EXPECT_EQ(event.GetType(), c.kind);
        // Picks the place where each kind keeps its value: these four use a byte, the other kinds
        // in the table a word, and kinds without parameters count as 0. A new case with a byte
        // value has to be added to this condition.
        uint32_t value = KepEventParamCount(c.kind) == 0 ? 0
            : c.kind == RYN_MUSIC_SUSTAIN || c.kind == RYN_MUSIC_SOFT_PEDAL || c.kind == RYN_MUSIC_CHORUS
                || c.kind == RYN_MUSIC_BEND_LIMITS
            ? event.GetKernel()->GetByte(0)
            : event.GetKernel()->GetWord(0);
        EXPECT_EQ(value, c.value) << int(c.controllers.begin()->number);
    }
    // The sequence 101=0, 100=1, 6=64, 38=0 is parameter 128 with value 8192 and writes back the same bytes.
    CRynMusicEvent rpn;
    ReadControllers(rpn, { { 0, 101, 0 }, { 0, 100, 1 }, { 0, 6, 64 }, { 0, 38, 0 } });
    EXPECT_EQ(rpn.GetKernel()->GetWord(0), 128);
    EXPECT_EQ(rpn.GetKernel()->GetWord(1), 8192);
    // Controller 100 is written before 101, though they were read the other way round, and channel
    // 3 comes from Written, not from the input.
    EXPECT_EQ(Written(rpn, RYN_MIDI_MODE_FILE), "B3 64 01|B3 65 00|B3 06 40|B3 26 00");
}

// Offers the message without followers, so kinds needing several messages cannot be read this way.
int ReadOne(CRynMusicEvent& event, CKepEventKernel* raw)
{
    return event.ReadMidi(raw, 0, nullptr);
}

TEST(RynMusicEventTest, ReadingMetaAndSystemMessages)
{
    CKepMidiEvent midi;
    CRynMusicEvent event;
    EXPECT_EQ(ReadOne(event, midi.SetTempo(1200)), 1);
    EXPECT_EQ(event.GetType(), RYN_MUSIC_TEMPO);
    EXPECT_EQ(event.GetKernel()->GetWord(0), 1200);
    // A tempo message has no room for a base, so it reads as 0.
    EXPECT_EQ(event.GetKernel()->GetWord(1), 0);

    struct Tempo {
        std::vector<uint8_t> bytes;
        uint16_t expected;
    };
    // The value is 600000000 divided by the microseconds per beat: 0x0927C0 is 600000 and gives
    // 1000. The slowest message, 16777215, gives 35.76, rounded to 36. One microsecond would give
    // 600000000, which is held at the largest 16-bit value.
    const Tempo tempos[] = {
        { { 0x07, 0xA1, 0x20 }, 1200 },
        { { 0x00, 0x00, 0x00 }, 1200 }, // 0 microseconds reads as the default tempo
        { { 0x00, 0x00, 0x01 }, 0xFFFF }, // faster than the tempo value holds
        { { 0xFF, 0xFF, 0xFF }, 36 },
        { { 0x07, 0xA1 }, 1200 }, // not three bytes: the default
        { { 0x09, 0x27, 0xC0 }, 1000 },
    };
    for (const Tempo& t : tempos) {
        midi.SetMeta(0x51, int(t.bytes.size()), t.bytes.data());
        ASSERT_EQ(ReadOne(event, midi.GetKernel()), 1);
        EXPECT_EQ(event.GetKernel()->GetWord(0), t.expected);
    }

    // The second byte is a power of two: 3 means eighths, so 7/8 is stored as 0x0708. A power of
    // 4, sixteenths, is refused below.
    const uint8_t sevenEight[4] = { 7, 3, 24, 8 };
    midi.SetMeta(0x58, 4, sevenEight);
    EXPECT_EQ(ReadOne(event, midi.GetKernel()), 1);
    EXPECT_EQ(event.GetKernel()->GetWord(0), 0x0708);
    const uint8_t threeSixteen[4] = { 3, 4, 24, 8 };
    midi.SetMeta(0x58, 4, threeSixteen);
    EXPECT_EQ(ReadOne(event, midi.GetKernel()), 0);
    // A power of 200 must be turned away before it is used as a shift, since shifting an integer
    // by more than its width is undefined.
    const uint8_t hugePower[4] = { 3, 200, 24, 8 };
    midi.SetMeta(0x58, 4, hugePower);
    EXPECT_EQ(ReadOne(event, midi.GetKernel()), 0);

    EXPECT_EQ(ReadOne(event, midi.SetKeySignature(0, true)), 1);
    // No sharps or flats gives 0x0001, the code of C, even with the flag set. Eight accidentals,
    // one more than a key signature can have, are refused next.
    EXPECT_EQ(event.GetKernel()->GetWord(0), 0x0001);
    EXPECT_EQ(ReadOne(event, midi.SetKeySignature(8, false)), 0);
    const uint8_t oneByte[1] = { 2 };
    midi.SetMeta(0x59, 1, oneByte);
    EXPECT_EQ(ReadOne(event, midi.GetKernel()), 0);

    EXPECT_EQ(ReadOne(event, midi.SetMasterVolume(0x3060)), 1);
    EXPECT_EQ(event.GetType(), RYN_MUSIC_MASTER_VOLUME);
    EXPECT_EQ(event.GetKernel()->GetWord(0), 0x3060);
    EXPECT_EQ(ReadOne(event, midi.SetGeneralMidi(true)), 0);
    EXPECT_EQ(ReadOne(event, midi.SetLyric("so")), 1);
    EXPECT_EQ(event.GetKernel()->GetInt(0), KEP_NONE);
    const uint8_t name[1] = { 'x' };
    midi.SetMeta(0x04, 1, name);
    EXPECT_EQ(ReadOne(event, midi.GetKernel()), 0);
    EXPECT_EQ(ReadOne(event, midi.SetEndOfTrack()), 0);

    AssertCapture capture;
    // A note-on is reported as misuse besides answering 0. The same message, still held in midi,
    // then goes to the two converters, which report anything that is not their own meta message
    // and also answer 0.
    EXPECT_EQ(ReadOne(event, midi.SetNoteOn(0, 60, 100)), 0);
    EXPECT_EQ(RynTimeSigFromMeta(midi.GetKernel()), 0);
    EXPECT_EQ(RynKeySigFromMeta(midi.GetKernel()), 0);
    ASSERT_EQ(capture.Count(), 3u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A803@");
    EXPECT_EQ(capture.Faults()[1].substr(0, 5), "A235@");
    EXPECT_EQ(capture.Faults()[2].substr(0, 5), "A263@");
}

TEST(RynMusicEventTest, DumpLines)
{
    struct Case {
        std::function<void(CRynMusicEvent&)> build;
        const char* expected;
    };
    // The name is padded to 11 characters and the value to 19, so a remark in braces always starts
    // at the same column. Values are shown in readable form: pan 8000 as -192, its distance from
    // the centre 8192, and bend limits 2 and 50 as 2.50. Banks and the first part of a song
    // position are in hex. Without a name lookup, a voice remark repeats the program number.
    const Case cases[] = {
        { [](CRynMusicEvent& e) { e.SetNote(61, 100, 120); }, "Note       C#5,100,120        " },
        { [](CRynMusicEvent& e) { e.SetChangeMode(1); }, "ChangeMode 1                  {truncate}" },
        { [](CRynMusicEvent& e) { e.SetSustain(false); }, "Sustain    0                  {off}" },
        { [](CRynMusicEvent& e) { e.SetTimeSig(0x0608); }, "TimeSig    6/8                " },
        { [](CRynMusicEvent& e) { e.SetKeySig(0xFF0C); }, "KeySig     Bb                 " },
        { [](CRynMusicEvent& e) { e.SetVoiceBank(0x81); }, "VoiceBank  81                 " },
        { [](CRynMusicEvent& e) { e.SetPanPos(8000); }, "PanPos     -192               " },
        { [](CRynMusicEvent& e) { e.SetTempo(1200, 1000); }, "Tempo      1200 (1000)        " },
        { [](CRynMusicEvent& e) { e.SetBendLimits(2, 50); }, "BendLimits 2.50               " },
        { [](CRynMusicEvent& e) { e.SetRpn(2, 64); }, "Rpn        2=64               " },
        { [](CRynMusicEvent& e) { e.SetSongPos(0x1A, -2, 48); }, "SongPos    1A--2:48           " },
        { [](CRynMusicEvent& e) { e.SetKeyPress(60, 7); }, "KeyPress   C5,7               " },
        { [](CRynMusicEvent& e) { e.SetPitchBend(-100); }, "PitchBend  -100               " },
        { [](CRynMusicEvent& e) { e.SetMarker("Verse"); }, "Marker     Verse              " },
        { [](CRynMusicEvent& e) { e.SetVoice(0); }, "Voice      0                  {0}" },
        { [](CRynMusicEvent& e) { e.SetRepeatMode(2); }, "*UNKNOWN*  2                  " },
        { [](CRynMusicEvent& e) { e.SetEndCount(); }, "*UNKNOWN*  20000101           " },
    };
    for (const Case& c : cases) {
        CRynMusicEvent event;
        c.build(event);
        std::string text;
        event.Describe(text, 11, 19, 0, false);
        EXPECT_EQ(text, c.expected);
    }
    CRynMusicEvent voice;
    voice.SetVoice(0);
    std::string text;
    // The lookup turns a program number into a name, which Describe puts in lower case.
    voice.Describe(text, 6, 3, 0, false, [](int program) { return program == 0 ? "Acoustic Grand" : ""; });
    EXPECT_EQ(text, "Voice 0  {acoustic grand}");
    CRynMusicEvent note;
    note.SetNote(61, 1, 2);
    // Zero widths mean no padding, so name and value touch. Pitch 61 appeared above as C#5; here
    // 0xFFFF selects the flat, and the last argument lowers the octave number by one. Describe
    // replaces the old text instead of adding to it.
    note.Describe(text, 0, 0, 0xFFFF, true);
    EXPECT_EQ(text, "NoteDb4,1,2");
}

} // namespace
