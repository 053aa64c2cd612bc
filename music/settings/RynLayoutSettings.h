#pragma once
#include "framework/settings/KepLayoutSettings.h"

// The layout items of the music layer's zones: mixer, track, staff and network views.
class CRynLayoutSettings : public CKepLayoutSettings {
    KEP_SETTINGS_CLASS(CRynLayoutSettings)
public:
    CRynLayoutSettings();
};
