/*
 * Starts Setup and owns its parts: the string table, the payload, the install engine and the
 * wizard sheet. InitInstance fixes the order: check the system, read the configuration, clean up
 * after an interrupted run, look for an earlier installation, then build and run the sheet. The
 * sheet's page list depends on the result of that search, so the search has to come before
 * CreateSheet. Pages and hooks reach the application object through SetupApp(), which is valid
 * only between its constructor and its destructor.
 */
#include "setup/wizard/SetupApp.h"

#include "common/VrxFormat.h"
#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxSystem.h"
#include "common/VrxUtility.h"
#include "platform/registry/RegKey.h"
#include "platform/shell/ShellFolders.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/VrxMessageBox.h"
#include "setup/engine/SetupFolderCheck.h"
#include "setup/engine/SetupJournal.h"
#include "setup/engine/SetupSystemVersion.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/SetupWindowText.h"

#include <QFile>
#include <QProcess>
#include <QString>

#include <fstream>

namespace {

CSetupApp* g_setupApp = nullptr;

// A free function, because the base class needs the name before installer_, which expands the
// later texts, has been constructed.
std::string AppName()
{
    return VrxExpandPlaceholders("#vrec# Setup", VrxGetProductCode(), CSetupInstaller::kSetupBuildWord);
}

} // namespace

CSetupApp& SetupApp()
{
    return *g_setupApp;
}

CSetupApp::CSetupApp()
    : CVrxApp(AppName()), shell_(SetupShellFolders::ForThisUser()), installer_(strings_, payload_, shell_)
{
    g_setupApp = this;
    CreateUiFonts({ "Tahoma", "MS Sans Serif", "Arial" });
}

CSetupApp::~CSetupApp()
{
    // The sheet goes while SetupApp() still answers and installer_ still exists.
    DeleteSheet();
    if (g_setupApp == this)
        g_setupApp = nullptr;
}

void CSetupApp::SetShellFolders(const SetupShellFolders& shell)
{
    shell_ = shell;
    installer_.SetShell(shell);
}

bool CSetupApp::LoadResources()
{
    KepForms::SetFolders({ ":/setup/dialogs" });
    QFile table(QStringLiteral(":/setup/strings/setup.txt"));
    // Each check runs only if the one before it succeeded; looking up form 24833 tells whether the
    // forms are there.
    return table.open(QIODevice::ReadOnly) && strings_.Parse(table.readAll().toStdString()) && KepForms::Exists(24833);
}

int CSetupApp::DoMessageBox(const std::string& prompt, uint32_t type, uint32_t promptId)
{
    // Placeholders are replaced here, so MessageBoxById can pass a string on just as it was
    // loaded.
    return CVrxApp::DoMessageBox(ExpandSetupText(prompt), type, promptId);
}

int CSetupApp::MessageBoxById(uint32_t stringId, uint32_t type)
{
    return DoMessageBox(strings_.Load(stringId), type, stringId);
}

std::string CSetupApp::ExpandSetupText(std::string_view text) const
{
    return installer_.ExpandSetupText(text);
}

std::string CSetupApp::LoadSetupText(uint32_t id) const
{
    return installer_.LoadSetupText(id);
}

void CSetupApp::ExpandSetupWindowText(QWidget* window) const
{
    if (window != nullptr)
        SetupSetWindowText(window, ExpandSetupText(SetupGetWindowText(window)));
}

bool CSetupApp::ConfirmSetupCancel()
{
    return MessageBoxById(26624, MB_YESNO | MB_ICONQUESTION) != IDNO;
}

void CSetupApp::ShowSetupError(int code)
{
    DoMessageBox(installer_.SetupErrorText(code), MB_OK | MB_ICONHAND);
}

bool CSetupApp::LoadSetupConfig()
{
    std::string file = payloadFile_;
    if (file.empty() && !ShellGetProgramPath(file))
        return false;
    return payload_.Open(file) && installer_.LoadSetupConfig();
}

bool CSetupApp::FindEarlierInstallation()
{
    installer_.SetInstalledBefore(false);
    std::string candidate;
    std::ifstream entry(shell_.applications + "/" + CSetupInstaller::kUninstallEntry);
    const std::string key = "X-Kestrova-AppFolder=";
    for (std::string line; std::getline(entry, line);) {
        // The last matching line wins. Without the file or the key, candidate stays empty and the
        // default folder is tried.
        if (line.compare(0, key.size(), key) == 0)
            candidate = line.substr(key.size());
    }
    if (candidate.empty())
        candidate = SetupFolderCheck::SetInstallFolder({}, SetupFolderCheck::ProgramFilesFolder(shell_.systemInstall));
    // The store file is derived from the candidate folder and has to be selected before
    // VrxReadAppFolder runs; VrxCheckPath sees the folder only if that read succeeded.
    RegSetStoreFile(RegRoot::LocalMachine, CSetupInstaller::MachineStoreOf(candidate));
    std::string folder;
    const bool found = VrxReadAppFolder(folder, VrxGetProductName(VrxGetProductCode(), false))
        && VrxCheckPath(folder, 1, 2) == 2;
    installer_.SetInstalledBefore(found);
    return found;
}

CSetupSheet* CSetupApp::CreateSheet()
{
    DeleteSheet();
    sheet_ = new CSetupSheet();
    sheet_->BuildSetupPages(installer_.InstalledBefore());
    SetMainWindow(sheet_);
    return sheet_;
}

void CSetupApp::DeleteSheet()
{
    if (sheet_ == nullptr)
        return;
    // Cleared first, so that the application does not keep a pointer to a deleted window.
    SetMainWindow(nullptr);
    delete sheet_;
    sheet_ = nullptr;
}

int CSetupApp::InitInstance()
{
    // A system Setup cannot name may not run the program well: the user decides.
    const int version = SetupSystemVersion::Code(releaseFiles_);
    // Only the answer No stops Setup here; a version at or above kSupported asks nothing.
    if (version < SetupSystemVersion::kSupported
        && MessageBoxById(version == SetupSystemVersion::kUnknown ? 26626 : 26661, MB_YESNO | MB_ICONEXCLAMATION) == IDNO)
        return 0;
    if (!LoadSetupConfig()) {
        ShowSetupError(21);
        return 0;
    }
    // What a Setup that was killed left behind goes before anything is looked at.
    CSetupJournal::RecoverInterrupted(shell_.journals, shell_.runTools);
    FindEarlierInstallation();
    CreateSheet();
    const int result = sheet_->DoModal();
    DeleteSheet();
    return result;
}

bool CSetupApp::RunInstalledProgram()
{
    // Started detached, so the program keeps running after Setup exits; true means only that it
    // was launched.
    return QProcess::startDetached(QString::fromStdString(installer_.ProgramPath()), {});
}
