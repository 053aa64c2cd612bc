#pragma once
#include "platform/ui/VrxApp.h"
#include "setup/engine/SetupInstaller.h"
#include "setup/engine/SetupPayload.h"
#include "setup/engine/SetupShellFolders.h"
#include "setup/engine/SetupStringTable.h"
#include "setup/engine/SetupSystemVersion.h"

#include <memory>
#include <string>
#include <vector>

class CSetupSheet;

// Setup's application object: its texts and message boxes, the carried files and the
// install engine, and the wizard it shows until the user finishes or cancels.
class CSetupApp : public CVrxApp {
public:
    CSetupApp();
    ~CSetupApp() override;

    // Setup's own strings and forms; false when they are missing from the program.
    bool LoadResources();
    // Start-up: the table of carried files, an earlier installation, then the wizard.
    // Answers the wizard's result, or 0 when Setup ended before it.
    int InitInstance();

    int DoMessageBox(const std::string& prompt, uint32_t type, uint32_t promptId = 0) override;
    int MessageBoxById(uint32_t stringId, uint32_t type);
    std::string ExpandSetupText(std::string_view text) const;
    std::string LoadSetupText(uint32_t id) const;
    // Replaces the placeholders in a control's own text.
    void ExpandSetupWindowText(QWidget* window) const;
    // Asks whether to quit; true unless the user answers No.
    bool ConfirmSetupCancel();
    void ShowSetupError(int code);
    bool LoadSetupConfig();
    int64_t GetAppFileSize(int index) const { return installer_.GetAppFileSize(index); }
    bool RunInstalledProgram();

    // Finds an earlier installation: the one the menu's uninstall entry names, else the
    // default folder. True when its values name an existing folder.
    bool FindEarlierInstallation();
    bool InstalledBefore() const { return installer_.InstalledBefore(); }

    CSetupInstaller& Installer() { return installer_; }
    const CSetupStringTable& Strings() const { return strings_; }
    CSetupSheet* Sheet() const { return sheet_; }
    const SetupShellFolders& Shell() const { return shell_; }
    // The file holding the payload: this program itself unless set (tests).
    void SetPayloadFile(const std::string& file) { payloadFile_ = file; }
    // The files that describe the system's release (tests).
    void SetReleaseFiles(std::vector<std::string> files) { releaseFiles_ = std::move(files); }
    void SetShellFolders(const SetupShellFolders& shell);
    // Builds the wizard with its pages (tests run it without the modal loop).
    CSetupSheet* CreateSheet();
    void DeleteSheet();

private:
    CSetupStringTable strings_;
    CSetupPayload payload_;
    SetupShellFolders shell_;
    CSetupInstaller installer_;
    std::string payloadFile_;
    std::vector<std::string> releaseFiles_ = SetupSystemVersion::ReleaseFiles();
    CSetupSheet* sheet_ = nullptr;
};

// The one application object.
CSetupApp& SetupApp();
