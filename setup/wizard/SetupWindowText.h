#pragma once
#include <string>

class QWidget;

// The text of a control, whatever its kind (a label, a button, a group box, an edit, or a
// window's title), in Windows-1252.
std::string SetupGetWindowText(const QWidget* window);
void SetupSetWindowText(QWidget* window, const std::string& text);
