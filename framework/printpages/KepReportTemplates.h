#pragma once
#include <cstdint>
#include <string>

class QComboBox;

// The printing templates the report mode dialog offers: the owner of the templates (the
// report manager) fills the list of a report type, saves the current options as a template
// and loads one by name.
class KepReportTemplates {
public:
    virtual ~KepReportTemplates() = default;
    // Lists the type's templates; true when its current template is listed and selected
    // (otherwise the list shows the custom settings item, selected).
    virtual bool UpdateTemplateList(QComboBox& list, uint16_t type) = 0;
    // True when a template was written and became the type's current one.
    virtual bool SaveTemplate(uint16_t type) = 0;
    // True when the template was read into the type's settings.
    virtual bool LoadTemplate(uint16_t type, const std::string& name) = 0;
};
