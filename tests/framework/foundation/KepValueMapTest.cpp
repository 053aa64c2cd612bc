/*
 * Checks a map from unsigned keys to signed values whose iteration order is part of its contract.
 * Keys are spread over 17 buckets, and a new key goes to the front of its bucket, so the order
 * depends on the history of insertions. Sorting keeps that order among equal values, and copying
 * can change it. The tests therefore compare full key lists through IterationOrder and Sorted.
 */
#include "framework/foundation/KepValueMap.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Keys = std::vector<uint32_t>;

// The order of the entries matters: of two keys in one bucket, the later one is iterated first.
CKepValueMap MakeValueMap(const std::vector<std::pair<uint32_t, int32_t>>& entries)
{
    CKepValueMap map;
    for (const auto& [key, value] : entries)
        map.SetAt(key, value);
    return map;
}

Keys IterationOrder(const CKepValueMap& map)
{
    Keys keys;
    for (int i = 0; i < map.GetCount(); ++i)
        keys.push_back(map.GetKeyAt(i));
    return keys;
}

Keys Sorted(const CKepValueMap& map, bool ascending)
{
    // The 99 is left in on purpose, as GetSortedKeys must replace the old contents and not append
    // to them.
    Keys keys{99};
    EXPECT_EQ(map.GetSortedKeys(keys, ascending), map.GetCount());
    return keys;
}

TEST(KepValueMap, IteratesBucketByBucketNewestFirst)
{
    // 1 and 2 fall into bucket 0, 17 into bucket 1.
    CKepValueMap map = MakeValueMap({{1, 5}, {17, 5}, {2, 5}});
    EXPECT_EQ(IterationOrder(map), (Keys{2, 1, 17}));
    // All values are equal, so both directions give the iteration order.
    EXPECT_EQ(Sorted(map, false), (Keys{2, 1, 17}));
    EXPECT_EQ(Sorted(map, true), (Keys{2, 1, 17}));

    // (key >> 4) mod 17 on the unsigned key: 0x110 goes to bucket 0, 0x80000000 to bucket 8.
    map.SetAt(0x110, 1);
    // A signed shift would make this key negative and its bucket with it; unsigned, 0x8000000 mod
    // 17 is 8.
    map.SetAt(0x80000000u, 1);
    map.SetAt(0x20, 1); // bucket 2
    EXPECT_EQ(IterationOrder(map), (Keys{0x110, 2, 1, 17, 0x20, 0x80000000u}));

    // A changed value keeps its place; a removed key leaves the others in order.
    map.SetAt(2, 40);
    // Add raises the value 5 to 6 without moving the key.
    map.Add(1, 1);
    map.Remove(0x110);
    map.Remove(12345); // absent: nothing
    EXPECT_EQ(IterationOrder(map), (Keys{2, 1, 17, 0x20, 0x80000000u}));
    map.SetAt(0x110, 7); // re-added keys go to the front of their bucket again
    EXPECT_EQ(IterationOrder(map), (Keys{0x110, 2, 1, 17, 0x20, 0x80000000u}));
}

TEST(KepValueMap, AddTalliesAndGetValueDefaultsToZero)
{
    CKepValueMap map;
    map.Add(5, 3);
    map.Add(5, 3);
    EXPECT_EQ(map.GetValue(5), 6);
    EXPECT_TRUE(map.Has(5));
    EXPECT_FALSE(map.Has(6));
    EXPECT_EQ(map.GetValue(6), 0);
    EXPECT_EQ(map.GetCount(), 1);
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_FALSE(map.Has(5));
}

TEST(KepValueMap, SortsByValueStably)
{
    // Iteration order: 0x10, 0x20, 0x30, 0x40 (buckets 1-4).
    const CKepValueMap map = MakeValueMap({{0x10, 3}, {0x20, 9}, {0x30, 3}, {0x40, 5}});
    EXPECT_EQ(Sorted(map, false), (Keys{0x20, 0x40, 0x10, 0x30}));
    // Ascending is not the descending list reversed: 0x10 comes before 0x30 in both.
    EXPECT_EQ(Sorted(map, true), (Keys{0x10, 0x30, 0x40, 0x20}));
}

TEST(KepValueMap, TrimsWeakestOrStrongest)
{
    const uint32_t a = 0x10, b = 0x20, c = 0x30;
    CKepValueMap map = MakeValueMap({{a, 3}, {b, 9}, {c, 5}});
    // True keeps the largest values and false the smallest. The keys left stay in iteration order.
    map.KeepCount(1, true);
    EXPECT_EQ(IterationOrder(map), (Keys{b}));

    map = MakeValueMap({{a, 3}, {b, 9}, {c, 5}});
    map.KeepCount(2, false);
    EXPECT_EQ(IterationOrder(map), (Keys{a, c}));
    // A limit above the count removes nothing.
    map.KeepCount(5, false);
    EXPECT_EQ(map.GetCount(), 2);

    map = MakeValueMap({{a, 3}, {b, 9}, {c, 5}});
    // The limit itself stays: 5 is not below 5.
    map.RemoveBelow(5);
    EXPECT_EQ(IterationOrder(map), (Keys{b, c}));
}

TEST(KepValueMap, ExtremesOfValues)
{
    EXPECT_EQ(MakeValueMap({{1, -4}}).GetExtreme(true), -4);
    EXPECT_EQ(MakeValueMap({{1, -4}, {2, 8}}).GetExtreme(false), -4);
    // An empty map answers the value that loses against any other in the comparison asked for.
    EXPECT_EQ(CKepValueMap().GetExtreme(true), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(CKepValueMap().GetExtreme(false), std::numeric_limits<int32_t>::max());
}

TEST(KepValueMap, CopySetsTheOtherKeysInItsIterationOrder)
{
    const CKepValueMap source = MakeValueMap({{1, 5}, {17, 6}, {2, 7}}); // iterates 2, 1, 17
    CKepValueMap copy = MakeValueMap({{99, 1}});
    copy.Copy(source);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_FALSE(copy.Has(99));
    EXPECT_EQ(copy.GetValue(2), 7);
    // Set in the order 2, 1, 17, so inside bucket 0 the copy holds 1 before 2.
    EXPECT_EQ(IterationOrder(copy), (Keys{1, 2, 17}));
    // Clearing before reading would leave a map copied onto itself empty.
    copy.Copy(copy);
    EXPECT_EQ(copy.GetCount(), 3);
}

TEST(KepValueMap, KeyIndexOutsideTheMapIsReported)
{
    AssertCapture capture;
    const CKepValueMap map = MakeValueMap({{1, 1}});
    // With one entry, index 1 is the first past the end. Both bad indexes answer 0 and are
    // reported.
    EXPECT_EQ(map.GetKeyAt(1), 0u);
    EXPECT_EQ(map.GetKeyAt(-1), 0u);
    EXPECT_EQ(capture.Faults(), (std::vector<std::string>{"A191@1038004", "A191@1038004"}));
}

} // namespace
