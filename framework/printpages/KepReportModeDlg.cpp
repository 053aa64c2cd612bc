/*
 * Runs the dialog in which the user picks a report, whether to preview it or show its options
 * first, and a saved template. Setup or SetupChoice must come before the dialog opens, as
 * OnInitDialog builds the controls from the members they fill. From then on OnCommand sends each
 * control's notification to its handler, which updates the members; OnOK reads the two check boxes
 * a last time. The chosen row decides the report type, and the template controls are refreshed
 * whenever that row changes.
 */
#include "framework/printpages/KepReportModeDlg.h"

#include "common/VrxTrace.h"
#include "common/VrxUtility.h"
#include "framework/controls/KepCtrl.h"
#include "framework/controls/KepListBox.h"
#include "framework/drawing/KepThemeXP.h"
#include "platform/gdi/KepPainterDC.h"
#include "framework/drawing/KepAppIcon.h"
#include "framework/printpages/KepReportManagerTemplates.h"
#include "framework/printpages/KepReportTemplates.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>
#include <QPainter>
#include <QListWidget>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1083;
}  // namespace

namespace {
constexpr int kCaptions = 6253;
constexpr uint16_t kPreviewNotAllowed = 121;
constexpr uint16_t kBadRow = 122;

// Strips spaces from both ends only; text made up of spaces alone gives an empty string. For "  ab
// " first is 2 and the last letter is at 3, so 3 - 2 + 1 = 2 characters are kept.
std::string Trimmed(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 2);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
} // namespace

CKepReportModeDlg::CKepReportModeDlg(QWidget* parent) : CKepDialog(kDialogId, parent) {}

CKepReportModeDlg::~CKepReportModeDlg() = default;

void CKepReportModeDlg::SetupChoice(const KepReportTypeTable& table, int mode, int initialRow, bool previewFirst,
                                    bool showOptions, CKepReportManager* reports)
{
    CVrxTraceScope trace(kFileId, 3);
    std::vector<KepReportRow> rows;
    // A name given in the table wins; the string resource is loaded only for rows without one.
    for (const KepReportTypeRow& row : table.rows)
        rows.push_back({row.type, row.name.empty() ? KepLoadString(row.nameId) : row.name, row.iconId});
    // The dialog owns this adapter, while templates_ just points to it. Setup runs right after and
    // replaces that pointer, so it doesn't go on pointing to the adapter destroyed here.
    managerTemplates_ = reports != nullptr ? std::make_unique<CKepReportManagerTemplates>(*reports) : nullptr;
    Setup(rows, mode, initialRow, table.flags, previewFirst, showOptions, managerTemplates_.get());
}

void CKepReportModeDlg::Setup(const std::vector<KepReportRow>& rows, int mode, int initialRow, uint32_t flags,
                              bool previewFirst, bool showOptions, KepReportTemplates* templates)
{
    CVrxTraceScope trace(kFileId, 4);
    rows_ = rows;
    // Keeps the mode between kPrint and kOptions, which the caption lookup and the switch in
    // OnInitDialog depend on.
    mode_ = std::clamp(mode, int(kPrint), int(kOptions));
    flags_ = flags;
    if (mode_ == kPreview && !PreviewAllowed())
        AssertFail(kPreviewNotAllowed);
    // A bad row is reported and replaced by the first. With no rows at all even 0 is out of range,
    // and GetReportType then returns 0.
    if (initialRow < 0 || initialRow >= int(rows.size())) {
        AssertFail(kBadRow);
        initialRow = 0;
    }
    selected_ = initialRow;
    previewFirst_ = previewFirst;
    showOptions_ = showOptions;
    templates_ = templates;
    templateSelection_ = -1;
}

uint16_t CKepReportModeDlg::GetReportType() const
{
    CVrxTraceScope trace(kFileId, 5);
    return selected_ >= 0 && selected_ < int(rows_.size()) ? rows_[size_t(selected_)].type : 0;
}

