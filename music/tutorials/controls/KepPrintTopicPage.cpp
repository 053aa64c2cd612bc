/*
 * Lets the user choose what a tutorial print covers and where its pages break, and keeps the
 * choices in the sheet's settings object. The titles on screen are read at construction;
 * OnInitDialog then fills the combos, builds the scope buttons and shows the stored values. Clicks
 * and combo changes come in through OnCommand, which updates the settings and marks the page
 * modified. A change of scope goes on to SelectScope, which brings buttons, labels, break combos
 * and the sheet into line. OnOK sends the apply command only for a modified page.
 */
#include "music/tutorials/controls/KepPrintTopicPage.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepButton.h"
#include "framework/drawing/KepAppIcon.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/settings/KepTopicSettings.h"
#include "music/tutorials/topics/KepTopicDrawer.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/resources/KepResources.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>

#include <utility>

namespace {
constexpr uint16_t kFileId = 1109;
constexpr int kStrBreaks = 6173;
constexpr int kStrScopes = 6174;
constexpr int kApplyTopicSettings = 0xC004;
constexpr int kAskTitle = 2;
constexpr int kAskTitlePages = 1;
constexpr int kImageBesideText = 5;

void Enable(QWidget* item, bool on)
{
    CVrxTraceScope trace(kFileId, 3);
    if (item != nullptr)
        item->setEnabled(on);
}

// The text is Windows-1252 and QString::fromStdString expects UTF-8, so it is converted first. A
// missing item or one that is not a QLabel casts to null and is passed over.
void SetText(QWidget* item, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 4);
    if (auto* label = qobject_cast<QLabel*>(item))
        label->setText(QString::fromStdString(Cp1252ToUtf8(text)));
}

// Returns piece number index, counted from 0, of a text divided by '|'. For "a|b|c" and index 1
// the loop moves start from 0 to 2, the next '|' is at 3, and substr(2, 1) gives "b". For the last
// piece find returns npos and the huge length is cut at the end of the text. With too few pieces
// the result is empty.
std::string Field(const std::string& text, int index)
{
    CVrxTraceScope trace(kFileId, 5);
    size_t start = 0;
    for (int i = 0; i < index && start != std::string::npos; ++i) {
        start = text.find('|', start);
        if (start != std::string::npos)
            ++start;
    }
    return start == std::string::npos ? std::string() : text.substr(start, text.find('|', start) - start);
}
} // namespace

CKepPrintTopicPage::CKepPrintTopicPage(CKepTopicSettings* settings, uint16_t helpId, const CKepTopicDrawer* screen)
    : CKepPropertyPage(kDialogId, helpId)
    , settings_(settings)
{
    CVrxTraceScope trace(kFileId, 6);
    ReadCurrentTitles(screen);
}

// The members are cleared first, so a null screen or one without a topic leaves empty titles and
// both narrower scopes enabled.
void CKepPrintTopicPage::ReadCurrentTitles(const CKepTopicDrawer* screen)
{
    CVrxTraceScope trace(kFileId, 7);
    topicTitle_.clear();
    tutorialTitle_.clear();
    firstTopic_ = false;
    if (screen == nullptr || !screen->IsTopicSet())
        return;
    firstTopic_ = screen->IsCoverTopic();
    topicTitle_ = screen->GetTitleText();
    // On a tutorial's heading the shown title is already the tutorial's, so both scopes name the
    // same text.
    tutorialTitle_ = screen->IsTutorialHeading() ? topicTitle_ : screen->GetTopicTitle();
}

bool CKepPrintTopicPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    const std::string breaks = KepLoadString(kStrBreaks);
    for (const int id : {kTutorialBreakCombo, kTopicBreakCombo}) {
        if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id))) {
            for (int i = 0; i < 3; ++i)
                combo->addItem(QString::fromStdString(Cp1252ToUtf8(" " + Field(breaks, i))));
            // Adding the first item to an empty combo makes Qt select it; -1 undoes that until
            // ShowBreakControls sets the stored index.
            combo->setCurrentIndex(-1);
        }
    }
    // Each scope is a button of the program's own with its picture beside its name: a page, a
    // tutorial's pages, every tutorial. The page shows which one is chosen.
    const std::pair<int, uint32_t> scopes[] = {{kTopicButton, 5388}, {kTutorialButton, 5386}, {kAllButton, 5387}};
    for (const auto& [id, image] : scopes) {
        auto* button = new CKepButton(this);
        if (!button->CreateFromItem(id, this)) {
            // A button that can't take over its dialog item is dropped and the other scopes are
            // still built.
            delete button;
            continue;
        }
        button->Create(button->GetText(), BS_CHECKBOX, id);
        button->SetImage(image, 32, 32);
        button->SetLayout(kImageBesideText);
    }
    if (QWidget* label = GetDlgItem(kSelectionLabel)) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    // Must come after the combos are filled: an index set on an empty combo would not hold.
    ShowBreakControls();
    SelectScope(settings_->scope, false);
    return true;
}

void CKepPrintTopicPage::ShowBreakControls()
{
    CVrxTraceScope trace(kFileId, 8);
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kTutorialBreakCombo)))
        combo->setCurrentIndex(settings_->tutorialBreak);
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kTopicBreakCombo)))
        combo->setCurrentIndex(settings_->topicBreak);
}

