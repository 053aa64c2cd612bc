// The part setup pages' rules: which pages a part gets, fitting and stepping a note range,
// continuity levels, and reading and taking preset drum kits.
#include "music/songedits/PartRangeRules.h"

#include <gtest/gtest.h>

TEST(PartRangeRules, PagesFollowThePartKind)
{
    const struct {
        int kind;
        bool setup, range, formulas;
    } cases[] = {{0, true, false, false}, {1, false, true, true},  {2, true, false, false}, {3, false, false, true},
                 {4, true, true, false},  {5, true, true, false}, {6, false, true, false}};
    for (const auto& c : cases) {
        const RynPartPages pages = RynPartPagesOf(c.kind);
        EXPECT_EQ(pages.setup, c.setup) << c.kind;
        EXPECT_EQ(pages.range, c.range) << c.kind;
        EXPECT_EQ(pages.formulas, c.formulas) << c.kind;
    }
}

TEST(PartRangeRules, FittingKeepsUsedPitchesAndAnOctave)
{
    // 128 lies just past the highest MIDI pitch and stands for no used pitch, so those cases test
    // the octave rule alone. bottomChanged names the end that was moved, and the other end gives
    // way: 50..55 with the top moved becomes 43..55, 70..75 with the bottom moved becomes 70..82.
    // At the edges the moved end gives way too: 120 + 12 passes 127, so the range becomes
    // 115..127.
    const struct {
        const char* name;
        int bottom, top, lowest, highest;
        bool bottomChanged;
        int wantBottom, wantTop;
        bool changed;
    } cases[] = {
        {"a valid range stays", 40, 80, 55, 70, true, 40, 80, false},
        {"stored range misses the lowest used pitch", 60, 100, 55, 70, true, 55, 72, true},
        {"top lowered below an octave pulls the bottom down", 50, 55, 128, 128, false, 43, 55, true},
        {"the bottom never goes below 0", 0, 5, 128, 128, false, 0, 12, true},
        {"the bottom stays at or below the lowest used pitch", 50, 60, 45, 58, false, 45, 60, true},
        {"a bottom raised too far pushes the top up", 70, 75, 128, 128, true, 70, 82, true},
        {"the top is held to 127", 120, 125, 128, 128, true, 115, 127, true},
    };
    for (const auto& c : cases) {
        // Both ends are changed in place, so each case starts from its own copies.
        uint8_t bottom = static_cast<uint8_t>(c.bottom);
        uint8_t top = static_cast<uint8_t>(c.top);
        EXPECT_EQ(RynFitNoteRange(bottom, top, uint8_t(c.lowest), uint8_t(c.highest), c.bottomChanged), c.changed)
            << c.name;
        EXPECT_EQ(bottom, c.wantBottom) << c.name;
        EXPECT_EQ(top, c.wantTop) << c.name;
    }
}

TEST(PartRangeRules, StepsStopAtNoteGroupsAndSpanEnds)
{
    // A bottom stops on C or F and a top on E or B: 53 goes up to 60 as a bottom but to 59 as a
    // top. The next stop then yields to the limits. From 113 it would be 120, but 115 leaves the
    // octave up to 127; from 50 it would be 53, but the lowest used pitch 52 must stay in range.
    const struct {
        const char* name;
        int pitch;
        bool up, bottom;
        int lowest, highest, want;
    } cases[] = {
        {"bottom E up to F", 52, true, true, 128, 128, 53},
        {"bottom F up to C", 53, true, true, 128, 128, 60},
        {"top F up to B", 53, true, false, 128, 128, 59},
        {"top B up to E", 59, true, false, 128, 128, 64},
        {"bottom down from C to F below", 60, false, true, 128, 128, 53},
        {"bottom stops at 115 without used pitches", 113, true, true, 128, 128, 115},
        {"bottom at the end of its span stays", 115, true, true, 128, 128, 115},
        {"top stops at 12 without used pitches", 14, false, false, 128, 128, 12},
        {"bottom stops at the lowest used pitch", 50, true, true, 52, 70, 52},
        {"top stops at the highest used pitch", 73, false, false, 50, 72, 72},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RynStepRangePitch(uint8_t(c.pitch), c.up, c.bottom, uint8_t(c.lowest), uint8_t(c.highest)), c.want)
            << c.name;
}

TEST(PartRangeRules, OctaveTextsAndContinuityLevels)
{
    const std::string formats = "%d+%d/12 Octaves|%d Octaves|1 Octave";
    EXPECT_EQ(RynRangeOctaveText(24, formats), "2 Octaves");
    EXPECT_EQ(RynRangeOctaveText(12, formats), "1 Octave");
    // 19 semitones are one octave and 7 left over, so the first of the three formats is used.
    EXPECT_EQ(RynRangeOctaveText(19, formats), "1+7/12 Octaves");
    const struct {
        int percent, level, written;
    } cases[] = {{0, 0, 0}, {1, 1, 33}, {33, 1, 33}, {34, 2, 66}, {50, 2, 66}, {67, 3, 100}, {150, 3, 100}, {-5, 0, 0}};
    // A started third counts as a whole level, so writing the level back rounds up: 50 becomes
    // level 2 and is stored as 66. Values outside 0..100 go to the nearest level.
    for (const auto& c : cases) {
        EXPECT_EQ(RynContinuityLevel(c.percent), c.level) << c.percent;
        EXPECT_EQ(RynContinuityPercent(RynContinuityLevel(c.percent)), c.written) << c.percent;
    }
}

TEST(PartRangeRules, PresetKitsAreReadAndTaken)
{
    std::string name;
    std::vector<uint8_t> pitches;
    EXPECT_TRUE(RynReadDrumKit("Rock,36,38,36, 42,abc,200,", name, pitches));
    EXPECT_EQ(name, "Rock");
    // The second 36 is dropped, the blank before 42 is skipped, and abc, 200 and the empty last
    // item give no pitch.
    EXPECT_EQ(pitches, (std::vector<uint8_t>{36, 38, 42}));
    EXPECT_TRUE(RynReadDrumKit("Jazz,51x", name, pitches)) << "characters after the number are ignored";
    // The output list is replaced, not extended: nothing of the Rock kit remains.
    EXPECT_EQ(pitches, (std::vector<uint8_t>{51}));
    EXPECT_TRUE(RynReadDrumKit("Latin,\t60,+61,-5", name, pitches)) << "blanks and a sign read as in any number";
    EXPECT_EQ(pitches, (std::vector<uint8_t>{60, 61}));
    EXPECT_FALSE(RynReadDrumKit(",36,38", name, pitches)) << "no name";
    EXPECT_FALSE(RynReadDrumKit("Empty,abc", name, pitches)) << "no pitch";
    EXPECT_FALSE(RynReadDrumKit("", name, pitches));
    EXPECT_FALSE(RynReadDrumKit("Big,99999999999", name, pitches)) << "a number past 127 is no pitch";

    // With true the kit is merged into the current pitches and 38 stays single; with false it
    // replaces them.
    EXPECT_EQ(RynTakeDrumKit({36, 38}, {38, 42}, true), (std::vector<uint8_t>{36, 38, 42}));
    EXPECT_EQ(RynTakeDrumKit({36, 38}, {38, 42}, false), (std::vector<uint8_t>{38, 42}));
}
