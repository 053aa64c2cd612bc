/*
 * Lets the user choose where bars are inserted, how many and in which time signature. Setup must
 * run before the dialog is shown, since OnInitDialog fills the controls from the fields it sets.
 * After that the controls write their choices to those fields, ShowValues copies the fields back
 * to the controls, and GetInsertion hands them out. A typed count is taken over only when its box
 * loses the focus or OK is pressed.
 */
#include "music/songdialogs/RynInsertBarsDlg.h"

#include "framework/controls/KepComboBox.h"
#include "framework/controls/VrxEditCtrl.h"
#include "music/basics/MusicTime.h"
#include "music/songdialogs/RynBarComboBox.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/songedits/BarSpanRules.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>
#include <QEvent>
#include <QRadioButton>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2129;
}  // namespace

namespace {
constexpr int kMsgSongFull = 10335;
// Used only as the number in the message; the limit applied comes from RynMaxInsertCount.
constexpr int kMaxMainBars = 999;
constexpr uint16_t kTimeSigElement = 217;
} // namespace

CRynInsertBarsDlg::CRynInsertBarsDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

bool CRynInsertBarsDlg::Setup(int32_t barCount, int32_t pickupBars, int32_t firstBar, int32_t lastBar, uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 1);
    m_barCount = barCount;
    m_pickupBars = pickupBars;
    m_locationBar = firstBar;
    m_defaultLocation = firstBar;
    m_timeSig = timeSig;
    m_maxCount = RynMaxInsertCount(barCount, pickupBars);
    // Proposes as many bars as the given span holds: bars 4 to 7 give 4, or 2 if only 2 more fit.
    // The inner limits keep the count at 1 or more, even for a reversed span or a full section.
    m_count = std::min(std::max(lastBar - firstBar + 1, 1), std::max(m_maxCount, 1));
    if (m_maxCount < 1) {
        RynAsk(kMsgSongFull, { std::to_string(kMaxMainBars) }, kKepMbOk | kKepMbIconInformation);
        return false;
    }
    return true;
}

void CRynInsertBarsDlg::GetInsertion(int32_t& location, int32_t& count, uint16_t& timeSig) const
{
    CVrxTraceScope trace(kFileId, 2);
    location = m_locationBar;
    count = m_count;
    timeSig = m_timeSig;
}

bool CRynInsertBarsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    CKepDialog::OnInitDialog();
    const QFont large = VrxGetAppFont(true, false);
    m_location = new CRynBarComboBox(this);
    m_location->CreateFromItem(kLocation, this, large);
    m_location->SetBars(m_barCount, m_pickupBars);
    m_countEdit = new CVrxEditCtrl(this);
    m_countEdit->SetFilter(false, true, "", "");
    m_countEdit->setFont(large);
    RynReplaceItem(m_countEdit, this, kCount);
    m_countEdit->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText, so ShowValues can rewrite the
    // box without marking it as typed.
    connect(m_countEdit, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    for (const int id : { kAtBar, kCountLabel })
        RynExpandItemText(this, id);
    RynExpandWindowTitle(this);
    // Time signatures show in the colour the song shows them in.
    QComboBox* meters
        = RynOwnComboBox(this, kTimeSig, rynpart::DisplayColor(kTimeSigElement, KepGetSysColor(COLOR_WINDOWTEXT)));
    meters->setFont(VrxGetAppFont(true, true));
    // A zero time signature ends the list. Each value is stored as item data, by which ShowValues
    // finds the row and OnCommand reads the choice back.
    for (int32_t i = 0; GetTimeSigAt(i) != 0; ++i)
        meters->addItem(RynQText(" " + FormatTimeSig(GetTimeSigAt(i))), GetTimeSigAt(i));
    ShowValues();
    return true;
}

void CRynInsertBarsDlg::ShowValues()
{
    CVrxTraceScope trace(kFileId, 4);
    // Bars count from 0, so with 16 bars the last is 15 and a location of 16 means the end.
    const bool atEnd = m_locationBar == m_barCount;
    CheckDlgButton(kAtEnd, atEnd);
    CheckDlgButton(kAtBar, !atEnd);
    m_location->setEnabled(!atEnd);
    {
        // Keeps the list from signalling a selection change that the user did not make.
        const QSignalBlocker block(m_location);
        m_location->setCurrentIndex(atEnd ? -1 : m_locationBar);
        if (atEnd)
            m_location->GetEdit()->clear();
    }
    const QString count = QString::number(m_count);
    // setText moves the cursor and drops the undo history, so text that is already right is left
    // alone.
    if (m_countEdit->text() != count)
        m_countEdit->setText(count);
    auto* meters = qobject_cast<QComboBox*>(GetDlgItem(kTimeSig));
    // A meter the list does not hold selects no row (a filled list would show its first).
    meters->setCurrentIndex(meters->findData(m_timeSig));
}

// Clearing m_typed first makes a second call without new typing do nothing, so leaving the box and
// then pressing OK reads an entry once. A corrected entry sets m_pending until the timer fires.
void CRynInsertBarsDlg::ReadCount()
{
    CVrxTraceScope trace(kFileId, 5);
    if (!m_typed)
        return;
    m_typed = false;
    const RynCountEntry entry = RynReadCount(RynCpText(m_countEdit->text()), m_count, 1, m_maxCount);
    m_count = entry.count;
    ShowValues();
    if (entry.corrected) {
        m_pending = true;
        SetTimer(1, kCorrectionMs);
    }
}

bool CRynInsertBarsDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 6);
    // Going to the end overwrites the chosen bar, and coming back restores the first bar given to
    // Setup. With 16 bars and a first bar of 4, choosing 9, then the end, then a bar again gives
    // 9, 16, 4.
    if ((id == kAtBar || id == kAtEnd) && code == BN_CLICKED) {
        const bool atBar = IsDlgButtonChecked(kAtBar);
        if (!atBar && m_locationBar < m_barCount)
            m_locationBar = m_barCount;
        else if (atBar && m_locationBar == m_barCount)
            m_locationBar = m_defaultLocation;
        ShowValues();
        return true;
    }
    // The row index is the bar number itself; with no row selected the earlier location stands.
    if (id == kLocation && code == CBN_SELCHANGE) {
        if (m_location->currentIndex() >= 0)
            m_locationBar = m_location->currentIndex();
        return true;
    }
    if (id == kTimeSig && code == CBN_SELCHANGE) {
        const auto* meters = qobject_cast<QComboBox*>(GetDlgItem(kTimeSig));
        m_timeSig = uint16_t(meters->currentData().toUInt());
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

// The event still goes on to the base class, so the box handles its loss of focus as usual.
bool CRynInsertBarsDlg::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 7);
    if (watched == m_countEdit && event->type() == QEvent::FocusOut)
        ReadCount();
    return CKepDialog::eventFilter(watched, event);
}

void CRynInsertBarsDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 8);
    // What is still being typed counts first, as leaving the box would make it count.
    ReadCount();
    // At the end the list is disabled and blank, so it has no typed bar to confirm.
    if (m_location->isEnabled())
        m_location->ConfirmTyped();
    // The correction may also stem from the box losing focus just before OK, so m_pending is
    // tested rather than the result of ReadCount. The dialog stays open with the corrected count,
    // and OK must be pressed again.
    if (m_pending)
        return;
    EndDialog(IDOK);
}

void CRynInsertBarsDlg::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 9);
    if (id != 1)
        return CKepDialog::OnTimer(id);
    // The timer would repeat, so its first tick stops it and lets OK through again.
    KillTimer(1);
    m_pending = false;
}
