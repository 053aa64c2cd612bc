/*
 * Keeps a mouse-transparent pane over its parent's existing children and lets the caller's
 * function paint it, given the pane's position.
 */
#include "platform/ui/KepPaintPane.h"

#include <QPainter>

KepPaintPane::KepPaintPane(QWidget* parent, const QRect& area, Painter paint)
    : QWidget(parent), paint_(std::move(paint))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(area);
    raise();
    show();
}

void KepPaintPane::paintEvent(QPaintEvent*)
{
    if (!paint_)
        return;
    QPainter painter(this);
    paint_(painter, pos());
}
