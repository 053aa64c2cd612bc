#pragma once
#include "framework/printpages/KepReportTemplates.h"

class CKepReportManager;

// The report manager's printing templates as the report mode dialog lists, saves and loads
// them.
class CKepReportManagerTemplates : public KepReportTemplates {
public:
    explicit CKepReportManagerTemplates(CKepReportManager& reports) : reports_(reports) {}

    bool UpdateTemplateList(QComboBox& list, uint16_t type) override;
    bool SaveTemplate(uint16_t type) override;
    bool LoadTemplate(uint16_t type, const std::string& name) override;

private:
    CKepReportManager& reports_;
};
