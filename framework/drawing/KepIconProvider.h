#pragma once
#include "platform/gdi/KepBitmap.h"
#include "platform/gdi/KepDC.h"

#include <cstdint>

// Where controls and windows take the images they draw by icon id: the application's icon
// manager implements it and hands it to the controls at start-up (CKepCtrl::SetGlobals).
// It lies here, below both, so that neither needs to know the other.
class KepIconProvider {
public:
    virtual ~KepIconProvider() = default;
    // Draws the icon's best image for the rectangle in a state (1 normal, 3 disabled, 4
    // disabled in scheme colours) at a position (0 centred, 2 top centred, ...); false when
    // nothing was drawn.
    virtual bool DrawIcon(KepDC& dc, uint32_t iconId, const KepRect& rect, int state, int position) = 0;
    // The size of the image DrawIcon would choose for a wanted size; both none (0x80000000)
    // when the icon is not loaded or no image fits.
    virtual void GetIconSize(int32_t& width, int32_t& height, uint32_t iconId, int32_t wantedWidth,
                             int32_t wantedHeight) const = 0;
    // The image DrawIcon would draw for that size, as a bitmap with transparency, for screens
    // with more pixels than points; false when the provider cannot give one.
    virtual bool RenderIcon(uint32_t, int32_t, int32_t, int, KepBitmap&) { return false; }
};
