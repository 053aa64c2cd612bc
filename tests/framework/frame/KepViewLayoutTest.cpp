/*
 * Checks the pixel geometry that CKepViewLayout computes for windows docked in an area. Items are
 * placed in the order they were added, each in what the earlier ones left over. Item rectangles,
 * dividers and frame outlines are then separate computations over that same item list. No test
 * shows the widgets; they only stand for the windows being laid out.
 */
#include "framework/frame/KepViewLayout.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// One percent is 10 pixels across or 5 down, so every share in these tests comes out whole.
constexpr KepRect kArea{0, 0, 1000, 500};

std::vector<KepRect> Rects(const CKepViewLayout& layout)
{
    std::vector<KepLayoutRect> rects;
    layout.ComputeItemRects(kArea, rects);
    std::vector<KepRect> out;
    for (const KepLayoutRect& r : rects)
        out.push_back(r.rect);
    return out;
}

} // namespace

TEST(KepViewLayout, FramedPanelDockedRightGetsItsShareAndADividerAlongItsInnerEdge)
{
    QWidget panel;
    QWidget main;
    CKepViewLayout layout(false);
    // Docked right, 30 percent of 1000 puts the split at 700; insetting each frame by 3 gives 703
    // to 997 here and 3 to 697 for the filling item.
    layout.AddItem(&panel, 3, 1, 30);
    layout.AddItem(&main, 0, 2, 0);
    const std::vector<KepRect> rects = Rects(layout);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (KepRect{703, 3, 997, 497}));
    EXPECT_EQ(rects[1], (KepRect{3, 3, 697, 497}));

    std::vector<KepLayoutDivider> dividers;
    layout.ComputeDividers(kArea, dividers);
    ASSERT_EQ(dividers.size(), 1u);
    EXPECT_EQ(dividers[0].item, 0);
    EXPECT_TRUE(dividers[0].vertical);
    EXPECT_EQ(dividers[0].rect, (KepRect{697, 0, 703, 500}));  // clipped to the area, centred on 700

    // Wide frames: inset 4 and a gap of 8.
    CKepViewLayout wide(true);
    wide.AddItem(&panel, 3, 1, 30);
    // The vector still holds the earlier divider, so the count of 1 also shows that the call
    // replaces the old contents.
    wide.ComputeDividers(kArea, dividers);
    ASSERT_EQ(dividers.size(), 1u);
    EXPECT_EQ(dividers[0].rect, (KepRect{696, 0, 704, 500}));
}

TEST(KepViewLayout, SizesWithoutDividers)
{
    QWidget plain;
    QWidget other;
    struct Case {
        const char* what;
        int side;
        int percent;
        KepRect first;
        size_t dividers;
    };
    // These items have no frame and so no inset: 20 percent is exactly 0 to 200. The sign of the
    // percent decides only whether a divider appears.
    const Case cases[] = {
        {"a bar of percent 0 that is not a control bar", 2, 0, {0, 0, 1000, 0}, 0},
        {"a negative percent sizes like the positive one", 1, -20, {0, 0, 200, 500}, 0},
        {"a positive percent gets a divider", 1, 20, {0, 0, 200, 500}, 1},
        {"a bottom bar", 4, 10, {0, 450, 1000, 500}, 1},
    };
    for (const Case& c : cases) {
        CKepViewLayout layout(false);
        layout.AddItem(&plain, c.side, 0, c.percent);
        layout.AddItem(&other, 0, 0, 0);
        EXPECT_EQ(Rects(layout)[0], c.first) << c.what;
        std::vector<KepLayoutDivider> dividers;
        layout.ComputeDividers(kArea, dividers);
        EXPECT_EQ(dividers.size(), c.dividers) << c.what;
    }
}

TEST(KepViewLayout, AFirstItemThatFillsLeavesNothingForTheOthers)
{
    QWidget a;
    QWidget b;
    CKepViewLayout layout(false);
    // A filling item takes all that is left, so it belongs last: the 40 percent of the next item
    // comes out empty and its divider is dropped.
    layout.AddItem(&a, 0, 0, 0);
    layout.AddItem(&b, 1, 1, 40);
    const std::vector<KepRect> rects = Rects(layout);
    EXPECT_EQ(rects[0], kArea);
    EXPECT_EQ(rects[1].Width(), 0);
    EXPECT_EQ(rects[1].Height(), 0);
    std::vector<KepLayoutDivider> dividers;
    layout.ComputeDividers(kArea, dividers);
    EXPECT_TRUE(dividers.empty());
}

TEST(KepViewLayout, JoinedFramesMakeOneOutline)
{
    QWidget a;
    QWidget b;
    std::vector<KepLayoutOutline> outlines;

    // Side by side with equal heights: one rectangle around both.
    CKepViewLayout beside(false);
    beside.AddItem(&a, 1, 1, 50);
    beside.AddItem(&b, 0, 3, 0);
    // The split is at 500 and a separate frame would start at 503; the joined one moves back by
    // the gap of 6 to 497, where the first item ends.
    EXPECT_EQ(Rects(beside)[1], (KepRect{497, 3, 997, 497}));  // reaches back over the gap
    beside.ComputeFrames(kArea, outlines);
    ASSERT_EQ(outlines.size(), 1u);
    // The outline runs 2 pixels outside the item rectangles, clockwise from the top left, and
    // repeats its first point to close.
    EXPECT_EQ(outlines[0].points, (std::vector<KepPoint>{{1, 1}, {999, 1}, {999, 499}, {1, 499}, {1, 1}}));
    EXPECT_FALSE(outlines[0].secondStyle);

    // A top panel over a narrower joined one: an L without the bottom-right corner.
    CKepViewLayout below(false);
    below.AddItem(&a, 2, 2, 30);
    below.AddItem(&b, 1, 3, 50);
    below.ComputeFrames(kArea, outlines);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].points,
              (std::vector<KepPoint>{{1, 1}, {999, 1}, {999, 149}, {499, 149}, {499, 499}, {1, 499}, {1, 1}}));
    // The joined item is added with 3 in both layouts, so the flag follows the item it joins: 1
    // gave false, 2 gives true.
    EXPECT_TRUE(outlines[0].secondStyle);
    // Joined to a top item, the divider loses its gap at the top end.
    std::vector<KepLayoutDivider> dividers;
    below.ComputeDividers(kArea, dividers);
    ASSERT_EQ(dividers.size(), 2u);
    EXPECT_EQ(dividers[1].rect, (KepRect{497, 147, 503, 500}));
}

TEST(KepViewLayout, EqualityAndSizes)
{
    QWidget a;
    QWidget b;
    // Each unequal layout below differs from the first in one respect only: percent, frame width
    // or window.
    CKepViewLayout one(false);
    CKepViewLayout two(false);
    one.AddItem(&a, 1, 1, 30);
    two.AddItem(&a, 1, 1, 30);
    EXPECT_TRUE(one.IsEqual(&two));
    EXPECT_FALSE(one.IsEqual(nullptr));
    two.SetItemSize(0, 31);
    EXPECT_FALSE(one.IsEqual(&two));
    two.SetItemSize(5, 30);  // out of range: ignored
    EXPECT_EQ(two.GetItem(0)->sizePercent, 31);
    EXPECT_EQ(two.GetItem(1), nullptr);
    CKepViewLayout wide(true);
    wide.AddItem(&a, 1, 1, 30);
    EXPECT_FALSE(one.IsEqual(&wide));
    CKepViewLayout otherWindow(false);
    otherWindow.AddItem(&b, 1, 1, 30);
    EXPECT_FALSE(one.IsEqual(&otherWindow));
}
