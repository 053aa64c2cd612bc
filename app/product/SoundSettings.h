#pragma once
#include "music/settings/RynSoundSettings.h"

// The product's interactive sounds: the eight sound elements with their names.
class CSoundSettings : public CRynSoundSettings {
    KEP_SETTINGS_CLASS(CSoundSettings)
public:
    CSoundSettings();
};
