#pragma once
#include "setup/wizard/SetupPage.h"

#include <memory>

class CSetupRun;

// Runs the install, one step each time its 10 ms timer fires, with a progress bar and a
// status text. A cancel here is a request that the run asks about at its next step.
class CProgressPage : public CSetupPage {
public:
    CProgressPage();
    ~CProgressPage() override;
    bool OnQueryCancel() override;
    // Sets the bar's position and, for a string id other than 0, the status text.
    void SetProgress(int position, uint32_t stringId);
    CSetupRun* Run() const { return run_.get(); }

protected:
    bool OnInitDialog() override;
    void timerEvent(QTimerEvent* event) override;

private:
    void StartRun();
    std::unique_ptr<CSetupRun> run_;
    int timer_ = 0;
};
