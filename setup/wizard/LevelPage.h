/*
 * Holds the chosen level as an index from 0 to 2, which LevelIndex returns as last stored by Back
 * or Next.
 */
#pragma once
#include "setup/wizard/SetupPage.h"

// The playing level: Beginner, Intermediate or Advanced.
class CLevelPage : public CSetupPage {
public:
    CLevelPage() : CSetupPage(24836) {}
    bool OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    int LevelIndex() const { return level_; }

protected:
    bool OnInitDialog() override;

private:
    void TakeLevel();
    int level_ = 1;
};
