/*
 * Moves a report type's title settings between a CKepTitleSettings object and the dialog's
 * controls. OnInitDialog fills the lists and LoadControls shows the settings; later a changed
 * banner or contents choice is stored at once, while a tick, list or title edit only marks the
 * page modified and waits for a read-back, at the latest when the page is left or confirmed. The
 * object is edited in place, and OnOK then tells the application to apply it. While updating_ is
 * set, OnCommand leaves everything to the base class, so loading controls doesn't count as
 * editing. shownContents_ records which form of contents the shared controls hold.
 */
#include "framework/printpages/KepPrintTitlePage.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/settings/KepTitleSettings.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/UiDefs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <string>
#include <vector>

namespace {
constexpr uint16_t kFileId = 1129;
constexpr int kTitleLimit = 50;
// In these lists the position of a text is the value kept in the settings, so bannerBorder 2 means
// "Heavy". Reordering or inserting texts would change the meaning of existing values.
const std::vector<const char*> kBorders = {"(none)", "Light", "Heavy", "Double Light", "Heavy+Light", "Light+Heavy"};
const std::vector<const char*> kBreaks = {"(none)", "Next Page", "Odd Page"};
const std::vector<const char*> kLeaderTexts = {"(none)", "Dot", "Dash", "Solid"};
const std::vector<const char*> kMatrixBorders = {"(none)", "Thin+None", "Thin", "Thick+Thin", "Thick"};
constexpr int kColumns = 1;
constexpr int kMatrix = 2;

QString Text(const std::string& cp1252)
{
    CVrxTraceScope trace(kFileId, 2);
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

bool IsChecked(QWidget* item)
{
    CVrxTraceScope trace(kFileId, 3);
    auto* box = qobject_cast<QAbstractButton*>(item);
    return box != nullptr && box->isChecked();
}

void Check(QWidget* item, bool on)
{
    CVrxTraceScope trace(kFileId, 4);
    if (auto* box = qobject_cast<QAbstractButton*>(item))
        box->setChecked(on);
}

void Show(QWidget* item, bool on)
{
    CVrxTraceScope trace(kFileId, 5);
    if (item != nullptr)
        item->setVisible(on);
}

void SetText(QWidget* item, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 6);
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        button->setText(Text(text));
    else if (auto* label = qobject_cast<QLabel*>(item))
        label->setText(Text(text));
}

// Replaces the list's items with the texts from position first onwards, each with a leading space.
// With first above 0, item numbers no longer equal text positions, and the callers have to add the
// difference back.
void Fill(QWidget* item, const std::vector<const char*>& texts, size_t first = 0)
{
    CVrxTraceScope trace(kFileId, 7);
    if (auto* combo = qobject_cast<QComboBox*>(item)) {
        combo->clear();
        for (size_t i = first; i < texts.size(); ++i)
            combo->addItem(Text(std::string(" ") + texts[i]));
    }
}

void Select(QWidget* item, int index)
{
    CVrxTraceScope trace(kFileId, 8);
    // An index outside the list clears the selection instead of picking a neighbour. Selected then
    // returns -1, which the Read methods take as "keep the stored value".
    if (auto* combo = qobject_cast<QComboBox*>(item))
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int Selected(QWidget* item)
{
    CVrxTraceScope trace(kFileId, 9);
    auto* combo = qobject_cast<QComboBox*>(item);
    return combo != nullptr ? combo->currentIndex() : -1;
}
} // namespace

CKepPrintTitlePage::CKepPrintTitlePage(CKepTitleSettings* settings, uint16_t helpId)
    : CKepPropertyPage(kDialogId, helpId), settings_(settings)
{
}

bool CKepPrintTitlePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    // Set for the whole set-up, because filling and loading the controls must not mark the page
    // modified.
    updating_ = true;
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kTitle))) {
        edit->setMaxLength(kTitleLimit);
        // textEdited is emitted for typing but not for setText, so showing the default title
        // doesn't count as a change.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this] {
            if (!updating_)
                SetModified(true);
        });
    }
    // A null label leaves the box's text alone here; ShowBannerControls hides that box.
    for (const auto& [id, first] : {std::pair {kShowItem1, true}, std::pair {kShowItem2, false}}) {
        const char* label = settings_->GetShowItemLabel(first);
        if (label != nullptr)
            SetText(GetDlgItem(id), " Show " + std::string(label));
    }
    Show(GetDlgItem(kContentsMatrix), settings_->IsMatrixAvailable());
    // The lists must be filled before LoadControls, since Select finds no valid index in an empty
    // list. The contents break starts at the second text and so offers no "(none)".
    Fill(GetDlgItem(kBannerBreak), kBreaks);
    Fill(GetDlgItem(kContentsBreak), kBreaks, 1);
    Fill(GetDlgItem(kBorder), kBorders);
    LoadControls();
    updating_ = false;
    return true;
}

