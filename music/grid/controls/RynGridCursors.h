#pragma once
#include <QCursor>

// The program's own mouse cursors of the song grid, by resource id: 8326 a cell, 8327 the
// chooser strip of a harmony cell, 8328 a bar (the marker row), 8329 a track (its label),
// 8330 no place for the range being dragged, 4224 a choice (Ctrl held, a hot title icon).
// Other ids give the arrow.
QCursor RynGridCursor(int id);
