/*
 * Constructs the report manager by passing the settings store to its base.
 */
#include "music/app/RynReportManager.h"

CRynReportManager::CRynReportManager(CKepConfigManager* settings)
    : CKepReportManager(settings)
{
}
