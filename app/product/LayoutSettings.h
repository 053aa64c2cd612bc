#pragma once
#include "music/settings/RynLayoutSettings.h"

// The product's layout: the sixteen items of its screens, with their names.
class CLayoutSettings : public CRynLayoutSettings {
    KEP_SETTINGS_CLASS(CLayoutSettings)
public:
    CLayoutSettings();
};
