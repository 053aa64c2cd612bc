/*
 * Checks the pitch list through short lists written out as bytes: queries, edits, sorting,
 * mirroring, merging and building from pitch class masks. Make fills a list, the call under test
 * changes it and Bytes reads it back, so expected contents stand as plain numbers. The value 128
 * marks an empty slot and is also the answer where a query finds no pitch. Masks put C at 0x8000
 * and go one bit lower for each semitone.
 */
#include "music/theory/RynPitchArray.h"

#include "AssertCapture.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

namespace {

CRynPitchArray Make(std::initializer_list<uint8_t> pitches)
{
    CRynPitchArray array;
    for (uint8_t pitch : pitches)
        array.Add(pitch);
    return array;
}

std::vector<uint8_t> Bytes(const CRynPitchArray& array)
{
    return array.GetByteArray();
}

TEST(RynPitchArrayTest, EmptyList)
{
    CRynPitchArray empty;
    EXPECT_EQ(empty.GetLowest(), 128);
    EXPECT_EQ(empty.GetHighest(), 128);
    EXPECT_EQ(empty.GetLast(), 128);
    EXPECT_TRUE(empty.IsAscending());
    EXPECT_EQ(empty.GetPitchClasses(), 0);
    EXPECT_TRUE(empty.ContainsAll(CRynPitchArray()));
    EXPECT_EQ(empty.Find(60), KEP_NONE);
}

TEST(RynPitchArrayTest, ListOperations)
{
    CRynPitchArray array = Make({ 60, 128, 64, 60 });
    EXPECT_EQ(array.CountEmpty(), 1);
    EXPECT_EQ(array.Find(60), 0);
    EXPECT_EQ(array.Find(128), 1);
    EXPECT_EQ(array.GetLowest(), 60);
    EXPECT_EQ(array.GetHighest(), 64);
    EXPECT_FALSE(array.IsAscending());
    // Pitches 60 and 64 are classes 0 and 4: 0x8000 | 0x0800 = 0x8800. The empty slot adds no bit.
    EXPECT_EQ(array.GetPitchClasses(), 0x8800);
    // The flag decides about the slot holding 128: true lets it pass, false makes it fail the
    // check.
    EXPECT_TRUE(array.AllInPitchClasses(0x8800, true));
    EXPECT_FALSE(array.AllInPitchClasses(0x8800, false));
    EXPECT_TRUE(array.ContainsAll(Make({ 64, 128 })));
    EXPECT_FALSE(array.ContainsAll(Make({ 67 })));
    array.InsertAt(0, 48);
    array.RemoveEmpty();
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 48, 60, 64, 60 }));
    array.RemoveAt(3);
    EXPECT_TRUE(array.IsEqual(Make({ 48, 60, 64 })));
    EXPECT_TRUE(array.IsNotEqual(Make({ 48, 60 })));
    array.Fill(128, 3);
    EXPECT_EQ(array.CountEmpty(), 3);
    const uint8_t buffer[] = { 1, 2 };
    array.SetFromBuffer(buffer, 2);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 1, 2 }));
    // A null buffer empties the list, whatever count comes with it.
    array.SetFromBuffer(nullptr, 5);
    EXPECT_TRUE(array.IsEmpty());
}

TEST(RynPitchArrayTest, MisuseIsReportedAndHarmless)
{
    // The capture must exist before the first wrong call, because faults are compared below in the
    // order of the calls.
    AssertCapture capture;
    CRynPitchArray array = Make({ 60, 64 });
    array.InsertAt(2, 67); // never appends
    array.Add(129);
    EXPECT_EQ(array.GetAt(5), 128);
    array.RemoveAt(-1);
    CRynPitchArray withEmpty = Make({ 64, 128, 60 });
    withEmpty.Sort();
    CRynPitchArray odd = Make({ 60, 64, 67 });
    // Mirroring by pairs needs an even count, so three pitches are refused.
    odd.MirrorAppend(true);
    const std::vector<std::string>& faults = capture.Faults();
    ASSERT_EQ(faults.size(), 6u);
    const char* expected[] = { "A269@", "A307@", "A147@", "A319@", "A862@", "A890@" };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(faults[i].substr(0, 5), expected[i]);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 60, 64 }));
    EXPECT_EQ(Bytes(withEmpty), (std::vector<uint8_t> { 64, 128, 60 }));
}

