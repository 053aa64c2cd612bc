/*
 * Exercises WidenRangeSetting, which takes a range record and a map of used values and grows the
 * record in place when a used value falls outside it. The result tells whether anything changed.
 * The event that built a record owns it, so it must outlive the pointer.
 */
#include <gtest/gtest.h>

#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/events/RynSegmentEvent.h"

namespace {

std::string RangeText(const CKepEventKernel& kernel)
{
    std::string text;
    kernel.ToText(text);
    return text;
}

CKepMidiMap UsedMap(std::initializer_list<uint8_t> values)
{
    CKepMidiMap map;
    for (uint8_t v : values)
        map.SetAt(v, 1);
    return map;
}

TEST(RangeSetting, WidensTheNoteRangeToTheUsedPitches)
{
    CRynSegmentEvent event;
    CKepEventKernel* range = event.MakeNoteRange(60, 83);
    const CKepMidiMap inside = UsedMap({70});
    EXPECT_FALSE(WidenRangeSetting(range, &inside));
    EXPECT_EQ(RangeText(*range), "34020000,3C,53");
    // 55 and 90 lie outside 60 to 83, so both bounds move, to hex 37 and 5A.
    const CKepMidiMap outside = UsedMap({55, 90});
    EXPECT_TRUE(WidenRangeSetting(range, &outside));
    EXPECT_EQ(RangeText(*range), "34020000,37,5A");
    // The low bound stays at 55 although the lowest used pitch is now 70: widening does not
    // narrow.
    const CKepMidiMap above = UsedMap({70, 100});
    EXPECT_TRUE(WidenRangeSetting(range, &above));
    EXPECT_EQ(RangeText(*range), "34020000,37,64");
}

TEST(RangeSetting, RaisesTheVoiceCountToTheHighestTone)
{
    CRynSegmentEvent event;
    CKepEventKernel* range = event.MakeChordRange(4, 40, 3, 1, 0);
    const CKepMidiMap three = UsedMap({0, 3});
    EXPECT_FALSE(WidenRangeSetting(range, &three));
    // Tones count from 0, so tone 3 fits the 4 voices while tone 5 needs 6.
    const CKepMidiMap five = UsedMap({1, 5});
    EXPECT_TRUE(WidenRangeSetting(range, &five));
    EXPECT_EQ(range->GetDword(0), 6u);
}

TEST(RangeSetting, AddsUsedDrumsToTheKit)
{
    const uint8_t kit[] = {38, 36};
    CRynSegmentEvent event;
    CKepEventKernel* range = event.MakeDrumKit(2, kit);
    const CKepMidiMap known = UsedMap({36, 38});
    EXPECT_FALSE(WidenRangeSetting(range, &known));
    // The kit keeps its order, 26 24, and the missing drums follow in rising order, 2A then 31.
    const CKepMidiMap more = UsedMap({36, 49, 42});
    EXPECT_TRUE(WidenRangeSetting(range, &more));
    EXPECT_EQ(RangeText(*range), "35800000,26242A31");
}

TEST(RangeSetting, NothingMarkedOrNoMapOrOtherKinds)
{
    CRynSegmentEvent event;
    CKepEventKernel* range = event.MakeNoteRange(60, 83);
    const CKepMidiMap empty;
    EXPECT_FALSE(WidenRangeSetting(range, &empty));
    EXPECT_FALSE(WidenRangeSetting(range, nullptr));
    EXPECT_FALSE(WidenRangeSetting(nullptr, &empty));
    const CKepMidiMap used = UsedMap({10});
    CKepEventKernel* layout = event.MakeLyricLayout(4, 0, 0, 15);
    EXPECT_FALSE(WidenRangeSetting(layout, &used));
}

} // namespace
