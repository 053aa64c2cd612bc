#pragma once

class QWidget;

// Windows whose visual style is turned off: the program's themed drawing gives them their
// classic look. Only that window, not its children.
void KepSetWindowThemeOff(QWidget* window);
bool KepIsWindowThemeOff(const QWidget* window);
