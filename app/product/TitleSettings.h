#pragma once
#include "framework/settings/KepTitleSettings.h"

#include <string>

// The product's title pages: its default title, only a second banner item (the
// subtitle) and no matrix contents.
class CTitleSettings : public CKepTitleSettings {
    KEP_SETTINGS_CLASS(CTitleSettings)
public:
    CTitleSettings();
    std::string GetDefaultTitle() const override;
    const char* GetShowItemLabel(bool first) const override;
    bool IsMatrixAvailable() const override { return false; }

private:
    std::string m_subtitle;
};