// The reverse of ShowBreakControls: the item's position, 0 to 2, is the stored value. A combo with
// nothing selected reports -1 and is skipped, since the cast to uint16_t would store 65535.
void CKepPrintTopicPage::ReadBreakControls()
{
    CVrxTraceScope trace(kFileId, 9);
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kTutorialBreakCombo)); combo != nullptr && combo->currentIndex() >= 0)
        settings_->tutorialBreak = static_cast<uint16_t>(combo->currentIndex());
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kTopicBreakCombo)); combo != nullptr && combo->currentIndex() >= 0)
        settings_->topicBreak = static_cast<uint16_t>(combo->currentIndex());
}

// Shows a scope (0 topic, 1 tutorial, 2 all) without storing it; OnScopeButton does the storing.
// With fromUser the scope must be 0 to 2, because it indexes ids for the focus.
void CKepPrintTopicPage::SelectScope(int scope, bool fromUser)
{
    CVrxTraceScope trace(kFileId, 2);
    // From the library's first topic only all tutorials can be printed.
    Enable(GetDlgItem(kTopicButton), !firstTopic_);
    Enable(GetDlgItem(kTutorialButton), !firstTopic_);
    if (firstTopic_)
        scope = 2;
    const int ids[3] = {kTopicButton, kTutorialButton, kAllButton};
    for (int i = 0; i < 3; ++i) {
        if (auto* button = dynamic_cast<CKepButton*>(GetDlgItem(ids[i]))) {
            button->SetCheck(i == scope);
            // Starting from the page's font rather than the button's lets the bold go away again
            // when another scope is chosen.
            QFont font = this->font();
            font.setBold(i == scope);
            button->setFont(font);
        }
    }
    if (fromUser)
        SetFocusLater(ids[scope]);
    // Breaks matter only between things that are printed together: scope 0 disables both combos,
    // scope 1 enables the topic break, scope 2 enables both.
    Enable(GetDlgItem(kTopicBreakLabel), scope != 0);
    Enable(GetDlgItem(kTopicBreakCombo), scope != 0);
    Enable(GetDlgItem(kTutorialBreakLabel), scope == 2);
    Enable(GetDlgItem(kTutorialBreakCombo), scope == 2);
    SetText(GetDlgItem(kScopeLabel), Field(KepLoadString(kStrScopes), scope) + " :");
    std::string selection = scope == 0 ? topicTitle_ : tutorialTitle_;
    if (scope == 2) {
        // The sheet may answer 0, which leaves the selection empty. The title is copied at once,
        // so the pointer is not kept.
        const auto* title = reinterpret_cast<const std::string*>(SendToSheet(kAskTitle, 0));
        selection = title != nullptr ? *title : std::string();
    }
    SetText(GetDlgItem(kSelectionLabel), " " + selection);
    SendToSheet(kAskTitlePages, scope == 2 ? 1 : 0);
}

void CKepPrintTopicPage::OnScopeButton(int id)
{
    CVrxTraceScope trace(kFileId, 10);
    const int scope = id == kTopicButton ? 0 : id == kTutorialButton ? 1 : 2;
    SetModified(true);
    settings_->scope = static_cast<uint16_t>(scope);
    SelectScope(scope, true);
}

// Puts the break settings back to their defaults but carries the scope across ResetDefaults, so
// the user's choice of what to print survives. The controls are then refreshed from the settings.
void CKepPrintTopicPage::OnReset()
{
    CVrxTraceScope trace(kFileId, 11);
    const uint16_t scope = settings_->scope;
    settings_->ResetDefaults();
    settings_->scope = scope;
    SetModified(true);
    ShowBreakControls();
    SelectScope(scope, false);
}

bool CKepPrintTopicPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 12);
    if ((id == kTopicButton || id == kTutorialButton || id == kAllButton) && code == BN_CLICKED) {
        OnScopeButton(id);
        return true;
    }
    if ((id == kTopicBreakCombo || id == kTutorialBreakCombo) && code == CBN_SELCHANGE) {
        ReadBreakControls();
        SetModified(true);
        return true;
    }
    if (id == kResetButton && code == BN_CLICKED) {
        OnReset();
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

bool CKepPrintTopicPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 13);
    const bool active = CKepPropertyPage::OnSetActive();
    // Asks the sheet for the report's title again, as it may have changed while another page was
    // in front.
    SelectScope(settings_->scope, false);
    return active;
}

void CKepPrintTopicPage::OnOK()
{
    CVrxTraceScope trace(kFileId, 14);
    if (!IsModified())
        return;
    // The combos are read once more before the command goes out, so the settings hold what the
    // page shows.
    ReadBreakControls();
    // Sent, not posted: the application stores the copy while the sheet that owns it is open.
    if (CKepApp* app = KepGetApp())
        app->PostAppCommand(kApplyTopicSettings, false);
}

void CKepPrintTopicPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 15);
    CKepPropertyPage::paintEvent(event);
    // What will be printed reads like a read-only edit box.
    KepPainterDC dc(*static_cast<QPaintDevice*>(this));
    CKepThemeXP().DrawPanelFramesAroundItems(dc, 0, this, {kSelectionLabel}, 1, 1);
}
