#pragma once
#include "framework/settings/KepItemRegistry.h"

#include <string>
#include <string_view>

// State remembered from one run to the next (group 104): window placement, bar
// visibility, report dialog switches, the bookmarked topic, and per report kind 1-32 the
// name of the printing template last applied (string item 100 + kind).
class CKepHiddenSettings : public CKepItemSettings {
    KEP_SETTINGS_CLASS(CKepHiddenSettings)
public:
    CKepHiddenSettings();

    const KepItemDef* GetItemDef(uint16_t id) const override;
    bool IsItem(uint16_t id) const override;
    int GetItemCount() const override;
    uint16_t GetItemIdAt(int position) const override;

    void SetReportText(uint16_t reportKind, std::string_view text);
    std::string GetReportText(uint16_t reportKind) const;

    static void RegisterItemDefs(int count, const KepItemDef* records);
    static void RegisterItemOrder(int count, const uint16_t* ids);
    static CKepItemRegistry& Registry();
};
