/*
 * Small helpers that take rectangles or cell ranges by value or reference and return a result
 * without keeping state. Union, Intersect and Meets rest on the rule in IsEmpty: a rectangle
 * without width or height is empty, even when its edges are inverted.
 */
#pragma once
#include "platform/core/KepRect.h"

#include <algorithm>

// Rectangle arithmetic of the grid; rectangles exclude their right and bottom edges.
namespace gridrect {

inline bool IsEmpty(const KepRect& r) { return r.right <= r.left || r.bottom <= r.top; }

inline KepRect Offset(KepRect r, int32_t dx, int32_t dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

inline KepRect Union(const KepRect& a, const KepRect& b)
{
    // An empty side must stay out of the min and max, or an empty rectangle at 0,0 would stretch
    // the result to the origin.
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

inline KepRect Intersect(const KepRect& a, const KepRect& b)
{
    KepRect r {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? KepRect {} : r;
}

// Rectangles that merely touch, such as 0 to 10 and 10 to 20, do not meet.
inline bool Meets(const KepRect& a, const KepRect& b) { return !IsEmpty(Intersect(a, b)); }

inline bool Contains(const KepRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace gridrect

#include "music/basics/MusicValueTypes.h"

namespace gridrect {

// Cell ranges compare field by field.
inline bool SameRange(const RynCellRect& a, const RynCellRect& b)
{
    return a.firstPosition == b.firstPosition && a.firstTrack == b.firstTrack && a.lastPosition == b.lastPosition
           && a.lastTrack == b.lastTrack;
}

} // namespace gridrect
