/*
 * Lets the user choose a first and a last bar and shows how many bars the deletion covers. Setup
 * puts the span in order before the dialog opens, and OnInitDialog copies it into two lists whose
 * row numbers are the bar numbers. A change in one list runs through the bar span rules, which may
 * move the other end; Corrected then shows the moved end and marks it pending. While that mark
 * stands, OnOK does not close the dialog, and the timer removes it.
 */
#include "music/songdialogs/RynDeleteBarsDlg.h"

#include "common/VrxTrace.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/songdialogs/RynBarComboBox.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songedits/BarSpanRules.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QLabel>

namespace {
constexpr uint16_t kFileId = 2108;
constexpr uint16_t kCheckBarOutside = 113;
}  // namespace

CRynDeleteBarsDlg::CRynDeleteBarsDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

void CRynDeleteBarsDlg::Setup(int32_t barCount, int32_t pickupBars, int32_t firstBar, int32_t lastBar)
{
    CVrxTraceScope trace(kFileId, 1);
    m_barCount = barCount;
    m_pickupBars = pickupBars;
    // The caller hands bars of the section; any other bar is a fault of the caller, after
    // which bars outside the section stand for its ends.
    if (firstBar < 0 || firstBar >= barCount || lastBar < 0 || lastBar >= barCount)
        AssertFail(kCheckBarOutside);
    // For an empty section the inner max keeps the upper limit at 0, as std::clamp needs limits in
    // order. With 8 bars, a first bar of 12 becomes 7.
    m_first = std::clamp(firstBar, 0, std::max(barCount - 1, 0));
    // The last bar is adjusted against the first one already clamped, so m_first has to be set
    // before this.
    m_last = RynDeleteLastBar(barCount, pickupBars, m_first, std::clamp(lastBar, 0, std::max(barCount - 1, 0)));
    m_except = false;
}

bool CRynDeleteBarsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDialog::OnInitDialog();
    for (const int id : { kBarLabel, kCountLabel })
        RynExpandItemText(this, id);
    RynExpandWindowTitle(this);
    const QFont large = VrxGetAppFont(true, false);
    m_fromList = new CRynBarComboBox(this);
    m_toList = new CRynBarComboBox(this);
    m_fromList->CreateFromItem(kFrom, this, large);
    m_toList->CreateFromItem(kTo, this, large);
    for (CRynBarComboBox* list : { m_fromList, m_toList }) {
        // The rows must exist before a row can be selected, and the selection is made with signals
        // blocked so that filling in the span does not count as a user's change.
        list->SetBars(m_barCount, m_pickupBars);
        const QSignalBlocker block(list);
        list->setCurrentIndex(list == m_fromList ? m_first : m_last);
    }
    CheckDlgButton(kExcept, m_except);
    ShowCount();
    return true;
}

void CRynDeleteBarsDlg::ShowCount()
{
    CVrxTraceScope trace(kFileId, 3);
    const std::string count = std::to_string(RynDeleteCount(m_barCount, m_first, m_last, m_except));
    // The text is written only when the number differs, which spares the item needless updates.
    if (GetDlgItemText(kCount) != count)
        SetDlgItemText(kCount, count);
}

void CRynDeleteBarsDlg::Corrected(CRynBarComboBox* list, int32_t bar)
{
    CVrxTraceScope trace(kFileId, 4);
    {
        // Blocked so that moving this list does not come back as a selection change and start
        // correcting the end the user has just set.
        const QSignalBlocker block(list);
        list->setCurrentIndex(bar);
    }
    // Set before the timer starts; OnTimer clears it after kCorrectionMs.
    m_pending = list;
    list->setFocus();
    SetTimer(1, kCorrectionMs);
}

bool CRynDeleteBarsDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 5);
    // The end the user changed is kept and the other one gives way. An index of -1 means no row is
    // selected and must not reach m_first as a bar number.
    if (id == kFrom && code == CBN_SELCHANGE && m_fromList->currentIndex() >= 0) {
        m_first = m_fromList->currentIndex();
        const int32_t last = RynDeleteLastBar(m_barCount, m_pickupBars, m_first, m_last);
        if (last != m_last) {
            m_last = last;
            Corrected(m_toList, last);
        }
        ShowCount();
        return true;
    }
    if (id == kTo && code == CBN_SELCHANGE && m_toList->currentIndex() >= 0) {
        m_last = m_toList->currentIndex();
        // The mirror case: the last bar stands and the first one moves.
        const int32_t first = RynDeleteFirstBar(m_barCount, m_pickupBars, m_first, m_last);
        if (first != m_first) {
            m_first = first;
            Corrected(m_fromList, first);
        }
        ShowCount();
        return true;
    }
    if (id == kExcept && code == BN_CLICKED) {
        m_except = IsDlgButtonChecked(kExcept);
        ShowCount();
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynDeleteBarsDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 6);
    m_fromList->ConfirmTyped();
    m_toList->ConfirmTyped();
    // Checked after both lists have confirmed their typed text, so a correction that this sets off
    // holds the dialog open too and the user sees the changed bar first.
    if (m_pending != nullptr)
        return;
    EndDialog(IDOK);
}

void CRynDeleteBarsDlg::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 7);
    if (id != 1)
        return CKepDialog::OnTimer(id);
    // Stopping the timer makes it a single delay; OK works again from here on.
    KillTimer(1);
    m_pending = nullptr;
}

void CRynDeleteBarsDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 8);
    CKepDialog::paintEvent(event);
    // The count reads like a read-only edit box.
    QWidget* count = GetDlgItem(kCount);
    if (count == nullptr)
        return;
    const QRect shown = count->geometry();
    KepPainterDC dc(*static_cast<QPaintDevice*>(this));
    // QRect's right() and bottom() are the last pixels inside, so each gets 1 added: a box at 10
    // that is 30 wide has right() 39 and an edge at 40.
    CKepThemeXP().DrawPanelFrames(dc, 0, this, { KepRect { shown.left(), shown.top(), shown.right() + 1, shown.bottom() + 1 } },
        1, 1);
}
