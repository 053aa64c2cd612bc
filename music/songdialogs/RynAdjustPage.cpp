/*
 * Gives the operation pages their shared handling of the segment-limit combo box and of typed
 * numbers. The combo functions tie each item to a mode through the item's data, so filling,
 * selecting and reading have to agree on those values.
 */
#include "music/songdialogs/RynAdjustPage.h"

#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/songedits/BarSpanRules.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
constexpr uint16_t kFileId = 2076;
}  // namespace

namespace {
constexpr int kLimitTexts = 10485;
// Lies outside the accepted range of -1000000 to 1000000, so no typed number can be mistaken for
// it.
constexpr int kNoNumber = INT32_MIN;
} // namespace

void RynFillLimitModes(QWidget* combo, bool segmentUse)
{
    CVrxTraceScope trace(kFileId, 1);
    auto* box = qobject_cast<QComboBox*>(combo);
    if (box == nullptr)
        return;
    // Item data is the position plus one, matching the enum: the first item is RYN_LIMIT_EVENTS
    // (1) and the fourth RYN_LIMIT_TRANSFER (4).
    const std::string texts = RynDialogText(kLimitTexts);
    // Transfer Events needs neighbouring segments of a track: only the song grid has them.
    for (int i = 0; i < (segmentUse ? 3 : 4); ++i)
        box->addItem(RynQText(" " + RynTextField(texts, i)), i + 1);
}

void RynSelectLimitMode(QWidget* combo, RynSegmentLimitMode mode)
{
    CVrxTraceScope trace(kFileId, 2);
    // RYN_LIMIT_NONE has no item of its own; index -1 empties the box, and RynChosenLimitMode
    // reads that back as none.
    if (auto* box = qobject_cast<QComboBox*>(combo))
        box->setCurrentIndex(mode == RYN_LIMIT_NONE ? -1 : box->findData(int(mode)));
}

RynSegmentLimitMode RynChosenLimitMode(QWidget* combo)
{
    CVrxTraceScope trace(kFileId, 6);
    const auto* box = qobject_cast<QComboBox*>(combo);
    return box != nullptr && box->currentIndex() >= 0 ? RynSegmentLimitMode(box->currentData().toInt())
                                                      : RYN_LIMIT_NONE;
}

RynSegmentLimitMode RynDefaultLimitMode(bool segmentUse)
{
    CVrxTraceScope trace(kFileId, 3);
    return segmentUse ? RYN_LIMIT_EVENTS : RYN_LIMIT_TRANSFER;
}

bool RynEndsTyping(const QEvent* event)
{
    CVrxTraceScope trace(kFileId, 7);
    if (event->type() == QEvent::FocusOut)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    // Qt reports the main Return key and the keypad's Enter as different keys.
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool RynReadEditNumber(QWidget* edit, int32_t& value)
{
    CVrxTraceScope trace(kFileId, 4);
    const auto* line = qobject_cast<QLineEdit*>(edit);
    if (line == nullptr)
        return false;
    const RynCountEntry entry = RynReadCount(RynCpText(line->text()), kNoNumber, -1000000, 1000000);
    // The caller's value stays untouched when there is no number, so it can keep what it had.
    if (entry.count == kNoNumber)
        return false;
    value = entry.count;
    return true;
}
