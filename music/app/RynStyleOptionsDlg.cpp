/*
 * Fills a list with the style manager's names and hands the picked one back through name_, which a
 * caller can set beforehand to preselect a row. A space is put before each name when the list is
 * filled and cut off again on OK, so both steps must change together. Names are Windows-1252 in
 * the program and are converted on their way into and out of Qt.
 */
#include "music/app/RynStyleOptionsDlg.h"

#include "music/app/RynApp.h"
#include "music/services/RynStyleManager.h"
#include "platform/core/Cp1252.h"
#include "common/VrxTraceScope.h"

#include <QListWidget>

#include <climits>

namespace {
constexpr uint16_t kFileId = 2028;
}  // namespace

namespace {
constexpr int kDialogId = 8532;
constexpr int kStyleList = 11864;
} // namespace

CRynStyleOptionsDlg::CRynStyleOptionsDlg(QWidget* parent, CRynStyleManager* styles)
    : CKepDialog(kDialogId, parent)
    , styles_(styles)
{
    CVrxTraceScope trace(kFileId, 1);
    if (styles_ == nullptr) {
        if (CRynApp* app = GetRynApp())
            styles_ = app->GetStyleManager();
    }
}

bool CRynStyleOptionsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDialog::OnInitDialog();
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kStyleList));
    if (list == nullptr || styles_ == nullptr)
        return true;
    list->clear();
    for (int i = 0; i < styles_->GetStyleCount(); ++i)
        list->addItem(QString::fromStdString(Cp1252ToUtf8(" " + styles_->GetStyleName(i))));
    // INT32_MIN is taken as "no such style" and becomes row -1, Qt's value for no current row.
    const int index = styles_->FindStyleName(name_);
    list->setCurrentRow(index != INT32_MIN ? index : -1);
    if (index == INT32_MIN)
        list->clearSelection();
    return true;
}

void CRynStyleOptionsDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 3);
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kStyleList));
    const QListWidgetItem* item = list != nullptr ? list->currentItem() : nullptr;
    // Cleared first, so OK without a selected row leaves the empty name that stands for none.
    name_.clear();
    if (item != nullptr && item->isSelected()) {
        const std::string text = Utf8ToCp1252(item->text().toStdString());
        if (!text.empty())
            name_ = text.substr(1);
    }
    CKepDialog::OnOK();
}
