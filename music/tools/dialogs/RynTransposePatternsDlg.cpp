/*
 * Runs a transposing calculator: chords or scales are collected in a source list, and a target
 * list shows them moved by the interval between two keys. The item data of the source list holds
 * the patterns, and FillTransposed() rebuilds the target list from it whenever an entry is added
 * or removed or a key changes. Notifications enter through OnCommand(); once a list has changed,
 * UpdateControls() brings the buttons into line. Both lists stay on the same row, and code that
 * moves a selection blocks that list's signals so that the move is not taken for a choice by the
 * user.
 */
#include "music/tools/dialogs/RynTransposePatternsDlg.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tools/model/RynPatternTransposer.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/UiDefs.h"

#include <QComboBox>
#include <QListWidget>

namespace {
constexpr uint16_t kFileId = 2226;
// The chooser's drop option: the chosen cell is shown.
constexpr uint16_t kChoiceShown = 0x200;

std::vector<uint32_t> Patterns(const QListWidget* list)
{
    CVrxTraceScope trace(kFileId, 5);
    std::vector<uint32_t> patterns;
    for (int i = 0; i < list->count(); ++i)
        patterns.push_back(uint32_t(list->item(i)->data(Qt::UserRole).toLongLong()));
    return patterns;
}
} // namespace

CRynTransposePatternsDlg::CRynTransposePatternsDlg(bool scales, QWidget* parent)
    : CKepDialog(kDialogId, parent)
    , scales_(scales)
    , popup_(this)
{
}

// The cast gives null unless the id names a QListWidget on the form; the handlers rely on both
// lists being there.
QListWidget* CRynTransposePatternsDlg::List(int id) const
{
    CVrxTraceScope trace(kFileId, 6);
    return qobject_cast<QListWidget*>(GetDlgItem(id));
}

bool CRynTransposePatternsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    // KindWord() and Formulas() ask whether chords are meant, the opposite of scales_, hence the
    // negation here and below.
    const std::string word = ryntools::KindWord(!scales_);
    ryntools::ReplaceInTitle(this, word);
    for (int id : {kAdd, kPlaySource, kPlayTarget}) {
        std::string text = GetDlgItemText(id);
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, word);
        SetDlgItemText(id, text);
    }
    // The texts must be final by now, because SetupButtons() turns each button's text into its
    // tooltip; that is why "%s" is replaced first.
    ryntools::SetupButtons(this, {kPlaySource, kPlayTarget}, {5385, 5385});
    // Both lists in the colours of chords (or scales) in the song.
    for (const int id : {kSourceList, kTargetList})
        ryntools::SetListColours(GetDlgItem(id), ryntools::DisplayColour(scales_ ? 207 : 203, 0),
                                 ryntools::DisplayColour(scales_ ? 206 : 202, 0xFFFFFF));
    for (int id : {kSourceKey, kTargetKey}) {
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id));
        ryntools::FillKeys(combo, false);
        // Both combo boxes are filled alike and start on the same note, so the dialog opens with
        // an interval of zero.
        combo->setCurrentIndex(0);
    }
    UpdateControls();
    return true;
}

// Refuses the pattern before touching the list when the types are missing or the pattern is
// invalid, so a false result leaves the dialog unchanged. A repeated pattern is not filtered out:
// it gets a row of its own.
bool CRynTransposePatternsDlg::AddPattern(uint32_t pattern)
{
    CVrxTraceScope trace(kFileId, 7);
    const CRynFormulaSettings* types = ryntools::Formulas(!scales_);
    if (types == nullptr || !CRynPattern(pattern).IsValid())
        return false;
    QListWidget* list = List(kSourceList);
    auto* item = new QListWidgetItem(
        QString::fromStdString(Cp1252ToUtf8(" " + types->FormatChordSymbol(pattern, ryntools::Flats(), false))), list);
    // Stored as a signed 64-bit number, so a pattern with its top bit set comes back unchanged
    // when Patterns() casts it to uint32_t.
    item->setData(Qt::UserRole, qlonglong(pattern));
    {
        // The new row has no counterpart in the target list yet. Were the selection reported now,
        // OnListSelect() would look for that row too early and could also play the pattern, which
        // OnChosen() does itself.
        const QSignalBlocker quiet(list);
        list->setCurrentItem(item);
    }
    FillTransposed();
    UpdateControls();
    return true;
}

