/*
 * Lets the user say how far events move, by picking a note unit or typing a number of ticks, and
 * hands the signed result to the caller's choice. Both entries end in one tick count, m_amount,
 * and UpdateControls shows that count in both controls so that they keep in step. Init has to run
 * before the dialog is created, because the unit list is scaled by its ticks per quarter. Typed
 * digits wait until eventFilter sees the typing end and calls ReadTicks.
 */
#include "music/songdialogs/RynAdjustShiftPage.h"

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
// Identifies this page in trace scopes; the second number passed to a scope is the method's own
// and is not reused within the file.
constexpr uint16_t kFileId = 2080;
}  // namespace

namespace {
constexpr int kQuarterPart = 10487;
constexpr int kQuarters = 10488;
// The units from the longest: numerator, denominator of a quarter note.
constexpr int kUnits[][2] = { { 4, 1 }, { 3, 1 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 1, 6 }, { 1, 8 },
    { 1, 12 }, { 1, 16 }, { 1, 24 } };
} // namespace

CRynAdjustShiftPage::CRynAdjustShiftPage()
    : CRynAdjustPage(kDialogId, 0)
{
}

// Starts from one grid step: 480 ticks per quarter with a divisor of 4 gives 120, and a divisor of
// 0 counts as 1, a whole quarter. Harmony is reset here, so SetHarmony has to be called after
// Init.
void CRynAdjustShiftPage::Init(bool segmentUse, int32_t ticksPerQuarter, int32_t gridDivisor)
{
    CVrxTraceScope trace(kFileId, 1);
    m_segmentUse = segmentUse;
    m_ticksPerQuarter = ticksPerQuarter;
    m_harmony = false;
    m_advance = true;
    m_amount = ticksPerQuarter / (gridDivisor == 0 ? 1 : gridDivisor);
    m_limit = RynDefaultLimitMode(segmentUse);
}

// Harmony forces the limit mode to none, and the mode picked before is not remembered: leaving
// harmony brings back the default. Only fields change here; OnSetActive carries them to the
// controls.
void CRynAdjustShiftPage::SetHarmony(bool harmony)
{
    CVrxTraceScope trace(kFileId, 2);
    m_harmony = harmony;
    if (harmony)
        m_limit = RYN_LIMIT_NONE;
    else if (m_limit == RYN_LIMIT_NONE)
        m_limit = RynDefaultLimitMode(m_segmentUse);
}

void CRynAdjustShiftPage::ReadInto(RynAdjustChoice& choice) const
{
    CVrxTraceScope trace(kFileId, 3);
    choice.amount = GetOffset();
    choice.limitMode = GetLimitMode();
}

bool CRynAdjustShiftPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 4);
    CRynAdjustPage::OnInitDialog();
    m_ticksEdit = new CVrxEditCtrl(this);
    m_ticksEdit->SetFilter(false, true, "", "");
    m_ticksEdit->setMaxLength(4);
    m_ticksEdit->setAlignment(Qt::AlignRight);
    m_ticksEdit->setFont(VrxGetAppFont(true, false));
    RynReplaceItem(m_ticksEdit, this, kTicks);
    m_ticksEdit->installEventFilter(this);
    // textEdited is raised by the user's typing but not by setText, so UpdateControls can rewrite
    // the box without marking it as typed.
    connect(m_ticksEdit, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    auto* units = qobject_cast<QComboBox*>(GetDlgItem(kUnit));
    units->setFont(VrxGetAppFont(true, false));
    for (const auto& unit : kUnits) {
        const std::string text = unit[1] == 1 ? VrxFormatText(RynDialogText(kQuarters), { unit[0] })
                                              : VrxFormatText(RynDialogText(kQuarterPart), { unit[1] });
        // The item's data is the unit's length in ticks, which UpdateControls searches for and
        // OnCommand reads back as the amount.
        units->addItem(RynQText(" " + text), ScaleByFraction(MakeFraction(unit[0], unit[1]), m_ticksPerQuarter));
    }
    RynFillLimitModes(GetDlgItem(kLimit), m_segmentUse);
    RynGroupRadios(this, { kUnitRadio, kTicksRadio });
    RynGroupRadios(this, { kAdvance, kDelay });
    // The radios are set before UpdateControls, which reads kUnitRadio to decide which entry is
    // enabled.
    RynCheck(GetDlgItem(kUnitRadio), true);
    RynCheck(GetDlgItem(m_advance ? kAdvance : kDelay), true);
    UpdateControls();
    return true;
}

