/*
 * Checks a four-cornered shape whose top and bottom are level while its sides may slant. Positions
 * run clockwise from the top left: odd numbers are corners, even numbers the middles of the edges
 * between them. The tests set the corners, apply one operation and read single corners back.
 */
#include <gtest/gtest.h>

#include "AssertCapture.h"
#include "framework/drawing/KepQuadril.h"

namespace {

CKepQuadril Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
    CKepQuadril q;
    q.SetFromRect({l, t, r, b});
    return q;
}

TEST(KepQuadrilTest, InflateGrowsAlongTheEdges) {
    CKepQuadril q = Rect(0, 0, 10, 20);
    q.Inflate(2, 3);
    EXPECT_EQ(q.GetBoundingRect(), (KepRect{-2, -3, 12, 23}));
    EXPECT_TRUE(q.IsTrapezoid());
    // A slanted left edge keeps its slope: moving up 10 moves it left by 10 more.
    CKepQuadril slant;
    slant.SetCorners(10, 0, 30, 0, 30, 20, 0, 20);
    slant.Inflate(0, 10);
    // The left edge runs 10 across over 20 down, so ten rows further up it stands 5 to the right,
    // at 15, and ten rows below the bottom 5 to the left, at -5.
    EXPECT_EQ(slant.GetCorner(1), (KepPoint{15, -10}));
    EXPECT_EQ(slant.GetCorner(7), (KepPoint{-5, 30}));
}

TEST(KepQuadrilTest, SlicesCountFromTheBottom) {
    CKepQuadril q = Rect(0, 0, 40, 100);
    CKepQuadril bottom = q.GetSlice(0, 4);
    EXPECT_EQ(bottom.GetCorner(1).y, 75);
    EXPECT_EQ(bottom.GetCorner(7).y, 100);
    EXPECT_EQ(q.GetSlice(3, 4).GetCorner(1).y, 0);
}

TEST(KepQuadrilTest, ContainmentAndIntersection) {
    CKepQuadril q = Rect(0, 0, 10, 10);
    EXPECT_TRUE(q.ContainsPoint(0, 0));
    // The right and bottom edges belong to the shape, unlike in a KepRect used for drawing.
    EXPECT_TRUE(q.ContainsPoint(10, 10));
    EXPECT_FALSE(q.ContainsPoint(11, 5));
    CKepQuadril flat = Rect(5, 5, 20, 5);
    EXPECT_TRUE(flat.IntersectsRect({0, 0, 30, 30}));
    EXPECT_FALSE(flat.IntersectsRect({21, 0, 30, 30}));
    CKepQuadril slant;
    slant.SetCorners(20, 0, 30, 0, 10, 10, 0, 10);
    // The bounding box overlaps this rectangle, but the left edge is still at x 10 when y is 5, so
    // the shape itself does not reach it.
    EXPECT_FALSE(slant.IsTrapezoid() && slant.IntersectsRect({0, 0, 5, 5}));
}

TEST(KepQuadrilTest, EdgeBandWithLimitFitsAFlatShape) {
    CKepQuadril q = Rect(0, 0, 100, 10);
    CKepQuadril band = q.GetEdgeBand(1, 10, false, false, true);
    EXPECT_EQ(band.GetCorner(3).x - band.GetCorner(1).x, 3);
    CKepQuadril top = q.GetEdgeBand(2, 4, true, true, false);
    // The inner corners are drawn in by the band's thickness at both ends: 0 + 4 and 100 - 4.
    EXPECT_EQ(top.GetCorner(7), (KepPoint{4, 4}));
    EXPECT_EQ(top.GetCorner(5), (KepPoint{96, 4}));
}

TEST(KepQuadrilTest, EnsureMinWidthAllowsForTheSlant) {
    CKepQuadril q;
    q.SetCorners(10, 0, 12, 0, 2, 2, 0, 2);  // slant allowance (10 + 10) / 2 - 2 = 8
    // The width needed is 3 + 8 = 11 and the present one is 2, so 9 is added on the right and
    // returned. A second call finds nothing to add.
    EXPECT_EQ(q.EnsureMinWidth(3), 9);
    EXPECT_EQ(q.GetCorner(3).x, 21);
    EXPECT_EQ(q.EnsureMinWidth(3), 0);
}

TEST(KepQuadrilTest, EnsureMinWidthOfAFlatShapeHasNoAllowance) {
    CKepQuadril flat = Rect(0, 5, 1, 5);
    EXPECT_EQ(flat.EnsureMinWidth(3), 2);
    EXPECT_EQ(flat.GetCorner(5).x, 3);
}

TEST(KepQuadrilTest, HandlesAndWrongPositions) {
    CKepQuadril q = Rect(0, 0, 10, 10);
    EXPECT_EQ(q.GetHandleRect(1, 2), (KepRect{-3, -3, 1, 1}));
    // The second argument is half the handle's size, and the centre lies one unit outside the
    // shape: x 11 and y 5 for the middle of the right edge.
    EXPECT_EQ(q.GetHandleRect(4, 1), (KepRect{10, 4, 12, 6}));
    AssertCapture capture;
    EXPECT_EQ(q.GetCorner(2), (KepPoint{0, 0}));
    q.GetEdgeMidpoint(5);
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A137@");
    EXPECT_EQ(capture.Faults()[1].substr(0, 5), "A159@");
}

}  // namespace
