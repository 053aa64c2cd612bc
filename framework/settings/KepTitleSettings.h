#pragma once
#include "framework/settings/KepSettings.h"

#include <string>

// The title pages of one report kind (the variant): title, banner and table of contents.
class CKepTitleSettings : public CKepSettings {
public:
    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    virtual std::string GetDefaultTitle() const = 0;
    // The label of banner item 1 (first) or 2; null when the kind has no such item.
    virtual const char* GetShowItemLabel(bool first) const = 0;
    virtual bool IsMatrixAvailable() const = 0;

    std::string GetTitle() const;
    void Validate();
    bool IsBannerInline(bool countContents) const;

    std::string title;
    uint16_t banner = 1;
    bool showItem1 = true;
    bool showItem2 = true;
    bool hideBannerFooter = true;
    uint16_t bannerBorder = 4;
    uint16_t bannerBreak = 0;
    uint16_t contents = 1;
    bool hideContentsFooter = true;
    uint16_t contentsBreak = 1;
    uint16_t contentsColumns = 0;
    bool linesBetween = true;
    uint16_t leaders = 1;
    bool rowHeadingsLeft = true;
    int16_t contentsRows = 40;
    uint16_t contentsBorder = 2;
};