bool CKepReportModeDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 6);
    CKepDialog::OnInitDialog();
    // The captions are fields of one string counted from 0, while the modes start at 1.
    setWindowTitle(QString::fromStdString(Cp1252ToUtf8(VrxListField(KepLoadString(kCaptions), mode_ - 1))));
    if (auto* list = IconList()) {
        // Without the blocker, filling the list and setting the row would send LBN_SELCHANGE and
        // run OnSelectReport in the middle of the set-up.
        const QSignalBlocker quiet(list);
        list->clear();
        for (const KepReportRow& row : rows_)
            list->AddItem(row.name, row.iconId);
        list->setCurrentRow(selected_);
        QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    }
    const bool preview = PreviewAllowed();
    const bool options = OptionsAllowed();
    switch (mode_) {
    case kPrint:
        EnableDlgItem(kPreviewFirst, preview);
        CheckDlgButton(kPreviewFirst, previewFirst_ && preview);
        EnableDlgItem(kShowOptions, options);
        // In Print mode the options box starts checked only together with the preview, the same
        // link that OnPreviewFirst and OnShowOptions keep up later.
        CheckDlgButton(kShowOptions, showOptions_ && previewFirst_ && options);
        break;
    case kPreview:
        EnableDlgItem(kPreviewFirst, false);
        CheckDlgButton(kPreviewFirst, true);
        EnableDlgItem(kShowOptions, options);
        CheckDlgButton(kShowOptions, showOptions_ && options);
        break;
    default:
        EnableDlgItem(kPreviewFirst, preview && options);
        CheckDlgButton(kPreviewFirst, previewFirst_ && options);
        EnableDlgItem(kShowOptions, false);
        CheckDlgButton(kShowOptions, true);
        break;
    }
    // In this case the members take over what the boxes now show, so a wish that the mode or the
    // flags ruled out is dropped at once.
    if (ZonePrintsItself()) {
        previewFirst_ = IsDlgButtonChecked(kPreviewFirst);
        showOptions_ = IsDlgButtonChecked(kShowOptions);
    }
    UpdateTemplateControls();
    return true;
}

// The form's plain list becomes the list of large report icons, in its place and under its id.
CKepIconListBox* CKepReportModeDlg::IconList()
{
    // Works on the first call and on later ones: once the list has been replaced, the cast
    // succeeds and the same list is returned. It gives null if the form has no such item.
    CVrxTraceScope trace(kFileId, 7);
    QWidget* item = GetDlgItem(kReportList);
    if (auto* list = dynamic_cast<CKepIconListBox*>(item))
        return list;
    if (item == nullptr)
        return nullptr;
    CKepIconListBox* list = CKepCtrl::Icons() != nullptr
                                ? new CKepIconListBox(CKepCtrl::Icons())
                                : new CKepIconListBox([](uint32_t id) { return KepIconFromResource(id); });
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // every item is as wide as the list
    KepReplaceDlgItem(this, kReportList, list);
    // Turns Qt's row change into the list box notification that OnCommand handles, so the new list
    // behaves like the form's own.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [list] { KepNotifyParent(list, LBN_SELCHANGE); });
    return list;
}

void CKepReportModeDlg::UpdateTemplateControls()
{
    CVrxTraceScope trace(kFileId, 8);
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kTemplateList));
    if (ZonePrintsItself() || templates_ == nullptr || combo == nullptr) {
        EnableDlgItem(kTemplateGroup, false);
        EnableDlgItem(kTemplateList, false);
        EnableDlgItem(kTemplateSave, false);
        return;
    }
    // Refilling the box changes its current index, which would otherwise come back as a selection
    // and load a template.
    const QSignalBlocker quiet(combo);
    const bool listed = templates_->UpdateTemplateList(*combo, GetReportType());
    // Remembers the index the refill ended on; OnSelectTemplate compares with it and returns to it
    // if a load fails.
    templateSelection_ = combo->currentIndex();
    // Saving is offered only when UpdateTemplateList returns false for this report type.
    EnableDlgItem(kTemplateSave, !listed);
}

