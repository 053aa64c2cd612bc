/*
 * Checks a MIDI settings group: its defaults, its text form in a KepStringMap, the range checks on
 * reading, and the values its getters derive from the fields. The tests start from an object on
 * which Init(0, 0) has run, set public fields directly, then ask the getters or compare with a
 * second object. The written map of one object is read into another, so a field lost on either
 * side shows up as a difference.
 */
#include "music/settings/RynMidiSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<CRynMidiSettings> FreshMidiSettings()
{
    auto settings = std::make_unique<CRynMidiSettings>();
    settings->Init(0, 0);
    return settings;
}

} // namespace

TEST(RynMidiSettings, DefaultsWriteAndReadBack)
{
    CRynMidiSettings settings;
    settings.Init(0, 0);
    EXPECT_EQ(settings.thruEvents.GetCount(), 8);
    settings.outputDevice = "Port A";
    settings.AddDefaultOutputRecord("Port A");
    settings.inputDevice = "Keys";
    settings.SetInputRecord("Keys", { 12, 2, 5 });
    settings.thruDevice = "Thru|Out";
    settings.workspaceChannels = 0x0C00;
    KepStringMap map;
    settings.WriteToMap(map);
    // Names are written as the hex of their bytes, so "Port A" becomes 506F72742041 and a
    // separator inside a name cannot split the record. The first number, 80, is the latency of a
    // default record.
    EXPECT_EQ(map.at("MOP0"), "506F72742041|80,100,-2147483648,47656E6572616C204D494449,47656E6572616C204D49444920447275"
                              "6D73,0,100,1");
    EXPECT_EQ(map.at("MIP0"), "4B657973|12,2,5");
    // Channel masks and channel numbers are written in hex without prefix: 0x0C00 gives "C00", and
    // the metronome's "80" is 128.
    EXPECT_EQ(map.at("CmSound"), "C00");
    EXPECT_EQ(map.at("ChanMetro"), "80");

    CRynMidiSettings read;
    read.Init(0, 0);
    ASSERT_TRUE(read.ReadFromMap(map));
    EXPECT_EQ(read.OutputRecords(), settings.OutputRecords());
    EXPECT_EQ(read.InputRecords(), settings.InputRecords());
    // The name contains the separator used inside records and must still come back whole.
    EXPECT_EQ(read.thruDevice, "Thru|Out");
    // The record { 12, 2, 5 } covers channels 2 to 5, so bits 2, 3, 4 and 5 are set: 4 + 8 + 16 +
    // 32 = 0x3C.
    EXPECT_EQ(read.GetInputChannelMask(), 0x003C);
    EXPECT_FALSE(read.SettingsDiffer(settings));
    // Removing one thru event is enough to make the groups differ, so the comparison has to look
    // into the event list too.
    read.thruEvents.Remove(0x20010B40);
    EXPECT_TRUE(read.SettingsDiffer(settings));
}

TEST(RynMidiSettings, ReadRejectsBadValuesAndRepairsMissingRecords)
{
    struct Case {
        KepStringMap map;
        bool ok;
    };
    // Values are hex here: "3" has two bits set and passes as a pair, "F" is channel 15, while
    // "10" is 16 and lies past the last channel.
    const Case cases[] = {
        { { { "CmSound", "1" } }, false }, // one channel is not a pair
        { { { "CmSound", "3" } }, true },
        { { { "ChanMetro", "10" } }, false },
        { { { "ChanMetro", "F" } }, true },
        { { { "Period", "10" } }, false },
        { { { "MIP0", "41|0,5,4" } }, false }, // to channel below from channel
        { { { "MOP0", "41|2001,100,0,,,0,100,1" } }, false },
        { { { "WorkspaceThru", "x" } }, false },
        // A selected device without its record gets a default one and the group is kept.
        { { { "MidiOut", "Elsewhere" }, { "MidiIn", "Keys" } }, true },
    };
    for (const Case& c : cases) {
        // A new object for each case keeps values from a rejected map out of the next one.
        auto settingsHolder = FreshMidiSettings();
    CRynMidiSettings& settings = *settingsHolder;
        EXPECT_EQ(settings.ReadFromMap(c.map), c.ok) << c.map.begin()->first << "=" << c.map.begin()->second;
    }
    auto repairedHolder = FreshMidiSettings();
    CRynMidiSettings& repaired = *repairedHolder;
    ASSERT_TRUE(repaired.ReadFromMap({ { "MidiOut", "Elsewhere" } }));
    ASSERT_NE(repaired.FindOutputRecord("Elsewhere"), nullptr);
    EXPECT_EQ(repaired.GetOutputLatency(), 80);

    auto sevenHolder = FreshMidiSettings();
    CRynMidiSettings& seven = *sevenHolder;
    // Both records are well formed after the bar, but "4" is half a byte and "ZZ" is not hex. The
    // read still succeeds, because a bad name drops just its record.
    ASSERT_TRUE(seven.ReadFromMap({ { "MOP0", "4|10,100,0,,,0,100" }, { "MOP1", "ZZ|10,100,0,,,0,100" } }));
    EXPECT_TRUE(seven.OutputRecords().empty()); // names that do not decode are skipped
    // Seven fields instead of the eight written today: the missing last one reads as on.
    ASSERT_TRUE(seven.ReadFromMap({ { "MOP0", "41|10,100,0,,,0,100" }, { "MidiOut", "A" } }));
    EXPECT_TRUE(seven.GetSendGmReset());
}

