#pragma once
#include <QMargins>
#include <QRect>

class QWidget;

// Where the program's top-level windows go. Rectangles here are frame rectangles, the window
// manager's title bar and borders included, and they stay inside the screen's work area
// (QScreen::availableGeometry), so every title bar can be reached.

// The main window at start: the middle 80 % of the work area, stepped down and to the right
// once for each other instance already open, so that a new window never hides another.
QRect KepStartFrameRect(const QRect& work, int othersOpen);
// Moved, and shrunk where it is larger, to lie inside the work area.
QRect KepFitInWorkArea(const QRect& frame, const QRect& work);
// Window index of count after Cascade (tile false) or Tile Horizontally or Vertically.
QRect KepArrangedFrameRect(const QRect& work, int index, int count, bool tile, bool horizontal);
// The client rectangle of a window whose frame fills the given rectangle.
QRect KepClientRectOfFrame(const QRect& frame, const QMargins& margins);
// The frame's margins around a window's client area. Before the window manager has framed the
// window, those of another framed window of the program, else a usual title bar and border.
QMargins KepFrameMargins(const QWidget& window);
// Places a top-level window so that its frame fills the rectangle.
void KepPlaceFrame(QWidget& window, const QRect& frame);
