/*
 * Lets the user set how far events are moved at random and which of their values may move. Init
 * sets the starting choices before the window exists, OnInitDialog copies them into the controls,
 * and OnCommand brings clicks back into the members. UpdateControls then redraws whatever depends
 * on them and sets the sheet's OK button. ReadInto hands over the members alone, so it gives a
 * full choice even when the page was never shown.
 */
#include "music/songdialogs/RynAdjustHumanizePage.h"

#include "common/VrxFormat.h"
#include "music/basics/MusicTime.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2338;
}  // namespace

namespace {
constexpr int kQuarterPart = 10487;
constexpr int kVarianceDivisors[] = { 4, 6, 8, 12, 16, 24, 32, 48 };
} // namespace

CRynAdjustHumanizePage::CRynAdjustHumanizePage()
    : CRynAdjustPage(kDialogId, 0)
{
}

void CRynAdjustHumanizePage::Init(bool segmentUse, int32_t gridDivisor)
{
    CVrxTraceScope trace(kFileId, 1);
    m_segmentUse = segmentUse;
    // The starting variance is a twelfth or finer: a divisor of 0 or 4 gives 1/12, while 16 gives
    // 1/16.
    m_variance = MakeFraction(1, std::max(gridDivisor, 12));
    m_locations = true;
    m_sequence = true;
    m_durations = false;
    m_overlaps = false;
    m_limit = RynDefaultLimitMode(segmentUse);
}

void CRynAdjustHumanizePage::ReadInto(RynAdjustChoice& choice) const
{
    CVrxTraceScope trace(kFileId, 2);
    choice.fraction = m_variance;
    choice.preserveSequence = m_sequence;
    choice.preserveOverlaps = m_overlaps;
    choice.locations = m_locations;
    choice.durations = m_durations;
    choice.limitMode = m_limit;
}

bool CRynAdjustHumanizePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    CRynAdjustPage::OnInitDialog();
    auto* variance = qobject_cast<QComboBox*>(GetDlgItem(kVariance));
    variance->setFont(VrxGetAppFont(true, false));
    // Each item carries its fraction as data, built by the same MakeFraction call as m_variance,
    // so the lookup below can match the two.
    for (const int n : kVarianceDivisors)
        variance->addItem(RynQText(" " + VrxFormatText(RynDialogText(kQuarterPart), { n })), MakeFraction(1, n));
    // A fraction that is in no item makes findData return -1. The box then shows no choice while
    // m_variance keeps its value.
    variance->setCurrentIndex(variance->findData(m_variance));
    RynFillLimitModes(GetDlgItem(kLimit), m_segmentUse);
    RynCheck(GetDlgItem(kOverlaps), m_overlaps);
    RynCheck(GetDlgItem(kLocations), m_locations);
    RynCheck(GetDlgItem(kDurations), m_durations);
    UpdateControls();
    return true;
}

bool CRynAdjustHumanizePage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 4);
    if (HasWindow())
        UpdateControls();
    return CRynAdjustPage::OnSetActive();
}

void CRynAdjustHumanizePage::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 5);
    RynCheck(GetDlgItem(kSequence), m_sequence);
    GetDlgItem(kSequence)->setEnabled(m_locations);
    RynCheck(GetDlgItem(kOverlaps), m_overlaps);
    // Overlaps can be kept only when durations change and the starts either stay put or keep their
    // order. With locations and durations on but the sequence off, the box is disabled.
    GetDlgItem(kOverlaps)->setEnabled(m_durations && (!m_locations || m_sequence));
    GetDlgItem(kLimitLabel)->setEnabled(m_locations);
    GetDlgItem(kLimit)->setEnabled(m_locations);
    RynSelectLimitMode(GetDlgItem(kLimit), m_limit);
    UpdateSheetOK();
}

bool CRynAdjustHumanizePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 6);
    if (code == BN_CLICKED && (id == kLocations || id == kSequence || id == kDurations || id == kOverlaps)) {
        const bool on = RynIsChecked(GetDlgItem(id));
        // Locations lead the sequence and the limit rule: switching them on restores both
        // defaults, switching them off clears both.
        if (id == kLocations) {
            m_locations = on;
            m_sequence = on;
            if (!on && !m_durations)
                m_overlaps = false;
            m_limit = on ? RynDefaultLimitMode(m_segmentUse) : RYN_LIMIT_NONE;
        } else if (id == kSequence) {
            m_sequence = on;
            // Ticking the sequence while durations are on also unticks overlaps, so the user has
            // to ask for them again.
            if (!on || m_durations)
                m_overlaps = false;
        } else if (id == kDurations) {
            m_durations = on;
            if (!on || m_sequence)
                m_overlaps = false;
        } else {
            // No other control depends on overlaps, nor does IsNothingToDo, so no update is
            // needed.
            m_overlaps = on;
            return true;
        }
        UpdateControls();
        return true;
    }
    if (id == kVariance && code == CBN_SELCHANGE) {
        m_variance = qobject_cast<QComboBox*>(GetDlgItem(kVariance))->currentData().toInt();
        return true;
    }
    if (id == kLimit && code == CBN_SELCHANGE) {
        m_limit = RynChosenLimitMode(GetDlgItem(kLimit));
        return true;
    }
    return CRynAdjustPage::OnCommand(id, code, lParam);
}
