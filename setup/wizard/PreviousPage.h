/*
 * Holds the earlier installation's folder and two yes-or-no answers for the rest of the wizard to
 * read. Until the user chooses otherwise, the workspace is kept and the samples are not.
 */
#pragma once
#include "setup/wizard/SetupPage.h"

#include <string>

// An earlier installation was found: what of it to keep.
class CPreviousPage : public CSetupPage {
public:
    CPreviousPage();
    bool OnSetActive() override;
    LRESULT OnWizardNext() override;
    const std::string& Folder() const { return folder_; }
    bool PreserveWorkspace() const { return preserveWorkspace_; }
    bool PreserveSamples() const { return preserveSamples_; }

protected:
    bool OnInitDialog() override;

private:
    void TakeChoices();
    std::string folder_;
    bool preserveWorkspace_ = true;
    bool preserveSamples_ = false;
};
