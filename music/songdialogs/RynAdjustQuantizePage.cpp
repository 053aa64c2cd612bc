/*
 * Collects a grid, a strength in percent and the values to be moved onto the grid. Check boxes and
 * combo boxes update the members at once through OnCommand. The strength is typed, so it is taken
 * over only when eventFilter sees the typing end and calls ReadStrength. ReadInto copies the
 * members without looking at the controls.
 */
#include "music/songdialogs/RynAdjustQuantizePage.h"

#include "common/VrxFormat.h"
#include "framework/controls/VrxEditCtrl.h"
#include "music/basics/MusicTime.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>
#include <QEvent>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2077;
}  // namespace

namespace {
constexpr int kQuarterPart = 10487;
constexpr int kGridDivisors[] = { 2, 3, 4, 6, 8, 12, 16, 24 };
} // namespace

CRynAdjustQuantizePage::CRynAdjustQuantizePage()
    : CRynAdjustPage(kDialogId, 0)
{
}

void CRynAdjustQuantizePage::Init(bool segmentUse, int32_t gridDivisor)
{
    CVrxTraceScope trace(kFileId, 1);
    m_segmentUse = segmentUse;
    // A divisor of 0 means that no grid was given, and the grid becomes 1/4.
    m_grid = MakeFraction(1, gridDivisor == 0 ? 4 : gridDivisor);
    m_strength = 100;
    m_locations = true;
    m_durations = false;
    m_limit = RynDefaultLimitMode(segmentUse);
}

void CRynAdjustQuantizePage::ReadInto(RynAdjustChoice& choice) const
{
    CVrxTraceScope trace(kFileId, 2);
    choice.fraction = m_grid;
    choice.strength = m_strength;
    choice.locations = m_locations;
    choice.durations = m_durations;
    choice.limitMode = m_limit;
}

bool CRynAdjustQuantizePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    CRynAdjustPage::OnInitDialog();
    auto* grid = qobject_cast<QComboBox*>(GetDlgItem(kGrid));
    grid->setFont(VrxGetAppFont(true, false));
    // The fraction travels as item data, so a later pick is read straight from the item without
    // parsing its text.
    for (const int n : kGridDivisors)
        grid->addItem(RynQText(" " + VrxFormatText(RynDialogText(kQuarterPart), { n })), MakeFraction(1, n));
    grid->setCurrentIndex(grid->findData(m_grid));
    RynFillLimitModes(GetDlgItem(kLimit), m_segmentUse);
    m_strengthEdit = new CVrxEditCtrl(this);
    m_strengthEdit->SetFilter(false, true, "", "");
    // Three characters are enough for the largest strength, 100.
    m_strengthEdit->setMaxLength(3);
    m_strengthEdit->setAlignment(Qt::AlignRight);
    m_strengthEdit->setFont(VrxGetAppFont(true, false));
    // The edit takes the place of the dialog's own item, which is why it is made here and not
    // fetched with GetDlgItem.
    RynReplaceItem(m_strengthEdit, this, kStrength);
    m_strengthEdit->setText(QString::number(m_strength));
    m_strengthEdit->installEventFilter(this);
    // Qt sends textEdited for the user's typing but not for setText, so text written by the page
    // itself never counts as typed.
    connect(m_strengthEdit, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    RynCheck(GetDlgItem(kLocations), m_locations);
    RynCheck(GetDlgItem(kDurations), m_durations);
    UpdateControls();
    return true;
}

bool CRynAdjustQuantizePage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 4);
    if (HasWindow())
        UpdateControls();
    return CRynAdjustPage::OnSetActive();
}

void CRynAdjustQuantizePage::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 5);
    GetDlgItem(kLimitLabel)->setEnabled(m_locations);
    GetDlgItem(kLimit)->setEnabled(m_locations);
    RynSelectLimitMode(GetDlgItem(kLimit), m_limit);
    UpdateSheetOK();
}

// Takes over the typed strength. 80 is stored and its text left alone; 250 becomes 100 and 0
// becomes 1, with the text rewritten; text without a number brings back the last strength.
void CRynAdjustQuantizePage::ReadStrength()
{
    CVrxTraceScope trace(kFileId, 6);
    if (!m_typed)
        return;
    // Cleared first, so that Enter followed by the loss of focus reads the text only once.
    m_typed = false;
    int32_t number = 0;
    const bool read = RynReadEditNumber(m_strengthEdit, number);
    if (read && number >= 1 && number <= 100) {
        m_strength = number;
        return;
    }
    if (read)
        m_strength = std::clamp(number, 1, 100);
    m_strengthEdit->setText(QString::number(m_strength));
}

bool CRynAdjustQuantizePage::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 7);
    if (watched == m_strengthEdit && RynEndsTyping(event))
        ReadStrength();
    // The event is passed on after reading, so Enter still goes its usual way once m_strength is
    // up to date.
    return CRynAdjustPage::eventFilter(watched, event);
}

bool CRynAdjustQuantizePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 8);
    if (id == kLocations && code == BN_CLICKED) {
        m_locations = RynIsChecked(GetDlgItem(kLocations));
        // A limit rule matters only while locations move. Switching them back on starts from the
        // default, not from the earlier pick.
        m_limit = m_locations ? RynDefaultLimitMode(m_segmentUse) : RYN_LIMIT_NONE;
        UpdateControls();
        return true;
    }
    if (id == kDurations && code == BN_CLICKED) {
        m_durations = RynIsChecked(GetDlgItem(kDurations));
        UpdateControls();
        return true;
    }
    if (id == kGrid && code == CBN_SELCHANGE) {
        m_grid = qobject_cast<QComboBox*>(GetDlgItem(kGrid))->currentData().toInt();
        return true;
    }
    if (id == kLimit && code == CBN_SELCHANGE) {
        m_limit = RynChosenLimitMode(GetDlgItem(kLimit));
        return true;
    }
    return CRynAdjustPage::OnCommand(id, code, lParam);
}
