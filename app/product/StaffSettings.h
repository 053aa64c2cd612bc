#pragma once
#include "music/notation/RynStaffSettings.h"

// The product's staff notation defaults: the control track and the parts of its layout.
class CStaffSettings : public CRynStaffSettings {
    KEP_SETTINGS_CLASS(CStaffSettings)
public:
    void SetDefaults() override;
};
