/*
 * Runs the dialog in which a report, its preview and options switches and a printing template are
 * chosen. SetupChoice or Setup must fill the rows, mode and flags before the dialog runs, because
 * OnInitDialog builds the controls from them. While it is open, picking a report refreshes the
 * template list through the report manager. OnOK copies the row and the enabled switches back into
 * the members that the getters read; after a cancel the switches keep their stored values, but
 * selected_ has already followed the list.
 */
#include "app/shell/KepReportModeDlg.h"

#include "common/VrxTrace.h"
#include "framework/reports/KepReportManager.h"
#include "platform/core/Cp1252.h"

#include "platform/resources/KepResources.h"

#include <QAbstractButton>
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

void CKepReportModeDlg::SetupChoice(const KepReportTypeTable& table, int mode, int initialRow, bool previewFirst,
                                    bool showOptions, CKepReportManager* reports)
{
    std::vector<KepReportRow> rows;
    // A row's own name wins; the string resource is loaded only when that name is empty.
    for (const KepReportTypeRow& row : table.rows)
        rows.push_back({row.type, row.name.empty() ? KepLoadString(row.nameId) : row.name});
    Setup(rows, mode, initialRow, previewFirst, table.flags, showOptions);
    SetReportManager(reports);
}

void CKepReportModeDlg::Setup(const std::vector<KepReportRow>& rows, int mode, int initialRow, bool previewFirst,
                              uint32_t flags, bool showOptions)
{
    flags_ = flags;
    showOptions_ = showOptions;
    rows_ = rows;
    mode_ = mode;
    // An empty list fails this check even for row 0. The selection then stays 0 and GetReportType
    // returns 0, as there is no row to read.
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
    // The clamp keeps the index inside the three captions: mode 3 reads index 2, and a mode of 0
    // would read index 0.
    setWindowTitle(QString::fromLatin1(kCaptions[std::clamp(mode_, 1, 3) - 1]));
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kReportList))) {
        list->clear();
        for (const KepReportRow& row : rows_)
            list->addItem(QString::fromStdString(Cp1252ToUtf8(row.name)));
        // The row is set before the signals are connected, so OnSelectReport does not run here;
        // the call at the end of this method fills the templates instead.
        list->setCurrentRow(selected_);
        QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
        QObject::connect(list, &QListWidget::currentRowChanged, this, [this](int row) { OnSelectReport(row); });
    }
    // Each command decides what its two switches mean; a fixed switch shows how it acts.
    const bool preview = Allows(KepReportTypeTable::kAllowsPreview);
    const bool options = Allows(KepReportTypeTable::kAllowsOptions);
    // The preview switch can be changed in Print mode if preview is allowed, and in Options mode
    // if both are. In Preview mode it is fixed and shown checked.
    bool previewOn = mode_ == kPrint ? preview : mode_ == kOptions && preview && options;
    bool previewChecked = mode_ == kPreview || (previewFirst_ && (mode_ == kPrint ? preview : options));
    bool optionsOn = mode_ != kOptions && options;
    // In Print mode a stored options choice shows only together with a stored preview choice, the
    // same rule the click handlers keep.
    bool optionsChecked = mode_ == kOptions || (showOptions_ && options && (mode_ != kPrint || previewFirst_));
    // A report that prints itself overrides the mode: both switches are fixed and show the stored
    // choices.
    if (Allows(KepReportTypeTable::kPrintsItself)) {
        previewOn = optionsOn = false;
        previewChecked = previewFirst_;
        optionsChecked = showOptions_;
    }
    CheckDlgButton(kPreviewFirst, previewChecked);
    CheckDlgButton(kShowOptions, optionsChecked);
    if (QWidget* item = GetDlgItem(kPreviewFirst))
        item->setEnabled(previewOn);
    if (QWidget* item = GetDlgItem(kShowOptions))
        item->setEnabled(optionsOn);
    // Qt emits clicked for user clicks but not for setChecked, so it suits handlers that set the
    // other switch.
    if (auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(kPreviewFirst)))
        QObject::connect(box, &QAbstractButton::clicked, this, [this] { OnPreviewFirst(); });
    if (auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(kShowOptions)))
        QObject::connect(box, &QAbstractButton::clicked, this, [this] { OnShowOptions(); });
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kTemplateList)))
        QObject::connect(combo, &QComboBox::currentIndexChanged, this, [this](int index) { OnSelectTemplate(index); });
    if (auto* save = qobject_cast<QPushButton*>(GetDlgItem(kTemplateSave)))
        QObject::connect(save, &QPushButton::clicked, this, [this] { OnSaveTemplate(); });
    UpdateTemplateControls();
    return true;
}

