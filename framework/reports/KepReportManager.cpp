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
