#include "music/songdialogs/RynAdjustSwingizePage.h"

#include "music/songdialogs/RynDialogItems.h"
#include "platform/ui/UiDefs.h"

CRynAdjustSwingizePage::CRynAdjustSwingizePage()
    : CRynAdjustPage(kDialogId, 0)
{
}

bool CRynAdjustSwingizePage::OnInitDialog()
{
    CRynAdjustPage::OnInitDialog();
    RynCheck(GetDlgItem(m_swing ? kApply : kRemove), true);
    return true;
}

bool CRynAdjustSwingizePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    if ((id == kApply || id == kRemove) && code == BN_CLICKED) {
        m_swing = id == kApply;
        return true;
    }
    return CRynAdjustPage::OnCommand(id, code, lParam);
}
