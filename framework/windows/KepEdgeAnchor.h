#pragma once
#include <QRect>

// A dialog control's place when the dialog took its first size, and the dialog edges it keeps
// its distance to: any of 'L', 'T', 'R' and 'B'. Holding both edges of an axis stretches the
// control along it; holding only the right or bottom edge moves it.
struct KepEdgeAnchor {
    QRect rect;
    const char* edges;

    // The control's place once the dialog has grown by dx and dy from that first size.
    QRect Follow(int dx, int dy) const;
};
