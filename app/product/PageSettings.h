#pragma once
#include "music/settings/RynPageSettings.h"

// The product's page set-up: its six footer items.
class CPageSettings : public CRynPageSettings {
    KEP_SETTINGS_CLASS(CPageSettings)
public:
    CPageSettings();
};
