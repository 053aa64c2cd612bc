/*
 * Gives the wizard's pages their common behaviour: access to the sheet, controls addressed by id,
 * and the question before a cancel. A control that is not found is skipped by the setters and
 * reads as an empty text.
 */
#include "setup/wizard/SetupPage.h"

#include "platform/core/Cp1252.h"
#include "platform/ui/VrxApp.h"
#include "setup/wizard/SetupApp.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/SetupWindowText.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

bool CSetupPage::OnQueryCancel()
{
    return SetupApp().ConfirmSetupCancel();
}

bool CSetupPage::OnSetActive()
{
    if (reinitialise_ && HasWindow()) {
        // Cleared before the call, so one removal causes one new initialisation; a page without a
        // window keeps the mark.
        reinitialise_ = false;
        OnInitDialog();
    }
    return CVrxPropertyPage::OnSetActive();
}

CSetupSheet* CSetupPage::Sheet() const
{
    return dynamic_cast<CSetupSheet*>(GetSheetWnd());
}

void CSetupPage::ExpandItem(int id) const
{
    SetupApp().ExpandSetupWindowText(GetDlgItem(id));
}

void CSetupPage::SetItemFont(int id, bool large, bool bold) const
{
    if (QWidget* item = GetDlgItem(id))
        item->setFont(VrxGetAppFont(large, bold));
}

void CSetupPage::SetItemText(int id, const std::string& text) const
{
    SetupSetWindowText(GetDlgItem(id), text);
}

std::string CSetupPage::ItemText(int id) const
{
    return SetupGetWindowText(GetDlgItem(id));
}
