#pragma once
// Display settings with every element of the music screens at its default, as the
// program's settings store makes them once the product has listed its elements.
#include "music/settings/RynDisplaySettings.h"

#include <vector>

namespace gridtest {

inline void InitDisplay(CRynDisplaySettings& display)
{
    static const bool listed = [] {
        std::vector<uint16_t> ids;
        for (uint16_t id = 1; id < 1000; ++id)
            if (CKepDisplaySettings::IsElementDefined(id))
                ids.push_back(id);
        if (CKepDisplaySettings::GetElementCount() == 0)
            CKepDisplaySettings::RegisterElementOrder(int(ids.size()), ids.data(), "", "");
        return true;
    }();
    (void)listed;
    display.Init(0, 0);
}

} // namespace gridtest
