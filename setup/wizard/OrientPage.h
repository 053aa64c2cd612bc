#pragma once
#include "setup/wizard/SetupPage.h"

// The fretboard orientation: where the instrument's head and its bass string are shown.
class COrientPage : public CSetupPage {
public:
    COrientPage() : CSetupPage(24841) {}
    bool OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    int BassIndex() const { return bass_; } // 0 top, 1 bottom
    int HeadIndex() const { return head_; } // 0 left, 1 right

protected:
    bool OnInitDialog() override;

private:
    void TakeChoices();
    int bass_ = 1;
    int head_ = 0;
};
