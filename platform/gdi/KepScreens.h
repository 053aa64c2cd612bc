#pragma once
#include "platform/gdi/KepGdiTypes.h"

// The desktop's screens: the work area (the screen less panels and docks) of the primary
// screen and of the screen that holds a point, and the base units of dialog layouts.
KepRect KepGetWorkArea();
// The whole desktop's bounds when no screen holds the point.
KepRect KepGetMonitorWorkArea(KepPoint point);
// Average character width and height of the interface font, as dialog units are measured.
KepSize KepGetDialogBaseUnits();
// The same measured in the given font: a dialog laid out in it converts its units by these.
class QFont;
KepSize KepGetDialogBaseUnits(const QFont& font);

#include <string>
#include <vector>

// The scalable (outline) font faces installed, in Windows-1252, sorted by the system;
// with symbolCharset only faces that cover symbols rather than Latin text.
std::vector<std::string> KepListOutlineFaces(bool symbolCharset);