int CKepPrintTitlePage::BannerChoice() const
{
    CVrxTraceScope trace(kFileId, 10);
    // With neither button checked the result is 0, no banner; ContentsChoice falls back in the
    // same way.
    return IsChecked(GetDlgItem(kBannerPage)) ? 2 : IsChecked(GetDlgItem(kBannerHeader)) ? 1 : 0;
}

int CKepPrintTitlePage::ContentsChoice() const
{
    CVrxTraceScope trace(kFileId, 11);
    return IsChecked(GetDlgItem(kContentsMatrix)) ? 2 : IsChecked(GetDlgItem(kContentsColumns)) ? 1 : 0;
}

void CKepPrintTitlePage::LoadControls()
{
    CVrxTraceScope trace(kFileId, 12);
    // The former value is restored at the end rather than false, so that a nested call, such as
    // this one inside OnInitDialog, doesn't lift the caller's guard early.
    const bool was = updating_;
    updating_ = true;
    Check(GetDlgItem(settings_->banner == 2 ? kBannerPage : settings_->banner == 1 ? kBannerHeader : kBannerNone), true);
    Check(GetDlgItem(settings_->contents == 2 ? kContentsMatrix
                     : settings_->contents == 1 ? kContentsColumns
                                                : kContentsNone),
          true);
    UpdateTitleEdit();
    ShowBannerControls();
    ShowContentsControls();
    updating_ = was;
}

void CKepPrintTitlePage::ReadControls()
{
    CVrxTraceScope trace(kFileId, 13);
    ReadTitleEdit();
    ReadBannerControls();
    ReadContentsControls();
}

void CKepPrintTitlePage::ShowBannerControls()
{
    // The controls are loaded even when the banner is off and they are hidden, so they already
    // match the settings when a banner is chosen again.
    CVrxTraceScope trace(kFileId, 14);
    const bool shown = settings_->banner != 0;
    for (const int id : {kHideBannerFooter, kBorderLabel, kBorder, kBannerBreakLabel, kBannerBreak})
        Show(GetDlgItem(id), shown);
    // These two boxes need both a banner and a label from the settings; without a label there is
    // nothing to name them by.
    Show(GetDlgItem(kShowItem1), shown && settings_->GetShowItemLabel(true) != nullptr);
    Show(GetDlgItem(kShowItem2), shown && settings_->GetShowItemLabel(false) != nullptr);
    const bool was = updating_;
    updating_ = true;
    Check(GetDlgItem(kShowItem1), settings_->showItem1);
    Check(GetDlgItem(kShowItem2), settings_->showItem2);
    Check(GetDlgItem(kHideBannerFooter), settings_->hideBannerFooter);
    Select(GetDlgItem(kBorder), settings_->bannerBorder);
    Select(GetDlgItem(kBannerBreak), settings_->bannerBreak);
    updating_ = was;
}

void CKepPrintTitlePage::ReadBannerControls()
{
    CVrxTraceScope trace(kFileId, 15);
    // Without a banner the controls are hidden and the stored values stand, ready for the next
    // time a banner is chosen.
    if (settings_->banner == 0)
        return;
    settings_->showItem1 = IsChecked(GetDlgItem(kShowItem1));
    settings_->showItem2 = IsChecked(GetDlgItem(kShowItem2));
    settings_->hideBannerFooter = IsChecked(GetDlgItem(kHideBannerFooter));
    if (const int border = Selected(GetDlgItem(kBorder)); border >= 0)
        settings_->bannerBorder = uint16_t(border);
    if (const int after = Selected(GetDlgItem(kBannerBreak)); after >= 0)
        settings_->bannerBreak = uint16_t(after);
}

