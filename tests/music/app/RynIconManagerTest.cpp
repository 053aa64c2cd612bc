#include <gtest/gtest.h>

#include "music/app/RynIconManager.h"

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

}  // namespace
