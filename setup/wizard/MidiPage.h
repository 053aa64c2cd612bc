#pragma once
#include "setup/wizard/SetupPage.h"

#include <string>
#include <vector>

// The MIDI output and input the program starts with. The device lists are read once,
// when the page is made.
class CMidiPage : public CSetupPage {
public:
    CMidiPage();
    // Test hook: the devices as the system would list them.
    CMidiPage(std::vector<std::string> outputs, std::vector<std::string> inputs);
    bool OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    // The chosen output (true) or input; empty for none.
    const std::string& ChosenName(bool output) const { return output ? outputName_ : inputName_; }

protected:
    bool OnInitDialog() override;

private:
    void CollectMidiDevices(std::vector<std::string> outputs, std::vector<std::string> inputs);
    void TakeSelections();

    std::vector<std::string> inputNames_;
    std::vector<std::string> outputNames_;
    int inputSelection_ = -1;
    int outputSelection_ = -1;
    bool hasMapper_ = false; // this system has no MIDI mapper
    bool hasSynth_ = false;
    std::string inputName_;
    std::string outputName_;
};
