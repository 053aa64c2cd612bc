#pragma once
#include "setup/wizard/SetupPage.h"

#include <string>

// The installation folder and the shortcut options. The folder is checked before the
// wizard moves on; nothing is written before the progress page.
class CInstallPage : public CSetupPage {
public:
    // A system install has no desktop shared by all users: no desktop shortcut then.
    CInstallPage(bool systemInstall, bool haveDesktop);
    bool OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;

    // The chosen folder (the programs folder when none), with the maker's and product's
    // names added as needed.
    void SetInstallFolder(const std::string& chosen);
    // An earlier installation's folder as it is (the default when empty); with lock the
    // folder cannot be changed.
    void SetExistingFolder(const std::string& folder, bool lock);
    const std::string& Folder() const { return folder_; }
    bool DesktopIcon() const { return desktopIcon_ && haveDesktop_; }
    bool ProgramGroup() const { return programGroup_; }
    bool Locked() const { return lock_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void ReadControls();
    void WriteControls();
    void Browse();

    bool systemInstall_;
    bool haveDesktop_;
    bool lock_ = false;
    bool desktopIcon_ = true;
    std::string folder_;
    bool programGroup_ = true;
};
