/*
 * Edits a set of option bits and a note fraction that together describe how durations are tidied.
 * Init picks the defaults, Load writes them to the controls, and Save reads all the controls back
 * after each change. UpdateControls follows Save, because what is enabled depends on the fresh
 * bits. ReadInto passes the bits and the fraction on to the sheet's choice.
 */
#include "music/songdialogs/RynAdjustNormalizePage.h"

#include "common/VrxFormat.h"
#include "music/basics/MusicTime.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2075;
}  // namespace

namespace {
constexpr int kQuarterPart = 10487;
constexpr int kWindowDivisors[] = { 2, 4, 6, 8, 12, 16, 24, 32, 48 };
// Pairs a check box with its option bit, so that Load, Save and OnCommand all work from one table.
struct Box {
    int id;
    uint16_t bit;
};
constexpr Box kBoxes[] = { { CRynAdjustNormalizePage::kTruncate, CRynAdjustNormalizePage::kTruncateBit },
    { CRynAdjustNormalizePage::kAlign, CRynAdjustNormalizePage::kAlignBit },
    { CRynAdjustNormalizePage::kQuantized, CRynAdjustNormalizePage::kQuantizedBit },
    { CRynAdjustNormalizePage::kSegmentLimits, CRynAdjustNormalizePage::kSegmentLimitsBit } };
} // namespace

CRynAdjustNormalizePage::CRynAdjustNormalizePage()
    : CRynAdjustPage(kDialogId, 0)
{
}

void CRynAdjustNormalizePage::Init(bool segmentUse, int32_t gridDivisor)
{
    CVrxTraceScope trace(kFileId, 1);
    m_segmentUse = segmentUse;
    // 0x0081 is truncate (0x0080) with segment limits (0x0001). The song grid adds align (0x0100),
    // a box that stays disabled in segment use.
    m_options = segmentUse ? 0x0081 : 0x0181;
    // The window starts at a quarter or finer: a divisor of 0 gives 1/4, and 8 gives 1/8.
    m_window = MakeFraction(1, std::max(gridDivisor, 4));
}

void CRynAdjustNormalizePage::ReadInto(RynAdjustChoice& choice) const
{
    CVrxTraceScope trace(kFileId, 2);
    choice.fraction = GetWithin();
    choice.normalizeOptions = GetOptions();
}

bool CRynAdjustNormalizePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    auto* window = qobject_cast<QComboBox*>(GetDlgItem(kWithin));
    for (const int n : kWindowDivisors)
        window->addItem(RynQText(" " + VrxFormatText(RynDialogText(kQuarterPart), { n })), MakeFraction(1, n));
    CRynAdjustPage::OnInitDialog();
    Load();
    UpdateControls();
    return true;
}

void CRynAdjustNormalizePage::Load()
{
    CVrxTraceScope trace(kFileId, 4);
    for (const Box& box : kBoxes)
        RynCheck(GetDlgItem(box.id), (m_options & box.bit) != 0);
    auto* window = qobject_cast<QComboBox*>(GetDlgItem(kWithin));
    window->setCurrentIndex(window->findData(m_window));
}

// Builds the mask anew from the boxes, so a bit without an entry in kBoxes would be lost here at
// the first change.
void CRynAdjustNormalizePage::Save()
{
    CVrxTraceScope trace(kFileId, 5);
    m_options = 0;
    for (const Box& box : kBoxes)
        if (RynIsChecked(GetDlgItem(box.id)))
            m_options |= box.bit;
    const auto* window = qobject_cast<QComboBox*>(GetDlgItem(kWithin));
    // With no item chosen there is no data to read, and the window becomes 1.
    m_window = window->currentIndex() >= 0 ? window->currentData().toInt() : 1;
}

bool CRynAdjustNormalizePage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 6);
    if (HasWindow())
        UpdateControls();
    return CRynAdjustPage::OnSetActive();
}

void CRynAdjustNormalizePage::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 7);
    const bool truncate = (m_options & kTruncateBit) != 0;
    GetDlgItem(kWithin)->setEnabled(truncate);
    GetDlgItem(kWithinLabel)->setEnabled(truncate);
    // The two extend options are offered in the song grid only.
    GetDlgItem(kAlign)->setEnabled(truncate && !m_segmentUse);
    GetDlgItem(kQuantized)->setEnabled(truncate && !m_segmentUse);
    UpdateSheetOK();
}

bool CRynAdjustNormalizePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 8);
    const bool box = std::any_of(std::begin(kBoxes), std::end(kBoxes), [id](const Box& b) { return b.id == id; });
    if ((box && code == BN_CLICKED) || (id == kWithin && code == CBN_SELCHANGE)) {
        // Align and quantized depend on truncate, so they are unticked before Save reads the
        // boxes. From 0x0181, unticking truncate leaves 0x0001.
        if (id == kTruncate && !RynIsChecked(GetDlgItem(kTruncate))) {
            RynCheck(GetDlgItem(kAlign), false);
            RynCheck(GetDlgItem(kQuantized), false);
        }
        Save();
        UpdateControls();
        return true;
    }
    return CRynAdjustPage::OnCommand(id, code, lParam);
}