// The count list, the leaders list, the lines box and their labels serve both forms of contents.
// This method gives them the texts, items and values of the current form and notes that form in
// shownContents_, which ReadContentsControls relies on to store them in the right fields.
void CKepPrintTitlePage::ShowContentsControls()
{
    CVrxTraceScope trace(kFileId, 16);
    const bool shown = settings_->contents != 0;
    for (const int id : {kCountLabel, kCount, kLeadersLabel, kLeaders, kLines, kHideContentsFooter,
                         kContentsBreakLabel, kContentsBreak})
        Show(GetDlgItem(id), shown);
    // Recorded before the early return, so that after a switch to no contents a read-back stores
    // nothing from the hidden controls.
    shownContents_ = settings_->contents;
    if (!shown)
        return;
    const bool was = updating_;
    updating_ = true;
    Check(GetDlgItem(kHideContentsFooter), settings_->hideContentsFooter);
    // Item 0 is "Next Page", stored as 1, and item 1 is "Odd Page", stored as 2. A stored 0 gives
    // -1 and so no selection, and the read-back then leaves the 0 in place.
    Select(GetDlgItem(kContentsBreak), int(settings_->contentsBreak) - 1);
    auto* count = qobject_cast<QComboBox*>(GetDlgItem(kCount));
    if (count != nullptr)
        count->clear();
    if (settings_->contents == kMatrix) {
        SetText(GetDlgItem(kLines), " Row Heading Left");
        Check(GetDlgItem(kLines), settings_->rowHeadingsLeft);
        SetText(GetDlgItem(kCountLabel), "Rows/Page");
        if (count != nullptr)
            for (int rows = 20; rows <= 80; rows += 5)
                count->addItem(QStringLiteral(" %1").arg(rows), rows);
        // The items run from 20 to 80 in steps of 5, so 60 rows gives (60 - 20) / 5 = item 8. A
        // value between steps is rounded down: 47 gives 27 / 5 = item 5, which is 45 rows. Above
        // 84 nothing is selected.
        Select(count, (settings_->contentsRows - 20) / 5);
        SetText(GetDlgItem(kLeadersLabel), "Borders :");
        Fill(GetDlgItem(kLeaders), kMatrixBorders);
        Select(GetDlgItem(kLeaders), settings_->contentsBorder);
    } else {
        SetText(GetDlgItem(kLines), " Lines Between");
        Check(GetDlgItem(kLines), settings_->linesBetween);
        SetText(GetDlgItem(kCountLabel), "Columns");
        if (count != nullptr) {
            count->addItem(QStringLiteral(" Auto"), 0);
            for (int columns = 1; columns <= 8; ++columns)
                count->addItem(QStringLiteral(" %1").arg(columns), columns);
        }
        // " Auto" is item 0 and n columns is item n, so the stored count is also the index; 3
        // columns selects item 3.
        Select(count, settings_->contentsColumns);
        SetText(GetDlgItem(kLeadersLabel), "Leaders :");
        Fill(GetDlgItem(kLeaders), kLeaderTexts);
        Select(GetDlgItem(kLeaders), settings_->leaders);
    }
    updating_ = was;
}

void CKepPrintTitlePage::ReadContentsControls()
{
    CVrxTraceScope trace(kFileId, 17);
    // The controls show the form that was loaded into them, whatever the choice is now.
    if (shownContents_ <= 0)
        return;
    settings_->hideContentsFooter = IsChecked(GetDlgItem(kHideContentsFooter));
    // Undoes the shift made when the list was loaded: item 1 is stored as 2.
    if (const int after = Selected(GetDlgItem(kContentsBreak)); after >= 0)
        settings_->contentsBreak = uint16_t(after + 1);
    auto* count = qobject_cast<QComboBox*>(GetDlgItem(kCount));
    const int leaders = Selected(GetDlgItem(kLeaders));
    if (shownContents_ == kMatrix) {
        settings_->rowHeadingsLeft = IsChecked(GetDlgItem(kLines));
        // The row count comes from the item's data, not its position, so item 8 stores 60.
        if (count != nullptr && count->currentIndex() >= 0)
            settings_->contentsRows = int16_t(count->currentData().toInt());
        if (leaders >= 0)
            settings_->contentsBorder = uint16_t(leaders);
    } else if (shownContents_ == kColumns) {
        if (count != nullptr && count->currentIndex() >= 0)
            settings_->contentsColumns = uint16_t(count->currentIndex());
        settings_->linesBetween = IsChecked(GetDlgItem(kLines));
        // The same list holds borders for a matrix and leaders for columns, so its index goes to a
        // different field in each branch.
        if (leaders >= 0)
            settings_->leaders = uint16_t(leaders);
    }
}

