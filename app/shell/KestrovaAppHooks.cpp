// The product's answers to the framework's hooks: idle passes, the dynamic View menu items
// and the scopes of a configuration reset.
#include "app/shell/KestrovaApp.h"
#include "app/shell/KestrovaView.h"
#include "music/views/KepTutorialsZone.h"

#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepView.h"
#include "framework/devices/KepInstanceGateway.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepMenuUtility.h"
#include "common/VrxTraceScope.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {
constexpr uint16_t kFileId = 9223;
}  // namespace

namespace {
constexpr int kViewPlaceholder = 60144;
constexpr uint16_t kTutorialsZone = 101;
constexpr int kMsgTutorialsBlocked = 6301;
} // namespace

bool CKestrovaApp::OnIdle(int count)
{
    CVrxTraceScope trace(kFileId, 33);
    // The song playing in this window, not a sound an editor auditions on its own.
    CKepFrame* shown = GetFrame();
    auto* songView = shown != nullptr ? dynamic_cast<CKestrovaView*>(shown->GetView()) : nullptr;
    const bool playing = songView != nullptr && songView->IsPlaying();
    if (!playing)
        playbackSeen_ = false;
    // Playback was already running on the previous pass: only the main window's own state
    // and the location display.
    if (playbackSeen_) {
        KepSendMessage(shown, kKepWmIdleUpdateCmdUI, 1, 0);
        songView->RefreshLocationText();
        return false;
    }
    playbackSeen_ = playing;
    return CRynApp::OnIdle(count);
}

void CKestrovaApp::BuildDynamicMenu(QMenu* menu, int position)
{
    CVrxTraceScope trace(kFileId, 34);
    if (menu == nullptr || position < 0 || position >= menu->actions().size()
        || KepMenuCommandId(menu->actions().at(position)) != kViewPlaceholder) {
        CRynApp::BuildDynamicMenu(menu, position);
        return;
    }
    QAction* placeholder = menu->actions().at(position);
    menu->removeAction(placeholder);
    placeholder->deleteLater();
    // Inserted by position in the zone table's order.
    QAction* before = position < menu->actions().size() ? menu->actions().at(position) : nullptr;
    for (int row = 0; row < GetZoneCount(); ++row) {
        QAction* item = KepAppendMenuCommand(menu, GetZoneCommandAt(row), GetZoneName(row));
        if (before != nullptr) {
            menu->removeAction(item);
            menu->insertAction(before, item);
        }
    }
}

bool CKestrovaApp::ShowHelpTopicRequest(uint32_t topic)
{
    CVrxTraceScope trace(kFileId, 35);
    if (CRynApp::ShowHelpTopicRequest(topic))
        return true;
    CKepFrame* frame = GetFrame();
    CKepView* view = frame != nullptr ? frame->GetView() : nullptr;
    if (view == nullptr)
        return true;
    if (QApplication::activeModalWidget() != nullptr || !frame->isEnabled() || IsPreviewActive()) {
        ShowMessage(kMsgTutorialsBlocked, {}, kKepMbOk | kKepMbIconExclamation);
        return true;
    }
    if (view->GetCurrentZone() != kTutorialsZone)
        PostAppCommand(GetZoneCommand(kTutorialsZone), false);
    if (auto* product = dynamic_cast<CKestrovaView*>(view); product != nullptr && product->GetTutorialsZone() != nullptr)
        product->GetTutorialsZone()->ShowTopic(static_cast<int32_t>(topic));
    return true;
}

std::vector<uint32_t> CKestrovaApp::GetResetScopes() const
{
    CVrxTraceScope trace(kFileId, 36);
    return {kKepScopeWorkspaceGroups, kKepScopeReportGroups, kKepScopeOtherGroups, kKepScopeLayoutGroups, kKepScopeMusic};
}
