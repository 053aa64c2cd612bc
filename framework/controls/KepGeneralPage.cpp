/*
 * Shows a group of numbered settings as property-grid rows and writes edits straight back to the
 * settings object. OnInitDialog creates the grid, fills it row by row through GetItemAt and
 * MakeRow, then captions and places the buttons. From then on OnCommand routes button clicks and
 * grid notifications: a changed cell goes to SetItem, Reset restores the defaults and reloads the
 * enabled rows, and both mark the page modified. List rows hold bare pointers into choices_, so
 * those lists must live as long as the grid uses them.
 */
#include "framework/controls/KepGeneralPage.h"

#include "common/VrxSystem.h"
#include "common/VrxTrace.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepItemSettings.h"
#include "framework/windows/KepFileDialog.h"
#include "framework/windows/KepFoldersDlg.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepSheetWnd.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QAbstractButton>
#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1059;
}  // namespace

namespace {
constexpr uint16_t kCheckNoSettings = 1149;
constexpr uint16_t kCheckNoDefinition = 1150;
constexpr uint16_t kCheckNoValues = 1151;
constexpr uint16_t kCheckButtonIndex = 1152;
constexpr int kFirstButton = 7305;
constexpr int kResetButton = 7169;
constexpr int kGridId = 7278;
constexpr uint16_t kSchemeItem = 108;
}  // namespace

CKepGeneralPage::CKepGeneralPage(CKepItemSettings* settings) : CKepPropertyPage(4371, 0), settings_(settings) {
    CVrxTraceScope trace(kFileId, 1);
    if (settings_ == nullptr)
        AssertFail(kCheckNoSettings);
    grid_ = new CKepPropGridCtrl;
}

CKepGeneralPage::~CKepGeneralPage() {
    CVrxTraceScope trace(kFileId, 2);
    // The constructor makes the grid without a parent. Once it has one, Qt deletes it together
    // with that parent, so only a grid that was never attached is deleted here; dropping the
    // parent test would delete it twice.
    if (grid_ != nullptr && grid_->parent() == nullptr)
        delete grid_;
}

QWidget* CKepGeneralPage::GetButton(int index) const {
    CVrxTraceScope trace(kFileId, 3);
    // Indexes 0 to 5 map to control ids 7305 to 7310. An index outside that range and a control
    // absent from the dialog end the same way: an assertion and a null result.
    QWidget* button = index >= 0 && index <= 5 ? GetDlgItem(kFirstButton + index) : nullptr;
    if (button == nullptr)
        AssertFail(kCheckButtonIndex);
    return button;
}

bool CKepGeneralPage::OnInitDialog() {
    CVrxTraceScope trace(kFileId, 4);
    CKepPropertyPage::OnInitDialog();
    // Without a grid window the rows and buttons are left as they are, and the dialog still counts
    // as initialised.
    if (!grid_->CreateFromItem(this, kGridId))
        return true;
    grid_->SetColors(KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_BTNFACE), true,
                     KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW), KepGetSysColor(COLOR_HIGHLIGHTTEXT),
                     KepGetSysColor(COLOR_BTNSHADOW), false, true, KepGetSysColor(COLOR_BTNFACE),
                     KepGetSysColor(COLOR_BTNFACE));
    grid_->Reset(24, 18, 2);
    FillRows();
    SetupButtons();
    return true;
}

void CKepGeneralPage::FillRows() {
    CVrxTraceScope trace(kFileId, 5);
    // The constructor reports null settings but carries on, so the page can get here without any;
    // the grid then stays empty.
    if (settings_ == nullptr)
        return;
    const auto& services = KepGetWindowServices();
    for (int i = 0; i < GetItemCount(); ++i) {
        std::string name;
        const uint16_t id = GetItemAt(name, i);
        CKepPropRow row;
        // A heading has no item definition to look up, so it is added without going through
        // MakeRow.
        if (id == 0) {
            row.type = KEP_ROW_HEADING;
            row.name = name;
            grid_->AddRow(row, 0, false);
            continue;
        }
        int32_t value = MakeRow(row, id);
        // Set after MakeRow, because MakeRow clears the row before filling it.
        row.name = name;
        // With no isAppThemed service installed the application counts as themed, and the scheme
        // row stays usable.
        const bool themed = !services.isAppThemed || services.isAppThemed();
        // Only the displayed value becomes 0; the stored setting is not touched. OnDefaults skips
        // disabled rows, so the 0 also survives a reset.
        if (id == kSchemeItem && !themed) {
            row.enabled = false;
            value = 0;
        }
        grid_->AddRow(row, value, false);
    }
}