void CKepPrintTitlePage::UpdateTitleEdit()
{
    CVrxTraceScope trace(kFileId, 18);
    const std::string fallback = settings_->GetDefaultTitle();
    // A title equal to the default counts as not custom, so the box is cleared and the edit
    // disabled even though a title is stored.
    const bool custom = !settings_->title.empty() && settings_->title != fallback;
    const bool was = updating_;
    updating_ = true;
    Check(GetDlgItem(kCustom), custom);
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kTitle))) {
        edit->setText(Text(custom ? settings_->title : fallback));
        edit->setEnabled(custom);
    }
    updating_ = was;
}

void CKepPrintTitlePage::ReadTitleEdit()
{
    CVrxTraceScope trace(kFileId, 19);
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kTitle));
    const std::string text = edit != nullptr ? Utf8ToCp1252(edit->text().toStdString()) : std::string();
    // An empty title stands for "use the default". It is stored when the box is off, and also when
    // the typed text equals the default, so a later change of the default still shows through.
    settings_->title = IsChecked(GetDlgItem(kCustom)) && text != settings_->GetDefaultTitle() ? text : std::string();
}

// The banner controls keep the values of the choice they showed; then they show the new one.
void CKepPrintTitlePage::OnBannerChoice()
{
    CVrxTraceScope trace(kFileId, 23);
    // Must run before banner changes: ReadBannerControls tests the old choice. If banner were
    // already 0, it would return at once, and ShowBannerControls would then reload the old values
    // over the user's edits.
    ReadBannerControls();
    settings_->banner = uint16_t(BannerChoice());
    ShowBannerControls();
    SetModified(true);
}

void CKepPrintTitlePage::OnContentsChoice()
{
    CVrxTraceScope trace(kFileId, 24);
    // Must come before ShowContentsControls, which refills the shared controls for the new form.
    // Going from columns to matrix, for example, the chosen column count is stored here before the
    // list turns into rows per page.
    ReadContentsControls();
    settings_->contents = uint16_t(ContentsChoice());
    ShowContentsControls();
    SetModified(true);
}

// A custom title is typed; without it the title settings' default stands.
void CKepPrintTitlePage::OnCustomTitle()
{
    CVrxTraceScope trace(kFileId, 25);
    SetModified(true);
    // Switching the box on only unlocks the edit, which still shows the default title; the text
    // reaches the settings when the controls are read.
    if (IsChecked(GetDlgItem(kCustom))) {
        if (QWidget* edit = GetDlgItem(kTitle))
            edit->setEnabled(true);
        return;
    }
    // Clearing the title first makes UpdateTitleEdit show the default again and lock the edit, so
    // the typed text is dropped.
    settings_->title.clear();
    UpdateTitleEdit();
}

bool CKepPrintTitlePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 20);
    if (updating_ || settings_ == nullptr)
        return CKepPropertyPage::OnCommand(id, code, lParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kBannerNone:
        case kBannerHeader:
        case kBannerPage:
            OnBannerChoice();
            return true;
        case kContentsNone:
        case kContentsColumns:
        case kContentsMatrix:
            OnContentsChoice();
            return true;
        case kCustom:
            OnCustomTitle();
            return true;
        case kReset:
            // The controls are reloaded without being read first, as a read-back would put their
            // old values over the defaults.
            settings_->ResetDefaults();
            SetModified(true);
            LoadControls();
            return true;
        case kShowItem1:
        case kShowItem2:
        case kHideBannerFooter:
        case kLines:
        case kHideContentsFooter:
            // These boxes need no other action, because their state is read from the controls
            // later.
            SetModified(true);
            return true;
        default:
            break;
        }
    }
    if (code == CBN_SELCHANGE &&
        (id == kBorder || id == kBannerBreak || id == kContentsBreak || id == kLeaders || id == kCount)) {
        SetModified(true);
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

bool CKepPrintTitlePage::OnKillActive()
{
    CVrxTraceScope trace(kFileId, 21);
    // The settings are brought up to date whenever the page is left, even if nothing was modified.
    // The check for the title control skips a page whose controls don't exist.
    if (settings_ != nullptr && GetDlgItem(kTitle) != nullptr)
        ReadControls();
    return CKepPropertyPage::OnKillActive();
}

void CKepPrintTitlePage::OnOK()
{
    CVrxTraceScope trace(kFileId, 22);
    // An unmodified page sends no command, so the application isn't asked to store anything.
    if (!IsModified())
        return;
    // Reads the controls before the command goes out, since the application takes the values from
    // the settings object and not from the page.
    if (GetDlgItem(kTitle) != nullptr)
        ReadControls();
    // Sent, not posted: the application stores the copy while the sheet that owns it is open.
    if (CKepApp* app = KepGetApp())
        app->PostAppCommand(kApplyCommand, false);
}
