/*
 * Checks an index that maps drum rows to MIDI pitches and pitches back to rows. Kit data packed
 * into an event kernel goes through Build, with or without a map of used drums, and later edits
 * must keep both directions in step. Wrong calls are gathered by an AssertCapture and compared
 * with fault numbers in call order.
 */
#include "music/theory/RynDrumKitIndex.h"

#include "AssertCapture.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiMap.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

namespace {

CKepEventKernel Kit(std::vector<uint8_t> drums)
{
    CKepEventKernel kit;
    kit.SetType(0x35800000);
    kit.SetDataArray(drums);
    return kit;
}

TEST(RynDrumKitIndexTest, BuildFromKitAndUsedDrums)
{
    CKepEventKernel kit = Kit({ 36, 38, 42 });
    CRynDrumKitIndex index;
    EXPECT_FALSE(index.Build(&kit, nullptr));
    EXPECT_EQ(index.GetPitches(), (std::vector<uint8_t> { 36, 38, 42 }));
    EXPECT_EQ(index.GetRow(38), 1);
    EXPECT_EQ(index.GetRow(40), KEP_NONE);
    CKepMidiMap used;
    used.SetAt(35, 1);
    used.SetAt(38, 1);
    used.SetAt(50, 2); // only exactly 1 counts as used
    // True means that used drums had to be appended after the kit's own: 35 becomes row 3, while
    // 38 already has row 1 and adds nothing.
    EXPECT_TRUE(index.Build(&kit, &used));
    EXPECT_EQ(index.GetPitches(), (std::vector<uint8_t> { 36, 38, 42, 35 }));
    EXPECT_EQ(index.GetRow(35), 3);
    CKepMidiMap onlyKnown;
    onlyKnown.SetAt(38, 1);
    EXPECT_FALSE(index.Build(&kit, &onlyKnown));
    EXPECT_EQ(index.GetCount(), 3);
    // A kit from a file that lists a drum twice keeps its first row.
    CKepEventKernel doubled = Kit({ 36, 38, 36, 200 });
    // 200 lies above the MIDI range of 0 to 127 and gets no row.
    index.Build(&doubled, nullptr);
    EXPECT_EQ(index.GetPitches(), (std::vector<uint8_t> { 36, 38 }));
}

TEST(RynDrumKitIndexTest, EditingRowsKeepsTheTable)
{
    CRynDrumKitIndex index;
    index.Add(36);
    index.Add(38);
    index.InsertAt(0, 49);
    EXPECT_EQ(index.GetPitches(), (std::vector<uint8_t> { 49, 36, 38 }));
    EXPECT_EQ(index.GetRow(36), 1);
    EXPECT_EQ(index.GetRow(38), 2);
    // Inserting at the row equal to the count appends, giving 49, 36, 38, 42. Move then swaps a
    // row with its neighbour: false goes down, so 38 and 42 change places, and true goes up.
    index.InsertAt(3, 42);
    index.Move(2, false);
    EXPECT_EQ(index.GetPitches(), (std::vector<uint8_t> { 49, 36, 42, 38 }));
    index.Move(1, true);
    EXPECT_EQ(index.GetPitches(), (std::vector<uint8_t> { 36, 49, 42, 38 }));
    index.RemoveAt(1);
    EXPECT_EQ(index.GetRow(49), KEP_NONE);
    for (int row = 0; row < index.GetCount(); ++row)
        EXPECT_EQ(index.GetRow(index.GetPitch(row)), row);
    index.Clear();
    EXPECT_EQ(index.GetCount(), 0);
    EXPECT_EQ(index.GetRow(36), KEP_NONE);
}

TEST(RynDrumKitIndexTest, MisuseIsReported)
{
    AssertCapture capture;
    CRynDrumKitIndex index;
    index.Add(36);
    index.Add(36);
    index.Add(128);
    index.InsertAt(2, 40);
    // The rejected calls added nothing, so row 1 does not exist and the answer is 128, one past
    // the highest MIDI pitch.
    EXPECT_EQ(index.GetPitch(1), 128);
    index.Move(0, true);
    index.RemoveAt(5);
    EXPECT_EQ(index.GetRow(128), KEP_NONE);
    CKepEventKernel other;
    other.SetType(0x31050000);
    index.Build(&other, nullptr);
    const char* expected[] = { "A167@", "A166@", "A188@", "A129@", "A244@", "A221@", "A140@", "A82@" };
    ASSERT_EQ(capture.Count(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(capture.Faults()[i].substr(0, std::string(expected[i]).size()), expected[i]);
}

} // namespace
