#pragma once

class QImage;
class QPainter;

// At a fractional screen scale (a desktop font one step larger gives 1.25) a window's bottom
// and right edges end inside a screen pixel that its parent leaves to the window. Once the
// window's image is drawn at its top left, this draws the image's last row and column on into
// that pixel, or the pixel keeps whatever the screen showed there before. Nothing at a whole
// scale.
void KepPaintEdges(QPainter& painter, const QImage& image);
