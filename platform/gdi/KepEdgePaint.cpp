/*
 * Draws an image's last row and column again, stretched one unit past its right and bottom edges,
 * when the painter's device scale is fractional.
 */
#include "platform/gdi/KepEdgePaint.h"

#include <QImage>
#include <QPainter>

#include <cmath>

void KepPaintEdges(QPainter& painter, const QImage& image)
{
    const QTransform scale = painter.deviceTransform();
    if (image.isNull() || (scale.m11() == std::floor(scale.m11()) && scale.m22() == std::floor(scale.m22())))
        return;
    // The image's own pixels, and its size in the window's units.
    const qreal pixelsW = image.width();
    const qreal pixelsH = image.height();
    const qreal ratio = image.devicePixelRatio();
    const qreal w = pixelsW / ratio;
    const qreal h = pixelsH / ratio;
    const qreal one = 1 / ratio;
    // At ratio 1.25 an image pixel is 0.8 units, so the strip runs from h - 0.8 to h + 1.
    painter.drawImage(QRectF(0, h - one, w, one + 1), image, QRectF(0, pixelsH - 1, pixelsW, 1));
    painter.drawImage(QRectF(w - one, 0, one + 1, h + 1), image, QRectF(pixelsW - 1, 0, 1, pixelsH));
}
