/*
 * Checks two sorted containers. CKepSortIndex holds strictly increasing integers, so each value
 * occurs at most once, and the calls that would break the order are refused and leave the members
 * as they were. CKepSortArray keeps a value and a pointer with each unsigned key and does allow
 * equal keys. The tests compare the full contents after each group of changes, and AssertCapture
 * shows which refusals are reported and which are silent.
 */
#include "framework/foundation/KepSortArray.h"
#include "framework/foundation/KepSortIndex.h"

#include "AssertCapture.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Values = std::vector<int32_t>;

CKepSortIndex MakeSortIndex(const Values& values)
{
    CKepSortIndex index;
    index.CopyFrom(values);
    return index;
}

// For an absent value the output is the position where it would have to go: 9 lies between 8 and
// 12, so it is 2, and 20 gives the count, 3. An empty index gives 0.
TEST(KepSortIndex, FindGivesTheIndexOrTheInsertionPoint)
{
    const CKepSortIndex index = MakeSortIndex({4, 8, 12});
    const struct {
        int32_t value;
        bool found;
        int index;
    } cases[] = {{4, true, 0}, {8, true, 1}, {12, true, 2}, {2, false, 0}, {9, false, 2}, {20, false, 3}};
    for (const auto& c : cases) {
        int at = -1;
        EXPECT_EQ(index.Find(c.value, at), c.found) << c.value;
        EXPECT_EQ(at, c.index) << c.value;
        EXPECT_EQ(index.Contains(c.value), c.found) << c.value;
    }
    int at = -1;
    EXPECT_FALSE(CKepSortIndex().Find(5, at));
    EXPECT_EQ(at, 0);
}

// The lower bound is the largest member not above the value, and the upper the smallest member
// above it, so 8 gives 8 and 12. Where no such member exists, the limits passed in, 0 and 100, are
// used.
TEST(KepSortIndex, GetBoundsGivesTheEnclosingSpan)
{
    const CKepSortIndex index = MakeSortIndex({4, 8, 12});
    const struct {
        int32_t value, lower, upper;
    } cases[] = {{8, 8, 12}, {9, 8, 12}, {2, 0, 4}, {12, 12, 100}, {20, 12, 100}, {4, 4, 8}};
    for (const auto& c : cases) {
        int32_t lower = -1, upper = -1;
        index.GetBounds(c.value, 0, 100, lower, upper);
        EXPECT_EQ(lower, c.lower) << c.value;
        EXPECT_EQ(upper, c.upper) << c.value;
    }
}

TEST(KepSortIndex, InsertKeepsOrderAndRefusesDuplicates)
{
    CKepSortIndex index;
    EXPECT_EQ(index.Insert(10), 0);
    EXPECT_EQ(index.Insert(5), 0);
    EXPECT_EQ(index.Insert(7), 1);
    // A duplicate is a normal outcome for Insert: it returns KEP_NONE, whereas a duplicate passed
    // to InsertAt or Append counts as misuse.
    EXPECT_EQ(index.Insert(7), KEP_NONE);
    EXPECT_EQ(index.GetArray(), (Values{5, 7, 10}));
}

// Equality with a neighbour is refused as well, since members must stay distinct. The first and
// last member have only one neighbour, so -50 and 500 are accepted.
TEST(KepSortIndex, SetAtAcceptsOnlyValuesStrictlyBetweenNeighbours)
{
    CKepSortIndex index = MakeSortIndex({4, 8, 12});
    EXPECT_FALSE(index.SetAt(1, 12));
    EXPECT_FALSE(index.SetAt(1, 4));
    EXPECT_TRUE(index.SetAt(1, 11));
    EXPECT_TRUE(index.SetAt(0, -50));
    EXPECT_TRUE(index.SetAt(2, 500));
    EXPECT_EQ(index.GetArray(), (Values{-50, 11, 500}));
}

TEST(KepSortIndex, RemovingByIndexAndByValue)
{
    CKepSortIndex index = MakeSortIndex({1, 3, 5, 7});
    index.RemoveAt(0);
    index.Remove(5);
    index.Remove(6); // absent: nothing
    EXPECT_EQ(index.GetArray(), (Values{3, 7}));
    index.RemoveAll();
    EXPECT_EQ(index.GetCount(), 0);
}

// The return value counts only the members that were really added: of 2, 5 and 9 the 5 is already
// present, which leaves 2.
TEST(KepSortIndex, MergeAddsMissingMembersInOrder)
{
    const struct {
        Values into, from, expected;
        int added;
    } cases[] = {
        {{1, 5, 10}, {2, 5, 9}, {1, 2, 5, 9, 10}, 2},
        {{}, {3, 4}, {3, 4}, 2},
        {{3, 4}, {}, {3, 4}, 0},
        {{10, 20}, {1, 2, 30, 40}, {1, 2, 10, 20, 30, 40}, 4},
        {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 0},
    };
    for (const auto& c : cases) {
        CKepSortIndex index = MakeSortIndex(c.into);
        EXPECT_EQ(index.Merge(MakeSortIndex(c.from)), c.added);
        EXPECT_EQ(index.GetArray(), c.expected);
    }
}

