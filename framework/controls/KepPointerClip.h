#pragma once
#include <QPoint>
#include <QRect>

class QWidget;

// Holds the mouse pointer inside an area of a control while it drags, as the system's cursor
// clipping does: a pointer that leaves the area is put back on its nearest edge, so the
// control never sees a point outside it. The area is in the control's own coordinates.
class CKepPointerClip {
public:
    void Confine(const QRect& area);
    void Release();
    bool IsOn() const { return on_; }
    const QRect& Area() const { return area_; }
    // The area follows scrolled content.
    void MoveBy(int dx, int dy);
    // The point held inside the area; when it lay outside, the pointer is moved there.
    QPoint Hold(QWidget& widget, const QPoint& point) const;
    // Puts the pointer back inside the area when it has left it.
    void HoldPointer(QWidget& widget) const;

private:
    QRect area_;
    bool on_ = false;
};
