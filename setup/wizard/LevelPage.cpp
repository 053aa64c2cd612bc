/*
 * Asks for the playing level through three buttons with consecutive control numbers, so level 1 is
 * control 27683. Back and Next both store the checked button's index.
 */
#include "setup/wizard/LevelPage.h"

#include "setup/wizard/SetupSheet.h"

#include <QAbstractButton>

namespace {
constexpr int kFirstLevelId = 27682;
}

bool CLevelPage::OnInitDialog()
{
    CSetupPage::OnInitDialog();
    // Intermediate each time the page is made, also after the sheet rebuilt its pages.
    level_ = 1;
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(kFirstLevelId + level_)))
        button->setChecked(true);
    SetItemFont(27657, false, true);
    return true;
}

void CLevelPage::TakeLevel()
{
    // If no button is checked, level_ keeps its earlier value.
    for (int i = 0; i < 3; ++i) {
        if (const auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(kFirstLevelId + i)); button && button->isChecked())
            level_ = i;
    }
}

LRESULT CLevelPage::OnWizardBack()
{
    TakeLevel();
    return 0;
}

LRESULT CLevelPage::OnWizardNext()
{
    TakeLevel();
    return 0;
}

bool CLevelPage::OnSetActive()
{
    if (CSetupSheet* sheet = Sheet())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT, true);
    return CSetupPage::OnSetActive();
}