// Builds the target list afresh from the source patterns, so no earlier transposition is carried
// over and rounding through several keys cannot creep in. Without types the target list stays as
// it was.
void CRynTransposePatternsDlg::FillTransposed()
{
    CVrxTraceScope trace(kFileId, 2);
    const CRynFormulaSettings* types = ryntools::Formulas(!scales_);
    if (types == nullptr)
        return;
    const int source = int(ComboBoxGetSelData(qobject_cast<QComboBox*>(GetDlgItem(kSourceKey)), 1));
    const int target = int(ComboBoxGetSelData(qobject_cast<QComboBox*>(GetDlgItem(kTargetKey)), 1));
    std::vector<RynToolEntry> moved;
    CRynPatternTransposer::TransposeList(Patterns(List(kSourceList)), source, target, *types, ryntools::Flats(), moved);
    QListWidget* list = List(kTargetList);
    // Covers clear() as well as the new selection below, so neither reaches OnListSelect() and
    // sounds a chord.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const RynToolEntry& entry : moved) {
        auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(entry.text)), list);
        item->setData(Qt::UserRole, qlonglong(entry.pattern));
    }
    // Comes after the filling because the row must exist to be selected. With an empty source list
    // the row is -1, which leaves the target without a current entry.
    list->setCurrentRow(List(kSourceList)->currentRow());
    ShowSameRows(List(kSourceList), list);
}

void CRynTransposePatternsDlg::ShowSameRows(QListWidget* from, QListWidget* to)
{
    CVrxTraceScope trace(kFileId, 4);
    // The entry at the top of one list goes to the top of the other, so each entry stands
    // beside its transposition.
    const QModelIndex top = from->indexAt(QPoint(0, 0));
    // An empty list has no entry at its top, and a row beyond the end of the other list has no
    // counterpart; in both cases the scroll position stays.
    if (top.isValid() && top.row() < to->count())
        to->scrollToItem(to->item(top.row()), QAbstractItemView::PositionAtTop);
}

void CRynTransposePatternsDlg::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 8);
    // A pattern of 0 means no current entry, so there is nothing to play. Remove depends on the
    // number of entries instead.
    EnableDlgItem(kPlaySource, ryntools::CurrentData(List(kSourceList)) != 0);
    EnableDlgItem(kRemove, List(kSourceList)->count() > 0);
    EnableDlgItem(kPlayTarget, ryntools::CurrentData(List(kTargetList)) != 0);
}

// Keeps the selection at the same place after the removal. Removing row 0 of three leaves row 0,
// now the former second entry; removing row 2 of three gives row 1; removing the sole entry gives
// -1, and the focus goes to Add before UpdateControls() disables Remove.
void CRynTransposePatternsDlg::OnRemove()
{
    CVrxTraceScope trace(kFileId, 9);
    QListWidget* list = List(kSourceList);
    int row = list->currentRow();
    {
        // Taking an entry out moves the list's selection, which the user did not choose.
        const QSignalBlocker quiet(list);
        // takeItem() hands the item over to the caller, so it must be deleted here.
        if (row >= 0)
            delete list->takeItem(row);
        if (row >= list->count())
            --row;
        if (row < 0)
            GetDlgItem(kAdd)->setFocus();
        else
            list->setCurrentRow(row);
    }
    FillTransposed();
    UpdateControls();
}

void CRynTransposePatternsDlg::OnChosen(uint32_t pattern)
{
    CVrxTraceScope trace(kFileId, 10);
    // A root or a type alone is no chord.
    if (!AddPattern(pattern))
        return;
    // AddPattern() selects the new entry with signals blocked, so the sound that a selection
    // normally makes has to be started here.
    if (ryntools::SoundAction())
        PlayPattern(pattern);
    // The focus must move before the chooser closes: if KEP_DH_CLOSED found it on Add,
    // closedByButton_ would be set and the next click on Add would do nothing but clear it.
    List(kSourceList)->setFocus();
    // The focus left the chooser: it closes, as it does when the window is not the active one.
    popup_.Close();
}

