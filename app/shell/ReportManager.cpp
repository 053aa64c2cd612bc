#include "app/shell/ReportManager.h"

#include "common/VrxProduct.h"
#include "common/VrxUtility.h"
#include "platform/resources/KepResources.h"

namespace {
constexpr uint32_t kFooterNotice = 26639;
} // namespace

CReportManager::CReportManager(CKepConfigManager* settings)
    : CRynReportManager(settings)
{
}

void CReportManager::GetFooterNotice(std::string& text)
{
    text = VrxExpandPlaceholders(KepLoadString(kFooterNotice), VrxGetProductCode(), VrxGetBuildWord());
}
