#pragma once
#include "platform/gdi/KepDC.h"

#include <cstdint>

// Where controls take the images they draw by icon id: the application's icon manager
// implements this and hands it to the controls at start-up (CKepCtrl::SetGlobals). The
// controls lie below the application, so they know the manager only through it.
class KepIconProvider {
public:
    virtual ~KepIconProvider() = default;
    // Draws the icon in the rectangle at a position (icon drawing's 0 centred, 2 top
    // centred, ...) in a state (1 normal, 3 disabled, 4 disabled in scheme colours);
    // 0 when nothing was drawn.
    virtual int DrawIcon(KepDC& dc, uint32_t iconId, const KepRect& rect, int position, int state) = 0;
    // The size of the image DrawIcon would choose for a wanted size; false, with both
    // none (0x80000000), when the icon is not loaded or no image fits.
    virtual bool GetIconSize(int32_t& width, int32_t& height, uint32_t iconId, int32_t wantWidth,
                             int32_t wantHeight) = 0;
};