void CRynTransposePatternsDlg::PlayPattern(uint32_t pattern)
{
    CVrxTraceScope trace(kFileId, 11);
    ryntools::PlayPattern(pattern, scales_);
}

void CRynTransposePatternsDlg::OnAdd()
{
    CVrxTraceScope trace(kFileId, 12);
    // A click on Add with the chooser open can arrive in two steps: the focus change closes the
    // chooser and sets the flag, then the click itself comes. Without the flag that click would
    // open the chooser again.
    if (closedByButton_) {
        closedByButton_ = false;
        return;
    }
    if (popup_.IsOpen()) {
        popup_.Close();
        return;
    }
    // Three quarters of the dialog's height above the button, centred on it.
    // The chooser is a child of the dialog: what stood above its client area would be cut off.
    const QRect button = GetDlgItem(kAdd)->geometry();
    // Left and right lie equally far from the dialog's edges. In a dialog 400 wide with the
    // button's left at 150, the chooser runs from 148 to 252. With a height of 400 and the
    // button's top at 300, bottom is 298 and top would be -2, so it becomes 0.
    const int left = button.left() - 2;
    const int right = width() - button.left() + 2;
    const int bottom = button.top() - 2;
    const int top = std::max(0, bottom - MulDiv(height(), 30, 40));
    if (popup_.Open(QRect(left, top, right - left, bottom - top), kAdd, ryntools::Formulas(!scales_), kChoiceShown,
            false, false, false, 0)) {
        popup_.FocusList();
        // Remove stays off while the chooser is open; UpdateControls() sets it again on
        // KEP_DH_CLOSED or KEP_DH_COMMITTED.
        EnableDlgItem(kRemove, false);
    }
}

void CRynTransposePatternsDlg::OnListSelect(int id)
{
    CVrxTraceScope trace(kFileId, 13);
    QListWidget* changed = List(id);
    QListWidget* other = List(id == kSourceList ? kTargetList : kSourceList);
    {
        // Without the block the other list would report its new row and call this method again,
        // playing a second pattern.
        const QSignalBlocker quiet(other);
        other->setCurrentRow(changed->currentRow());
    }
    ShowSameRows(changed, other);
    UpdateControls();
    // Plays from the list that was changed, so a choice in the target list sounds the transposed
    // pattern.
    if (ryntools::SoundAction())
        PlayPattern(ryntools::CurrentData(changed));
}

bool CRynTransposePatternsDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 3);
    switch (id) {
    // The chooser was opened with the id of Add, so its notifications arrive here together with
    // the button's own clicks; the code tells them apart.
    case kAdd:
        switch (code) {
        // Auditioning only sounds the pattern; it enters the list with KEP_DH_VALUE.
        case KEP_DH_SECOND:
            PlayPattern(popup_.GetAuditionPattern());
            return true;
        case KEP_DH_VALUE:
            OnChosen(popup_.GetChosenPattern());
            return true;
        case KEP_DH_CLOSED:
            // The Add button took the focus: its click only closes the chooser.
            if (QWidget* add = GetDlgItem(kAdd); add != nullptr && add->hasFocus())
                closedByButton_ = true;
            UpdateControls();
            return true;
        case KEP_DH_COMMITTED:
            GetDlgItem(kAdd)->setFocus();
            UpdateControls();
            return true;
        case BN_CLICKED:
            OnAdd();
            return true;
        default:
            return true;
        }
    case kRemove:
        OnRemove();
        return true;
    case kPlaySource:
    case kPlayTarget:
        PlayPattern(ryntools::CurrentData(List(id == kPlaySource ? kSourceList : kTargetList)));
        return true;
    case kSourceKey:
    case kTargetKey:
        if (code == CBN_SELCHANGE) {
            FillTransposed();
            UpdateControls();
        }
        return true;
    case kSourceList:
    case kTargetList:
        if (code == LBN_SELCHANGE)
            OnListSelect(id);
        return true;
    default:
        return CKepDialog::OnCommand(id, code, lParam);
    }
}
