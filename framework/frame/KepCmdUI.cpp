/*
 * Records the state that an update handler reports for one command. DoUpdate clears the enable
 * mark, runs the handler, and asks for a command handler only if the mark is still clear.
 */
#include "framework/frame/KepCmdUI.h"

#include "framework/frame/KepCmdTarget.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1007;
}  // namespace

void CKepCmdUI::Enable(bool on)
{
    CVrxTraceScope trace(kFileId, 1);
    enabled_ = on;
    // Set even when the value stays the same, since DoUpdate needs to know that Enable was called,
    // not what it changed.
    m_bEnableChanged = true;
}

void CKepCmdUI::SetCheck(int check)
{
    CVrxTraceScope trace(kFileId, 2);
    check_ = check;
}

void CKepCmdUI::SetRadio(bool on)
{
    CVrxTraceScope trace(kFileId, 3);
    radio_ = on;
}

void CKepCmdUI::SetText(const char* text)
{
    CVrxTraceScope trace(kFileId, 4);
    text_ = text != nullptr ? text : "";
}

bool CKepCmdUI::DoUpdate(CKepCmdTarget& target, bool disableIfNoHandler)
{
    CVrxTraceScope trace(kFileId, 5);
    m_bEnableChanged = false;
    const bool answered = target.OnUpdateCmdUI(*this);
    if (disableIfNoHandler && !m_bEnableChanged)
        Enable(target.HasCommandHandler(m_nID));
    return answered;
}
