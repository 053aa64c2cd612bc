#pragma once
#include "setup/wizard/SetupPage.h"

// The end: Setup is complete, and the program can be started at once.
class CFinishPage : public CSetupPage {
public:
    CFinishPage() : CSetupPage(24839) {}
    bool OnWizardFinish() override;
    bool RunChecked() const;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
};