TEST(RynMidiSettings, ChoosesChannelsAroundUsedOnes)
{
    auto settingsHolder = FreshMidiSettings();
    CRynMidiSettings& settings = *settingsHolder;
    // Bits 0 to 2 are in use, so 3 and 4 are the first two free channels; the flag picks the
    // second of them.
    EXPECT_EQ(settings.GetSoundChannel(0x0007, false), 3);
    EXPECT_EQ(settings.GetSoundChannel(0x0007, true), 4);
    EXPECT_EQ(settings.GetMetronomeChannel(0), 15);
    settings.thruChannel = 15;
    EXPECT_EQ(settings.GetMetronomeChannel(0), 14);
    // Only channel 9 is free in this mask. It is not handed to the metronome, and 128 reports that
    // no channel was found.
    EXPECT_EQ(settings.GetMetronomeChannel(uint16_t(~(1u << 9))), 128);
    // 128 in the field leaves the choice to the getter instead of fixing a channel.
    settings.thruChannel = 128;
    EXPECT_EQ(settings.GetThruChannel(0, false, false), 14); // below the metronome
    EXPECT_EQ(settings.GetThruChannel(0, true, false), 9);
    settings.thruDevice = "Other";
    EXPECT_EQ(settings.GetThruChannel(0, false, true), 128);
}

TEST(RynMidiSettings, DisplayStepFallsBackToEveryTick)
{
    auto settingsHolder = FreshMidiSettings();
    CRynMidiSettings& settings = *settingsHolder;
    // The step has to divide the argument without remainder: 96 / 48 = 2 and 120 / 24 = 5. 97 is
    // prime, so just 1 is left.
    settings.displayFrequency = 5;
    EXPECT_EQ(settings.GetDisplayStep(96), 48);
    EXPECT_EQ(settings.GetDisplayStep(120), 24);
    EXPECT_EQ(settings.GetDisplayStep(97), 1);
    settings.period = 7;
    EXPECT_EQ(settings.GetTimerPeriod(), 30);
}

TEST(RynMidiSettings, DefinitionsFollowTheSoftwareSynthesizer)
{
    auto settingsHolder = FreshMidiSettings();
    CRynMidiSettings& settings = *settingsHolder;
    settings.SelectDefaultOutput();
    // The name is taken from the hooks and not spelled out, so the test holds for whatever
    // synthesizer name they supply.
    const std::string synth = RynGetMidiDeviceHooks().softwareSynthName;
    EXPECT_EQ(settings.outputDevice, synth);
    EXPECT_EQ(settings.GetDefinitionName(false), "Roland GS");
    auto otherHolder = FreshMidiSettings();
    CRynMidiSettings& other = *otherHolder;
    // No output record is added for this device, so the definition name comes from the General
    // MIDI fallback.
    other.outputDevice = "Port B";
    EXPECT_EQ(other.GetDefinitionName(true), "General MIDI Drums");
    EXPECT_TRUE(settings.DefinitionsDiffer(other));
    EXPECT_TRUE(settings.DeviceSetupDiffers(other));
}
