#pragma once
#include "framework/settings/KepTitleSettings.h"

// Registers the ordered lists the product would register for the framework's groups, once
// per test process.
void RegisterFrameworkGroupTables();

class CSampleTitleSettings : public CKepTitleSettings {
    KEP_SETTINGS_CLASS(CSampleTitleSettings)
public:
    std::string GetDefaultTitle() const override { return "Sample Title"; }
    const char* GetShowItemLabel(bool first) const override { return first ? nullptr : "Subtitle"; }
    bool IsMatrixAvailable() const override { return false; }
};
