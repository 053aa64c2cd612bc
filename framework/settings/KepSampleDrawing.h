#pragma once
#include "platform/gdi/KepDC.h"

class CKepDisplayElement;

// The background of a display element's sample: its colour (the button face for the
// default colour), shaded when the element asks for it; the window colour without one.
void KepPaintElementBackground(KepDC& dc, const KepRect& rect, const CKepDisplayElement* element);
