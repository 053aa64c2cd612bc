/*
 * Computes a control's new rectangle from its first one, each axis separately; the stored
 * rectangle never changes, so repeated calls do not accumulate.
 */
#include "framework/windows/KepEdgeAnchor.h"
#include "common/VrxTraceScope.h"

#include <cstring>

namespace {
constexpr uint16_t kFileId = 1086;
}  // namespace

QRect KepEdgeAnchor::Follow(int dx, int dy) const {
    CVrxTraceScope trace(kFileId, 1);
    const bool left = std::strchr(edges, 'L') != nullptr;
    const bool right = std::strchr(edges, 'R') != nullptr;
    const bool top = std::strchr(edges, 'T') != nullptr;
    const bool bottom = std::strchr(edges, 'B') != nullptr;
    QRect r = rect;
    // With x 10, width 100 and dx 20, "LR" gives width 120, "R" x 30.
    if (right && left)
        r.setWidth(r.width() + dx);
    else if (right)
        r.moveLeft(r.left() + dx);
    if (bottom && top)
        r.setHeight(r.height() + dy);
    else if (bottom)
        r.moveTop(r.top() + dy);
    return r;
}
