#include "platform/gdi/KepGraphics.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>

void KepEnsureGraphics() {
    if (QCoreApplication::instance() != nullptr) return;
    // Without a display, draw off screen.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "kestrova";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
}
