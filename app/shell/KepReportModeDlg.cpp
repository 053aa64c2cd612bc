#include "app/shell/KepReportModeDlg.h"

#include "common/VrxTrace.h"
#include "platform/core/Cp1252.h"

#include <QListWidget>

namespace {
constexpr int kDialogId = 4367;
constexpr int kReportList = 7296;
constexpr int kPreviewFirst = 7297;
constexpr int kShowOptions = 7298;
constexpr int kTemplateList = 7286;
constexpr int kTemplateSave = 7287;
constexpr uint16_t kBadRow = 122;
} // namespace

CKepReportModeDlg::CKepReportModeDlg(QWidget* parent) : CKepDialog(kDialogId, parent) {}

void CKepReportModeDlg::Setup(const std::vector<KepReportRow>& rows, int mode, int initialRow, bool previewFirst)
{
    rows_ = rows;
    mode_ = mode;
    if (initialRow < 0 || initialRow >= int(rows.size())) {
        AssertFail(kBadRow);
        initialRow = 0;
    }
    selected_ = initialRow;
    previewFirst_ = previewFirst;
}

uint16_t CKepReportModeDlg::GetReportType() const
{
    return selected_ >= 0 && selected_ < int(rows_.size()) ? rows_[size_t(selected_)].type : 0;
}

bool CKepReportModeDlg::OnInitDialog()
{
    CKepDialog::OnInitDialog();
    static const char* const kCaptions[] = {"Print", "Print Preview", "Printing Options"};
    setWindowTitle(QString::fromLatin1(kCaptions[std::clamp(mode_, 1, 3) - 1]));
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kReportList))) {
        list->clear();
        for (const KepReportRow& row : rows_)
            list->addItem(QString::fromStdString(Cp1252ToUtf8(row.name)));
        list->setCurrentRow(selected_);
        QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    }
    CheckDlgButton(kPreviewFirst, previewFirst_ && mode_ == kPrint);
    // Preview first only means something for Print; the options sheet and templates are
    // not offered by this version.
    for (int id : {kShowOptions, kTemplateList, kTemplateSave})
        if (QWidget* item = GetDlgItem(id))
            item->setEnabled(false);
    if (QWidget* preview = GetDlgItem(kPreviewFirst))
        preview->setEnabled(mode_ == kPrint);
    return true;
}

void CKepReportModeDlg::OnOK()
{
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kReportList)); list != nullptr && list->currentRow() >= 0)
        selected_ = list->currentRow();
    if (mode_ == kPrint)
        previewFirst_ = IsDlgButtonChecked(kPreviewFirst);
    CKepDialog::OnOK();
}
