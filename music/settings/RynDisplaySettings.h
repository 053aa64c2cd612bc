#pragma once
#include "framework/settings/KepDisplaySettings.h"

// The display elements of the music layer's screens.
class CRynDisplaySettings : public CKepDisplaySettings {
    KEP_SETTINGS_CLASS(CRynDisplaySettings)
public:
    CRynDisplaySettings();
};
