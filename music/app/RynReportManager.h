#pragma once
#include "framework/reports/KepReportManager.h"

// The music layer's level of the report manager: the song's reports on the framework's.
class CRynReportManager : public CKepReportManager {
public:
    explicit CRynReportManager(CKepConfigManager* settings);
};
