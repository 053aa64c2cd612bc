/*
 * Drives the install from the event loop: StartRun hands the wizard's answers to the installer,
 * builds a CSetupRun with hooks back into the wizard, and arms the timer. The run reports through
 * those hooks, which move the bar, ask about a cancel, show errors, and at the end turn to the
 * next page or close the sheet.
 */
#include "setup/wizard/ProgressPage.h"

#include "setup/engine/SetupRun.h"
#include "setup/wizard/FinishPage.h"
#include "setup/wizard/SetupApp.h"
#include "setup/wizard/SetupSheet.h"

#include <QProgressBar>
#include <QTimerEvent>

CProgressPage::CProgressPage() : CSetupPage(24838) {}

// Defined here, where CSetupRun is a complete type, as the deleter of run_ needs.
CProgressPage::~CProgressPage() = default;

bool CProgressPage::OnInitDialog()
{
    CSetupPage::OnInitDialog();
    SetItemFont(27713, false, true);
    ExpandItem(27713);
    if (CSetupSheet* sheet = Sheet()) {
        sheet->SetWizardButtons(0, true);
        // Hidden after SetWizardButtons, not before, because that call makes Back visible again.
        for (const uint32_t button : { PSWIZB_BACK, PSWIZB_NEXT, PSWIZB_FINISH })
            sheet->ShowWizardButton(button, false);
    }
    if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(27711))) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    SetItemText(27712, {});
    StartRun();
    return true;
}

void CProgressPage::StartRun()
{
    CSetupApp& app = SetupApp();
    if (CSetupSheet* sheet = Sheet())
        app.Installer().SetChoices(sheet->Choices());
    CSetupRun::Hooks hooks;
    hooks.progress = [this](int position, uint32_t stringId) { SetProgress(position, stringId); };
    hooks.confirmCancel = [] { return SetupApp().ConfirmSetupCancel(); };
    hooks.showError = [](int code) { SetupApp().ShowSetupError(code); };
    hooks.end = [this](bool finished) {
        CSetupSheet* sheet = Sheet();
        if (sheet == nullptr)
            return;
        if (finished)
            sheet->SetActivePage(sheet->GetPageIndex(this) + 1);
        else
            sheet->EndDialog(IDCANCEL);
    };
    run_ = std::make_unique<CSetupRun>(app.Installer(), hooks);
    timer_ = startTimer(10);
}

void CProgressPage::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_)
        return CSetupPage::timerEvent(event);
    // The timer stops before the step and is armed again after it, so a step that opens a message
    // box cannot be entered a second time from that box's event loop.
    killTimer(timer_);
    timer_ = 0;
    if (run_ && run_->RunInstallStep())
        timer_ = startTimer(10);
}

bool CProgressPage::OnQueryCancel()
{
    if (run_ && !run_->CancelRequested())
        run_->RequestCancel();
    // The sheet stays open for now; the end hook closes it when the run ends unfinished.
    return false;
}

void CProgressPage::SetProgress(int position, uint32_t stringId)
{
    if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(27711)))
        bar->setValue(position);
    if (stringId != 0) {
        SetItemText(27712, SetupApp().Strings().Load(stringId));
        // A large file keeps the next paint waiting: the text shows before the step runs.
        if (QWidget* status = GetDlgItem(27712))
            status->repaint();
    }
}
