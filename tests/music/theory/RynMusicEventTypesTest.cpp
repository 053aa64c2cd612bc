/*
 * Pins the music event kind table, the names of its kinds and the rule that judges the parts of a
 * split note. The kinds are listed into a vector and then fed back through the type check, so
 * listing and check must agree. A tempo event also goes through an event state, which works only
 * if the kind is registered there.
 */
#include "music/theory/RynMusicEventTypes.h"

#include "AssertCapture.h"
#include "framework/foundation/KepEventState.h"

#include <gtest/gtest.h>

namespace {

TEST(RynMusicEventTypesTest, KindTable)
{
    std::vector<uint32_t> kinds;
    EXPECT_EQ(RynListMusicEventTypes(&kinds, true), 35);
    EXPECT_EQ(kinds.front(), RYN_MUSIC_SONG_POS);
    EXPECT_EQ(kinds.back(), RYN_MUSIC_KEY_SIG);
    // The flag decides whether one more kind is listed; with false the loop below must not meet
    // RYN_MUSIC_NOTE.
    EXPECT_EQ(RynListMusicEventTypes(&kinds, false), 34);
    for (uint32_t kind : kinds) {
        EXPECT_TRUE(RynIsMusicEventType(kind));
        EXPECT_NE(kind, RYN_MUSIC_NOTE);
        // Listed kinds carry 0x20 in the top byte; 0x10030090 below has 0x10 there and is
        // rejected.
        EXPECT_EQ(kind >> 24, 0x20u);
    }
    EXPECT_FALSE(RynIsMusicEventType(RYN_MUSIC_END_COUNT));
    EXPECT_FALSE(RynIsMusicEventType(RYN_MUSIC_STREAM_CONTROL));
    EXPECT_FALSE(RynIsMusicEventType(0x10030090));
    EXPECT_STREQ(RynMusicKindName(RYN_MUSIC_PORTA_TIME), "Portamento");
    EXPECT_STREQ(RynMusicKindName(RYN_MUSIC_PORTAMENTO), "Portamento");
    EXPECT_STREQ(RynMusicKindName(RYN_MUSIC_BEND_LIMITS), "Bend Limit");
    EXPECT_STREQ(RynMusicKindName(RYN_MUSIC_REPEAT_MODE), "Repeat Mode");
    EXPECT_STREQ(RynMusicKindName(RYN_MUSIC_NOTE), "Music Event");
    EXPECT_STREQ(RynMusicKindName(RYN_MUSIC_END_COUNT), "");
    // Must exist before the null call so that it can collect the assertion; the call still returns
    // 0.
    AssertCapture capture;
    EXPECT_EQ(RynListMusicEventTypes(nullptr, true), 0);
    EXPECT_EQ(capture.Faults().at(0).substr(0, 5), "A217@");
}

TEST(RynMusicEventTypesTest, RegisteredKindsWorkInEventStates)
{
    // The global environment registered the family; a state keeps one record per kind.
    CKepEventState state(false);
    CKepEventKernel tempo;
    tempo.SetType(RYN_MUSIC_TEMPO);
    state.SetEvent(&tempo);
    tempo.SetWord(0, 1200);
    // The second call updates the tempo record, so the count stays 1 and 1200 is read back.
    state.SetEvent(&tempo);
    EXPECT_EQ(state.GetCount(), 1);
    EXPECT_EQ(state.GetWord(RYN_MUSIC_TEMPO, 0), 1200);
}

TEST(RynMusicEventTypesTest, SplitPartSignificance)
{
    // The split is an absolute tick: in the last case 110 - 100 leaves 10 before it and 470 after
    // it.
    struct Case {
        int32_t start, length, split, unit;
        bool before, expected;
    };
    const Case cases[] = {
        { 0, 480, 20, 120, true, false }, // 20 < 30 and shorter than 460
        { 0, 480, 20, 120, false, true },
        { 0, 480, 30, 120, true, true }, // not shorter than unit / 4
        { 0, 40, 20, 120, true, true }, // as long as the other part
        { 0, 40, 25, 120, false, false },
        { 100, 480, 110, 121, true, false }, // unit / 4 truncates to 30
    };
    for (const Case& c : cases)
        EXPECT_EQ(RynIsSplitPartSignificant(c.start, c.length, c.split, c.unit, c.before), c.expected)
            << c.start << " " << c.split << " " << c.before;
}

} // namespace
