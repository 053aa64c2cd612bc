// The uninstaller, installed as bin/kestrova-uninstall: removes the installation it lies in
// by the record Setup left there. --quiet removes without asking.
#include "common/VrxProduct.h"
#include "common/VrxUtility.h"
#include "platform/shell/ShellFolders.h"
#include "platform/ui/VrxMessageBox.h"
#include "setup/engine/SetupInstaller.h"
#include "setup/engine/SetupShellFolders.h"
#include "setup/engine/SetupStringTable.h"
#include "setup/engine/SetupUninstaller.h"

#include <QApplication>
#include <QFile>

#include <cstring>

namespace {

std::string Text(const CSetupStringTable& strings, uint32_t id)
{
    return VrxExpandPlaceholders(strings.Load(id), VrxGetProductCode(), CSetupInstaller::kSetupBuildWord);
}

// Returns the button chosen; only the question before the removal uses it, the plain notices drop
// it.
int Ask(const CSetupStringTable& strings, uint32_t id, uint32_t style)
{
    VrxMessageBoxRequest request;
    request.text = Text(strings, id);
    request.style = style;
    request.caption = Text(strings, 26713);
    return VrxMessageBox(request);
}

} // namespace

int main(int argc, char** argv)
{
    // Only the first argument is looked at.
    const bool quiet = argc > 1 && std::strcmp(argv[1], "--quiet") == 0;
    // Has to happen before QApplication is constructed, since it picks its platform then. The
    // offscreen platform lets a quiet removal run without a display; a platform already set in the
    // environment is kept.
    if (quiet && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    CSetupStringTable strings;
    QFile table(QStringLiteral(":/setup/strings/setup.txt"));
    if (!table.open(QIODevice::ReadOnly) || !strings.Parse(table.readAll().toStdString()))
        return 2;
    // The installation is the folder above the one this program lies in.
    std::string program;
    ShellGetProgramPath(program);
    // Two steps up: /opt/app/bin/kestrova-uninstall gives /opt/app/bin, then /opt/app.
    const std::string folder = VrxPathFolder(VrxPathFolder(program));
    CSetupUninstaller uninstaller(folder, SetupShellFolders::ForThisUser().journals);
    // Exit code 1 means there is no record to remove by, with or without --quiet; 2 above means
    // the texts could not be read.
    if (!uninstaller.HasRecord()) {
        if (!quiet)
            Ask(strings, 26712, MB_OK | MB_ICONHAND);
        return 1;
    }
    // With --quiet the question is never shown. A declined question ends with 0, as a finished
    // removal does.
    if (!quiet && Ask(strings, 26710, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    uninstaller.Uninstall();
    if (!quiet)
        Ask(strings, 26711, MB_OK | MB_ICONASTERISK);
    return 0;
}
