#pragma once
#include <string>
#include <string_view>

#include "platform/gdi/KepDC.h"

// The interface face picked from a list of candidates, and texts with "&" mnemonic markers.

// "Tahoma|MS Sans Serif|Arial", in order of preference.
const char* VrxGetUiFaceList();
// The first installed candidate and true; when none is installed, the last candidate tried
// and false (drawing then falls back to a face the system has).
bool VrxPickInstalledFace(std::string& face, std::string_view list);
// The number of characters the markers take out of the displayed text.
int VrxCountMnemonics(std::string_view text);
KepSize VrxGetMnemonicTextExtent(KepDC& dc, std::string_view text);
// Draws the text without its markers, each marked character underlined.
void VrxDrawMnemonicText(KepDC& dc, int32_t x, int32_t y, const KepRect& clip, std::string_view text, bool opaque);
