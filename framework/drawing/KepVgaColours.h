#pragma once
#include <QImage>

// The image in the 16 colours of the VGA palette, for pictures shown without the screen's
// depth; transparent pixels stay transparent.
QImage KepToVgaColours(const QImage& image);
