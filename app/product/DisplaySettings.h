#pragma once
#include "music/settings/RynDisplaySettings.h"

// The product's display elements: the ten track elements and the ordered list of 59.
class CDisplaySettings : public CRynDisplaySettings {
    KEP_SETTINGS_CLASS(CDisplaySettings)
public:
    CDisplaySettings();
    // The ten track elements: lyric text on its background, or a note sample in the data colour.
    bool DrawSample(KepDC& dc, const KepRect& rect, uint16_t id, uint16_t scheme, const CKepDisplayElement* text,
                    const CKepDisplayElement* background) const override;
};
