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

// fontconfig keeps a few allocations of its configuration for the life of the process; the
// leak checker of sanitizer builds is told so that it reports only leaks of our own.
#if defined(__SANITIZE_ADDRESS__)
#define KES_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KES_LEAK_CHECKED 1
#endif
#endif
#ifdef KES_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
