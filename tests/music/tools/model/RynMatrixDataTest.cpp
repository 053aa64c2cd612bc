/*
 * Checks a grid that has one row for each active type and the roots 1 to 12 as columns. The
 * fixture loads a set with two active types; the tests feed key lists in through SelectPatterns or
 * SetValues and read the cells back directly or as a list of keys. A key joins a type mask and a
 * root, and a key with only one of the two stands for a whole row or column in a selection. Both
 * ways of filling the grid replace what it held, which lets one grid serve several cases in turn.
 */
#include "framework/foundation/KepValueMap.h"
#include "music/tools/model/RynMatrixData.h"

#include "AssertCapture.h"
#include "tests/music/tools/ToolTypeSets.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class RynMatrixDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadToolSet(chords_, true, 1); // maj and m
        grid_.Load(&chords_);
    }

    // With collapse a full row or column comes back as one key, without it as its separate cells.
    std::vector<uint32_t> Selected(bool collapse) const
    {
        CKepValueMap list;
        grid_.GetSelectedPatterns(list, collapse);
        std::vector<uint32_t> keys;
        for (int i = 0; i < list.GetCount(); ++i)
            keys.push_back(list.GetKeyAt(i));
        std::sort(keys.begin(), keys.end()); // the list keeps no order
        return keys;
    }

    static CKepValueMap List(std::initializer_list<std::pair<uint32_t, int32_t>> entries)
    {
        CKepValueMap list;
        for (const auto& [key, value] : entries)
            list.SetAt(key, value);
        return list;
    }

    CRynFormulaSettings chords_;
    CRynMatrixData grid_;
};

TEST_F(RynMatrixDataTest, RowsAreTheActiveTypesInTheSetsOrder)
{
    ASSERT_EQ(grid_.GetRowCount(), 2);
    EXPECT_EQ(grid_.GetRowKey(0), chords::kMaj);
    EXPECT_EQ(grid_.GetRowName(1), "m");
    EXPECT_EQ(grid_.GetRowSize(0), 3);
    EXPECT_EQ(grid_.FindRow(chords::kMin), 1);
    // A type that is not active has no row, and the search answers INT32_MIN, not -1.
    EXPECT_EQ(grid_.FindRow(chords::kDom7), INT32_MIN);
    EXPECT_EQ(grid_.GetCellPattern(1, 10), chords::kMin | 10);
    EXPECT_TRUE(grid_.IsEmpty());
}