TEST(RynPitchArrayTest, TransposeSortAndMirror)
{
    CRynPitchArray array = Make({ 120, 60, 128 });
    // 120 + 12 = 132 is above 127, so that slot becomes empty; a slot already empty stays so.
    array.Transpose(12);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 128, 72, 128 }));
    array = Make({ 67, 60, 64, 60 });
    array.Sort();
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 60, 60, 64, 67 }));
    array = Make({ 60, 64, 67 });
    array.MirrorAppend(false);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 60, 64, 67, 64, 60 }));
    array = Make({ 60 });
    array.MirrorAppend(false);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 60 }));
    array = Make({ 1, 2, 3, 4, 5, 6 });
    // Pairs return in reverse order, but each keeps its inner order and the last is not repeated:
    // (3, 4), then (1, 2).
    array.MirrorAppend(true);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6, 3, 4, 1, 2 }));
}

TEST(RynPitchArrayTest, SpacingDeviation)
{
    // In hundredths of a semitone: steps 4, 3 and 5 average 400, the deviations are 0, 100 and
    // 100, and 200 / 3 is cut to 66.
    EXPECT_EQ(Make({ 48, 52, 55, 60 }).GetSpacingDeviation(), 66);
    EXPECT_EQ(Make({ 60 }).GetSpacingDeviation(), 0);
    EXPECT_EQ(Make({ 48, 60, 72 }).GetSpacingDeviation(), 0);
    // Empty slots are skipped but counted: steps of 4 and 8 against an average of 400.
    EXPECT_EQ(Make({ 48, 128, 52, 60 }).GetSpacingDeviation(), 133);
}

TEST(RynPitchArrayTest, AscendingListOperations)
{
    CRynPitchArray array = Make({ 60, 64, 67 });
    EXPECT_EQ(array.AddNoteNear(1, true), 48);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 48, 60, 64, 67 }));
    array = Make({ 60, 64, 67 });
    EXPECT_EQ(array.AddNoteNear(1, false), 72);
    array = Make({ 0, 120 });
    // Nothing lies below pitch 0, so 128 comes back and the list keeps its two pitches.
    EXPECT_EQ(array.AddNoteNear(1, true), 128);
    EXPECT_EQ(array.GetCount(), 2);
    array = Make({ 60, 67 });
    // The merged list need not be sorted: its empty slot and the 60 already present are dropped.
    array.MergeSorted(Make({ 64, 128, 60, 72 }), true);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 60, 64, 67, 72 }));
    array.InsertSorted(64);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 60, 64, 64, 67, 72 }));
    // Only the list is checked: an empty slot goes after every pitch.
    AssertCapture capture;
    array = Make({ 60, 64 });
    array.InsertSorted(128);
    EXPECT_TRUE(capture.Faults().empty());
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 60, 64, 128 }));
}

TEST(RynPitchArrayTest, BuildFromPitchClasses)
{
    CRynPitchArray array;
    array.SetFromPitchClasses(0x8900, 8, 55);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 55, 60, 64 }));
    // The 8 makes G the first note, counting C as 1. From 50 upwards E at 52 would come sooner,
    // yet the list starts with G at 55.
    array.SetFromPitchClasses(0x8900, 8, 50);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 55, 60, 64 }));
    // D9's classes laid out from its root: each class once, at its lowest place (the ninth as E).
    array.SetFromPattern(0xAA40, 0x89220003, 50);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 50, 52, 54, 57, 60 }));
    array.SetFromPattern(0x8900, 0x89000001, 61);
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t> { 72, 76, 79 }));
}

TEST(RynPitchArrayTest, NoteTextWithoutAType)
{
    CRynPitchArray array = Make({ 48, 52, 55, 128 });
    // With the fifth argument true 48 is in octave 3 (48 / 12 - 1); with false, below, 60 is in
    // octave 5.
    EXPECT_EQ(array.GetNoteText(nullptr, 0, 0, 0, true, true), "C3,E,G,x");
    EXPECT_EQ(array.GetNoteText(nullptr, 0, 0, 0, true, false), "C3,E3,G3,x");
    EXPECT_EQ(Make({ 61, 75 }).GetNoteText(nullptr, 0, 0xFFFF, 0, false, true), "Db5,Eb6");
    // Not ascending: every pitch gets its octave.
    EXPECT_EQ(Make({ 64, 60 }).GetNoteText(nullptr, 0, 0, 0, false, true), "E5,C5");
}

} // namespace
