#pragma once
#include "music/settings/RynGeneralSettings.h"

// The product's general options: the items it lists and the eight folders of the user's files.
class CGeneralSettings : public CRynGeneralSettings {
    KEP_SETTINGS_CLASS(CGeneralSettings)
public:
    CGeneralSettings();
    void ResetDefaults() override;
    KepFolderItems GetFolderItems() const override;
};