bool CRynAdjustShiftPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 5);
    if (HasWindow())
        UpdateControls();
    return CRynAdjustPage::OnSetActive();
}

void CRynAdjustShiftPage::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 6);
    const bool byUnit = RynIsChecked(GetDlgItem(kUnitRadio));
    auto* units = qobject_cast<QComboBox*>(GetDlgItem(kUnit));
    units->setEnabled(byUnit);
    // An amount that matches no unit, such as 100 ticks at 480 per quarter, gives index -1 and
    // leaves the unit box without a selection.
    units->setCurrentIndex(units->findData(m_amount));
    m_ticksEdit->setEnabled(!byUnit);
    m_ticksEdit->setText(QString::number(m_amount));
    m_typed = false;
    GetDlgItem(kLimitLabel)->setEnabled(!m_harmony);
    GetDlgItem(kLimit)->setEnabled(!m_harmony);
    RynSelectLimitMode(GetDlgItem(kLimit), m_limit);
    UpdateSheetOK();
}

void CRynAdjustShiftPage::ReadTicks()
{
    CVrxTraceScope trace(kFileId, 7);
    if (!m_typed)
        return;
    int32_t number = 0;
    // Zero or less becomes 1, and four quarters are the ceiling: at 480 ticks per quarter, 5000
    // becomes 1920. When the number cannot be read the old amount stays, and UpdateControls writes
    // it back into the box.
    if (RynReadEditNumber(m_ticksEdit, number))
        m_amount = number > 0 ? std::min(number, 4 * m_ticksPerQuarter) : 1;
    UpdateControls();
}

bool CRynAdjustShiftPage::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 8);
    if (watched == m_ticksEdit && RynEndsTyping(event))
        ReadTicks();
    return CRynAdjustPage::eventFilter(watched, event);
}

bool CRynAdjustShiftPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 9);
    if (code == BN_CLICKED && id == kUnitRadio) {
        // The shortest unit at least as long as the amount.
        for (int i = int(std::size(kUnits)) - 1; i >= 0; --i) {
            // The walk starts at the shortest unit, so kUnits must stay sorted longest first. At
            // 480 ticks per quarter an amount of 100 passes 20, 30, 40, 60 and 80 and becomes 120.
            const int32_t ticks = ScaleByFraction(MakeFraction(kUnits[i][0], kUnits[i][1]), m_ticksPerQuarter);
            if (ticks >= m_amount) {
                m_amount = ticks;
                break;
            }
        }
        UpdateControls();
        GetDlgItem(kUnit)->setFocus();
        return true;
    }
    if (code == BN_CLICKED && id == kTicksRadio) {
        UpdateControls();
        m_ticksEdit->setFocus();
        m_ticksEdit->selectAll();
        return true;
    }
    if (code == BN_CLICKED && (id == kAdvance || id == kDelay)) {
        // Only the sign given by GetOffset changes, which IsNothingToDo does not look at, so no
        // control needs a refresh.
        m_advance = id == kAdvance;
        return true;
    }
    if (id == kUnit && code == CBN_SELCHANGE) {
        const auto* units = qobject_cast<QComboBox*>(GetDlgItem(kUnit));
        m_amount = units->currentIndex() >= 0 ? units->currentData().toInt() : 0;
        UpdateControls();
        return true;
    }
    if (id == kLimit && code == CBN_SELCHANGE) {
        m_limit = RynChosenLimitMode(GetDlgItem(kLimit));
        return true;
    }
    return CRynAdjustPage::OnCommand(id, code, lParam);
}