void CKepReportModeDlg::OnPreviewFirst()
{
    // In Print mode the options are shown only through the preview.
    if (mode_ == kPrint && !IsDlgButtonChecked(kPreviewFirst))
        CheckDlgButton(kShowOptions, false);
}

// The counterpart of OnPreviewFirst: in Print mode, turning the options on turns the preview on
// too, so options without preview cannot be reached by clicking.
void CKepReportModeDlg::OnShowOptions()
{
    if (mode_ == kPrint && IsDlgButtonChecked(kShowOptions))
        CheckDlgButton(kPreviewFirst, true);
}

void CKepReportModeDlg::UpdateTemplateControls()
{
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kTemplateList));
    QWidget* save = GetDlgItem(kTemplateSave);
    if (combo == nullptr || save == nullptr)
        return;
    // Templates need a report manager and a report that does not print itself; otherwise both
    // controls are disabled.
    if (reports_ == nullptr || Allows(KepReportTypeTable::kPrintsItself)) {
        combo->setEnabled(false);
        save->setEnabled(false);
        return;
    }
    KepTemplateList list;
    const bool current = reports_->UpdateTemplateList(list, GetReportType());
    // Clearing and refilling the combo box changes its index. Without the blocker each change
    // would enter OnSelectTemplate and could load a template the user never picked.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const std::string& item : list.items)
        combo->addItem(QString::fromStdString(Cp1252ToUtf8(item)));
    combo->setCurrentIndex(list.selected);
    combo->setEnabled(true);
    // Remembered so that OnSelectTemplate can ignore the entry already shown and return to it when
    // a load fails.
    templateSelection_ = list.selected;
    save->setEnabled(!current);
}

void CKepReportModeDlg::OnSelectReport(int row)
{
    // Qt reports row -1 when the list loses its current row; the last valid selection is then
    // kept.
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
    // Undoes the conversion made when the list was filled, since the report manager's names are in
    // code page 1252.
    const std::string name = Utf8ToCp1252(combo->itemText(index).trimmed().toStdString());
    if (reports_->LoadTemplate(GetReportType(), name)) {
        UpdateTemplateControls();
        return;
    }
    // The load failed, so the combo box goes back to the previous entry, with signals blocked to
    // keep this handler from running again.
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(templateSelection_);
}

void CKepReportModeDlg::OnSaveTemplate()
{
    // The list is rebuilt only after a successful save, which also sets the Save button's state
    // anew.
    if (reports_ != nullptr && reports_->SaveTemplate(GetReportType()))
        UpdateTemplateControls();
}

void CKepReportModeDlg::OnOK()
{
    // With no current row in the list, the earlier selection stands.
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kReportList)); list != nullptr && list->currentRow() >= 0)
        selected_ = list->currentRow();
    // A switch the command fixes keeps the stored choice.
    if (QWidget* item = GetDlgItem(kPreviewFirst); item != nullptr && item->isEnabled())
        previewFirst_ = IsDlgButtonChecked(kPreviewFirst);
    if (QWidget* item = GetDlgItem(kShowOptions); item != nullptr && item->isEnabled())
        showOptions_ = IsDlgButtonChecked(kShowOptions);
    CKepDialog::OnOK();
}
