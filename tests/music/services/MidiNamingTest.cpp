/*
 * Pins the exact texts that MIDI banks, programs, controllers and events get in lists and event
 * listings. Spacing is part of the result, so the expected strings carry their padding.
 */
#include "music/services/MidiNaming.h"

#include "music/tracks/RynMidiTextMap.h"

#include <gtest/gtest.h>

namespace {

TEST(MidiNamingTest, BankAndProgramTexts)
{
    EXPECT_EQ(FormatBankName("GM", 0, true, false), "GM");
    EXPECT_EQ(FormatBankName("GM", 0, true, true), "00:  GM");
    EXPECT_EQ(FormatBankName("GM", 3, false, true), "GM");
    // An empty name falls back on the number, counted from 1 here, so program 4 reads 05; the last
    // two calls count from 0 and show a bank other than 0 in brackets.
    EXPECT_EQ(FormatProgramName("", 4, false, true), "05:  ");
    EXPECT_EQ(FormatProgramName("Organ", 4, false, true), "Organ");
    EXPECT_EQ(FormatProgramBankName("Organ", 4, 2, false, false), "04:  Organ  [2]");
    EXPECT_EQ(FormatProgramBankName("Organ", 4, 0, false, false), "04:  Organ");
}

TEST(MidiNamingTest, ControllerMetaAndSysExNames)
{
    EXPECT_EQ(GetControllerName(7), "volume_c");
    EXPECT_EQ(GetControllerName(127), "poly_mode_on");
    for (int unnamed : {3, 9, 14, 15, 20, 31, 35, 41, 46, 47, 52, 63, 84, 90, 102, 119, 128})
        EXPECT_EQ(GetControllerName(unnamed), "???") << unnamed;
    EXPECT_EQ(GetMetaTypeName(47), "== EOT ==");
    EXPECT_EQ(GetMetaTypeName(8), "???");
    EXPECT_EQ(GetSysExName(0x7E7F0901), "genmidi_on");
    EXPECT_EQ(FormatSysExEvent(0x12345678, 22), "Sys_Ex");
    // The 22 is the column where the name starts: six letters and 16 blanks. An unknown message
    // above gets neither padding nor braces.
    EXPECT_EQ(FormatSysExEvent(0x7F7F0401, 22), "Sys_Ex                {master_vol}");
    EXPECT_EQ(FormatMetaEvent(0x51, 22), "Meta_Event 0x51       {tempo}");
}

// The line up to the trailing name, padded to the listing's column 30.
std::string Padded(std::string text)
{
    text.resize(30, ' ');
    return text;
}

TEST(MidiNamingTest, ChannelMessageLines)
{
    CRynMidiTextMap patches;
    patches.SetName(0, std::string_view("Piano"));
    struct Case {
        uint8_t status;
        uint8_t data1;
        uint8_t data2;
        std::string text;
    };
    // Pitch data is 14 bits, low seven first, centred on 8192: 0 and 64 give 64 x 128 - 8192 = 0,
    // and 127 and 127 give 8191. Lines without a name keep their 19-character width. Program 5 has
    // no entry in the map, so its number stands in.
    const Case cases[] = {
        {0xB0, 7, 100, Padded("Ctrl_Chg   0x07 100") + "{volume_c}"},
        {0xC0, 0, 0, Padded("Patch_Chg  0") + "{Piano}"},
        {0xC0, 5, 0, Padded("Patch_Chg  5") + "{05:  }"},
        {0xE0, 0, 64, "Pitch_Adj  0       "},
        {0xE0, 127, 127, "Pitch_Adj  8191    "},
        {0xE0, 0, 0, "Pitch_Adj  -8192   "},
        {0xD0, 90, 0, "Chan_Press 90      "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatChannelMessage(c.status, c.data1, c.data2, 30, 0, false, &patches), c.text);
}

} // namespace
