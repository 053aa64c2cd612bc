/*
 * Lets the user pick one adjust operation from a row of radio buttons and tells the surrounding
 * sheet about each pick. A single index links everything: it selects the entry in kOperations and,
 * added to kFirstRadio, the control. SetTrack has to run before the dialog is initialised, because
 * OnInitDialog shows the index and note flag it sets.
 */
#include "music/songdialogs/RynAdjustEventsPage.h"

#include "music/basics/MusicValueTypes.h"
#include "music/basics/PartKindTraits.h"
#include "music/songdialogs/RynAdjustPage.h"
#include "music/songdialogs/RynDialogItems.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QWidget>

#include <climits>

namespace {
constexpr uint16_t kFileId = 2059;
}  // namespace

namespace {
// The order must match the radio buttons' consecutive control ids.
constexpr uint16_t kOperations[CRynAdjustEventsPage::kRadioCount] = { RYN_ADJUST_VELOCITIZE, RYN_ADJUST_QUANTIZE,
    RYN_ADJUST_HUMANIZE, RYN_ADJUST_NORMALIZE, RYN_ADJUST_SWINGIZE, RYN_ADJUST_SHIFT, RYN_ADJUST_STRETCH };

int IndexOf(uint16_t operation)
{
    CVrxTraceScope trace(kFileId, 1);
    for (int i = 0; i < CRynAdjustEventsPage::kRadioCount; ++i) {
        if (kOperations[i] == operation)
            return i;
    }
    // Never a valid index, so the range checks in the callers treat it as no choice.
    return INT_MIN;
}
} // namespace

CRynAdjustEventsPage::CRynAdjustEventsPage()
    : CKepPropertyPage(kDialogId, 0)
{
}

// The high byte of the track id gives the kind. Tracks without notes start on quantize, as
// velocitize is disabled for them.
void CRynAdjustEventsPage::SetTrack(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 2);
    m_trackId = trackId;
    m_hasNotes = KindHasNotes(GetKindTraits(trackId >> 8)) != 0;
    m_index = IndexOf(m_hasNotes ? RYN_ADJUST_VELOCITIZE : RYN_ADJUST_QUANTIZE);
}

// Returns 0 while no valid operation is chosen.
uint16_t CRynAdjustEventsPage::GetOperation() const
{
    CVrxTraceScope trace(kFileId, 3);
    return m_index >= 0 && m_index < kRadioCount ? kOperations[m_index] : 0;
}

bool CRynAdjustEventsPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 4);
    CKepPropertyPage::OnInitDialog();
    if (m_index >= 0 && m_index < kRadioCount)
        RynCheck(GetDlgItem(kFirstRadio + m_index), true);
    if (QWidget* velocitize = GetDlgItem(kFirstRadio))
        velocitize->setEnabled(m_hasNotes);
    // Sent at start-up too, so the sheet learns of the preset choice without a click.
    SendToSheet(kRynAdjustOperationPicked, 0);
    return true;
}

bool CRynAdjustEventsPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 5);
    if (id >= kFirstRadio && id < kFirstRadio + kRadioCount && code == BN_CLICKED) {
        // The index is taken from the buttons' checked state, not from the id that was clicked.
        for (int i = 0; i < kRadioCount; ++i) {
            if (RynIsChecked(GetDlgItem(kFirstRadio + i)))
                m_index = i;
        }
        SendToSheet(kRynAdjustOperationPicked, 0);
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}
