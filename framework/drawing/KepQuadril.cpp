/*
 * Keeps four corners in polygon order and derives from them the handles, slices, edge bands and
 * hit tests of a slanted shape. Slices, bands and both hit tests require a level top and bottom,
 * which IsTrapezoid checks; otherwise they assert and return a fallback. Points on slanted edges
 * come from Interpolate within an edge and from LineX and LineY beyond its ends. All coordinates
 * are whole pixels, so neighbouring pieces meet only because they compute their shared points in
 * the same way.
 */
#include "framework/drawing/KepQuadril.h"

#include <algorithm>
#include <cstdlib>

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 1076;

// The point n / d of the way from a to b. d must not be zero, so callers handle a flat shape
// first; n is not clamped, and values outside 0 to d continue past the ends.
KepPoint Interpolate(KepPoint a, KepPoint b, int32_t n, int32_t d) {
    CVrxTraceScope trace(kFileId, 11);
    return {a.x + MulDiv(b.x - a.x, n, d), a.y + MulDiv(b.y - a.y, n, d)};
}

// The coordinate along a line through a and b, extended, at a position on the other axis.
int32_t LineX(KepPoint a, KepPoint b, int32_t y) {
    CVrxTraceScope trace(kFileId, 12);
    // A level line has no single x for a given y, and the division below would be by zero.
    // Otherwise the line through (0, 0) and (10, 100) gives 10 - 11 = -1 at y = -10.
    if (a.y == b.y) return a.x;
    return b.x + MulDiv(a.x - b.x, y - b.y, a.y - b.y);
}

int32_t LineY(KepPoint a, KepPoint b, int32_t x) {
    CVrxTraceScope trace(kFileId, 13);
    if (a.x == b.x) return a.y;
    return b.y + MulDiv(a.y - b.y, x - b.x, a.x - b.x);
}

// Only the odd positions are corners; edge midpoints and unknown values give -1, which callers
// must test before indexing.
int CornerIndex(int position) {
    CVrxTraceScope trace(kFileId, 14);
    switch (position) {
    case 1: return 0;
    case 3: return 1;
    case 5: return 2;
    case 7: return 3;
    default: return -1;
    }
}

