#pragma once
#include "framework/settings/KepLayoutSettings.h"

// The layout items of the music layer's zones: mixer, track, staff and network views.
class CRynLayoutSettings : public CKepLayoutSettings {
    KEP_SETTINGS_CLASS(CRynLayoutSettings)
public:
    CRynLayoutSettings();

    // The pictures of the mixer, track, staff and network views (groups 201-204); the base
    // draws the tutorials view.
    bool DrawSample(KepDC& dc, const KepRect& rect, uint16_t screenGroup, uint32_t variant, uint16_t markedItem,
                    uint16_t scheme, const CKepDisplaySettings& display) const override;
};