TEST(KepSortIndex, OffsetAndScaleMoveMembers)
{
    CKepSortIndex index = MakeSortIndex({0, 10, 20, 30});
    // Moves the members from index 2 to the end. The shift of -5 is allowed because 20 becomes 15
    // and stays above 10.
    index.OffsetFrom(2, -5);
    EXPECT_EQ(index.GetArray(), (Values{0, 10, 15, 25}));
    index.OffsetFrom(0, 100);
    EXPECT_EQ(index.GetArray(), (Values{100, 110, 115, 125}));

    CKepSortIndex scaled = MakeSortIndex({-15, 0, 5, 15});
    // The first argument divides and the second multiplies: -15 becomes -7.5 and then -8, and 5
    // becomes 2.5 and then 3.
    scaled.Scale(2, 1); // halves away from zero
    EXPECT_EQ(scaled.GetArray(), (Values{-8, 0, 3, 8}));
}

TEST(KepSortIndex, CopyReplacesTheContents)
{
    CKepSortIndex index = MakeSortIndex({1, 2});
    index.Copy(MakeSortIndex({7, 9, 11}));
    EXPECT_EQ(index.GetArray(), (Values{7, 9, 11}));
    // Copying an index onto itself must not empty it before it is read.
    index.Copy(index);
    EXPECT_EQ(index.GetArray(), (Values{7, 9, 11}));
}

// Each call breaks one rule: a position past the end, a value equal to the member before or at the
// position, an appended value not above the last, a negative index, a shift that makes two members
// equal, and a zero divisor. Every one adds a single fault, so the list must match in order.
TEST(KepSortIndex, MisuseIsReportedAndChangesNothing)
{
    AssertCapture capture;
    CKepSortIndex index = MakeSortIndex({4, 8, 12});
    EXPECT_EQ(index.GetAt(3), KEP_NONE);
    index.InsertAt(4, 20);
    index.InsertAt(1, 4);
    index.InsertAt(1, 8);
    index.Append(12);
    index.RemoveAt(-1);
    index.OffsetFrom(2, -4); // 12 - 4 would reach 8
    index.Scale(0, 1);
    EXPECT_EQ(index.GetArray(), (Values{4, 8, 12}));
    EXPECT_EQ(capture.Faults(),
        (std::vector<std::string>{"A201@1157001", "A208@1157006", "A209@1157006", "A210@1157006", "A180@1157007",
            "A203@1157009", "A205@1157012", "A206@1157013"}));

    capture.Clear();
    // CopyFrom skips a member that is not above the last one kept. Both the second 5 and -15 are
    // skipped here, but only one fault is reported for the whole call.
    EXPECT_EQ(MakeSortIndex({0, 5, 5, 15, -15}).GetArray(), (Values{0, 5, 15})) << "out-of-order members are left out";
    EXPECT_EQ(capture.Faults(), (std::vector<std::string>{"A207@1157014"}));

    // Valid positions must raise no fault: 6 fits between 4 and 8, and 13 is above the last
    // member.
    capture.Clear();
    index.InsertAt(1, 6);
    index.Append(13);
    EXPECT_TRUE(capture.Empty());
    EXPECT_EQ(index.GetArray(), (Values{4, 6, 8, 12, 13}));
}

// Signed comparison would put 0x80000000 first, while it belongs last. The two entries with key 7
// keep the order in which they were added, values 1 and then 3, and each pointer stays with its
// key.
TEST(KepSortArray, KeepsUnsignedKeyOrderAndInsertionOrderForEqualKeys)
{
    CKepSortArray array;
    int payload[5] = {};
    array.Add(7, 1, &payload[0]);
    array.Add(3, 2, &payload[1]);
    array.Add(7, 3, &payload[2]);
    array.Add(0, 4, &payload[3]);
    array.Add(0x80000000u, 5, &payload[4]);
    ASSERT_EQ(array.GetCount(), 5);
    const uint32_t keys[] = {0, 3, 7, 7, 0x80000000u};
    const int32_t values[] = {4, 2, 1, 3, 5};
    const int* pointers[] = {&payload[3], &payload[1], &payload[0], &payload[2], &payload[4]};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(array.GetKeyAt(i), keys[i]);
        EXPECT_EQ(array.GetValueAt(i), values[i]);
        EXPECT_EQ(array.GetPointerAt(i), pointers[i]);
    }
    AssertCapture capture;
    EXPECT_EQ(array.GetValueAt(5), 0);
    EXPECT_EQ(capture.Faults(), (std::vector<std::string>{"A2@1158003"}));
    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0);
}

} // namespace
