/*
 * Asks on which side the instrument's head and bass string are shown. The stored indexes pick the
 * buttons to check at the start, and Back and Next read them back.
 */
#include "setup/wizard/OrientPage.h"

#include "setup/wizard/SetupSheet.h"

#include <QAbstractButton>

namespace {

void Check(const CSetupPage* page, int id)
{
    if (auto* button = qobject_cast<QAbstractButton*>(page->GetDlgItem(id)))
        button->setChecked(true);
}

bool IsChecked(const CSetupPage* page, int id)
{
    const auto* button = qobject_cast<QAbstractButton*>(page->GetDlgItem(id));
    return button != nullptr && button->isChecked();
}

} // namespace

bool COrientPage::OnInitDialog()
{
    CSetupPage::OnInitDialog();
    ExpandItem(27659);
    SetItemFont(27660, false, true);
    // The index is added to the first button of its pair: head_ 0 checks 27678, and bass_ 1 checks
    // 27681.
    Check(this, 27678 + head_);
    Check(this, 27680 + bass_);
    return true;
}

void COrientPage::TakeChoices()
{
    // One button of each pair is enough to tell. With neither checked the results are 0 and 1, the
    // same as the initial values.
    head_ = IsChecked(this, 27679) ? 1 : 0;
    bass_ = IsChecked(this, 27680) ? 0 : 1;
}

LRESULT COrientPage::OnWizardBack()
{
    TakeChoices();
    return 0;
}

LRESULT COrientPage::OnWizardNext()
{
    TakeChoices();
    return 0;
}

bool COrientPage::OnSetActive()
{
    if (CSetupSheet* sheet = Sheet())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT, true);
    return CSetupPage::OnSetActive();
}
