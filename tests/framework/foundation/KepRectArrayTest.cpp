/*
 * Checks an array of rectangles and FitLine, which arranges boxes along a horizontal line between
 * two bounds. Spreading moves boxes to reach the wanted gap, splitting trims neighbours that are
 * still too close, and with both on, spreading closes half of the shortfall before splitting does
 * the rest. The tests look at left and right edges only, through MakeRects and SpansOf. Refused
 * calls must leave the boxes as they were.
 */
#include "framework/foundation/KepRectArray.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

[[maybe_unused]] static void PrintTo(const KepRect& rect, std::ostream* out)
{
    *out << "[" << rect.left << ", " << rect.right << "]";
}

namespace {

using Spans = std::vector<std::pair<int32_t, int32_t>>;

CKepRectArray MakeRects(const Spans& spans)
{
    CKepRectArray array;
    for (const auto& [left, right] : spans)
        array.Add(KepRect{left, 0, right, 10});
    return array;
}

Spans SpansOf(const CKepRectArray& array)
{
    Spans spans;
    for (int i = 0; i < array.GetCount(); ++i)
        spans.emplace_back(array.GetAt(i).left, array.GetAt(i).right);
    return spans;
}

// One line to fit: the boxes before, the arguments of FitLine, and the boxes expected after it.
struct FitCase {
    const char* name;
    Spans boxes;
    int32_t left, right, gap, margin;
    bool spread, split;
    Spans expected;
};

TEST(KepRectArray, FitLineLaysOutTheLine)
{
    // With spread alone, gaps of -10 lack 14 to reach 4, so the boxes move by 0, 14 and 28. With
    // split alone, 30 and 20 meet at 25 and are cut to 23 and 27. With both, the boxes move by 7
    // and 14, giving {0, 20}, {17, 37}, {34, 54}; the middles 18.5 and 35.5 round down to 18 and
    // 35, and cutting 2 on either side gives 16, 20, 33 and 37.
    const FitCase cases[] = {
        {"spread opens the gaps into the room on the right", {{0, 20}, {10, 30}, {20, 40}}, 0, 100, 4, 0, true, false,
            {{0, 20}, {24, 44}, {48, 68}}},
        {"split trims neighbours at their middle", {{0, 30}, {20, 50}}, 0, 100, 4, 0, false, true, {{0, 23}, {27, 50}}},
        {"boxes too wide lose a quarter on each side", {{-50, 150}, {50, 250}}, 0, 200, 0, 0, false, true,
            {{0, 100}, {100, 200}}},
        {"split keeps the first and last box inside the bounds", {{-5, 15}}, 0, 100, 4, 0, false, true, {{0, 15}}},
        {"split clips the right edge", {{90, 110}}, 0, 100, 4, 0, false, true, {{90, 100}}},
        {"spread with split closes half and shares the rest", {{0, 20}, {10, 30}, {20, 40}}, 0, 100, 4, 0, true, true,
            {{0, 16}, {20, 33}, {37, 54}}},
        {"spread takes the margin from every gap with room", {{0, 20}, {50, 70}}, 0, 100, 4, 10, true, false,
            {{10, 30}, {54, 74}}},
        {"nothing to do when every gap is on target", {{10, 20}, {30, 40}}, 0, 50, 10, 10, true, true,
            {{10, 20}, {30, 40}}},
    };
    // The same lines at the far right of the coordinate range, where centres and sums pass 32 bits.
    for (const int32_t offset : {0, INT32_MAX - 300}) {
        // Takes the spans by value, so the table stays unshifted for the next offset. The largest
        // coordinate in the table is 250, which keeps every shifted value within 32 bits.
        auto shifted = [offset](Spans spans) {
            for (auto& [l, r] : spans)
                l += offset, r += offset;
            return spans;
        };
        for (const auto& c : cases) {
            CKepRectArray array = MakeRects(shifted(c.boxes));
            EXPECT_TRUE(array.FitLine(c.left + offset, c.right + offset, c.gap, c.margin, c.spread, c.split))
                << c.name << " " << offset;
            EXPECT_EQ(SpansOf(array), shifted(c.expected)) << c.name << " " << offset;
        }
    }
}

TEST(KepRectArray, FitLineTakesBoxesAsWideAsTheCoordinateRange)
{
    CKepRectArray array = MakeRects({{INT32_MIN, INT32_MAX}});
    // The true width is 4294967295; the total is held at the largest 32-bit value instead of
    // wrapping to a negative one.
    EXPECT_EQ(array.GetTotalWidth(), INT32_MAX);
    EXPECT_TRUE(array.FitLine(INT32_MIN, INT32_MAX, 0, 0, true, true));
    EXPECT_EQ(SpansOf(array), (Spans{{INT32_MIN, INT32_MAX}}));

    // Two halves of the range: spreading moves the second by half the gap (held at the
    // largest coordinate), splitting shares the rest at the middle.
    array = MakeRects({{INT32_MIN, 0}, {0, INT32_MAX}});
    // The gap of 0 lacks 4, so the second box moves by 2 to {2, INT32_MAX}. The middle of 0 and 2
    // is 1, and cutting 2 on either side gives -1 and 3.
    EXPECT_TRUE(array.FitLine(INT32_MIN, INT32_MAX, 4, 0, true, true));
    EXPECT_EQ(SpansOf(array), (Spans{{INT32_MIN, -1}, {3, INT32_MAX}}));
}

// FitLine returns false when neighbouring centres coincide, when neither spread nor split is asked
// for, and when the array is empty.
TEST(KepRectArray, FitLineRefusesAndChangesNothing)
{
    const Spans boxes{{0, 20}, {0, 20}}; // centres 10 and 10
    CKepRectArray array = MakeRects(boxes);
    EXPECT_FALSE(array.FitLine(0, 100, 4, 0, true, true));
    EXPECT_EQ(SpansOf(array), boxes);

    array = MakeRects({{0, 20}, {30, 40}});
    EXPECT_FALSE(array.FitLine(0, 100, 4, 0, false, false));
    EXPECT_EQ(SpansOf(array), (Spans{{0, 20}, {30, 40}}));

    CKepRectArray empty;
    EXPECT_FALSE(empty.FitLine(0, 100, 4, 0, true, true));
}

TEST(KepRectArray, KeepsOwnedCopiesInOrder)
{
    CKepRectArray array;
    KepRect rect{1, 2, 3, 4};
    array.Add(rect);
    // Changing the local after Add must not reach the stored box; the one at index 1 is then
    // replaced by SetAt, while GetAt hands out a reference that can be written through.
    rect.left = 0;
    array.InsertFirst(rect);
    array.SetAt(1, KepRect{5, 6, 17, 8});
    array.GetAt(0).right = 9;
    EXPECT_EQ(array.GetAt(0), (KepRect{0, 2, 9, 4}));
    EXPECT_EQ(array.GetAt(1), (KepRect{5, 6, 17, 8}));
    // The widths 9 and 12 are added up although the boxes overlap; the span they cover is only 17.
    EXPECT_EQ(array.GetTotalWidth(), 21);

    AssertCapture capture;
    // Reading past the end reports a fault and gives an empty rectangle; writing to a bad index
    // reports and is ignored.
    EXPECT_EQ(array.GetAt(2), KepRect{});
    array.SetAt(-1, rect);
    EXPECT_EQ(capture.Faults(), (std::vector<std::string>{"A1@1026001", "A2@1026005"}));
    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetTotalWidth(), 0);
}

} // namespace