TEST_F(RynMatrixDataTest, AGridWithoutRowsIsEmptyAndEveryColumnFull)
{
    CRynMatrixData empty;
    EXPECT_TRUE(empty.IsEmpty());
    // With no rows there is no unset cell, so the column counts as full. The collapsed list must
    // still stay empty, so fullness alone cannot decide what is reported.
    EXPECT_TRUE(empty.IsColumnFull(7));
    CKepValueMap list;
    empty.GetSelectedPatterns(list, true);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(RynMatrixDataTest, SelectionKeysTurnIntoCellsColumnsAndRowsAndBack)
{
    struct Case {
        const char* what;
        CKepValueMap list;
        std::vector<uint32_t> collapsed;
        std::vector<uint32_t> expanded;
    } cases[] = {
        {"a root without type selects its column", List({{5, 1}}), {5}, {chords::kMaj | 5, chords::kMin | 5}},
        {"a root with an unknown type selects the column too", List({{chords::kDom7 | 3, 1}}), {3},
            {chords::kMaj | 3, chords::kMin | 3}},
        {"a single cell", List({{chords::kMin | 10, 7}}), {chords::kMin | 10}, {chords::kMin | 10}},
        {"nothing for root 0 of an unknown type or a root above 12",
            List({{chords::kDom7, 1}, {chords::kMaj | 13, 1}}), {}, {}},
    };
    for (const Case& c : cases) {
        grid_.SelectPatterns(c.list);
        EXPECT_EQ(Selected(true), c.collapsed) << c.what;
        EXPECT_EQ(Selected(false), c.expanded) << c.what;
    }
    grid_.SelectPatterns(List({{chords::kMaj, 1}}));
    EXPECT_TRUE(grid_.IsRowFull(0));
    EXPECT_EQ(Selected(true), std::vector<uint32_t>{chords::kMaj});
    // The row key expands to one cell for each of the twelve roots.
    EXPECT_EQ(Selected(false).size(), 12u);
}

TEST_F(RynMatrixDataTest, AFullRowWithFullColumnsReportsBoth)
{
    grid_.SelectPatterns(List({{chords::kMaj, 1}, {2, 1}, {9, 1}}));
    // Cells covered by a full row or column are not listed again, such as the minor chord on root
    // 2. Bare roots sort first because type masks lie in the high bits.
    EXPECT_EQ(Selected(true), (std::vector<uint32_t>{2, 9, chords::kMaj}));
}

TEST_F(RynMatrixDataTest, MarksKeepTheLowSixteenBitsOfEachWeight)
{
    CKepValueMap weights = List({{chords::kMaj | 1, 0x12345}, {chords::kMin | 2, 3}, {4, 9}, {chords::kDom7 | 1, 2}});
    grid_.SetValues(&weights);
    // 0x12345 loses its top digit and leaves 0x2345.
    EXPECT_EQ(grid_.GetCell(0, 1), 0x2345);
    EXPECT_EQ(grid_.GetCell(1, 2), 3);
    EXPECT_EQ(grid_.GetCell(0, 4), 0); // a root alone marks nothing
    grid_.SetValues(nullptr);
    EXPECT_TRUE(grid_.IsEmpty());
}

TEST_F(RynMatrixDataTest, SameRowsMeansSameKeysAndNamesInOrder)
{
    EXPECT_TRUE(grid_.IsSameAs(&chords_));
    CRynFormulaSettings renamed;
    LoadToolSet(renamed, true, 1);
    CRynFormula changed;
    changed.Copy(*renamed.GetAt(1));
    // The key stays the same, so only the changed name can make the grids differ.
    changed.SetName("M");
    renamed.SetAt(1, &changed);
    EXPECT_FALSE(grid_.IsSameAs(&renamed));
    CRynFormulaSettings activated;
    LoadToolSet(activated, true, 1);
    // One more active type means a third row.
    activated.SetActive(3, true);
    EXPECT_FALSE(grid_.IsSameAs(&activated));
    CRynFormulaSettings moved;
    LoadToolSet(moved, true, 1);
    moved.Move(1, 0);
    EXPECT_FALSE(grid_.IsSameAs(&moved));
}

TEST_F(RynMatrixDataTest, CallersOutsideTheGridAreInternalChecks)
{
    AssertCapture faults;
    // Rows run from 0 to 1 and columns from 1 to 12, so these calls lie just outside either end or
    // well beyond it. Each must raise exactly one fault, and the capture lets the test run on to
    // the next.
    grid_.SetCell(2, 1, 1);
    grid_.SetCell(0, 13, 1);
    grid_.SetRow(-1, 1);
    grid_.SetColumn(0, 1);
    grid_.GetCell(0, 0);
    grid_.IsColumnFull(13);
    grid_.GetRowName(9);
    ASSERT_EQ(faults.Count(), 7u);
    // The prefixes stand in the order of the calls. Only the part up to the @ is compared, so the
    // rest of a fault's text may change freely.
    const std::vector<std::string> prefixes{"A486@", "A487@", "A544@", "A622@", "A475@", "A587@", "A771@"};
    for (size_t i = 0; i < prefixes.size(); ++i)
        EXPECT_EQ(faults.Faults()[i].rfind(prefixes[i], 0), 0u) << faults.Faults()[i];
    EXPECT_TRUE(grid_.IsEmpty());
}

} // namespace
