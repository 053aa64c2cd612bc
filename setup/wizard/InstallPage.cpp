/*
 * Lets the user choose the installation folder and two shortcut options. The choices live in
 * members, so they can be set before the window exists. WriteControls copies them to the controls
 * when the page comes up, and ReadControls copies them back before Back or Next leaves it. Next
 * also validates the folder and stays on the page when a message number comes back.
 */
#include "setup/wizard/InstallPage.h"

#include "platform/core/Cp1252.h"
#include "setup/engine/SetupFolderCheck.h"
#include "platform/ui/VrxMessageBox.h"
#include "setup/wizard/SetupApp.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/SetupWindowText.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>

namespace {

QAbstractButton* Box(const CSetupPage* page, int id)
{
    return qobject_cast<QAbstractButton*>(page->GetDlgItem(id));
}

} // namespace

CInstallPage::CInstallPage(bool systemInstall, bool haveDesktop)
    : CSetupPage(24835), systemInstall_(systemInstall), haveDesktop_(haveDesktop)
{
    SetInstallFolder({});
}

void CInstallPage::SetInstallFolder(const std::string& chosen)
{
    // WriteControls below rewrites the check boxes too, so their present state is read first;
    // otherwise choosing a folder would undo what the user just ticked.
    if (HasWindow())
        ReadControls();
    folder_ = SetupFolderCheck::SetInstallFolder(chosen, SetupFolderCheck::ProgramFilesFolder(systemInstall_));
    if (HasWindow())
        WriteControls();
}

void CInstallPage::SetExistingFolder(const std::string& folder, bool lock)
{
    // A given folder skips the adding of names that SetInstallFolder does. The controls are not
    // touched here; OnSetActive shows the folder and the lock.
    if (folder.empty())
        SetInstallFolder({});
    else
        folder_ = folder;
    lock_ = lock;
}

bool CInstallPage::OnInitDialog()
{
    CSetupPage::OnInitDialog();
    SetItemFont(27650, false, true);
    return true;
}

void CInstallPage::ReadControls()
{
    // A path is the file system's bytes, not a text of the program's.
    if (const auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(27675)))
        folder_ = edit->text().trimmed().toStdString();
    if (const QAbstractButton* group = Box(this, 27676))
        programGroup_ = group->isChecked();
    // Without a desktop the box shows unchecked whatever desktopIcon_ holds, so reading it would
    // overwrite the stored choice with that forced state.
    if (const QAbstractButton* desktop = Box(this, 27677); desktop != nullptr && haveDesktop_)
        desktopIcon_ = desktop->isChecked();
}

void CInstallPage::WriteControls()
{
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(27675)))
        edit->setText(QString::fromStdString(folder_));
    if (QAbstractButton* group = Box(this, 27676))
        group->setChecked(programGroup_);
    if (QAbstractButton* desktop = Box(this, 27677)) {
        desktop->setChecked(DesktopIcon());
        desktop->setEnabled(haveDesktop_);
    }
}

bool CInstallPage::OnSetActive()
{
    if (QWidget* edit = GetDlgItem(27675))
        edit->setEnabled(!lock_);
    if (QWidget* browse = GetDlgItem(27651))
        browse->setEnabled(!lock_);
    WriteControls();
    if (CSetupSheet* sheet = Sheet())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT, true);
    return CSetupPage::OnSetActive();
}

bool CInstallPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    if (id == 27651 && code == BN_CLICKED) {
        Browse();
        return true;
    }
    return CSetupPage::OnCommand(id, code, lParam);
}

void CInstallPage::Browse()
{
    const std::string title = SetupGetWindowText(GetDlgItem(27652));
    const QString start = QString::fromStdString(SetupFolderCheck::ProgramFilesFolder(systemInstall_));
    const QString picked = QFileDialog::getExistingDirectory(this, QString::fromStdString(Cp1252ToUtf8(title)).trimmed(), start);
    // Cancelling gives an empty path, and the folder stays as it was.
    if (!picked.isEmpty())
        SetInstallFolder(picked.toStdString());
}

LRESULT CInstallPage::OnWizardBack()
{
    ReadControls();
    return 0;
}

LRESULT CInstallPage::OnWizardNext()
{
    ReadControls();
    // The folder is checked as typed, apart from trimmed ends; names are added only to a folder
    // that came through SetInstallFolder. The result 0 means no objection.
    if (const uint32_t message = SetupFolderCheck::ValidateInstallFolder(folder_)) {
        SetupApp().MessageBoxById(message, MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    return 0;
}
