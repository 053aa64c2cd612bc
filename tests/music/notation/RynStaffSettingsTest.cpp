/*
 * Checks that staff settings survive the trip through a string map, and which maps are refused.
 * Reading takes the items first and the options after them, and a refusal also leaves a code in
 * the shared load problem record. The remaining tests cover the choice of a grid for a resolution,
 * the order and lookup of items, what counts as a content difference, and the conversion between
 * menu commands and setting values.
 */
#include "music/notation/RynStaffSettings.h"

#include "AssertCapture.h"
#include "music/basics/RynLoadProblem.h"

#include <gtest/gtest.h>

namespace {

KepStringMap WithItems(std::initializer_list<std::pair<const std::string, std::string>> entries)
{
    return KepStringMap(entries);
}

TEST(StaffSettingsTest, WritesItemsAndOptionsAndReadsThemBack)
{
    CRynStaffSettings staff;
    staff.Init(1, 0);
    auto control = CRynStaffSettings::NewTrackItem();
    control->active = true;
    control->controlFlags = 7;
    staff.AppendItem(std::move(control));
    auto melody = CRynStaffSettings::NewTrackItem();
    melody->trackId = 0x400;
    melody->active = true;
    staff.AppendItem(std::move(melody));
    staff.m_staveSize = 150;
    staff.m_acciSpace = -1;

    KepStringMap map;
    staff.WriteToMap(map);
    // The first field is the track id in hexadecimal, so 0x400 is written as "400" below. The
    // second is the active flag and the last holds the control flags, here 7.
    EXPECT_EQ(map["Item0"], "0,1,0,-1,3,0,7");
    EXPECT_EQ(map["Item1"], "400,1,0,-1,3,0,0");
    EXPECT_EQ(map["StaveSize"], "150");
    EXPECT_EQ(map["TrackColor"], "1");
    EXPECT_EQ(map.size(), 23u);

    CRynStaffSettings read;
    read.Init(1, 0);
    ASSERT_TRUE(read.ReadFromMap(map));
    KepStringMap again;
    read.WriteToMap(again);
    // Comparing the second map with the first covers every written key, including the options this
    // test never sets.
    EXPECT_EQ(again, map);
    EXPECT_FALSE(read.DiffersInContent(staff));
}

TEST(StaffSettingsTest, ReadingFailsOnBadItemsAndOptions)
{
    struct Case {
        const char* name;
        KepStringMap map;
        bool ok;
        int items;
    };
    // Items are read from Item0 upwards until a number is missing, so Item2 without Item1 is
    // passed over and reading still succeeds. A bad stave size fails after the item has been taken
    // in, which is why that row expects one item along with the failure.
    const Case cases[] = {
        {"no item", WithItems({{"StaveSize", "100"}}), false, 0},
        {"six fields", WithItems({{"Item0", "0,1,0,-1,3,0"}}), false, 0},
        {"clef 4", WithItems({{"Item0", "0,1,4,-1,3,0,0"}}), false, 0},
        {"gap stops items", WithItems({{"Item0", "0,1,0,-1,3,0,0"}, {"Item2", "400,1,0,-1,3,0,0"}}), true, 1},
        {"stave size 20", WithItems({{"Item0", "0,1,0,-1,3,0,0"}, {"StaveSize", "20"}}), false, 1},
        {"any non-zero is true", WithItems({{"Item0", "0,A,0,-1,3,0,0"}, {"FixedBars", "A"}}), true, 1},
    };
    for (const Case& c : cases) {
        // The problem record is shared by all loads, so it is set to -1 first; a 601 left by one
        // case would spoil the next that succeeds.
        RynRecordLoadProblem(-1, 0, 0, 0);
        CRynStaffSettings staff;
        staff.Init(1, 0);
        EXPECT_EQ(staff.ReadFromMap(c.map), c.ok) << c.name;
        EXPECT_EQ(staff.GetItemCount(), c.items) << c.name;
        EXPECT_EQ(RynGetLoadProblem().code, c.ok ? -1 : 601) << c.name;
    }
    CRynStaffSettings staff;
    staff.Init(1, 0);
    ASSERT_TRUE(staff.ReadFromMap(WithItems({{"Item0", "0,A,0,-1,3,0,0"}, {"FixedBars", "A"}})));
    EXPECT_TRUE(staff.m_fixedBars);
    EXPECT_TRUE(staff.GetItem(0).active);

    // A printout group with defaults and no items cannot be read back.
    CRynStaffSettings printout;
    printout.Init(0, 0);
    KepStringMap map;
    printout.WriteToMap(map);
    EXPECT_EQ(map["UseSong"], "1");
    EXPECT_FALSE(CRynStaffSettings().ReadFromMap(map));
}

TEST(StaffSettingsTest, FitQuantFindsADivisorOfTheResolution)
{
    struct Case {
        int quant;
        int tpq;
        int divisor;
    };
    // 16 does not go into 120, so 24 is chosen, at 5 ticks each. For 100 ticks 24 falls back to 4,
    // at 25 ticks each. 5 gives 1 although it divides 100, as it is not one of the grid's
    // divisors.
    const Case cases[] = {{16, 120, 24}, {24, 100, 4}, {5, 100, 1}, {2, 25, 2}, {4, 144, 4}, {8, 96, 8}};
    for (const Case& c : cases) {
        CRynStaffSettings staff;
        staff.m_quant = c.quant;
        EXPECT_EQ(staff.FitQuant(c.tpq), c.divisor) << c.quant << " at " << c.tpq;
    }
}

TEST(StaffSettingsTest, ItemsMoveAndContentDifferencesAreFound)
{
    CRynStaffSettings staff;
    staff.Init(1, 0);
    staff.AppendItem(CRynStaffSettings::NewTrackItem());
    EXPECT_FALSE(staff.MoveItem(0, true));
    EXPECT_FALSE(staff.MoveItem(0, false));
    auto second = CRynStaffSettings::NewTrackItem();
    second->trackId = 0x100;
    staff.AppendItem(std::move(second));
    EXPECT_TRUE(staff.MoveItem(1, true));
    EXPECT_EQ(staff.GetItem(0).trackId, 0x100);
    // FindItem takes a track id and answers an index: track 0 has moved down to index 1. An
    // unknown id gives INT32_MIN.
    EXPECT_EQ(staff.FindItem(0), 1);
    EXPECT_EQ(staff.FindItem(0x200), INT32_MIN);

    CRynStaffSettings copy;
    copy.CopyFrom(staff, true);
    copy.m_staveSize = 200;
    // The stave size is no part of the content, so changing it alone makes no difference, while an
    // item's slash does.
    EXPECT_FALSE(copy.DiffersInContent(staff));
    copy.SetItemSlash(1, 2);
    EXPECT_TRUE(copy.DiffersInContent(staff));

    // Must exist before the call below, which names item 5 of two and is expected to raise one
    // fault.
    AssertCapture faults;
    copy.SetItemClef(5, 1);
    EXPECT_EQ(faults.Count(), 1u);
}

TEST(StaffSettingsTest, CommandMaps)
{
    // Grid commands run in step with their index: 59877 - 3 and 59880 - 6 both give 59874. Stave
    // bars do the same from 59888, with 8 at 59896, and 9 has no command and gives 0.
    EXPECT_EQ(StaffQuantCommandId(3), 59877);
    EXPECT_EQ(StaffQuantIndexFromCommand(59880), 6);
    EXPECT_EQ(StaffQuantDivisor(5), 16);
    EXPECT_EQ(StaffQuantIndex(12), 4);
    EXPECT_EQ(StaffQuantIndex(5), INT32_MIN);
    EXPECT_EQ(StaveBarsCommandId(1), 59889);
    EXPECT_EQ(StaveBarsCommandId(9), 0);
    EXPECT_EQ(StaveBarsFromCommand(59896), 8);
    EXPECT_EQ(StaffClefCommandId(1), 59887);
    EXPECT_EQ(StaffClefFromCommand(59887), 1);
    EXPECT_EQ(StaffClefFromCommand(59884), 0);
}

} // namespace
