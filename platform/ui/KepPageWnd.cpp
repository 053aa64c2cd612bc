/*
 * Gives a sheet's page its default behaviour and builds its controls on first use. The sheet
 * attaches the page, calls Build before showing it, then drives it through the virtual handlers,
 * whose defaults let every step go ahead. Caption and modified state live here, and each change is
 * reported back to the sheet once there is one.
 */
#include "platform/ui/KepPageWnd.h"

#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepFormWiring.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/KepSheetWnd.h"

#include <QFile>
#include <QVBoxLayout>

KepPageWnd::KepPageWnd(int formId) : formId_(formId) {}

void KepPageWnd::Attach(KepSheetWnd* sheet) { sheet_ = sheet; }

void KepPageWnd::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (sheet_ != nullptr)
        sheet_->UpdateCaption(this);
}

bool KepPageWnd::Build(KepSheetWnd* sheet) {
    if (created_)
        return true;
    sheet_ = sheet;
    QWidget* form = KepForms::Load(formId_, this);
    if (form == nullptr)
        return false;
    // A form places its controls by hand and has no layout to ask, so its drawn size is the
    // least room the page needs; the sheet grows to its largest built page.
    form->setMinimumSize(form->size());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    KepWireFormNotifications(this);
    // Set before OnInitDialog so that HasWindow() already answers true there. A form that fails to
    // load leaves it false, and the next attempt to show the page tries again.
    created_ = true;
    OnInitDialog();
    return true;
}

void KepPageWnd::SetModifiedState(bool modified) {
    modified_ = modified;
    if (sheet_ != nullptr)
        sheet_->UpdateApply();
}

LRESULT KepPageWnd::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The low word is the control id and the high word the notification code: 0x00010065 is id
    // 101, code 1.
    if (message == WM_COMMAND)
        return OnCommand(LoWord(wParam), HiWord(wParam), lParam) ? 1 : 0;
    return OnMessage(message, wParam, lParam);
}

QWidget* KepPageWnd::GetDlgItem(int id) const { return KepGetDlgItem(this, id); }

bool KepPageWnd::OnSetActive() { return true; }
bool KepPageWnd::OnKillActive() { return true; }

bool KepPageWnd::OnApply() {
    OnOK();
    return true;
}

// Clears the flag without telling the sheet, whose Apply() refreshes its button once after all
// pages have applied.
void KepPageWnd::OnOK() { modified_ = false; }
void KepPageWnd::OnCancel() {}
LRESULT KepPageWnd::OnWizardBack() { return 0; }
LRESULT KepPageWnd::OnWizardNext() { return 0; }
bool KepPageWnd::OnWizardFinish() { return true; }
bool KepPageWnd::OnInitDialog() { return true; }
bool KepPageWnd::OnCommand(int, uint16_t, LPARAM) { return false; }
LRESULT KepPageWnd::OnMessage(uint32_t, WPARAM, LPARAM) { return 0; }