void CKepReportModeDlg::OnPreviewFirst()
{
    CVrxTraceScope trace(kFileId, 9);
    previewFirst_ = IsDlgButtonChecked(kPreviewFirst);
    // In Print mode the options are only shown through the preview.
    if (!previewFirst_ && mode_ == kPrint) {
        showOptions_ = false;
        CheckDlgButton(kShowOptions, false);
    }
}

void CKepReportModeDlg::OnShowOptions()
{
    CVrxTraceScope trace(kFileId, 10);
    showOptions_ = IsDlgButtonChecked(kShowOptions);
    // The counterpart of OnPreviewFirst: switching the options on in Print mode switches the
    // preview on too, so the pair never ends up as options without preview.
    if (showOptions_ && mode_ == kPrint) {
        previewFirst_ = true;
        CheckDlgButton(kPreviewFirst, true);
    }
}

void CKepReportModeDlg::OnSelectReport()
{
    CVrxTraceScope trace(kFileId, 11);
    // A current row of -1 keeps the earlier choice. The row must be stored before the template
    // controls are refreshed, because they ask GetReportType for the type.
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kReportList)); list != nullptr && list->currentRow() >= 0)
        selected_ = list->currentRow();
    UpdateTemplateControls();
}

void CKepReportModeDlg::OnSaveTemplate()
{
    CVrxTraceScope trace(kFileId, 12);
    if (templates_ != nullptr && templates_->SaveTemplate(GetReportType()))
        UpdateTemplateControls();
}

void CKepReportModeDlg::OnSelectTemplate()
{
    CVrxTraceScope trace(kFileId, 13);
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kTemplateList));
    // Picking the template that is already selected does nothing, so it isn't loaded again.
    if (combo == nullptr || templates_ == nullptr || combo->currentIndex() == templateSelection_)
        return;
    const std::string name = Trimmed(Utf8ToCp1252(combo->currentText().toStdString()));
    // The name is converted back to cp1252 and trimmed before it is looked up. After a successful
    // load the list is rebuilt, which also renews templateSelection_.
    if (templates_->LoadTemplate(GetReportType(), name)) {
        UpdateTemplateControls();
        return;
    }
    // The load failed, so the box goes back to the former template; blocking its signals keeps
    // this from arriving as another selection.
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(templateSelection_);
}

void CKepReportModeDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 16);
    // The boxes are read before the base class handles OK, so the members hold the final state
    // once the dialog is done.
    previewFirst_ = IsDlgButtonChecked(kPreviewFirst);
    showOptions_ = IsDlgButtonChecked(kShowOptions);
    CKepDialog::OnOK();
}

// The report list sits in a frame like a read-only edit box.
void CKepReportModeDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 15);
    // The base class paints first, so that the frame is drawn over its background and not under
    // it.
    CKepDialog::paintEvent(event);
    QPainter painter(this);
    KepPainterDC dc(painter);
    CKepThemeXP().DrawEditFramesAroundItems(dc, 0, this, {kReportList}, 2);
}

bool CKepReportModeDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 14);
    // Control and notification code must both match; other notifications from the same controls go
    // to the base class.
    if (id == kPreviewFirst && code == BN_CLICKED)
        OnPreviewFirst();
    else if (id == kShowOptions && code == BN_CLICKED)
        OnShowOptions();
    else if (id == kReportList && code == LBN_SELCHANGE)
        OnSelectReport();
    else if (id == kTemplateSave && code == BN_CLICKED)
        OnSaveTemplate();
    else if (id == kTemplateList && code == CBN_SELCHANGE)
        OnSelectTemplate();
    else
        return CKepDialog::OnCommand(id, code, lParam);
    return true;
}