// Picks the row type from the item's definition and returns the item's current value, or 0 if
// there is no definition. A table of allowed values always gives a list. A choice text gives a
// switch for the range 0 to 1 and a list for any other range, so 0 to 3 becomes a list of four.
// With neither, the row is an integer bounded by minimum and maximum.
int32_t CKepGeneralPage::MakeRow(CKepPropRow& row, uint16_t itemId) {
    CVrxTraceScope trace(kFileId, 6);
    const KepItemDef* def = settings_->GetItemDef(itemId);
    if (def == nullptr) {
        AssertFail(kCheckNoDefinition);
        return 0;
    }
    row.Clear();
    row.id = itemId;
    if (def->allowed != nullptr || (def->choiceText != 0 && !(def->minimum == 0 && def->maximum == 1))) {
        const KepChoiceList* list = BuildChoiceList(itemId);
        row.type = KEP_ROW_LIST;
        // The row borrows these vectors from the list kept in choices_; it does not own them.
        row.values = list != nullptr ? &list->values : nullptr;
        row.texts = list != nullptr ? &list->texts : nullptr;
    } else if (def->choiceText != 0) {
        row.type = KEP_ROW_SWITCH;
        row.parameter = static_cast<int32_t>(def->choiceText);
    } else {
        row.type = KEP_ROW_INTEGER;
        row.minimum = def->minimum;
        row.maximum = def->maximum;
    }
    return settings_->GetItem(itemId);
}

const KepChoiceList* CKepGeneralPage::BuildChoiceList(uint16_t itemId) {
    CVrxTraceScope trace(kFileId, 7);
    const KepItemDef* def = settings_->GetItemDef(itemId);
    if (def == nullptr || (def->allowed == nullptr && def->choiceText == 0)) {
        AssertFail(kCheckNoValues);
        return nullptr;
    }
    const std::string text = def->choiceText != 0 ? KepLoadStringOr(def->choiceText, "") : std::string();
    auto list = std::make_unique<KepChoiceList>();
    list->itemId = itemId;
    if (def->allowed != nullptr) {
        // The table ends at kKepItemNone. Texts are matched by position, not by value: allowed
        // values 2, 4, 8 take fields 0, 1, 2 of the text, or read "2", "4", "8" when there is no
        // text.
        for (int i = 0; def->allowed[i] != kKepItemNone; ++i) {
            list->values.push_back(def->allowed[i]);
            list->texts.push_back(text.empty() ? std::to_string(def->allowed[i]) : KepField(text, i));
        }
    } else {
        // Fields count from the minimum: for a range of 1 to 3, value 1 takes field 0 and value 3
        // takes field 2.
        for (int32_t v = def->minimum; v <= def->maximum; ++v) {
            list->values.push_back(v);
            list->texts.push_back(KepField(text, v - def->minimum));
        }
    }
    // Each call appends a new list. The lists are held by unique_ptr, so pointers handed out
    // earlier stay valid when the vector grows.
    choices_.push_back(std::move(list));
    return choices_.back().get();
}

void CKepGeneralPage::SetupButtons() {
    CVrxTraceScope trace(kFileId, 8);
    // The shown buttons in a row from the first one's place, each as wide as its caption needs,
    // so that a caption such as "Note Names..." is never cut at both ends.
    int x = -1;
    // The gap is measured before the loop below moves anything. A first button at 10, 50 wide, and
    // a second at 66 give a gap of 6; without a second button it stays 4. If the first button is
    // missing, x stays -1 and the buttons keep their places.
    int gap = 4;
    if (auto* first = GetDlgItem(kFirstButton); first != nullptr) {
        x = first->x();
        if (auto* second = GetDlgItem(kFirstButton + 1); second != nullptr)
            gap = std::max(0, second->x() - first->x() - first->width());
    }
    for (int i = 0; i < 6; ++i) {
        auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(kFirstButton + i));
        if (button == nullptr)
            continue;
        std::string caption;
        if (GetButtonText(caption, i)) {
            button->setText(QString::fromStdString(Cp1252ToUtf8(caption)));
            if (x >= 0) {
                // A button may grow but never shrinks. Hidden buttons do not advance x, so the
                // next shown one closes up the space.
                button->setGeometry(x, button->y(), std::max(button->width(), button->sizeHint().width()), button->height());
                x += button->width() + gap;
            }
            button->show();
        } else {
            button->hide();
        }
    }
}

