/*
 * Remembers whether the latest input to the application came from the keyboard or from a pointer,
 * using one event filter on the application object. ShowFor copies that onto a window as the
 * attribute Qt styles consult when drawing focus frames. Input before Watch goes unseen, and the
 * answer starts as false.
 */
#include "platform/ui/KepKeyboardCues.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

bool g_lastWasKey = false;

class InputWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:  // a key taken by a menu accelerator never arrives as a key press
            g_lastWasKey = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            g_lastWasKey = false;
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }
};

InputWatcher* g_watcher = nullptr;

}  // namespace

void KepKeyboardCues::Watch() {
    QCoreApplication* app = QCoreApplication::instance();
    if (g_watcher != nullptr || app == nullptr)
        return;
    g_watcher = new InputWatcher(app);
    // The application owns the watcher and deletes it; clearing the pointer lets Watch install a
    // new one for a later application object.
    QObject::connect(g_watcher, &QObject::destroyed, [] { g_watcher = nullptr; });
    app->installEventFilter(g_watcher);
}

bool KepKeyboardCues::LastInputWasKey() { return g_lastWasKey; }

void KepKeyboardCues::ShowFor(QWidget* window) {
    if (window == nullptr || !window->isWindow())
        return;
    window->setAttribute(Qt::WA_KeyboardFocusChange, g_lastWasKey);
}
