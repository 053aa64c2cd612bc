#include "app/shell/KepReportModeDlg.h"

#include "common/VrxTrace.h"
#include "framework/reports/KepReportManager.h"
#include "platform/core/Cp1252.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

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
        QObject::connect(list, &QListWidget::currentRowChanged, this, [this](int row) { OnSelectReport(row); });
    }
    CheckDlgButton(kPreviewFirst, previewFirst_ && mode_ == kPrint);
    // Preview first only means something for Print; the options sheet is not offered here.
    if (QWidget* item = GetDlgItem(kShowOptions))
        item->setEnabled(false);
    if (QWidget* preview = GetDlgItem(kPreviewFirst))
        preview->setEnabled(mode_ == kPrint);
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kTemplateList)))
        QObject::connect(combo, &QComboBox::currentIndexChanged, this, [this](int index) { OnSelectTemplate(index); });
    if (auto* save = qobject_cast<QPushButton*>(GetDlgItem(kTemplateSave)))
        QObject::connect(save, &QPushButton::clicked, this, [this] { OnSaveTemplate(); });
    UpdateTemplateControls();
    return true;
}

void CKepReportModeDlg::UpdateTemplateControls()
{
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kTemplateList));
    QWidget* save = GetDlgItem(kTemplateSave);
    if (combo == nullptr || save == nullptr)
        return;
    if (reports_ == nullptr) {
        combo->setEnabled(false);
        save->setEnabled(false);
        return;
    }
    KepTemplateList list;
    const bool current = reports_->UpdateTemplateList(list, GetReportType());
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const std::string& item : list.items)
        combo->addItem(QString::fromStdString(Cp1252ToUtf8(item)));
    combo->setCurrentIndex(list.selected);
    combo->setEnabled(true);
    templateSelection_ = list.selected;
    save->setEnabled(!current);
}

void CKepReportModeDlg::OnSelectReport(int row)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    selected_ = row;
    UpdateTemplateControls();
}

void CKepReportModeDlg::OnSelectTemplate(int index)
{
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kTemplateList));
    if (combo == nullptr || reports_ == nullptr || index < 0 || index == templateSelection_)
        return;
    const std::string name = Utf8ToCp1252(combo->itemText(index).trimmed().toStdString());
    if (reports_->LoadTemplate(GetReportType(), name)) {
        UpdateTemplateControls();
        return;
    }
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(templateSelection_);
}

void CKepReportModeDlg::OnSaveTemplate()
{
    if (reports_ != nullptr && reports_->SaveTemplate(GetReportType()))
        UpdateTemplateControls();
}

void CKepReportModeDlg::OnOK()
{
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kReportList)); list != nullptr && list->currentRow() >= 0)
        selected_ = list->currentRow();
    if (mode_ == kPrint)
        previewFirst_ = IsDlgButtonChecked(kPreviewFirst);
    CKepDialog::OnOK();
}
