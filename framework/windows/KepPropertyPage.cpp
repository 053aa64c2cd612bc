/*
 * Gives property pages their shared behaviour and ties each page to the sheet that holds it. A
 * page reaches the sheet through GetSheet, which its modified state, OK switch and activation all
 * use, so these do nothing to the sheet while the page has none. Activation makes the sheet choose
 * its wizard buttons and set its Help button for this page. Work that must wait, such as moving
 * the focus, is posted to the page itself and finished in OnMessage.
 */
#include "framework/windows/KepPropertyPage.h"

#include "common/VrxTrace.h"
#include "framework/windows/KepPropertySheet.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/KepTipFont.h"
#include "platform/ui/KepWindowTheme.h"
#include "common/VrxTraceScope.h"

#include <QPushButton>

namespace {
constexpr uint16_t kFileId = 1018;
}  // namespace

namespace {
constexpr uint16_t kCheckNotInSheet = 1147;
}

// Each round adds two characters, so the result can be one longer than minimum: 5 characters
// padded to 8 go through 7 to 9.
std::string KepPadText(const std::string& text, size_t minimum) {
    CVrxTraceScope trace(kFileId, 1);
    std::string padded = text;
    while (padded.size() < minimum)
        padded = " " + padded + " ";
    return padded;
}

CKepPropertyPage::CKepPropertyPage(int dialogId, uint16_t helpId) : CVrxPropertyPage(dialogId) {
    CVrxTraceScope trace(kFileId, 2);
    SetHelp(dialogId, helpId);
}

void CKepPropertyPage::SetHelp(int dialogId, uint16_t helpId) {
    CVrxTraceScope trace(kFileId, 3);
    dialogId_ = dialogId;
    helpId_ = helpId;
    modified_ = false;
    // The answer is kept from this moment, while GetHelpTopic asks again on each call. The help
    // service must therefore be installed before the page is constructed, or hasHelp_ stays false
    // until SetHelp runs again.
    hasHelp_ = GetHelpTopic() != 0;
}

uint32_t CKepPropertyPage::GetHelpTopic() const {
    CVrxTraceScope trace(kFileId, 4);
    return KepGetHelpTopic(static_cast<uint32_t>(dialogId_), helpId_);
}

void CKepPropertyPage::SetModified(bool modified) {
    CVrxTraceScope trace(kFileId, 5);
    CKepPropertySheet* sheet = GetSheet();
    if (sheet != nullptr && sheet->HasApply())
        SetModifiedState(modified);
    // Recorded even without a sheet or an Apply button, so IsModified still tells whether there is
    // something to store.
    modified_ = modified;
}

CKepPropertySheet* CKepPropertyPage::GetSheet() const {
    CVrxTraceScope trace(kFileId, 6);
    KepSheetWnd* sheet = GetSheetWnd();
    if (sheet == nullptr)
        return nullptr;
    auto* own = dynamic_cast<CKepPropertySheet*>(sheet);
    if (own == nullptr)
        AssertFail(kCheckNotInSheet);
    return own;
}

LRESULT CKepPropertyPage::SendToSheet(WPARAM first, LPARAM second) {
    CVrxTraceScope trace(kFileId, 7);
    return KepSendMessage(GetSheetWnd(), KEP_PAGE_ASK_SHEET, first, second);
}

void CKepPropertyPage::SetFocusLater(int controlId) {
    CVrxTraceScope trace(kFileId, 8);
    // The message carries the id, not the widget: OnMessage looks the control up on arrival and
    // ignores one that no longer exists.
    KepPostMessage(this, KEP_PAGE_FOCUS_LATER, static_cast<WPARAM>(controlId), 0);
}

void CKepPropertyPage::EnableSheetOK(bool enable) {
    CVrxTraceScope trace(kFileId, 9);
    if (CKepPropertySheet* sheet = GetSheet())
        sheet->EnableOK(enable);
}

