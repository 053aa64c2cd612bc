/*
 * Drives an installer through numbered steps, one piece of work a call, and reports through
 * optional hooks. RunInstallStep answers a pending cancel first, then lets RunStep do the work for
 * step_, and moves on only when the code returned is 0. The caller must stop at the first false:
 * step_ is not advanced at the end, so another call would run the last step again.
 */
#include "setup/engine/SetupRun.h"

#include "setup/engine/SetupInstaller.h"

CSetupRun::CSetupRun(CSetupInstaller& installer, Hooks hooks)
    : installer_(installer), hooks_(std::move(hooks)), totalSize_(installer.GetAppFileSize(installer.FileCount()))
{
}

void CSetupRun::Progress(int position, uint32_t stringId)
{
    if (hooks_.progress)
        hooks_.progress(position, stringId);
}

uint16_t CSetupRun::RunStep()
{
    switch (step_) {
    case 1:
        return installer_.CreateInstallFolders();
    case 2: {
        // The file's size is added before it is unpacked, so the bar already counts the file in
        // hand: 100 of 300 gives 16300 / 600, or 27.
        runningSize_ += installer_.GetAppFileSize(fileIndex_);
        // As MulDiv rounds: half away from zero.
        const int64_t position = totalSize_ > 0 ? (80 * runningSize_ * 2 + totalSize_) / (2 * totalSize_) : 80;
        Progress(static_cast<int>(position), 26639);
        return installer_.ExtractAppFile(fileIndex_);
    }
    case 3:
        Progress(85, 26640);
        return installer_.WriteInstallValues();
    case 4:
        Progress(95, 26641);
        return installer_.CreateShortcuts();
    case 5:
        Progress(98, 0);
        return installer_.RegisterFileTypes();
    case 6:
        return installer_.StampFileTimes();
    case 7:
        return installer_.RegisterUninstall();
    default:
        return 1;
    }
}

bool CSetupRun::RunInstallStep()
{
    if (cancelRequested_) {
        const bool stop = !hooks_.confirmCancel || hooks_.confirmCancel();
        // A declined cancel is forgotten, and the same call goes on with its step.
        cancelRequested_ = false;
        if (stop) {
            installer_.AbortInstall();
            if (hooks_.end)
                hooks_.end(false);
            return false;
        }
    }
    const uint16_t code = RunStep();
    if (code != 0) {
        if (hooks_.showError)
            hooks_.showError(code);
        installer_.AbortInstall();
        if (hooks_.end)
            hooks_.end(false);
        return false;
    }
    // Step 2 repeats until fileIndex_ has passed the last file.
    if (step_ == 2) {
        if (++fileIndex_ < installer_.FileCount())
            return true;
    }
    if (step_ == kLastStep) {
        installer_.FinishInstall();
        if (hooks_.end)
            hooks_.end(true);
        return false;
    }
    ++step_;
    return true;
}
