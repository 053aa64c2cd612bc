#pragma once
#include <vector>

#include "platform/gdi/KepGdiTypes.h"

// A region as a list of disjoint rectangles (right and bottom edges outside), enough
// for the clip regions the program builds from rectangles.
class KepRegion {
public:
    KepRegion() = default;
    explicit KepRegion(const KepRect& rect) { SetRect(rect); }

    void SetEmpty() { rects_.clear(); }
    void SetRect(const KepRect& rect);
    void Intersect(const KepRect& rect);
    void Intersect(const KepRegion& other);
    void Subtract(const KepRect& rect);
    void Union(const KepRect& rect);
    void Offset(int32_t dx, int32_t dy);

    bool IsEmpty() const { return rects_.empty(); }
    KepRect Bounds() const;
    bool Contains(int32_t x, int32_t y) const;
    bool Intersects(const KepRect& rect) const;
    const std::vector<KepRect>& Rects() const { return rects_; }

    static bool IsEmptyRect(const KepRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }
    static KepRect IntersectRects(const KepRect& a, const KepRect& b);

private:
    std::vector<KepRect> rects_;
};
