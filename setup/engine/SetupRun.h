#pragma once
#include <cstdint>
#include <functional>

class CSetupInstaller;

// The install run, one step a call, as the progress page drives it from its timer: the
// folders, each carried file in turn, the install values, the shortcuts, the file types,
// the file times and the uninstall entry. An error or a confirmed cancel ends the run and
// undoes it (unless an earlier installation was found).
class CSetupRun {
public:
    struct Hooks {
        std::function<void(int position, uint32_t stringId)> progress; // string id 0: text unchanged
        std::function<bool()> confirmCancel; // true: the user wants to stop
        std::function<void(int code)> showError;
        std::function<void(bool finished)> end; // finished, or failed or cancelled
    };

    static constexpr int kLastStep = 7;

    CSetupRun(CSetupInstaller& installer, Hooks hooks);
    // A cancel asked for during the run; the run asks the user at its next step.
    void RequestCancel() { cancelRequested_ = true; }
    bool CancelRequested() const { return cancelRequested_; }
    // True while more steps remain.
    bool RunInstallStep();
    int Step() const { return step_; }
    int FileIndex() const { return fileIndex_; }
    // Test hook: the step number to run next.
    void SetStep(int step) { step_ = step; }

private:
    void Progress(int position, uint32_t stringId);
    uint16_t RunStep();

    CSetupInstaller& installer_;
    Hooks hooks_;
    bool cancelRequested_ = false;
    int step_ = 1;
    int fileIndex_ = 0;
    int64_t totalSize_ = 0;
    int64_t runningSize_ = 0;
};
