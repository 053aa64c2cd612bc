#pragma once
#include "setup/wizard/SetupPage.h"

#include <string>

// The instrument the user plays most, from the instrument entries (strings 0 to N - 1:
// name | instrument | tuning). This release has none and does not show the page.
class CInstrumPage : public CSetupPage {
public:
    static constexpr int kEntryCount = 0;
    CInstrumPage() : CSetupPage(24837) {}
    bool OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    // Field 0, 1 or 2 of the chosen entry.
    std::string Field(int field) const;

protected:
    bool OnInitDialog() override;

private:
    void TakeSelection();
    int selected_ = 0;
};
