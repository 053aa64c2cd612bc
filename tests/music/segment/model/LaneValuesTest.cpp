/*
 * Checks how the grid model reads the attributes of selected events into a value map and writes an
 * edited map back to them. GetSelectionAttributes merges the whole selection, with KEP_NONE where
 * events disagree, and ApplyAttributes changes just the attributes its map holds. The tests put
 * events into the fixture's segment, then compare the map, the returned change report or the
 * segment's text, whose numbers are hexadecimal.
 */
#include "SegmentModelFixture.h"

#include "music/events/SegmentEventKinds.h"

namespace {

class LaneValuesTest : public SegmentModelFixture {
protected:
    void AddSlide(int32_t tick, int32_t duration, int32_t pitch, int32_t velocity, bool selected)
    {
        // The selected flag is set before the insertion, which goes straight to the segment, so
        // the model has to rebuild its index list afterwards.
        CRynSegmentEvent note;
        note.MakeSlideNote(duration, pitch, velocity, 2, 50 << 7);
        note.GetOwnedKernel()->SetFlags(kSegFlagSelected, selected);
        segment.Insert(tick, note.GetKernel(), false);
        model.RebuildSelection();
    }

    std::vector<uint32_t> Bits(const RynLaneValues& values) const
    {
        // Walking the map backwards yields the highest attribute bit first, the order in which the
        // expected lists are written.
        std::vector<uint32_t> bits;
        for (auto it = values.values.rbegin(); it != values.values.rend(); ++it)
            bits.push_back(it->first);
        return bits;
    }
};

TEST_F(LaneValuesTest, OneNoteShowsLocationTypeNoteDurationVelocity)
{
    AddNote(36, 72, 64, 90, true);
    RynLaneValues values;
    model.GetSelectionAttributes(values);
    EXPECT_EQ(Bits(values), (std::vector<uint32_t>{RYN_ATTR_LOCATION, RYN_ATTR_TYPE, RYN_ATTR_PITCH,
                                                     RYN_ATTR_DURATION, RYN_ATTR_VELOCITY}));
    EXPECT_EQ(values.values[RYN_ATTR_LOCATION], 36);
    EXPECT_EQ(uint32_t(values.values[RYN_ATTR_TYPE]), RYN_SEG_NOTE);
    EXPECT_EQ(values.values[RYN_ATTR_PITCH], 64);
    EXPECT_EQ(values.values[RYN_ATTR_DURATION], 72);
    EXPECT_EQ(values.values[RYN_ATTR_VELOCITY], 90);
    EXPECT_EQ(values.dataAttribute, 0u);
}

TEST_F(LaneValuesTest, MixedKindsShareOnlyCommonAttributesAndDifferingValuesAreEmpty)
{
    AddNote(0, 72, 64, 90, true);
    AddSlide(144, 72, 62, 110, true);
    RynLaneValues values;
    model.GetSelectionAttributes(values);
    EXPECT_EQ(Bits(values), (std::vector<uint32_t>{RYN_ATTR_LOCATION, RYN_ATTR_TYPE, RYN_ATTR_PITCH,
                                                     RYN_ATTR_DURATION, RYN_ATTR_VELOCITY}));
    // Velocities 90 and 110 differ, so the entry stays with KEP_NONE, while the shared duration
    // keeps its value of 72.
    EXPECT_EQ(values.values[RYN_ATTR_VELOCITY], KEP_NONE);
    EXPECT_EQ(values.values[RYN_ATTR_DURATION], 72);

    // Only the duration is set: both velocities stay as they were.
    RynLaneValues edit;
    edit.values[RYN_ATTR_DURATION] = 36;
    const RynLaneApplied applied = model.ApplyAttributes(edit, nullptr);
    EXPECT_TRUE(applied.changed);
    EXPECT_FALSE(applied.kindChanged);
    // Duration 36 reads as 24 in both events; velocities 5A (90) and 6E (110) survive, as do the
    // slide's own last two values.
    EXPECT_EQ(Text(), "480,0|0,34120001,24,40,5A|90,34140004,24,3E,6E,2,1900");
    EXPECT_EQ(model.GetSelection(), (std::vector<int32_t>{0, 1}));
}

TEST_F(LaneValuesTest, LocationMovesTheEventAndTypeConvertsIt)
{
    AddNote(0, 72, 64, 90, false);
    AddNote(144, 72, 60, 90, true);
    RynLaneValues edit;
    edit.values[RYN_ATTR_LOCATION] = 18;
    edit.values[RYN_ATTR_TYPE] = int32_t(RYN_SEG_SUSTAIN_NOTE);
    CRynSegmentEvent defaults;
    const int32_t values[12] = {100, 0, 0, 50, 0, 0, 50, 2, 64, 2, 16, 1};
    defaults.MakeToolDefaults(values);
    const RynLaneApplied applied = model.ApplyAttributes(edit, defaults.GetKernel());
    EXPECT_TRUE(applied.kindChanged);
    EXPECT_EQ(applied.firstTick, 18);
    ASSERT_EQ(segment.GetCount(), 2);
    EXPECT_EQ(segment.GetTime(1), 18);
    EXPECT_EQ(segment.GetEvent(1)->GetType(), RYN_SEG_SUSTAIN_NOTE);
    // Moving from tick 144 to 18 still leaves the event behind the note at 0, so its index stays
    // 1.
    EXPECT_EQ(model.GetSelection(), (std::vector<int32_t>{1}));
}

TEST_F(LaneValuesTest, ValuesThatChangeNothingReportNoChangeAndOutOfRangeLocationsAreIgnored)
{
    AddNote(0, 72, 64, 90, true);
    const std::string before = Text();
    RynLaneValues edit;
    edit.values[RYN_ATTR_VELOCITY] = 90;
    // The length is one past the last valid tick, so this location is dropped, and velocity 90 is
    // what the note already has.
    edit.values[RYN_ATTR_LOCATION] = segment.GetLength();
    EXPECT_FALSE(model.ApplyAttributes(edit, nullptr).changed);
    EXPECT_EQ(Text(), before);
}

} // namespace
