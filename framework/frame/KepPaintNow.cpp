#include "framework/frame/KepPaintNow.h"
#include "common/VrxTraceScope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {
constexpr uint16_t kFileId = 1149;
}  // namespace

void KepPaintNow(QWidget& window, int waitMilliseconds)
{
    CVrxTraceScope trace(kFileId, 1);
    if (!window.isVisible())
        return;
    QElapsedTimer waited;
    waited.start();
    // The events handled while waiting may close the window, or take its native window away.
    const QPointer<QWidget> alive(&window);
    const auto exposed = [&alive] {
        const QWindow* handle = alive->windowHandle();
        return handle == nullptr || handle->isExposed();
    };
    while (!alive.isNull() && alive->isVisible() && !exposed() && waited.elapsed() < waitMilliseconds)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    // Painted and put on the screen now, not at the next turn of the event loop.
    if (!alive.isNull() && alive->isVisible())
        alive->repaint();
}
