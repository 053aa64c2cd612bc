#pragma once
#include <QWidget>

#include <functional>

class QPainter;

// A transparent child that paints a picture of its parent's above the parent's other children.
// A page that draws a preview inside a group box draws it here: the style's group-box frame,
// which lays a faint shade over its inside, is then below the preview instead of over it.
class KepPaintPane : public QWidget {
public:
    // The painter paints on the pane; origin is the pane's top-left corner in the parent, so a
    // drawer that works in the parent's coordinates draws shifted by minus origin.
    using Painter = std::function<void(QPainter& painter, const QPoint& origin)>;
    KepPaintPane(QWidget* parent, const QRect& area, Painter paint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter paint_;
};
