#pragma once
#include "music/settings/RynHiddenSettings.h"

// The product's remembered state: the list of hidden items it keeps.
class CHiddenSettings : public CRynHiddenSettings {
    KEP_SETTINGS_CLASS(CHiddenSettings)
public:
    CHiddenSettings();
};
