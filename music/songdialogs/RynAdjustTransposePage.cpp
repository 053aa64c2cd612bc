/*
 * Lets the user pick a transposition from a list that runs from the largest move up to the largest
 * move down. SetStats narrows that range, FillIntervalList rebuilds the rows from it, and a click
 * on a row stores its semitones in m_semitones. The key box changes only how the rows read, as
 * intervals or as target keys, so the picked move survives a change of key. SetStats does not
 * touch the list itself; OnSetActive refills it when the page is shown.
 */
#include "music/songdialogs/RynAdjustTransposePage.h"

#include "common/VrxFormat.h"
#include "framework/document/KepDocHost.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/song/RynSection.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2083;
}  // namespace

namespace {
constexpr int kByInterval = 10480;
constexpr int kKeyOf = 10481;
constexpr int kKeyMove = 10482;
constexpr int kLabels = 10462;
constexpr int kItemFirstNote = 201;
constexpr int kItemSpelling = 202;
constexpr int32_t kDefaultSpelling = 4256; // E flat, A flat and B flat

// Without a document host the fallback is used, so the page still works with default options.
int32_t GeneralItem(int item, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDocHost* host = KepGetDocHost();
    return host != nullptr ? host->GetGeneralItem(item, fallback) : fallback;
}

std::string KeyName(int note, uint16_t spelling)
{
    CVrxTraceScope trace(kFileId, 2);
    return GetNoteName(SpellNote(note, spelling));
}
} // namespace

CRynAdjustTransposePage::CRynAdjustTransposePage()
    : CRynAdjustPage(kDialogId, 0)
{
}

void CRynAdjustTransposePage::SetStats(const RynAdjustStats& stats)
{
    CVrxTraceScope trace(kFileId, 3);
    // A limit the tracks do not set stays at an octave.
    m_maxUp = stats.upLimit == INT32_MIN ? 12 : std::min(stats.upLimit, 12);
    // The unset mark has to be tested first, since std::min would otherwise take INT32_MIN as the
    // limit.
    m_maxDown = stats.downLimit == INT32_MIN ? 12 : std::min(stats.downLimit, 12);
    // Pulls an earlier pick into the new range: with limits of 5 up and 12 down, a pick of 7
    // becomes 5.
    m_semitones = std::min(m_maxUp, std::max(m_semitones, -m_maxDown));
}

bool CRynAdjustTransposePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 4);
    m_spelling = uint16_t(GeneralItem(kItemSpelling, kDefaultSpelling));
    m_firstNote = GeneralItem(kItemFirstNote, 1);
    CRynAdjustPage::OnInitDialog();
    GetDlgItem(kIntervals)->setFont(VrxGetAppFont(true, false));
    auto* keys = qobject_cast<QComboBox*>(GetDlgItem(kKey));
    // Data 0 marks the interval view; FillIntervalList takes any other value as the reference
    // key's note.
    keys->addItem(RynQText(" " + RynDialogText(kByInterval)), 0);
    for (int i = 1; i <= 12; ++i) {
        const int key = AddInterval(i, m_firstNote);
        keys->addItem(RynQText(" " + VrxFormatText(RynDialogText(kKeyOf), { KeyName(key, m_spelling) })), key);
    }
    keys->setCurrentIndex(0);
    // Comes after the key box is filled, because the rows are worded according to its current
    // item.
    FillIntervalList();
    return true;
}

bool CRynAdjustTransposePage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 5);
    if (HasWindow()) {
        FillIntervalList();
        UpdateIntervalLabel();
    }
    return CRynAdjustPage::OnSetActive();
}

const char* CRynAdjustTransposePage::FormatDirection(int32_t semitones)
{
    CVrxTraceScope trace(kFileId, 9);
    return semitones > 0 ? "(+)" : (semitones < 0 ? "(-)" : "");
}

void CRynAdjustTransposePage::FillIntervalList()
{
    CVrxTraceScope trace(kFileId, 6);
    const auto* keys = qobject_cast<QComboBox*>(GetDlgItem(kKey));
    const int key = keys->currentIndex() >= 0 ? keys->currentData().toInt() : 0;
    // The keys are spelled as the options say now, should they have changed meanwhile.
    m_spelling = uint16_t(GeneralItem(kItemSpelling, kDefaultSpelling));
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kIntervals));
    // Clearing the list and setting the row would otherwise signal a selection change, and with no
    // current item that could reset m_semitones to 0.
    const QSignalBlocker block(list);
    list->clear();
    for (int t = m_maxUp; t >= -m_maxDown; --t) {
        std::string text;
        if (key == 0) {
            text = FormatInterval(t);
        } else {
            text = VrxFormatText(
                RynDialogText(kKeyMove), { KeyName(TransposeNote(key, t), m_spelling), FormatDirection(t) });
        }
        auto* item = new QListWidgetItem(RynQText(" " + text));
        // The row carries its own semitones, so OnCommand need not work them out from its
        // position.
        item->setData(Qt::UserRole, t);
        list->addItem(item);
    }
    // Rows count down from m_maxUp: with 5 at the top, a move of -2 sits in row 7.
    const int row = m_maxUp - m_semitones;
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
        // Leaves up to three larger moves visible above the selected one: for row 7, row 4 goes to
        // the top.
        list->scrollToItem(list->item(std::max(row - 3, 0)), QAbstractItemView::PositionAtTop);
    }
}

void CRynAdjustTransposePage::UpdateIntervalLabel()
{
    CVrxTraceScope trace(kFileId, 7);
    const auto* keys = qobject_cast<QComboBox*>(GetDlgItem(kKey));
    const bool byKey = keys->currentIndex() > 0;
    // The label text holds two fields, the first for the key view and the second for the interval
    // view.
    RynSetWidgetText(GetDlgItem(kIntervalLabel), RynTextField(RynDialogText(kLabels), byKey ? 0 : 1));
    UpdateSheetOK();
}

bool CRynAdjustTransposePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 8);
    if (id == kKey && code == CBN_SELCHANGE) {
        FillIntervalList();
        UpdateIntervalLabel();
        return true;
    }
    if (id == kIntervals && code == LBN_SELCHANGE) {
        const auto* list = qobject_cast<QListWidget*>(GetDlgItem(kIntervals));
        // Having no current item counts as no move, which makes IsNothingToDo true.
        m_semitones = list->currentItem() != nullptr ? list->currentItem()->data(Qt::UserRole).toInt() : 0;
        UpdateIntervalLabel();
        return true;
    }
    return CRynAdjustPage::OnCommand(id, code, lParam);
}
