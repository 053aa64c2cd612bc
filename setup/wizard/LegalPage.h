#pragma once
#include "setup/wizard/SetupPage.h"

class CVrxTextCtrl;

// The licence agreement: the text, a Copy button and the check box that accepts it.
class CLegalPage : public CSetupPage {
public:
    CLegalPage() : CSetupPage(24840) {}
    bool OnSetActive() override;
    LRESULT OnWizardNext() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void CopyText();
    CVrxTextCtrl* textCtrl_ = nullptr; // owned by its edit control
};
