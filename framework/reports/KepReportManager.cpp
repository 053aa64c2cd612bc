#include "framework/reports/KepReportManager.h"

CKepReportManager::CKepReportManager(CKepConfigManager* settings)
    : settings_(settings)
{
}

CKepReportManager::~CKepReportManager() = default;

void CKepReportManager::GetFooterNotice(std::string& text)
{
    text.clear();
}

std::vector<KepTemplateGroup> CKepReportManager::GetTemplateGroups(uint16_t type) const
{
    if (type == 1)
        return {{151, "Topic"}, {154, "Format"}, {153, "Page"}, {152, "Title"}};
    return {};
}
