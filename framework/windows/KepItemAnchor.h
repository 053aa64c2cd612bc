#pragma once
#include <cstdint>

class QWidget;

// Where one control sits in its parent's client area, for the edges it holds its
// distance to (see KepStoreItemAnchor).
struct KepItemAnchor {
    int32_t horizontalStart = 0;
    int32_t verticalStart = 0;
    int32_t horizontalExtent = 0;
    int32_t verticalExtent = 0;
};

// Records the anchor of the parent's control with the id. False when there is no such control.
bool KepStoreItemAnchor(KepItemAnchor& anchor, QWidget* parent, int itemId, bool holdsLeft, bool holdsTop,
                        bool holdsRight, bool holdsBottom);
// Moves the control to follow the parent's current client size.
bool KepApplyItemAnchor(const KepItemAnchor& anchor, QWidget* parent, int itemId, bool holdsLeft, bool holdsTop,
                        bool holdsRight, bool holdsBottom);
