#pragma once
#include <string_view>

#include "platform/gdi/KepDC.h"

// The desktop's visual style behind the classic theme calls: whether the program is
// themed, theme colours and theme backgrounds by class name, part and state. The
// program's widgets run under a Qt style, which answers these; without one (tests, tools,
// a device that is not a Qt painter) every call fails and callers draw the classic look.
bool KepIsAppThemed();
// False when the class, part, state or property has no colour in the style.
bool KepGetThemeColor(std::string_view className, int part, int state, int property, KepColor& color);
// False, drawing nothing, when the style cannot draw that part on this device.
bool KepDrawThemeBackground(KepDC& dc, std::string_view className, int part, int state, const KepRect& rect);
