/*
 * Passes the dialog's template requests on to the report manager and turns its list of names, held
 * as cp1252 text, into items of a combo box.
 */
#include "framework/printpages/KepReportManagerTemplates.h"

#include "framework/reports/KepReportManager.h"
#include "platform/core/Cp1252.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>

namespace {
constexpr uint16_t kFileId = 1081;
}  // namespace

bool CKepReportManagerTemplates::UpdateTemplateList(QComboBox& list, uint16_t type)
{
    CVrxTraceScope trace(kFileId, 1);
    KepTemplateList templates;
    const bool listed = reports_.UpdateTemplateList(templates, type);
    list.clear();
    // The items are added in the manager's order, because its selected index refers to that order.
    // Callers that react to selection changes must block the box's signals around this call.
    for (const std::string& item : templates.items)
        list.addItem(QString::fromStdString(Cp1252ToUtf8(item)));
    list.setCurrentIndex(templates.selected);
    return listed;
}

bool CKepReportManagerTemplates::SaveTemplate(uint16_t type)
{
    CVrxTraceScope trace(kFileId, 2);
    return reports_.SaveTemplate(type);
}

bool CKepReportManagerTemplates::LoadTemplate(uint16_t type, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 3);
    return reports_.LoadTemplate(type, name);
}
