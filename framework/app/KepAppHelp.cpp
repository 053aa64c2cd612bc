#include "framework/app/KepApp.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepHelpKeyFilter.h"
#include "framework/app/KepView.h"
#include "framework/app/KepVrmSink.h"
#include "framework/help/KepHelpManager.h"
#include "framework/help/KepHelpViewer.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepPreviewName.h"
#include "platform/ui/UiDefs.h"
#include "platform/vrmulti/VrmMessages.h"

#include <QApplication>

namespace {
constexpr uint16_t kFileId = 9265;
} // namespace

void CKepApp::SetHelpManager(std::unique_ptr<CKepHelpManager> help)
{
    CVrxTraceScope trace(kFileId, 1);
    helpViewer_.reset();
    helpManager_ = std::move(help);
    KepWindowServices& services = KepGetWindowServices();
    if (!helpManager_) {
        services.getHelpTopic = nullptr;
        services.showHelpTopic = nullptr;
        return;
    }
    helpViewer_ = std::make_unique<CKepHelpViewer>([this]() -> QWidget* { return GetFrame(); });
    helpViewer_->Install();
    // A request link of a help page reaches the main window as the help window's request.
    helpViewer_->SetRequestHandler([this](uint32_t request) {
        if (sink_)
            sink_->Post(VrmMessage{GetMainWindowHandle(), VRM_HELP_REQUEST, request, 0, {}});
    });
    helpManager_->SetSoundFixer([this] { ShowSoundFixer(); });
    services.getHelpTopic = [this](uint32_t dialogId, uint16_t helpId) {
        return helpManager_ ? helpManager_->GetDialogTopic(dialogId, helpId) : 0;
    };
    services.showHelpTopic = [this](uint32_t topic) { WinHelp(topic, kKepHelpRequestContext); };
}

void CKepApp::WinHelp(uint64_t data, uint32_t command)
{
    CVrxTraceScope trace(kFileId, 53);
    if (helpManager_)
        helpManager_->ShowTopic(command, data);
}

void CKepApp::InstallHelpKey()
{
    CVrxTraceScope trace(kFileId, 54);
    if (!frame_)
        return;
    // F1 asks for help in every window of the program, modal dialogs included.
    CKepFrame* frame = frame_.get();
    new CKepHelpKeyFilter(frame, [frame] { frame->OnCmdMsg(ID_HELP); });
}

bool CKepApp::OnHelp()
{
    CVrxTraceScope trace(kFileId, 2);
    QWidget* main = frame_.get();
    if (!helpManager_ || main == nullptr)
        return false;
    // The active dialogs and their owners first.
    bool popupMet = false;
    for (QWidget* window = GetActivePopup(); window != nullptr && window != main; window = window->parentWidget()) {
        // The print preview stands for the main window's preview pane, not a dialog.
        popupMet = popupMet || (window->isWindow() && window->objectName() != QLatin1String(kKepPrintPreviewName));
        if (KepSendMessage(window, WM_COMMANDHELP) != 0)
            return true;
    }
    // Then the window with the focus and its parents; without a focus the main window has it.
    QWidget* focus = QApplication::focusWidget();
    for (; focus != nullptr && focus != main; focus = focus->parentWidget()) {
        if (KepSendMessage(focus, WM_COMMANDHELP) != 0)
            return true;
    }
    if (QApplication::focusWidget() != nullptr && focus != main)
        return true;
    // A dialog that has no help of its own, or a menu being chosen from, shows no zone topic.
    if (popupMet || QApplication::activePopupWidget() != nullptr)
        return true;
    uint16_t zone = 0;
    if (!IsPreviewActive())
        GetActiveZone(zone);
    if (const uint32_t topic = helpManager_->GetZoneTopic(zone); topic != 0)
        WinHelp(topic, kKepHelpRequestContext);
    return true;
}
