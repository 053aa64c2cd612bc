#pragma once

#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/settings/RynDisplaySettings.h"
#include "music/settings/RynGeneralSettings.h"

#include <cstdint>
#include <iterator>
#include <vector>

// The program with only its general and display settings, every item and element at its default.
class DisplayStore : public CKepConfigManager {
public:
    DisplayStore()
    {
        static const KepGroupRecord kGroups[] = {
            {103, &CRynGeneralSettings::ThisClass(), 0, 0, "Workspace", "General", nullptr},
            {101, &CRynDisplaySettings::ThisClass(), 0, 0, "Workspace", "Display", nullptr}};
        // The music layer's elements are defined once its display class has been made.
        const CRynDisplaySettings definitions;
        (void)definitions;
        if (CKepDisplaySettings::GetElementCount() == 0) {
            std::vector<uint16_t> ids;
            for (uint16_t id = 1; id < 1000; ++id)
                if (CKepDisplaySettings::IsElementDefined(id))
                    ids.push_back(id);
            CKepDisplaySettings::RegisterElementOrder(int(ids.size()), ids.data(), "", "");
        }
        RegisterGroups(int(std::size(kGroups)), kGroups);
    }
    bool ReloadWorkspace() override { return true; }
    bool ReloadLayout() override { return true; }
    bool ReloadReports() override { return true; }
    bool ReloadOther() override { return true; }
    void ApplyInstallValues(const KepStringMap&, bool) override {}
};
