/*
 * Shows the folder of an earlier installation and asks whether its workspace and samples are to be
 * kept. The constructor looks the folder up by product name, and OnInitDialog shows it with the
 * two boxes. Next stores the answers and then has the sheet rebuild its pages.
 */
#include "setup/wizard/PreviousPage.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "setup/wizard/SetupApp.h"
#include "setup/wizard/SetupSheet.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>

namespace {

QAbstractButton* Box(const CSetupPage* page, int id)
{
    return qobject_cast<QAbstractButton*>(page->GetDlgItem(id));
}

} // namespace

CPreviousPage::CPreviousPage() : CSetupPage(24832)
{
    VrxReadAppFolder(folder_, VrxGetProductName(VrxGetProductCode(), false));
}

bool CPreviousPage::OnInitDialog()
{
    CSetupPage::OnInitDialog();
    ExpandItem(27663);
    SetItemFont(27663, false, true);
    // The folder as the file system spells it, not read as Windows-1252 text.
    if (auto* shown = qobject_cast<QLabel*>(GetDlgItem(27668)))
        shown->setText(QFile::decodeName(QByteArray::fromStdString(" " + folder_)));
    // A product whose value 6 is 0 offers no choice about samples. The flag is cleared before the
    // boxes are set below, so the disabled box shows unchecked.
    if (VrxGetProductValue(VrxGetProductCode(), 6) == 0) {
        preserveSamples_ = false;
        if (QAbstractButton* samples = Box(this, 27666))
            samples->setEnabled(false);
    }
    if (QAbstractButton* workspace = Box(this, 27667))
        workspace->setChecked(preserveWorkspace_);
    if (QAbstractButton* samples = Box(this, 27666))
        samples->setChecked(preserveSamples_);
    return true;
}

void CPreviousPage::TakeChoices()
{
    // If a box is missing, its flag keeps the value it had.
    if (const QAbstractButton* workspace = Box(this, 27667))
        preserveWorkspace_ = workspace->isChecked();
    if (const QAbstractButton* samples = Box(this, 27666))
        preserveSamples_ = samples->isChecked();
}

LRESULT CPreviousPage::OnWizardNext()
{
    // The boxes are read before the rebuild, so the flags are up to date when the sheet makes its
    // pages anew.
    TakeChoices();
    if (CSetupSheet* sheet = Sheet())
        sheet->RebuildSetupPages();
    return 0;
}

bool CPreviousPage::OnSetActive()
{
    if (CSetupSheet* sheet = Sheet())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT, true);
    return CSetupPage::OnSetActive();
}
