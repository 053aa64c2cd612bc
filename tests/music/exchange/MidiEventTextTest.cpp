/*
 * Checks the fixed-width text for channel messages, meta events, system exclusive and controllers,
 * including what is printed when a value has no name.
 */
#include "music/exchange/MidiEventText.h"

#include <gtest/gtest.h>

TEST(MidiEventText, ChannelMessagesInFixedColumns)
{
    // Knows one program only; the empty string for the others makes the text fall back to the
    // program number, as in {25:  }.
    const MidiNameLookup names = [](int program) { return program == 24 ? std::string("Nylon Guitar") : std::string(); };
    struct Case {
        uint8_t status, data1, data2;
        const MidiNameLookup* names;
        const char* text;
    };
    // Pitch bend joins two 7-bit values around a centre of 8192: data 0 and 64 give 64 * 128 -
    // 8192 = 0, and 127 and 127 give 8191.
    const Case cases[] = {
        {0x90, 60, 100, nullptr, "Note_On    C5   100"},
        {0xB0, 7, 90, nullptr, "Ctrl_Chg   0x07  90 {volume_c}"},
        {0xB0, 3, 1, nullptr, "Ctrl_Chg   0x03   1 {???}"},
        {0xC0, 24, 0, &names, "Patch_Chg  24       {Nylon Guitar}"},
        {0xC0, 25, 0, &names, "Patch_Chg  25       {25:  }"},
        {0xE0, 0, 64, nullptr, "Pitch_Adj  0       "},
        {0xE0, 127, 127, nullptr, "Pitch_Adj  8191    "},
        {0xE0, 0, 0, nullptr, "Pitch_Adj  -8192   "},
        {0xD0, 9, 0, nullptr, "Chan_Press 9       "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatChannelMessage(c.status, c.data1, c.data2, 20, 4256, false, c.names), c.text);
}

TEST(MidiEventText, MetaAndSysExNames)
{
    EXPECT_EQ(FormatMetaEvent(0x51, 22), "Meta_Event 0x51       {tempo}");
    EXPECT_EQ(FormatMetaEvent(0x4B, 22), "Meta_Event 0x4B       {???}");
    EXPECT_EQ(FormatSysExEvent(0x7F7F0401, 10), "Sys_Ex    {master_vol}");
    // An unrecognised message leaves out both the braces and the padding.
    EXPECT_EQ(FormatSysExEvent(0x43100000, 10), "Sys_Ex");
    // These are gaps in the controller names, and 128 lies just past the 7-bit range.
    for (int controller : {9, 14, 20, 31, 35, 41, 47, 52, 63, 84, 90, 102, 119, 128})
        EXPECT_EQ(GetControllerName(controller), "???") << controller;
    EXPECT_EQ(GetControllerName(127), "poly_mode_on");
}
