#pragma once
#include "music/settings/RynDisplaySettings.h"

// The product's display elements: the ten track elements and the ordered list of 59.
class CDisplaySettings : public CRynDisplaySettings {
    KEP_SETTINGS_CLASS(CDisplaySettings)
public:
    CDisplaySettings();
};
