/*
 * Gathers a stretch ratio and the things it applies to, then copies them into the caller's choice.
 * The two ratio boxes are told apart by index, 0 for To and 1 for From, in the edits, the typed
 * flags and ReadRatio. The fields hold the state, and UpdateControls pushes it to the check boxes
 * and the limit list, enabling just what the present combination allows. SetHarmony belongs after
 * Init, since Init turns durations on again.
 */
#include "music/songdialogs/RynAdjustStretchPage.h"

#include "framework/controls/VrxEditCtrl.h"
#include "music/basics/MusicTime.h"
#include "music/songdialogs/RynDialogItems.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>
#include <QEvent>

namespace {
constexpr uint16_t kFileId = 2081;
}  // namespace

CRynAdjustStretchPage::CRynAdjustStretchPage()
    : CRynAdjustPage(kDialogId, 0)
{
}

// Equal sides make a ratio of 1, so the page has nothing to do until one is changed: from 480:480,
// a To of 240 halves the durations. The limit starts at none because locations start switched off.
void CRynAdjustStretchPage::Init(bool segmentUse, int32_t ticksPerQuarter)
{
    CVrxTraceScope trace(kFileId, 1);
    m_segmentUse = segmentUse;
    m_to = ticksPerQuarter;
    m_from = ticksPerQuarter;
    m_locations = false;
    m_durations = true;
    m_shiftTail = false;
    m_limit = RYN_LIMIT_NONE;
}

// Harmony switches durations off, and leaving it does not switch them on again. A limit mode is
// kept only while locations are scaled outside harmony; when that becomes so and the mode is none,
// the default is filled in.
void CRynAdjustStretchPage::SetHarmony(bool harmony)
{
    CVrxTraceScope trace(kFileId, 2);
    m_harmony = harmony;
    if (harmony)
        m_durations = false;
    if (!m_locations || harmony)
        m_limit = RYN_LIMIT_NONE;
    else if (m_limit == RYN_LIMIT_NONE)
        m_limit = RynDefaultLimitMode(m_segmentUse);
}

void CRynAdjustStretchPage::ReadInto(RynAdjustChoice& choice) const
{
    CVrxTraceScope trace(kFileId, 3);
    choice.fraction = GetRatio();
    choice.locations = GetApplyTo(true);
    choice.durations = GetApplyTo(false);
    choice.shiftTail = GetShiftTail();
    choice.limitMode = GetLimitMode();
}

int32_t CRynAdjustStretchPage::GetRatio() const
{
    CVrxTraceScope trace(kFileId, 10);
    // ReadRatio turns a typed 0 into 1, so typing cannot put a zero in the denominator.
    return MakeFraction(m_to, m_from);
}

bool CRynAdjustStretchPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 4);
    CRynAdjustPage::OnInitDialog();
    for (int i = 0; i < 2; ++i) {
        m_edits[i] = new CVrxEditCtrl(this);
        m_edits[i]->setMaxLength(3);
        m_edits[i]->setAlignment(Qt::AlignCenter);
        m_edits[i]->setFont(VrxGetAppFont(true, false));
        RynReplaceItem(m_edits[i], this, i == 0 ? kTo : kFrom);
        m_edits[i]->setText(QString::number(i == 0 ? m_to : m_from));
        m_edits[i]->installEventFilter(this);
        // The index is captured by value because the handler outlives the loop.
        connect(m_edits[i], &QLineEdit::textEdited, this, [this, i] { m_typed[i] = true; });
    }
    GetDlgItem(kColon)->setFont(VrxGetAppFont(true, true));
    RynFillLimitModes(GetDlgItem(kLimit), m_segmentUse);
    // UpdateControls leaves this box out: after this, m_locations changes only when the user
    // clicks the box itself.
    RynCheck(GetDlgItem(kLocations), m_locations);
    RynCheck(GetDlgItem(kDurations), m_durations);
    UpdateControls();
    return true;
}

bool CRynAdjustStretchPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 5);
    if (HasWindow())
        UpdateControls();
    return CRynAdjustPage::OnSetActive();
}

void CRynAdjustStretchPage::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 6);
    RynCheck(GetDlgItem(kShiftTail), m_shiftTail);
    // Moving the later events is offered only when locations are scaled, and not in the segment
    // use.
    GetDlgItem(kShiftTail)->setEnabled(m_locations && !m_segmentUse);
    RynCheck(GetDlgItem(kDurations), m_durations);
    GetDlgItem(kDurations)->setEnabled(!m_harmony);
    const bool limits = m_locations && !m_harmony;
    GetDlgItem(kLimitLabel)->setEnabled(limits);
    GetDlgItem(kLimit)->setEnabled(limits);
    RynSelectLimitMode(GetDlgItem(kLimit), m_limit);
    UpdateSheetOK();
}

void CRynAdjustStretchPage::ReadRatio(int index)
{
    CVrxTraceScope trace(kFileId, 7);
    if (!m_typed[index])
        return;
    // Cleared at once, so a second event that ends typing does nothing until the user types again.
    m_typed[index] = false;
    int32_t& value = index == 0 ? m_to : m_from;
    int32_t number = 0;
    // An unreadable entry keeps the previous value, which the next step writes back into the box.
    if (RynReadEditNumber(m_edits[index], number))
        value = number > 0 ? number : 1;
    m_edits[index]->setText(QString::number(value));
    UpdateControls();
}

bool CRynAdjustStretchPage::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 8);
    if (RynEndsTyping(event))
        for (int i = 0; i < 2; ++i)
            if (watched == m_edits[i])
                ReadRatio(i);
    return CRynAdjustPage::eventFilter(watched, event);
}

bool CRynAdjustStretchPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 9);
    if (id == kLocations && code == BN_CLICKED) {
        m_locations = RynIsChecked(GetDlgItem(kLocations));
        if (!m_locations || m_harmony)
            m_limit = RYN_LIMIT_NONE;
        else if (m_limit == RYN_LIMIT_NONE)
            m_limit = RynDefaultLimitMode(m_segmentUse);
        // Ticking locations also turns the tail shift on outside the segment use, and unticking
        // clears it, so that a disabled box is not left ticked.
        m_shiftTail = m_locations && !m_segmentUse;
        UpdateControls();
        return true;
    }
    if (id == kDurations && code == BN_CLICKED) {
        m_durations = RynIsChecked(GetDlgItem(kDurations));
        UpdateControls();
        return true;
    }
    if (id == kShiftTail && code == BN_CLICKED) {
        // IsNothingToDo does not depend on the tail, so no refresh follows, unlike a click on
        // durations.
        m_shiftTail = RynIsChecked(GetDlgItem(kShiftTail));
        return true;
    }
    if (id == kLimit && code == CBN_SELCHANGE) {
        m_limit = RynChosenLimitMode(GetDlgItem(kLimit));
        return true;
    }
    return CRynAdjustPage::OnCommand(id, code, lParam);
}
