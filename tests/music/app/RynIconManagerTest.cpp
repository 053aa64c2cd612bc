#include <gtest/gtest.h>

#include "music/app/RynIconManager.h"
#include "platform/resources/KepResources.h"

#include <string>
#include <utility>

namespace {

TEST(RynIconManagerTest, MusicCommandsShowTheirIcons) {
    CRynIconManager icons;
    struct Case {
        uint32_t command;
        uint32_t icon;
    } cases[] = {
        {59904, 9486},  // Play
        {59906, 9488},  // Stop
        {59912, 9538},  // Metronome of the song
        {60036, 9712},  // Metronome of the chord tools: a second icon for the same name
        {57600, 9478},  // the music layer's New Song picture replaces the framework's
        {57601, 5394},  // framework commands the music layer leaves alone
        {60041, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(icons.GetCommandIcon(c.command), c.icon) << c.command;
}

TEST(RynIconManagerTest, VariantGroups) {
    CRynIconManager icons;
    EXPECT_EQ(CKepIconManager::GetVariantGroup(9688), 0xA0u);  // Mute Track: takes the part's colour
    EXPECT_EQ(CKepIconManager::GetVariantGroup(9579), 0xA0u);  // the staff picture
    EXPECT_EQ(CKepIconManager::GetVariantGroup(9486), kKepNoVariant);
    EXPECT_EQ(CKepIconManager::GetVariantGroup(9714), kKepNoVariant);
    EXPECT_TRUE(CKepIconManager::IsRegistered(9706));
}

// Pictures that music dialogs draw by id without a command of their own, such as the degree
// buttons of the chord and scale type editor and the fallback picture of a track, are drawn.
TEST(RynIconManagerTest, PicturesWithoutACommandAreDrawnToo) {
    CRynIconManager icons;
    icons.LoadRegisteredIcons(0);
    for (const uint32_t id : {5391u, 5385u, 9528u}) {
        EXPECT_TRUE(CKepIconManager::IsRegistered(id)) << id;
        int32_t width = 0;
        int32_t height = 0;
        icons.GetIconSize(width, height, id, 16, 16);
        EXPECT_EQ(width, 16) << id;
        EXPECT_EQ(height, 16) << id;
    }
}

// A command's prompt names it, after the newline, as its picture's tip and the menus do.
TEST(RynIconManagerTest, TheCommandsWithPicturesAreNamedByTheirPrompts) {
    const std::pair<uint32_t, const char*> commands[] = {
        {59776, "Import Midi"}, {59812, "Go To Start"}, {59813, "Prior Cell"}, {59814, "Next Cell"},
        {59872, "Snap To Grid"}, {59900, "Time Location"}, {59840, "Zoom To Width"}, {59856, "Zoom To Height"},
        {59901, "Wrap Staves"}, {59902, "Fixed #Bar#s"}, {59873, "Auto Resolution"}, {59904, "Play"},
        {59905, "Pause"}, {59906, "Stop"}, {59907, "Play Special"}, {59911, "Section Marker"},
        {59909, "Tempo Change"}, {59910, "Volume Change"}, {59913, "Insert #Bar#s"}, {59914, "Delete #Bar#s"},
        {59912, "Metronome"}, {59908, "Setup Song"}, {59916, "Play #Bar#"}, {59915, "Song Protection"},
        {59918, "Song Publisher"}, {59937, "Mute Track"}, {59938, "Play Solo"}, {59946, "Play #Bar# Solo"},
        {59968, "Edit Segment"}, {59969, "Record Segment"}, {59970, "Split Segments"}, {59971, "Join Segments"},
        {59972, "Repeat Segment"}, {59973, "Autostyle Segment"}, {60000, "Select All"}, {60005, "Properties"},
        {60003, "Play Event"}, {60016, "Selection Tool"}, {60065, "Back"}, {60066, "Forward"}, {60070, "Refresh"},
        {60073, "Search"}, {60071, "Upload Song"}, {60067, "Home"}, {60072, "Songs"}, {60068, "Forums"},
        {60069, "Logout"}, {60035, "Relations"}, {60032, "Notes To Chords"}, {60033, "Notes To Scales"},
        {60034, "Chords To Scales"}, {60037, "Guitar Chord"}, {60040, "Next Chord"}, {60036, "Metronome"},
        {57600, "New Song"},
    };
    for (const auto& [command, name] : commands) {
        const std::string prompt = KepLoadString(command);
        const size_t newline = prompt.find('\n');
        ASSERT_NE(newline, std::string::npos) << command;
        EXPECT_EQ(prompt.substr(newline + 1), name) << command;
    }
}

}  // namespace