void CKepPropertyPage::AddToolTips(const std::vector<int>& controlIds) {
    CVrxTraceScope trace(kFileId, 10);
    if (controlIds.empty())
        return;
    // The QPointer entries turn null when their widget is destroyed, so controls deleted since the
    // last call are skipped.
    for (const QPointer<QWidget>& earlier : tipped_) {
        if (earlier != nullptr)
            earlier->setToolTip(QString());
    }
    tipped_.clear();
    for (int id : controlIds) {
        QWidget* item = GetDlgItem(id);
        if (item != nullptr)
            tipped_.emplace_back(item);
        if (auto* button = qobject_cast<QAbstractButton*>(item))
            button->setToolTip(button->text());
        else if (item != nullptr && !item->accessibleName().isEmpty())
            item->setToolTip(item->accessibleName());  // a drawn button keeps its text there
        if (item != nullptr)
            KepTipFont::Apply(item, pageFont_);
    }
}

std::string CKepPropertyPage::GetTitle() const {
    CVrxTraceScope trace(kFileId, 11);
    if (!GetCaption().empty())
        return GetCaption();
    return KepForms::Title(GetDialogId());
}

void CKepPropertyPage::SetTitle(const std::string& title) {
    CVrxTraceScope trace(kFileId, 12);
    SetCaption(title);
}

void CKepPropertyPage::PadTitle(size_t minimum) {
    CVrxTraceScope trace(kFileId, 13);
    const std::string title = GetTitle();
    const std::string padded = KepPadText(title, minimum);
    // An unchanged title is not stored as a caption, so GetTitle goes on reading it from the form.
    if (padded != title)
        SetTitle(padded);
}

bool CKepPropertyPage::OnInitDialog() {
    CVrxTraceScope trace(kFileId, 14);
    CVrxPropertyPage::OnInitDialog();
    // Pages draw their classic background, not the themed tab texture.
    KepSetWindowThemeOff(this);
    return true;
}

bool CKepPropertyPage::OnSetActive() {
    CVrxTraceScope trace(kFileId, 15);
    const bool answer = CVrxPropertyPage::OnSetActive();
    if (CKepPropertySheet* sheet = GetSheet()) {
        sheet->SetWizardButtonsFor(this);
        // The sheet's Help button serves the pages that have a topic.
        if (QPushButton* help = sheet->GetButton(IDHELP))
            help->setEnabled(hasHelp_);
    }
    return answer;
}

bool CKepPropertyPage::OnApply() {
    CVrxTraceScope trace(kFileId, 16);
    // The page stores its data first, while modified_ still has its old value for OnOK to consult.
    OnOK();
    // Applied: a later Apply or OK has nothing of this page's left to store.
    modified_ = false;
    return true;
}

LRESULT CKepPropertyPage::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 17);
    if (message == KEP_PAGE_FOCUS_LATER) {
        if (QWidget* item = GetDlgItem(static_cast<int>(wParam)))
            item->setFocus();
        return 0;
    }
    return CVrxPropertyPage::OnMessage(message, wParam, lParam);
}

void CKepPropertyPage::SetButtonStates(std::initializer_list<ButtonState> states)
{
    CVrxTraceScope trace(kFileId, 18);
    for (const ButtonState& state : states)
        if (QWidget* button = GetDlgItem(state.id); button != nullptr && state.on)
            button->setEnabled(true);
    // A partner switched on by the first pass already counts as enabled here. Order matters among
    // the greyed ones: if A hands its focus to B and B, listed later, is greyed too, B passes it
    // on to its own partner. With B listed first, B is already disabled at A's turn and gets
    // nothing.
    for (const ButtonState& state : states) {
        QWidget* button = GetDlgItem(state.id);
        if (button == nullptr || state.on)
            continue;
        QWidget* partner = GetDlgItem(state.partner);
        // The window's focusWidget is asked because it remembers the focused control even while
        // the window is not the active one.
        if (button->window()->focusWidget() == button && partner != nullptr && partner->isEnabled())
            partner->setFocus(Qt::TabFocusReason);
        // Disabled only after the handover, since Qt takes the focus away from a widget as it is
        // disabled.
        button->setEnabled(false);
    }
}
