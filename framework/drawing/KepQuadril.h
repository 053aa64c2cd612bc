#pragma once
#include <array>
#include <cstdint>

#include "platform/gdi/KepGdiTypes.h"

// A four-cornered shape, usually a trapezoid with a horizontal top and bottom, in which
// slanted cells, slider thumbs and knob pointers are drawn and hit-tested. Corners in
// polygon order: top-left, top-right, bottom-right, bottom-left. Positions: 1 top-left,
// 3 top-right, 5 bottom-right, 7 bottom-left, and 2, 4, 6, 8 the midpoints of the top,
// right, bottom and left edges. Sides: 1 left, 2 top, 3 right, 4 bottom.
class CKepQuadril {
public:
    CKepQuadril() = default;
    virtual ~CKepQuadril() = default;
    CKepQuadril(const CKepQuadril&) = default;
    CKepQuadril& operator=(const CKepQuadril&) = default;

    void Copy(const CKepQuadril& other) { m_corners = other.m_corners; }
    void SetFromRect(const KepRect& rect);
    void SetCorners(int32_t x1, int32_t y1, int32_t x3, int32_t y3, int32_t x5, int32_t y5, int32_t x7, int32_t y7);
    void SetCorner(int32_t x, int32_t y, int position);
    KepPoint GetCorner(int position) const;
    const KepPoint* GetCorners() const { return m_corners.data(); }
    KepPoint GetEdgeMidpoint(int side) const;
    KepRect GetBoundingRect() const;
    KepRect GetInnerRect() const;
    bool IsTrapezoid() const;
    bool LeansLeft() const;

    void Widen(int32_t left, int32_t right);
    void Inflate(int32_t dx, int32_t dy);
    int32_t EnsureMinWidth(int32_t minimum);

    KepRect GetHandleRect(int position, int32_t halfSize) const;
    CKepQuadril GetSlice(int index, int count) const;
    CKepQuadril GetEdgeBand(int side, int32_t width, bool mitreStart, bool mitreEnd, bool limit) const;
    bool ContainsPoint(int32_t x, int32_t y) const;
    bool IntersectsRect(const KepRect& rect) const;

    int32_t TopWidth() const { return m_corners[1].x - m_corners[0].x; }
    int32_t BottomWidth() const { return m_corners[2].x - m_corners[3].x; }
    int32_t Height() const { return m_corners[3].y - m_corners[0].y; }

    bool operator==(const CKepQuadril&) const = default;

private:
    std::array<KepPoint, 4> m_corners{};
};
