/*
 * Stores the switch as a dynamic property on the widget, so an unmarked window reads as false.
 */
#include "platform/ui/KepWindowTheme.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kThemeOff = "kesThemeOff";
}

void KepSetWindowThemeOff(QWidget* window) {
    if (window == nullptr)
        return;
    window->setProperty(kThemeOff, true);
    // Repaints so that the new look appears.
    window->update();
}

bool KepIsWindowThemeOff(const QWidget* window) { return window != nullptr && window->property(kThemeOff).toBool(); }
