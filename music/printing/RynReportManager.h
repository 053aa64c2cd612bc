#pragma once
#include "framework/reports/KepReportManager.h"

// The music layer's level of the report manager: the song's reports on the framework's.
class CRynReportManager : public CKepReportManager {
public:
    explicit CRynReportManager(CKepConfigManager* settings);

    // The chord, lyric and staff sheets keep their own options, formats and page set-up.
    std::vector<KepTemplateGroup> GetTemplateGroups(uint16_t type) const override;
};
