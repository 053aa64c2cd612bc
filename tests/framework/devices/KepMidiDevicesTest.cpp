/*
 * Checks the lookups between MIDI device ids and names, the lists of inputs and outputs, the
 * channel mask helpers and the decoding of wave format flags. The expected list lengths and the
 * ids just past the last port are computed from what MidiPorts reports at run time, so they fit a
 * machine with no ports as well as one with many.
 */
#include "framework/devices/KepMidiDevices.h"
#include "framework/devices/KepWaveFormat.h"
#include "platform/midi/MidiPorts.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

TEST(KepMidiDevices, ChannelMasks)
{
    EXPECT_EQ(MidiChannelBit(0), 1);
    EXPECT_EQ(MidiChannelBit(15), 0x8000);
    // 0x0201 has bits 0 and 9 set, so the count is 2 and the set channels are 0 and 9. An index
    // past the last set bit gives 128, outside the channels 0 to 15.
    EXPECT_EQ(KepChannelCount(0x0201), 2);
    EXPECT_EQ(KepChannelCount(0xFFFF), 16);
    EXPECT_EQ(KepNthChannel(0x0201, 0), 0);
    EXPECT_EQ(KepNthChannel(0x0201, 1), 9);
    EXPECT_EQ(KepNthChannel(0x0201, 2), 128);
    EXPECT_EQ(KepNthChannel(0, 0), 128);
}

TEST(KepMidiDevices, NamesAndIdentifiersBothWays)
{
    std::string name = "stale";
    EXPECT_TRUE(KepMidiOutName(name, kKepSoftSynthId));
    EXPECT_EQ(name, kKepSoftSynthName);
    EXPECT_FALSE(KepMidiOutName(name, 0));
    EXPECT_EQ(name, "");
    // An output past the system's outputs, the mapper (there is none here) and foreign ids.
    const uint32_t beyond = 0x80020000u | uint32_t(MidiPorts::ListOutputs().size());
    // The name is refilled on each pass, as the empty string from the pass before would hide a
    // lookup that fails without clearing it. Port indexes count from 0: with three outputs the
    // first id beyond them ends in 3.
    for (uint32_t id : {beyond, kKepMidiMapperId, 0x80030000u, 0x40020000u, 0x12345678u}) {
        name = "stale";
        EXPECT_FALSE(KepMidiOutName(name, id)) << std::hex << id;
        EXPECT_EQ(name, "");
    }
    EXPECT_EQ(KepMidiOutId(kKepSoftSynthName, true), kKepSoftSynthId);
    EXPECT_EQ(KepMidiOutId(kKepSoftSynthName, false), 0u);
    EXPECT_FALSE(KepHasMidiMapper());

    EXPECT_TRUE(KepMidiInName(name, kKepQwertyInputId));
    EXPECT_EQ(name, "Qwerty Keyboard");
    EXPECT_EQ(KepMidiInId("Qwerty Keyboard", true), kKepQwertyInputId);
    EXPECT_EQ(KepMidiInId("Qwerty Keyboard", false), 0u);
    const uint32_t beyondIn = 0x40020000u | uint32_t(MidiPorts::ListInputs().size());
    EXPECT_FALSE(KepMidiInName(name, beyondIn));
}

TEST(KepMidiDevices, ListsStartWithNoDeviceAndEndWithTheKeyboard)
{
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    KepListMidiIns(ids, names, true, 0);
    const size_t ports = MidiPorts::ListInputs().size();
    ASSERT_EQ(ids.size(), ports + 2);
    EXPECT_EQ(ids.front(), 0u);
    EXPECT_EQ(names.front(), "(none)");
    EXPECT_EQ(ids.back(), kKepQwertyInputId);
    // The vectors still hold the first list, so this size also shows that a call replaces their
    // content instead of appending.
    KepListMidiIns(ids, names, false, 0);
    EXPECT_EQ(ids.size(), ports + 1);

    KepListMidiOuts(ids, names, 0);
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], 0u);
    EXPECT_EQ(ids[1], kKepSoftSynthId);
    EXPECT_EQ(names[1], kKepSoftSynthName);
    EXPECT_EQ(ids.size(), MidiPorts::ListOutputs().size() + 2);
}

TEST(KepMidiDevices, ChannelAboveFifteenIsAnInternalFault)
{
    AssertCapture capture;
    MidiChannelBit(16);
    EXPECT_EQ(capture.Count(), 1);
}

TEST(KepWaveFormat, TheTwelveFlags)
{
    struct Case {
        uint32_t flag;
        int channels, bits, rate;
        uint64_t bytesFor1500;
    };
    // The byte count is rounded down: flag 1 gives 11025 bytes a second, and 1.5 seconds of that
    // are 16537.5, so 16537. The last three rows are no format (no flag, two flags at once, a bit
    // past the twelfth) and still report one channel.
    const Case cases[] = {
        {1, 1, 8, 11025, 16537},       {2, 2, 8, 11025, 33075},       {4, 1, 16, 11025, 33075},
        {8, 2, 16, 11025, 66150},      {16, 1, 8, 22050, 33075},      {32, 2, 8, 22050, 66150},
        {64, 1, 16, 22050, 66150},     {128, 2, 16, 22050, 132300},   {256, 1, 8, 44100, 66150},
        {512, 2, 8, 44100, 132300},    {1024, 1, 16, 44100, 132300},  {2048, 2, 16, 44100, 264600},
        {0, 1, 0, 0, 0},               {3, 1, 0, 0, 0},               {4096, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KepIsWaveFormat(c.flag), c.rate != 0) << c.flag;
        EXPECT_EQ(KepWaveChannels(c.flag), c.channels) << c.flag;
        EXPECT_EQ(KepWaveBits(c.flag), c.bits) << c.flag;
        EXPECT_EQ(KepWaveRate(c.flag), c.rate) << c.flag;
        EXPECT_EQ(KepWaveBytesForMs(c.flag, 1500), c.bytesFor1500) << c.flag;
    }
    KepWaveFormatRecord record;
    // Two channels of 16 bits make a block of 4 bytes, and 44100 blocks a second make 176400
    // bytes.
    KepFillWaveFormat(record, 2048);
    EXPECT_EQ(record.formatTag, 1);
    EXPECT_EQ(record.channels, 2);
    EXPECT_EQ(record.samplesPerSecond, 44100u);
    EXPECT_EQ(record.bitsPerSample, 16);
    EXPECT_EQ(record.blockAlign, 4);
    EXPECT_EQ(record.averageBytesPerSecond, 176400u);
    EXPECT_EQ(record.extraSize, 0);
}