// Whether a point lies inside or on a convex or concave polygon by the winding rule.
bool PolygonContains(const KepPoint* points, int count, double x, double y) {
    CVrxTraceScope trace(kFileId, 15);
    int winding = 0;
    for (int i = 0; i < count; ++i) {
        KepPoint a = points[i];
        KepPoint b = points[(i + 1) % count];
        // The sign tells on which side of the edge the point lies. An edge counts only if it spans
        // y and has the point on the matching side; a vertex exactly at y belongs to just one of
        // two edges passing through it, so it is not counted twice.
        double cross = double(b.x - a.x) * (y - a.y) - (x - a.x) * double(b.y - a.y);
        if (a.y <= y) {
            if (b.y > y && cross > 0) ++winding;
        } else if (b.y <= y && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}

bool SegmentsCross(KepPoint p1, KepPoint p2, double x3, double y3, double x4, double y4) {
    CVrxTraceScope trace(kFileId, 16);
    auto orient = [](double ax, double ay, double bx, double by, double cx, double cy) {
        double value = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        return value > 0 ? 1 : value < 0 ? -1 : 0;
    };
    int o1 = orient(p1.x, p1.y, p2.x, p2.y, x3, y3);
    int o2 = orient(p1.x, p1.y, p2.x, p2.y, x4, y4);
    int o3 = orient(x3, y3, x4, y4, p1.x, p1.y);
    int o4 = orient(x3, y3, x4, y4, p2.x, p2.y);
    // Both products must be negative, so segments that merely touch or lie on one line do not
    // count as crossing.
    return o1 * o2 < 0 && o3 * o4 < 0;
}

}  // namespace

void CKepQuadril::SetFromRect(const KepRect& rect) {
    CVrxTraceScope trace(kFileId, 17);
    m_corners = {KepPoint{rect.left, rect.top}, KepPoint{rect.right, rect.top}, KepPoint{rect.right, rect.bottom},
                 KepPoint{rect.left, rect.bottom}};
}

void CKepQuadril::SetCorners(int32_t x1, int32_t y1, int32_t x3, int32_t y3, int32_t x5, int32_t y5, int32_t x7,
                             int32_t y7) {
    CVrxTraceScope trace(kFileId, 18);
    m_corners = {KepPoint{x1, y1}, KepPoint{x3, y3}, KepPoint{x5, y5}, KepPoint{x7, y7}};
}

void CKepQuadril::SetCorner(int32_t x, int32_t y, int position) {
    CVrxTraceScope trace(kFileId, 1);
    int index = CornerIndex(position);
    // A midpoint or unknown position asserts and leaves the shape as it was.
    if (index < 0) {
        AssertFail(121);
        return;
    }
    m_corners[size_t(index)] = {x, y};
}

KepPoint CKepQuadril::GetCorner(int position) const {
    CVrxTraceScope trace(kFileId, 2);
    int index = CornerIndex(position);
    if (index < 0) {
        AssertFail(137);
        return {};
    }
    return m_corners[size_t(index)];
}

KepPoint CKepQuadril::GetEdgeMidpoint(int side) const {
    CVrxTraceScope trace(kFileId, 3);
    // The halves are cut towards zero, while GetHandleRect takes its midpoints from Interpolate;
    // on edges of odd length the two can differ by a pixel.
    auto mid = [](KepPoint a, KepPoint b) { return KepPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    switch (side) {
    case 1: return mid(m_corners[0], m_corners[3]);
    case 2: return mid(m_corners[0], m_corners[1]);
    case 3: return mid(m_corners[1], m_corners[2]);
    case 4: return mid(m_corners[3], m_corners[2]);
    default: AssertFail(159); return {};
    }
}

KepRect CKepQuadril::GetBoundingRect() const {
    CVrxTraceScope trace(kFileId, 19);
    // Starts from a real corner, not from zero, so shapes wholly at positive or negative
    // coordinates come out right. The corners may be in any order.
    KepRect bounds{m_corners[0].x, m_corners[0].y, m_corners[0].x, m_corners[0].y};
    for (const KepPoint& corner : m_corners) {
        bounds.left = std::min(bounds.left, corner.x);
        bounds.top = std::min(bounds.top, corner.y);
        bounds.right = std::max(bounds.right, corner.x);
        bounds.bottom = std::max(bounds.bottom, corner.y);
    }
    return bounds;
}

KepRect CKepQuadril::GetInnerRect() const {
    CVrxTraceScope trace(kFileId, 20);
    // Averages the slant of each side: a top from 10 to 30 over a bottom from 0 to 20 gives 5 to
    // 25. The corners of this rectangle can therefore lie outside the slanted edges.
    return {GetEdgeMidpoint(1).x, GetEdgeMidpoint(2).y, GetEdgeMidpoint(3).x, GetEdgeMidpoint(4).y};
}

bool CKepQuadril::IsTrapezoid() const {
    CVrxTraceScope trace(kFileId, 21);
    const auto& c = m_corners;
    // Equality is allowed throughout, so flat shapes and shapes with a pointed top or bottom pass;
    // callers that divide by the height must still handle zero.
    return c[0].y == c[1].y && c[2].y == c[3].y && c[3].y >= c[0].y && c[1].x >= c[0].x && c[2].x >= c[3].x;
}

bool CKepQuadril::LeansLeft() const {
    CVrxTraceScope trace(kFileId, 22);
    return m_corners[3].x < m_corners[0].x;
}

void CKepQuadril::Widen(int32_t left, int32_t right) {
    CVrxTraceScope trace(kFileId, 23);
    // Both ends of a side move by the same amount, which keeps its slant. Negative amounts narrow
    // the shape.
    m_corners[0].x -= left;
    m_corners[3].x -= left;
    m_corners[1].x += right;
    m_corners[2].x += right;
}

void CKepQuadril::Inflate(int32_t dx, int32_t dy) {
    CVrxTraceScope trace(kFileId, 4);
    // Each new coordinate is computed from the unmoved outline, hence the copy. A left edge from
    // (10, 0) to (0, 100) with dx = 2 and dy = 10 is extended to x = 11 and -1, then shifted to
    // (9, -10) and (-3, 110), so its slope is kept.
    const auto old = m_corners;
    const KepPoint tl = old[0], tr = old[1], br = old[2], bl = old[3];
    // x from the side edges at the corner's y moved outward by dy; y from the top and
    // bottom edges at the corner's x moved outward by dx.
    m_corners[0].x = LineX(tl, bl, tl.y - dy) - dx;
    m_corners[3].x = LineX(tl, bl, bl.y + dy) - dx;
    m_corners[1].x = LineX(tr, br, tr.y - dy) + dx;
    m_corners[2].x = LineX(tr, br, br.y + dy) + dx;
    m_corners[0].y = LineY(tl, tr, tl.x - dx) - dy;
    m_corners[1].y = LineY(tl, tr, tr.x + dx) - dy;
    m_corners[3].y = LineY(bl, br, bl.x - dx) + dy;
    m_corners[2].y = LineY(bl, br, br.x + dx) + dy;
}

int32_t CKepQuadril::EnsureMinWidth(int32_t minimum) {
    CVrxTraceScope trace(kFileId, 5);
    const auto& c = m_corners;
    int32_t height = c[3].y - c[0].y;
    // A flat shape has no slant to allow for (the division would be by zero).
    int32_t allowance = 0;
    if (height != 0)
        allowance = std::max(0, (std::abs(c[0].x - c[3].x) + std::abs(c[1].x - c[2].x)) / height - 2);
    // Strongly slanted sides need a larger horizontal width. With both sides running 60 across
    // over a height of 20, the allowance is 120 / 20 - 2 = 4, so a minimum of 20 demands 24.
    int32_t narrower = std::min(TopWidth(), BottomWidth());
    if (narrower >= minimum + allowance) return 0;
    int32_t move = minimum + allowance - narrower;
    // Only the right corners move, so the left edge stays in place; the returned shift lets the
    // caller move what follows.
    m_corners[1].x += move;
    m_corners[2].x += move;
    return move;
}

KepRect CKepQuadril::GetHandleRect(int position, int32_t halfSize) const {
    CVrxTraceScope trace(kFileId, 6);
    const auto& c = m_corners;
    KepPoint point;
    // The centre lies one pixel outside the outline. Corner 1 at (10, 10) with a half size of 3
    // gives the centre (9, 9) and a square from 6 to 12.
    switch (position) {
    case 1: point = {c[0].x - 1, c[0].y - 1}; break;
    case 3: point = {c[1].x + 1, c[1].y - 1}; break;
    case 5: point = {c[2].x + 1, c[2].y + 1}; break;
    case 7: point = {c[3].x - 1, c[3].y + 1}; break;
    case 2: point = Interpolate(c[0], c[1], 1, 2); point.y -= 1; break;
    case 4: point = Interpolate(c[1], c[2], 1, 2); point.x += 1; break;
    case 6: point = Interpolate(c[3], c[2], 1, 2); point.y += 1; break;
    case 8: point = Interpolate(c[0], c[3], 1, 2); point.x -= 1; break;
    default: AssertFail(325); return {};
    }
    return {point.x - halfSize, point.y - halfSize, point.x + halfSize, point.y + halfSize};
}

CKepQuadril CKepQuadril::GetSlice(int index, int count) const {
    CVrxTraceScope trace(kFileId, 7);
    CKepQuadril slice;
    if (!IsTrapezoid() || count <= 0) {
        AssertFail(390);
        return slice;
    }
    const auto& c = m_corners;
    // Slices are counted from the bottom, index 0 being the lowest. The index is not checked
    // against count.
    KepPoint lowerLeft = Interpolate(c[3], c[0], index, count);
    KepPoint lowerRight = Interpolate(c[2], c[1], index, count);
    KepPoint upperLeft = Interpolate(c[3], c[0], index + 1, count);
    KepPoint upperRight = Interpolate(c[2], c[1], index + 1, count);
    int32_t bottom = c[3].y;
    int32_t top = c[0].y;
    // The upper edge of one slice uses the same formula as the lower edge of the next, so rounding
    // leaves no gap. From bottom 100 to top 0 in three slices, the boundaries are 100, 67, 33 and
    // 0.
    int32_t lowerY = bottom + MulDiv(top - bottom, index, count);
    int32_t upperY = bottom + MulDiv(top - bottom, index + 1, count);
    slice.SetCorners(upperLeft.x, upperY, upperRight.x, upperY, lowerRight.x, lowerY, lowerLeft.x, lowerY);
    return slice;
}

CKepQuadril CKepQuadril::GetEdgeBand(int side, int32_t width, bool mitreStart, bool mitreEnd, bool limit) const {
    CVrxTraceScope trace(kFileId, 8);
    // Starting from a copy keeps the outer edge exact; the cases below replace only the two inner
    // corners. An unknown side returns the whole shape.
    CKepQuadril band(*this);
    if (!IsTrapezoid()) {
        AssertFail(434);
        return band;
    }
    if (width < 0) {
        AssertFail(435);
        return band;
    }
    const auto& c = m_corners;
    int32_t height = c[3].y - c[0].y;
    int32_t w = width;
    if (limit) {
        // The limit holds the band to 28 percent of the height and of the narrower level edge, but
        // at least one pixel. A width of 20 on a height of 50 becomes 14, and with a top of 30 it
        // drops to 8.
        if (height < MulDiv(w, 100, 28)) w = MulDiv(height, 28, 100);
        if (TopWidth() < MulDiv(w, 100, 28) || BottomWidth() < MulDiv(w, 100, 28))
            w = MulDiv(std::min(TopWidth(), BottomWidth()), 28, 100);
        w = std::max(w, 1);
    }
    auto& b = band.m_corners;
    // Keeps the interpolation from dividing by zero on a flat shape.
    int32_t h = std::max(height, 1);
    switch (side) {
    case 1:
        b[1] = {c[0].x + w, c[0].y};
        b[2] = {c[3].x + w, c[3].y};
        if (mitreStart) b[1] = Interpolate(b[1], b[2], w, h);
        // Measured from the untrimmed inner edge, because b[1] may already have been moved by the
        // mitre at the start. On an upright edge 100 high with w = 10, the inner edge runs from 10
        // to 90.
        if (mitreEnd) b[2] = Interpolate(KepPoint{c[3].x + w, c[3].y}, KepPoint{c[0].x + w, c[0].y}, w, h);
        break;
    case 3:
        b[0] = {c[1].x - w, c[1].y};
        b[3] = {c[2].x - w, c[2].y};
        if (mitreStart) b[0] = Interpolate(b[0], b[3], w, h);
        if (mitreEnd) b[3] = Interpolate(KepPoint{c[2].x - w, c[2].y}, KepPoint{c[1].x - w, c[1].y}, w, h);
        break;
    case 2:
        // The inner edge follows the slanted sides w rows down. Moving its ends in by w gives the
        // same points as the mitred side bands, so the four bands join without overlap or gap.
        b[3] = Interpolate(c[0], c[3], w, h);
        b[2] = Interpolate(c[1], c[2], w, h);
        if (mitreStart) b[3].x += w;
        if (mitreEnd) b[2].x -= w;
        break;
    case 4:
        b[0] = Interpolate(c[3], c[0], w, h);
        b[1] = Interpolate(c[2], c[1], w, h);
        if (mitreStart) b[0].x += w;
        if (mitreEnd) b[1].x -= w;
        break;
    default: break;
    }
    return band;
}

bool CKepQuadril::ContainsPoint(int32_t x, int32_t y) const {
    CVrxTraceScope trace(kFileId, 9);
    if (!IsTrapezoid()) {
        AssertFail(501);
        return false;
    }
    const auto& c = m_corners;
    if (y < c[0].y || y > c[3].y) return false;
    int32_t height = c[3].y - c[0].y;
    // Edges count as inside on all four sides. A flat shape has no row to interpolate, so it takes
    // the widest extent of its top and bottom.
    int32_t left = height == 0 ? std::min(c[0].x, c[3].x) : Interpolate(c[0], c[3], y - c[0].y, height).x;
    int32_t right = height == 0 ? std::max(c[1].x, c[2].x) : Interpolate(c[1], c[2], y - c[0].y, height).x;
    return x >= left && x <= right;
}

bool CKepQuadril::IntersectsRect(const KepRect& rect) const {
    CVrxTraceScope trace(kFileId, 10);
    if (!IsTrapezoid()) {
        AssertFail(528);
        return false;
    }
    if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
    // Works on a copy, since the widening below must not change the shape itself.
    auto c = m_corners;
    // Make the region non-empty, as a polygon region of a flat or pointed shape would be.
    if (TopWidth() == 0 || BottomWidth() == 0) {
        c[1].x += 1;
        c[2].x += 1;
    }
    if (c[3].y == c[0].y) {
        c[2].y += 1;
        c[3].y += 1;
    }
    // Common area exists when a pixel centre of the rectangle lies in the shape, a corner of
    // the shape lies inside the rectangle, or their edges cross.
    for (const KepPoint& corner : c)
        if (corner.x > rect.left && corner.x < rect.right && corner.y > rect.top && corner.y < rect.bottom) return true;
    // Right and bottom are exclusive, so the outermost pixel centres lie half a pixel inside: 10
    // to 12 gives 10.5 and 11.5. For a single pixel all four points coincide.
    double l = rect.left + 0.5, t = rect.top + 0.5, r = rect.right - 0.5, b = rect.bottom - 0.5;
    const double cx[4] = {l, r, r, l};
    const double cy[4] = {t, t, b, b};
    for (int i = 0; i < 4; ++i)
        if (PolygonContains(c.data(), 4, cx[i], cy[i])) return true;
    // Catches a shape passing right through the rectangle, where neither has a corner in the
    // other.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (SegmentsCross(c[size_t(i)], c[size_t((i + 1) % 4)], cx[j], cy[j], cx[(j + 1) % 4], cy[(j + 1) % 4]))
                return true;
    return false;
}
