/*
 * Confine sets the area, and Hold then clamps a point to it and moves the real pointer to the same
 * place, until Release or an empty area switches the holding off.
 */
#include "framework/controls/KepPointerClip.h"

#include "common/VrxTraceScope.h"

#include <QCursor>
#include <QWidget>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1193;
}  // namespace

void CKepPointerClip::Confine(const QRect& area) {
    CVrxTraceScope trace(kFileId, 1);
    area_ = area.normalized();
    on_ = !area_.isEmpty();
}

void CKepPointerClip::Release() {
    CVrxTraceScope trace(kFileId, 2);
    area_ = QRect();
    on_ = false;
}

void CKepPointerClip::MoveBy(int dx, int dy) {
    CVrxTraceScope trace(kFileId, 3);
    area_.translate(dx, dy);
}

QPoint CKepPointerClip::Hold(QWidget& widget, const QPoint& point) const {
    CVrxTraceScope trace(kFileId, 4);
    if (!on_ || area_.contains(point))
        return point;
    // QRect's right and bottom are the last pixels inside: with left 10 and width 20, x 35 becomes
    // 29. on_ rules out an empty area, whose bounds std::clamp could not take.
    const QPoint held(std::clamp(point.x(), area_.left(), area_.right()),
                      std::clamp(point.y(), area_.top(), area_.bottom()));
    QCursor::setPos(widget.mapToGlobal(held));
    return held;
}

void CKepPointerClip::HoldPointer(QWidget& widget) const {
    CVrxTraceScope trace(kFileId, 5);
    if (on_)
        Hold(widget, widget.mapFromGlobal(QCursor::pos()));
}
