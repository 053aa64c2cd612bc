#include "music/printing/RynReportManager.h"

CRynReportManager::CRynReportManager(CKepConfigManager* settings)
    : CKepReportManager(settings)
{
}

std::vector<KepTemplateGroup> CRynReportManager::GetTemplateGroups(uint16_t type) const
{
    switch (type) {
    case 5: return {{251, "Frame"}, {253, "Format"}, {252, "Page"}};
    case 6: return {{261, "Brief"}, {263, "Format"}, {262, "Page"}};
    case 7: return {{271, "Staff"}, {273, "Format"}, {272, "Page"}};
    default: return CKepReportManager::GetTemplateGroups(type);
    }
}
