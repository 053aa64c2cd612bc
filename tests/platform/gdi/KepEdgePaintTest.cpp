#include "platform/gdi/KepEdgePaint.h"

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

// A window of w x h drawn on a screen of the given scale as the screen's window system does:
// its clip holds every screen pixel its edges reach into. Its image is made at the screen's
// scale (whole pixels of it, as the song grid and the mixer make theirs) or at 1 (as controls
// make theirs); it is green, the screen blue before.
QImage Screen(qreal ratio, int w, int h, bool imageAtScreenScale, bool edges)
{
    QImage screen(qCeil(w * ratio) + 4, qCeil(h * ratio) + 4, QImage::Format_RGB32);
    screen.setDevicePixelRatio(ratio);
    screen.fill(Qt::blue);
    QImage image = imageAtScreenScale ? QImage(int(w * ratio), int(h * ratio), QImage::Format_RGB32)
                                      : QImage(w, h, QImage::Format_RGB32);
    image.fill(Qt::green);
    if (imageAtScreenScale)
        image.setDevicePixelRatio(ratio);
    QPainter painter(&screen);
    painter.setClipRect(QRectF(0, 0, qCeil(w * ratio) / ratio, qCeil(h * ratio) / ratio));
    painter.drawImage(QPointF(0, 0), image);
    if (edges)
        KepPaintEdges(painter, image);
    return screen;
}

}  // namespace

// A desktop font one step larger scales the screen by 1.25: a window whose edge ends inside a
// screen pixel paints that pixel too, or it keeps what the screen showed there (a stray line).
TEST(KepEdgePaint, TheLastRowAndColumnReachThePixelTheEdgesEndIn)
{
    const struct {
        qreal ratio;
        int w;
        int h;
    } cases[] = {{1.25, 661, 433}, {1.25, 662, 434}, {1.25, 663, 435}, {1.5, 661, 433}, {1.75, 97, 55}};
    for (const auto& c : cases) {
        for (const bool atScreenScale : {false, true}) {
            const QImage screen = Screen(c.ratio, c.w, c.h, atScreenScale, true);
            const int bottom = qCeil(c.h * c.ratio) - 1;
            const int right = qCeil(c.w * c.ratio) - 1;
            const QString at = QString("%1 x %2 at %3, image at %4").arg(c.w).arg(c.h).arg(c.ratio).arg(atScreenScale ? c.ratio : 1);
            EXPECT_EQ(QColor(screen.pixel(c.w / 2, bottom)), QColor(Qt::green)) << "bottom row, " << at.toStdString();
            EXPECT_EQ(QColor(screen.pixel(right, c.h / 2)), QColor(Qt::green)) << "right column, " << at.toStdString();
            EXPECT_EQ(QColor(screen.pixel(right, bottom)), QColor(Qt::green)) << "corner, " << at.toStdString();
        }
    }
    // Without it the pixels stay as they were: the fault this mends.
    const QImage plain = Screen(1.25, 661, 433, true, false);
    EXPECT_EQ(QColor(plain.pixel(300, qCeil(433 * 1.25) - 1)), QColor(Qt::blue));
}

// At a whole scale the edges end on a pixel's border and nothing is drawn past them.
TEST(KepEdgePaint, NothingIsDrawnPastTheEdgesAtAWholeScale)
{
    for (const qreal ratio : {1.0, 2.0}) {
        QImage screen(200, 200, QImage::Format_RGB32);
        screen.setDevicePixelRatio(ratio);
        screen.fill(Qt::blue);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter painter(&screen);
        painter.drawImage(QPointF(0, 0), image);
        KepPaintEdges(painter, image);
        painter.end();
        EXPECT_EQ(QColor(screen.pixel(int(10 * ratio), int(30 * ratio))), QColor(Qt::blue)) << ratio;
        EXPECT_EQ(QColor(screen.pixel(int(40 * ratio), int(10 * ratio))), QColor(Qt::blue)) << ratio;
    }
}
