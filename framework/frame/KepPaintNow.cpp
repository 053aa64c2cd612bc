#include "framework/frame/KepPaintNow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

void KepPaintNow(QWidget& window, int waitMilliseconds)
{
    if (!window.isVisible())
        return;
    QElapsedTimer waited;
    waited.start();
    const QWindow* handle = window.windowHandle();
    while (handle != nullptr && !handle->isExposed() && waited.elapsed() < waitMilliseconds)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    // Painted and put on the screen now, not at the next turn of the event loop.
    window.repaint();
}
