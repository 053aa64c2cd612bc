/*
 * Keeps a control at fixed distances from chosen edges of its parent as the parent is resized.
 * Storing reduces the control's rectangle to two numbers per axis, whose meaning depends on which
 * edges are held, and applying turns them back into a rectangle for the parent's current size. The
 * anchor does not record the edge flags, so both calls must be given the same ones.
 */
#include "framework/windows/KepItemAnchor.h"

#include "platform/ui/KepDispatch.h"
#include "common/VrxTraceScope.h"

#include <QWidget>

namespace {
constexpr uint16_t kFileId = 1088;
}  // namespace

namespace {
// One axis of an anchor: start and extent from the control's span [lo, hi) in a client
// span of the given size.
void StoreAxis(int32_t lo, int32_t hi, int32_t client, bool holdsStart, bool holdsEnd, int32_t& start,
               int32_t& extent) {
                   CVrxTraceScope trace(kFileId, 1);
    // With only the end held, start carries the size and extent the gap to the end: the span 20 to
    // 80 in a client of 200 gives 60 and 120. With both held they are the two gaps, 20 and 120;
    // otherwise they are position and size.
    start = (holdsStart || !holdsEnd) ? lo : hi - lo;
    extent = holdsEnd ? client - hi : hi - lo;
}

void ApplyAxis(int32_t start, int32_t extent, int32_t client, bool holdsStart, bool holdsEnd, int32_t& lo,
               int32_t& hi) {
                   CVrxTraceScope trace(kFileId, 2);
    if (holdsEnd && !holdsStart) {
        // Continuing that case, 60 and 120 in a client grown to 260 give hi 140 and lo 80: same
        // size, moved by the growth.
        hi = client - extent;
        lo = hi - start;
    } else if (holdsEnd) {
        hi = client - extent;
        lo = start;
    } else {
        lo = start;
        hi = lo + extent;
    }
}
}  // namespace

bool KepStoreItemAnchor(KepItemAnchor& anchor, QWidget* parent, int itemId, bool holdsLeft, bool holdsTop,
                        bool holdsRight, bool holdsBottom) {
                            CVrxTraceScope trace(kFileId, 3);
    QWidget* item = KepGetDlgItem(parent, itemId);
    if (item == nullptr)
        return false;
    const QRect r(item->mapTo(parent, QPoint(0, 0)), item->size());
    // The far edge is left plus width because QRect::right() is one less.
    StoreAxis(r.left(), r.left() + r.width(), parent->width(), holdsLeft, holdsRight, anchor.horizontalStart,
              anchor.horizontalExtent);
    StoreAxis(r.top(), r.top() + r.height(), parent->height(), holdsTop, holdsBottom, anchor.verticalStart,
              anchor.verticalExtent);
    return true;
}

bool KepApplyItemAnchor(const KepItemAnchor& anchor, QWidget* parent, int itemId, bool holdsLeft, bool holdsTop,
                        bool holdsRight, bool holdsBottom) {
                            CVrxTraceScope trace(kFileId, 4);
    QWidget* item = KepGetDlgItem(parent, itemId);
    if (item == nullptr)
        return false;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    ApplyAxis(anchor.horizontalStart, anchor.horizontalExtent, parent->width(), holdsLeft, holdsRight, left, right);
    ApplyAxis(anchor.verticalStart, anchor.verticalExtent, parent->height(), holdsTop, holdsBottom, top, bottom);
    // The control's own parent may be a container inside the dialog's client area.
    const QPoint origin = item->parentWidget()->mapFrom(parent, QPoint(left, top));
    item->setGeometry(origin.x(), origin.y(), right - left, bottom - top);
    item->repaint();
    return true;
}
