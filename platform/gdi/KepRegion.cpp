/*
 * Does set arithmetic on regions kept as plain lists of rectangles. Each operation leaves the list
 * free of empty and overlapping pieces, and the others count on that. Union relies on Subtract to
 * clear the ground first, while cutting and testing both go through IntersectRects. Pieces are not
 * merged again, so the same area may be held as different lists.
 */
#include "platform/gdi/KepRegion.h"

#include <algorithm>

KepRect KepRegion::IntersectRects(const KepRect& a, const KepRect& b) {
    KepRect result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
    // Rectangles that merely touch, such as 0 to 10 and 10 to 20, share nothing; all such results
    // become one default rectangle instead of an inside-out one.
    if (IsEmptyRect(result)) return KepRect{};
    return result;
}

void KepRegion::SetRect(const KepRect& rect) {
    rects_.clear();
    if (!IsEmptyRect(rect)) rects_.push_back(rect);
}

void KepRegion::Intersect(const KepRect& rect) {
    std::vector<KepRect> kept;
    for (const KepRect& piece : rects_) {
        KepRect common = IntersectRects(piece, rect);
        if (!IsEmptyRect(common)) kept.push_back(common);
    }
    rects_ = std::move(kept);
}

// Tests each pair of pieces. As both lists are disjoint, the common parts are disjoint too.
void KepRegion::Intersect(const KepRegion& other) {
    std::vector<KepRect> kept;
    for (const KepRect& piece : rects_)
        for (const KepRect& otherPiece : other.rects_) {
            KepRect common = IntersectRects(piece, otherPiece);
            if (!IsEmptyRect(common)) kept.push_back(common);
        }
    rects_ = std::move(kept);
}

void KepRegion::Subtract(const KepRect& rect) {
    if (IsEmptyRect(rect)) return;
    std::vector<KepRect> kept;
    for (const KepRect& piece : rects_) {
        KepRect cut = IntersectRects(piece, rect);
        if (IsEmptyRect(cut)) {
            kept.push_back(piece);
            continue;
        }
        // Up to four pieces remain: above, below, and left and right of the cut.
        if (piece.top < cut.top) kept.push_back({piece.left, piece.top, piece.right, cut.top});
        // The strips above and below take the piece's full width, those at the sides only the
        // cut's height, so none overlap. Taking 3,3,6,6 out of 0,0,10,10 leaves 0,0,10,3 and
        // 0,6,10,10, then 0,3,3,6 and 6,3,10,6.
        if (cut.bottom < piece.bottom) kept.push_back({piece.left, cut.bottom, piece.right, piece.bottom});
        if (piece.left < cut.left) kept.push_back({piece.left, cut.top, cut.left, cut.bottom});
        if (cut.right < piece.right) kept.push_back({cut.right, cut.top, piece.right, cut.bottom});
    }
    rects_ = std::move(kept);
}

void KepRegion::Union(const KepRect& rect) {
    if (IsEmptyRect(rect)) return;
    // Removing the area first keeps the pieces disjoint when the new rectangle overlaps old ones.
    Subtract(rect);
    rects_.push_back(rect);
}

void KepRegion::Offset(int32_t dx, int32_t dy) {
    for (KepRect& piece : rects_) piece = {piece.left + dx, piece.top + dy, piece.right + dx, piece.bottom + dy};
}

KepRect KepRegion::Bounds() const {
    if (rects_.empty()) return KepRect{};
    // Starting from a real piece, not a zero rectangle, keeps the origin out of the bounds.
    KepRect bounds = rects_.front();
    for (const KepRect& piece : rects_) {
        bounds.left = std::min(bounds.left, piece.left);
        bounds.top = std::min(bounds.top, piece.top);
        bounds.right = std::max(bounds.right, piece.right);
        bounds.bottom = std::max(bounds.bottom, piece.bottom);
    }
    return bounds;
}

bool KepRegion::Contains(int32_t x, int32_t y) const {
    return std::any_of(rects_.begin(), rects_.end(), [&](const KepRect& piece) {
        return x >= piece.left && x < piece.right && y >= piece.top && y < piece.bottom;
    });
}

bool KepRegion::Intersects(const KepRect& rect) const {
    return std::any_of(rects_.begin(), rects_.end(),
                       [&](const KepRect& piece) { return !IsEmptyRect(IntersectRects(piece, rect)); });
}
