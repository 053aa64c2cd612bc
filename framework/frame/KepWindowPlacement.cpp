#include "framework/frame/KepWindowPlacement.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1027;
}  // namespace

namespace {

// The step between cascaded windows: enough to leave the title bar of the one behind visible.
constexpr int kCascadeStep = 32;

// A title bar and border as desktops draw them, for a window not framed yet.
const QMargins kUsualFrame(4, 28, 4, 4);

QMargins MarginsOf(const QWidget& window)
{
    CVrxTraceScope trace(kFileId, 1);
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom());
}

bool IsFramed(const QWidget& window)
{
    CVrxTraceScope trace(kFileId, 2);
    return window.isVisible() && window.frameGeometry() != window.geometry();
}

} // namespace

QRect KepStartFrameRect(const QRect& work, int othersOpen)
{
    CVrxTraceScope trace(kFileId, 3);
    QRect frame = work.adjusted(work.width() / 10, work.height() / 10, -(work.width() / 10), -(work.height() / 10));
    if (othersOpen <= 0)
        return frame;
    // Down and to the right, one step for each, starting again in the middle when the next
    // step would leave the work area.
    const int room = std::min(work.right() - frame.right(), work.bottom() - frame.bottom()) / kCascadeStep;
    const int steps = othersOpen % (std::max(room, 1) + 1);
    frame.translate(steps * kCascadeStep, steps * kCascadeStep);
    return KepFitInWorkArea(frame, work);
}

QRect KepFitInWorkArea(const QRect& frame, const QRect& work)
{
    CVrxTraceScope trace(kFileId, 4);
    QRect fitted(frame.topLeft(), QSize(std::min(frame.width(), work.width()), std::min(frame.height(), work.height())));
    if (fitted.right() > work.right())
        fitted.moveRight(work.right());
    if (fitted.bottom() > work.bottom())
        fitted.moveBottom(work.bottom());
    if (fitted.left() < work.left())
        fitted.moveLeft(work.left());
    if (fitted.top() < work.top())
        fitted.moveTop(work.top());
    return fitted;
}

QRect KepArrangedFrameRect(const QRect& work, int index, int count, bool tile, bool horizontal)
{
    CVrxTraceScope trace(kFileId, 5);
    if (count <= 0 || index < 0 || index >= count)
        return work;
    if (!tile) {
        const QSize size(work.width() * 3 / 4, work.height() * 3 / 4);
        return KepFitInWorkArea(QRect(work.topLeft() + QPoint(kCascadeStep * index, kCascadeStep * index), size), work);
    }
    // Whole pixels: the last window takes what the division leaves.
    if (horizontal) {
        const int height = work.height() / count;
        const int top = work.top() + height * index;
        return QRect(work.left(), top, work.width(), index == count - 1 ? work.bottom() + 1 - top : height);
    }
    const int width = work.width() / count;
    const int left = work.left() + width * index;
    return QRect(left, work.top(), index == count - 1 ? work.right() + 1 - left : width, work.height());
}

QRect KepClientRectOfFrame(const QRect& frame, const QMargins& margins)
{
    CVrxTraceScope trace(kFileId, 6);
    return frame.marginsRemoved(margins);
}

QMargins KepFrameMargins(const QWidget& window)
{
    CVrxTraceScope trace(kFileId, 7);
    if (IsFramed(window))
        return MarginsOf(window);
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && IsFramed(*other) && (other->windowFlags() & Qt::FramelessWindowHint) == 0 &&
            other->windowType() == window.windowType())
            return MarginsOf(*other);
    }
    // Without a window manager (or offscreen) windows have no frame at all.
    return QApplication::platformName() == QLatin1String("xcb") || QApplication::platformName() == QLatin1String("wayland")
        ? kUsualFrame
        : QMargins();
}

void KepPlaceFrame(QWidget& window, const QRect& frame)
{
    CVrxTraceScope trace(kFileId, 8);
    window.setGeometry(KepClientRectOfFrame(frame, KepFrameMargins(window)));
}