void CKepGeneralPage::OnButton(int) {}

bool CKepGeneralPage::OnCommand(int id, uint16_t code, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 9);
    // Id 7307, for example, reaches the subclass as OnButton(2).
    if (id >= kFirstButton && id <= kFirstButton + 5 && code == BN_CLICKED) {
        OnButton(id - kFirstButton);
        return true;
    }
    if (id == kResetButton && code == BN_CLICKED) {
        OnDefaults();
        return true;
    }
    // Every code from the grid counts as handled, including those that nothing here acts on.
    if (id == kGridId) {
        if (code == KEP_GN_CHANGED)
            OnGridChanged();
        else if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT)
            OnGridTab(code);
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

void CKepGeneralPage::OnGridChanged() {
    CVrxTraceScope trace(kFileId, 10);
    const int row = grid_->GetCurrentRow();
    // Headings and unset values have nothing to store, yet the page is marked modified all the
    // same.
    if (row != KEP_NONE && grid_->GetRowId(row) != 0 && !grid_->IsValueUnset(row))
        settings_->SetItem(static_cast<uint16_t>(grid_->GetRowId(row)), grid_->GetValue(row));
    SetModified(true);
}

void CKepGeneralPage::OnGridTab(uint16_t code) {
    CVrxTraceScope trace(kFileId, 11);
    // The chain runs on through the sheet's own buttons; the page's controls wrap around.
    grid_->FocusNeighbour(code, this);
}

void CKepGeneralPage::OnDefaults() {
    CVrxTraceScope trace(kFileId, 12);
    // The group's own reset: a group may keep values across it (the playing level) or
    // give its texts their defaults (the default style).
    settings_->ResetDefaults();
    SetModified(true);
    // The grid keeps its own copy of the values, so each enabled row is read again from the
    // settings after the reset.
    for (int row = 0; row < grid_->GetRowCount(); ++row) {
        const int32_t id = grid_->GetRowId(row);
        if (id != 0 && grid_->GetRow(row).enabled)
            grid_->SetValue(row, settings_->GetItem(static_cast<uint16_t>(id)));
    }
}

void CKepGeneralPage::OnOK() {
    CVrxTraceScope trace(kFileId, 13);
    CKepPropertyPage::OnOK();
    // The edits are already in the settings object, so all that remains is to tell the main
    // window, and only if something changed.
    if (!IsModified())
        return;
    CVrxApp* app = VrxGetVrxApp();
    if (app != nullptr && app->GetMainWindow() != nullptr)
        KepSendCommand(app->GetMainWindow(), KEP_CMD_GENERAL_APPLIED);
}

void CKepGeneralPage::EditFolders() {
    CVrxTraceScope trace(kFileId, 14);
    // Only general settings have folders; for any other group, or none, this does nothing.
    auto* general = dynamic_cast<CKepGeneralSettings*>(settings_);
    if (general == nullptr)
        return;
    const KepFolderItems folders = general->GetFolderItems();
    if (folders.folderCount <= 0 || folders.ids == nullptr)
        return;
    // A folder left empty means the program's own folder: browsing it starts there.
    std::string programFolder;
    // Drops the trailing slash, so "/opt/app/" becomes "/opt/app"; the size test keeps a lone "/"
    // intact.
    if (VrxGetProgramFolder(programFolder) && programFolder.size() > 1 && programFolder.back() == '/')
        programFolder.pop_back();
    CKepFoldersDlg dialog(folders.folderCount, folders.namesId, programFolder, GetSheetWnd());
    for (int i = 0; i < folders.folderCount; ++i)
        dialog.paths[static_cast<size_t>(i)] = general->GetString(folders.ids[i]);
    // The dialog works on copies of the paths, so cancelling, or confirming without a change,
    // leaves the settings alone.
    if (dialog.DoModal() != IDOK || !dialog.IsModified())
        return;
    for (int i = 0; i < folders.folderCount; ++i)
        general->SetString(folders.ids[i], dialog.paths[static_cast<size_t>(i)]);
    SetModified(true);
}
