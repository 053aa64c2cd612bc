#pragma once
#include "platform/gdi/KepGdiTypes.h"

// The desktop's screens: the work area (the screen less panels and docks) of the primary
// screen and of the screen that holds a point, and the base units of dialog layouts.
KepRect KepGetWorkArea();
// The whole desktop's bounds when no screen holds the point.
KepRect KepGetMonitorWorkArea(KepPoint point);
// Average character width and height of the interface font, as dialog units are measured.
KepSize KepGetDialogBaseUnits();
