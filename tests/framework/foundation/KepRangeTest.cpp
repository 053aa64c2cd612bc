/*
 * Checks the half-open integer range and its "none" value, in which both ends are KEP_NONE.
 * Intersect, Union and Offset change the left range in place, so the table tests copy a case
 * before calling them. An end may also be unset by itself, and the operations treat that
 * differently: Intersect and Offset use it as an ordinary low number, while Union fills it from
 * the other range.
 */
#include "framework/foundation/KepRange.h"

#include <gtest/gtest.h>

#include <ostream>

[[maybe_unused]] static void PrintTo(const KepRange& range, std::ostream* out)
{
    *out << "[" << range.first << ", " << range.last << ")";
}

namespace {

constexpr int32_t N = KEP_NONE;

TEST(KepRange, ContainsIsHalfOpenAndNoneContainsNothing)
{
    const KepRange range{0, 10};
    EXPECT_TRUE(range.Contains(0));
    EXPECT_TRUE(range.Contains(9));
    EXPECT_FALSE(range.Contains(10));
    EXPECT_FALSE(range.Contains(-1));
    EXPECT_FALSE(KepNoneRange.Contains(N));
    EXPECT_FALSE(KepNoneRange.Contains(0));
}

// Both ends must be unset for a range to be none; with only the first unset, {N, 5} is still a
// range.
TEST(KepRange, DefaultIsNoneAndEqualityComparesBothEnds)
{
    KepRange range;
    EXPECT_TRUE(range.IsEqual(KepNoneRange));
    EXPECT_TRUE(range.IsNone());
    range.Set(N, 5);
    EXPECT_FALSE(range.IsNone());
    EXPECT_TRUE(range.IsNotEqual(KepNoneRange));
    KepRange copy;
    copy.Assign(range);
    EXPECT_TRUE(copy.IsEqual(range));
}

struct BinaryCase {
    KepRange left, right, expected;
};

// The result runs from the larger first to the smaller last. For {0, 5} and {5, 9} that is 5 to 5,
// which is empty and is stored as none rather than as {5, 5}.
TEST(KepRange, IntersectKeepsTheOverlapOrBecomesNone)
{
    const BinaryCase cases[] = {
        {{0, 5}, {5, 9}, KepNoneRange}, // touching ends do not overlap
        {{0, 6}, {5, 9}, {5, 6}},
        {{5, 9}, {0, 6}, {5, 6}},
        {{0, 10}, {2, 4}, {2, 4}},
        {{0, 10}, KepNoneRange, KepNoneRange},
        {KepNoneRange, {0, 10}, KepNoneRange},
        {{N, 20}, {5, 9}, {5, 9}}, // an unset first end is below everything
        {{-8, -2}, {-5, 3}, {-5, -2}},
    };
    for (const auto& c : cases) {
        KepRange range = c.left;
        range.Intersect(c.right);
        EXPECT_EQ(range, c.expected) << c.left.first << "," << c.left.last << " & " << c.right.first << ","
                                     << c.right.last;
    }
}

// The result spans both ranges, including a gap between them: {-4, -2} with {-10, -6} gives {-10,
// -2}. For {5, N} with {1, 9} the missing last end is taken as 9.
TEST(KepRange, UnionIgnoresNoneAndFillsUnsetEnds)
{
    const BinaryCase cases[] = {
        {KepNoneRange, {3, 7}, {3, 7}},
        {{3, 7}, KepNoneRange, {3, 7}},
        {{3, 7}, {1, 4}, {1, 7}},
        {{3, 7}, {4, 5}, {3, 7}},
        {{N, 20}, {5, 9}, {5, 20}},
        {{5, N}, {1, 9}, {1, 9}},
        {{-4, -2}, {-10, -6}, {-10, -2}},
    };
    for (const auto& c : cases) {
        KepRange range = c.left;
        range.Union(c.right);
        EXPECT_EQ(range, c.expected) << c.left.first << "," << c.left.last << " | " << c.right.first << ","
                                     << c.right.last;
    }
}

TEST(KepRange, OffsetMovesBothEndsUnlessNone)
{
    KepRange none = KepNoneRange;
    none.Offset(100);
    EXPECT_EQ(none, KepNoneRange);

    KepRange range{2, 4};
    range.Offset(-3);
    EXPECT_EQ(range, (KepRange{-1, 1}));

    // Only a full none is exempt from the move, so the unset end shifts to N + 5 and no longer
    // compares equal to KEP_NONE.
    KepRange halfOpen{N, 20};
    halfOpen.Offset(5);
    EXPECT_EQ(halfOpen, (KepRange{N + 5, 25}));
}

TEST(KepRange, LengthAndMiddle)
{
    // The middle of -3 and 0 is -1.5 and rounds toward zero, to -1.
    EXPECT_EQ((KepRange{-3, 0}).Middle(), -1);
    EXPECT_EQ((KepRange{3, 8}).Middle(), 5);
    // The two ends add up to 4100000000, more than 32 signed bits hold, so a plain 32-bit sum
    // would give a wrong middle.
    EXPECT_EQ((KepRange{2000000000, 2100000000}).Middle(), 2050000000);
    EXPECT_EQ((KepRange{3, 8}).Length(), 5);
    EXPECT_EQ(KepNoneRange.Length(), 0);
}

} // namespace
