#include "framework/frame/KepCmdUI.h"

#include "framework/frame/KepCmdTarget.h"

void CKepCmdUI::Enable(bool on)
{
    enabled_ = on;
    m_bEnableChanged = true;
}

void CKepCmdUI::SetCheck(int check)
{
    check_ = check;
}

void CKepCmdUI::SetRadio(bool on)
{
    radio_ = on;
}

void CKepCmdUI::SetText(const char* text)
{
    text_ = text != nullptr ? text : "";
}

bool CKepCmdUI::DoUpdate(CKepCmdTarget& target, bool disableIfNoHandler)
{
    m_bEnableChanged = false;
    const bool answered = target.OnUpdateCmdUI(*this);
    if (disableIfNoHandler && !m_bEnableChanged)
        Enable(target.HasCommandHandler(m_nID));
    return answered;
}
