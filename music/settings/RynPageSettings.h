#pragma once
#include "framework/settings/KepPageSettings.h"

// The music sheets (report kinds 5-7) start with title, credits and page numbers, and a
// protected song prints those footers whatever is stored.
class CRynPageSettings : public CKepPageSettings {
    KEP_SETTINGS_CLASS(CRynPageSettings)
public:
    bool UsesFixedFooters() const override;
    uint16_t GetFooter(bool fixedPage, bool left, bool right) const override;
    uint16_t DefaultFooter(bool left, bool right) const override;
};
