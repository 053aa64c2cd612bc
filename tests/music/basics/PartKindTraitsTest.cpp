/*
 * Checks the table that describes part kinds by a word of trait bits. Callers fetch the word with
 * GetKindTraits and pass it, not the kind, to the predicates. Kinds outside 0 to 6 yield no traits
 * and an empty name.
 */
#include "music/basics/PartKindTraits.h"

#include <gtest/gtest.h>

namespace {

TEST(PartKindTraits, TraitSetsAndPredicates)
{
    // The columns after the trait word are the expected answers of the predicates, in the order
    // they are called below. Kinds 1 and 3 share one word, so these predicates cannot tell them
    // apart. Kinds 7 and -1 check both ends of the table.
    const struct {
        int32_t kind;
        uint32_t traits;
        int autostyle, repeat, harmony, repeatsNew, oneCell, events, sound, notes, zoom;
    } cases[] = {
        {0, 0x00C00000, 0, 0, 0, 0, 0, 1, 1, 0, 0},
        {1, 0x64440000, 0, 1, 1, 1, 0, 0, 1, 0, 0},
        {2, 0xC4E00000, 1, 1, 0, 1, 0, 1, 1, 1, 0},
        {3, 0x64440000, 0, 1, 1, 1, 0, 0, 1, 0, 0},
        {4, 0xC2EC0000, 1, 1, 0, 0, 1, 1, 1, 1, 1},
        {5, 0xC4E80000, 1, 1, 0, 1, 0, 1, 1, 1, 1},
        {6, 0x02800000, 0, 0, 0, 0, 1, 1, 0, 0, 0},
        {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const uint32_t t = GetKindTraits(c.kind);
        EXPECT_EQ(t, c.traits) << c.kind;
        EXPECT_EQ(KindHasAutostyle(t), c.autostyle) << c.kind;
        EXPECT_EQ(KindHasRepeat(t), c.repeat) << c.kind;
        EXPECT_EQ(KindIsHarmony(t), c.harmony) << c.kind;
        EXPECT_EQ(KindRepeatsNewCells(t), c.repeatsNew) << c.kind;
        EXPECT_EQ(KindStartsAsOneCell(t), c.oneCell) << c.kind;
        EXPECT_EQ(KindHasEvents(t), c.events) << c.kind;
        EXPECT_EQ(KindHasSound(t), c.sound) << c.kind;
        EXPECT_EQ(KindHasNotes(t), c.notes) << c.kind;
        EXPECT_EQ(KindHasVerticalZoom(t), c.zoom) << c.kind;
    }
}

TEST(PartKindTraits, Names)
{
    EXPECT_EQ(GetPartKindName(0), "Control");
    EXPECT_EQ(GetPartKindName(4), "Melody");
    EXPECT_EQ(GetPartKindName(5), "Drums");
    EXPECT_EQ(GetPartKindName(6), "Lyrics");
    EXPECT_EQ(GetPartKindName(7), "");
    EXPECT_EQ(GetPartKindName(-1), "");
}

} // namespace
