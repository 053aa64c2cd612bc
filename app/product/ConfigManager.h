#pragma once
#include "music/settings/RynConfigManager.h"

// The product's settings store: its 25 groups with their registry paths, the groups each
// reload scope reads again, and how the installation's values become settings.
class CConfigManager : public CRynConfigManager {
public:
    CConfigManager();

    bool ReloadWorkspace() override;
    bool ReloadLayout() override;
    bool ReloadReports() override;
    bool ReloadOther() override;
    void ApplyInstallValues(const KepStringMap& installValues, bool copyFolders) override;

    // The product's table of groups, in registration order.
    static const KepGroupRecord* GetGroupTable(int& count);
    // The reload scope of a group (101, 102, 103 or 105), 0 for an unknown id.
    static uint32_t ScopeOfGroup(uint16_t id);

private:
    bool ReloadScope(uint32_t scope);
};
