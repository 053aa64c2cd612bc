/*
 * Offers the choice between applying and removing swing: OnInitDialog checks the button that
 * matches m_swing, and OnCommand keeps m_swing in step with the clicks.
 */
#include "music/songdialogs/RynAdjustSwingizePage.h"

#include "music/songdialogs/RynDialogItems.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2082;
}  // namespace

CRynAdjustSwingizePage::CRynAdjustSwingizePage()
    : CRynAdjustPage(kDialogId, 0)
{
}

bool CRynAdjustSwingizePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CRynAdjustPage::OnInitDialog();
    RynCheck(GetDlgItem(m_swing ? kApply : kRemove), true);
    return true;
}

bool CRynAdjustSwingizePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 2);
    if ((id == kApply || id == kRemove) && code == BN_CLICKED) {
        // Only the two buttons' ids get this far, so an id other than kApply means removal.
        m_swing = id == kApply;
        return true;
    }
    return CRynAdjustPage::OnCommand(id, code, lParam);
}
