/*
 * Checks a map of 128 byte entries from one MIDI value to another, in which the value 128 means
 * unmapped. It covers setting, searching and summing entries, and combining two maps by chaining
 * or inverting them, also when the result is one of the inputs. Indexes above 127 are refused with
 * a fault and change nothing.
 */
#include "framework/foundation/KepMidiMap.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(KepMidiMapTest, NewMapIsUnmapped)
{
    CKepMidiMap map;
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(map.GetAt(uint8_t(i)), 128);
    EXPECT_EQ(map.FindLast(128), 127);
    EXPECT_EQ(map.FindFirst(128), 0);
    // 128 is also the answer when no entry has the value, since it is no valid index.
    EXPECT_EQ(map.FindFirst(200), 128);
    EXPECT_EQ(map.FindLast(200), 128);
}

TEST(KepMidiMapTest, SettersAndRanges)
{
    CKepMidiMap map;
    map.Fill(0);
    // The setter returns the index it was given, even when it refuses it.
    EXPECT_EQ(map.SetAt(5, 9), 5);
    map.FillRange(10, 12, 3);
    map.FillRange(20, 19, 7);  // empty range
    EXPECT_EQ(map.GetAt(5), 9);
    EXPECT_EQ(map.GetAt(9), 0);
    EXPECT_EQ(map.GetAt(10), 3);
    EXPECT_EQ(map.GetAt(12), 3);
    EXPECT_EQ(map.GetAt(13), 0);
    EXPECT_EQ(map.GetAt(19), 0);
    EXPECT_EQ(map.GetAt(20), 0);
    // One 9 and three 3s. Both ends of a range are included.
    EXPECT_EQ(map.SumRange(0, 127), 18);
    EXPECT_EQ(map.SumRange(10, 11), 6);
    EXPECT_EQ(map.SumRange(12, 10), 0);
    EXPECT_EQ(map.FindFirst(3), 10);
    EXPECT_EQ(map.FindLast(3), 12);

    // 9 - 10 is stored as 255, and adding 2 brings it to 257, stored as 1.
    map.Offset(5, -10);  // wraps as a byte
    EXPECT_EQ(map.GetAt(5), 255);
    map.Offset(5, 2);
    EXPECT_EQ(map.GetAt(5), 1);

    CKepMidiMap full;
    full.Fill(127);
    EXPECT_EQ(full.SumRange(0, 127), 128 * 127);  // fits 16 bits

    CKepMidiMap identity;
    identity.SetIdentity();
    CKepMidiMap copy;
    copy.Copy(identity);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(copy.GetData()[i], i);
}

TEST(KepMidiMapTest, ComposeUsesDefaultForUnmapped)
{
    CKepMidiMap first;  // 5 stays unmapped
    first.SetAt(1, 7);
    first.SetAt(2, 127);
    CKepMidiMap second;
    second.SetIdentity();
    second.Offset(7, 50);
    CKepMidiMap result;
    // Each entry is looked up in the first map and the result in the second: 1 gives 7, then 7 +
    // 50 = 57. Where the first map has 128 there is nothing to look up, so the default 99 is
    // stored.
    result.Compose(first, second, 99);
    EXPECT_EQ(result.GetAt(1), 57);
    EXPECT_EQ(result.GetAt(2), 127);
    EXPECT_EQ(result.GetAt(5), 99);
    EXPECT_EQ(result.GetAt(0), 99);
}

TEST(KepMidiMapTest, InvertLowerSourceWins)
{
    CKepMidiMap first;
    first.SetAt(36, 36);
    first.SetAt(40, 36);
    first.SetAt(50, 60);
    CKepMidiMap identity;
    identity.SetIdentity();
    CKepMidiMap result;
    // Entry first[i] of the result becomes second[i]. Sources 36 and 40 both point at 36, and the
    // lower one is kept. Entries that no source points at get the default 128.
    result.Invert(first, identity, 128);
    for (int i = 0; i < 128; ++i) {
        const uint8_t expected = i == 36 ? 36 : i == 60 ? 50 : 128;
        ASSERT_EQ(result.GetAt(uint8_t(i)), expected) << i;
    }
}

TEST(KepMidiMapTest, ComposeAndInvertInPlace)
{
    CKepMidiMap map;
    map.SetAt(3, 10);
    map.SetAt(4, 11);
    // The result is also an input, so its old entries must still be readable while the new ones
    // are made. Entry 3 is no target and gets the default 0.
    map.Invert(map, CKepMidiMap(), 0);  // second all 128: targets get 128
    EXPECT_EQ(map.GetAt(10), 128);
    EXPECT_EQ(map.GetAt(3), 0);

    CKepMidiMap shift;
    shift.SetIdentity();
    shift.Offset(0, 1);
    shift.Compose(shift, shift, 128);  // 0 -> 1 -> 1
    EXPECT_EQ(shift.GetAt(0), 1);
    EXPECT_EQ(shift.GetAt(2), 2);
}

TEST(KepMidiMapTest, IndexWithBitSevenIsAFault)
{
    AssertCapture capture;
    CKepMidiMap map;
    map.Fill(0);
    EXPECT_EQ(map.SetAt(200, 5), 200);
    EXPECT_EQ(map.GetAt(130), 128);
    map.Offset(128, 1);
    map.FillRange(0, 128, 9);
    EXPECT_EQ(map.SumRange(0, 255), 0);
    // The refused fill ran from a valid start to 128, and not even its valid part was written.
    EXPECT_EQ(map.SumRange(0, 127), 0);  // nothing was written
    EXPECT_EQ(capture.Count(), 5u);
    EXPECT_EQ(capture.Faults()[0], "A1@1011015");
}

} // namespace
