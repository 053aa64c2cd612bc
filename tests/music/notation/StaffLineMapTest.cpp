#include <gtest/gtest.h>

#include "AssertCapture.h"
#include "music/notation/RynStaffLineMap.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynStandardFormulas.h"

namespace {

constexpr uint16_t kC = 0x0001;
constexpr uint16_t kD = 0x0003;
constexpr uint16_t kEflat = 0xFF05;
constexpr uint16_t kCsharp = 0x0101;
constexpr uint16_t kCflat = 0xFF01;
constexpr int kNat = 0x80;

struct Placement {
    int pitch;
    bool displace;
    bool placed;
    int32_t position;
    int32_t accidental;
    int32_t displacement;
};

// Places the notes one after another through one bar of one map.
void ExpectBar(uint16_t clef, int32_t shift, int32_t above, int32_t below, uint16_t key,
               const std::vector<Placement>& notes, uint16_t blackKeys = 0)
{
    CRynStaffLineMap map;
    map.Setup(clef, shift, above, below, key);
    for (const Placement& n : notes) {
        int32_t position = 0, accidental = 0, displacement = 0;
        const bool placed = map.PlaceNote(position, accidental, displacement, n.pitch, n.displace, 0, nullptr,
                                          blackKeys, 0);
        EXPECT_EQ(placed, n.placed) << n.pitch;
        if (!placed) continue;
        EXPECT_EQ(position, n.position) << n.pitch;
        EXPECT_EQ(accidental, n.accidental) << n.pitch;
        EXPECT_EQ(displacement, n.displacement) << n.pitch;
    }
}

TEST(StaffLineMap, RangeOfTheTrebleAndBassStaves)
{
    AssertCapture faults;
    ExpectBar(2, 0, 0, 0, kC, {{64, false, true, 8, 0, 0}, {79, false, true, -1, 0, 0}, {62, false, true, 9, 0, 0},
                               {60, false, false, 0, 0, 0}, {60, true, true, 3, 0, -1}});
    ExpectBar(3, 0, 0, 0, kC, {{57, false, true, 0, 0, 0}, {43, false, true, 8, 0, 0}, {41, false, true, 9, 0, 0}});
    ExpectBar(2, 1, 0, 0, kC, {{89, false, true, 0, 0, 0}});
    // Two ledger lines above give room up to the space over the second one.
    ExpectBar(2, 0, 2, 0, kC, {{84, false, true, -4, 0, 0}, {86, false, true, -5, 0, 0}, {88, false, false, 0, 0, 0},
                               {89, true, true, 0, 0, 1}});
    EXPECT_TRUE(faults.Empty());
}

TEST(StaffLineMap, AccidentalsHoldPerLineThroughTheBar)
{
    // D major: F and C carry sharps; an F natural needs a sign once per line.
    ExpectBar(2, 0, 0, 0, kD, {{78, false, true, 0, 0, 0}, {77, false, true, 0, kNat, 0}, {77, false, true, 0, 0, 0},
                               {65, false, true, 7, kNat, 0}, {66, false, true, 7, 1, 0}});
    // E flat major: B, E and A flat; naturals cancel and a sharp spelling of a black key
    // follows the black-key mask.
    ExpectBar(2, 0, 0, 0, kEflat,
              {{70, false, true, 4, 0, 0}, {71, false, true, 4, kNat, 0}, {70, false, true, 4, -1, 0},
               {63, false, true, 8, 0, 0}, {66, false, true, 7, 1, 0}, {66, false, true, 7, 0, 0},
               {65, false, true, 7, kNat, 0}});
    // C sharp major spells C as B sharp, held by the key signature; C flat major spells B as C flat.
    ExpectBar(2, 0, 0, 0, kCsharp, {{72, false, true, 4, 0, 0}, {65, false, true, 8, 0, 0}});
    ExpectBar(2, 0, 0, 0, kCflat, {{71, false, true, 3, 0, 0}, {64, false, true, 7, 0, 0}});
    // The black-key mask decides where neither key nor harmony does (0x8000 >> 8: A flat).
    ExpectBar(2, 0, 0, 0, kC, {{68, false, true, 6, 1, 0}});
    ExpectBar(2, 0, 0, 0, kC, {{68, false, true, 5, -1, 0}}, 0x8000 >> 8);
    // A displaced note changes the state of the line it is written on.
    ExpectBar(2, 0, 0, 0, kC, {{61, true, true, 3, 1, -1}, {72, false, true, 3, kNat, 0}});
}

TEST(StaffLineMap, HarmonySpellsItsOwnTones)
{
    RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                g_rynStandardScales);
    CRynFormulaSettings chords;
    chords.Init(1, 0);
    const CRynFormula* major = chords.FindById(RynGetPatternMask(0x89000001));
    ASSERT_NE(major, nullptr);
    for (uint16_t blackKeys : {uint16_t(0), uint16_t(0xFFFF)}) {
        CRynStaffLineMap map;
        map.Setup(2, 0, 0, 0, kC);
        int32_t position = 0, accidental = 0, displacement = 0;
        ASSERT_TRUE(map.PlaceNote(position, accidental, displacement, 68, false, 0x0005, major, blackKeys, 2));
        EXPECT_EQ(position, 6);
        EXPECT_EQ(accidental, 1);
    }
    // Over A flat major the same pitch is A flat, and E flat is not spelled D sharp.
    CRynStaffLineMap map;
    map.Setup(2, 0, 0, 0, kC);
    int32_t position = 0, accidental = 0, displacement = 0;
    ASSERT_TRUE(map.PlaceNote(position, accidental, displacement, 63, false, 0xFF0A, major, 0, 2));
    EXPECT_EQ(position, 8);
    EXPECT_EQ(accidental, -1);
}

TEST(StaffLineMap, KeySignatureStateAfterSetup)
{
    CRynStaffLineMap map;
    map.Setup(2, 0, 1, 1, kD);
    for (int32_t p = map.GetFirstPosition(); p < map.GetFirstPosition() + map.GetPositionCount(); ++p) {
        const int letter = map.GetLetterAt(p);
        EXPECT_EQ(map.GetState(p), letter == 6 || letter == 1 ? 1 : 0) << p;
    }
    EXPECT_EQ(map.GetPositionCount(), 15);
    EXPECT_EQ(map.GetFirstPosition(), -3);
}

TEST(StaffLineMap, ClefOtherThanTrebleOrBassIsAFault)
{
    AssertCapture faults;
    CRynStaffLineMap map;
    map.Setup(5, 0, 0, 0, kC);
    EXPECT_FALSE(faults.Empty());
}

} // namespace
