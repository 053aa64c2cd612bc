/*
 * Runs a dialog that takes a list of chords and shows the scales a finder returns for them. The
 * chord list itself holds the data: each row carries its chord id, and FindScales collects those
 * ids again after a change, refills the scale list and renews selected_, the id of the chosen
 * scale. Setup hands over the starting chords and the part before the dialog is initialised.
 * Further chords come from a popup picker whose notifications arrive in OnCommand under the Add
 * button's id. UpdateControls derives the enabled buttons and the counts from the lists and
 * selected_.
 */
#include "music/tools/dialogs/RynChordsToScalesDlg.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/tools/dialogs/RynRelationsDlg.h"
#include "music/tools/dialogs/RynTabbedItemDelegate.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tools/model/RynRelationFinder.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/UiDefs.h"

#include <QListWidget>

namespace {
constexpr uint16_t kFileId = 2353;
constexpr int kShareColumn = 85; // dialog units: where a scale's share of the chords starts
constexpr uint16_t kChordText = 203, kChordBack = 202, kScaleText = 207, kScaleBack = 206;
// The picker's drop option: the chosen cell is shown.
constexpr uint16_t kChoiceShown = 0x200;
} // namespace

CRynChordsToScalesDlg::CRynChordsToScalesDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
    , popup_(this)
{
}

// Only stores the values; OnInitDialog puts the chords into the list, so this must run before the
// dialog opens.
void CRynChordsToScalesDlg::Setup(const std::vector<uint32_t>& chords, uint16_t part)
{
    CVrxTraceScope trace(kFileId, 4);
    starting_ = chords;
    part_ = part;
    selected_ = 0;
}

QListWidget* CRynChordsToScalesDlg::List(int id) const
{
    CVrxTraceScope trace(kFileId, 5);
    return qobject_cast<QListWidget*>(GetDlgItem(id));
}

bool CRynChordsToScalesDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    SetDlgItemText(kCopyScale, ryntools::CopyButtonText(true));
    ryntools::SetupButtons(this, {kPlayScale, kPlayChord, kScaleRelations, kChordRelations, kClear, kCopyScale},
                           {5385, 5385, 9481, 9481, 5420, ryntools::CopyButtonImage(true)});
    // The counts and both lists in the large font, each side in its kind's colours.
    ryntools::OwnList(this, kChords, ryntools::DisplayColour(kChordText, 0), ryntools::DisplayColour(kChordBack, 0xFFFFFF));
    ryntools::OwnList(this, kScales, ryntools::DisplayColour(kScaleText, 0), ryntools::DisplayColour(kScaleBack, 0xFFFFFF));
    for (const int id : {kChordCount, kScaleCount, kChords, kScales})
        ryntools::SetInterfaceFont(GetDlgItem(id), true, false);
    ryntools::SetTextColour(GetDlgItem(kChordCount), ryntools::DisplayColour(kChordText, 0));
    ryntools::SetTextColour(GetDlgItem(kScaleCount), ryntools::DisplayColour(kScaleText, 0));
    // A view does not own its delegate, so the list is made its parent and deletes it.
    List(kScales)->setItemDelegate(new CRynTabbedItemDelegate(kShareColumn, List(kScales)));
    // Checked before the chords go in, because the search that AddChords starts reads this box.
    CheckDlgButton(kHideSynonyms, true);
    AddChords(starting_);
    // AddChords returns early when there are no starting chords, and the buttons and counts still
    // need their first state.
    UpdateControls();
    return true;
}

// Appends the chords, selects the last one and searches once for the whole batch rather than once
// per chord.
void CRynChordsToScalesDlg::AddChords(const std::vector<uint32_t>& chords)
{
    CVrxTraceScope trace(kFileId, 6);
    const CRynFormulaSettings* types = ryntools::Formulas(true);
    if (types == nullptr || chords.empty())
        return;
    QListWidget* list = List(kChords);
    // Selecting the new row in code should not pass for a selection by the user, which would play
    // the chord.
    const QSignalBlocker quiet(list);
    for (uint32_t chord : chords) {
        auto* item = new QListWidgetItem(
            QString::fromStdString(Cp1252ToUtf8(" " + types->FormatChordSymbol(chord, ryntools::Flats(), false))), list);
        // The id travels with the row, and FindScales reads it back from here. The 64-bit type
        // keeps ids with the top bit set positive.
        item->setData(Qt::UserRole, qlonglong(chord));
    }
    UpdateControls();
    list->setCurrentRow(list->count() - 1);
    FindScales();
}

// The search covers all chords in the list, not just the selected one.
void CRynChordsToScalesDlg::FindScales()
{
    CVrxTraceScope trace(kFileId, 2);
    const CRynFormulaSettings* scales = ryntools::Formulas(false);
    std::vector<uint32_t> chords;
    QListWidget* added = List(kChords);
    for (int i = 0; i < added->count(); ++i)
        chords.push_back(uint32_t(added->item(i)->data(Qt::UserRole).toLongLong()));
    std::vector<RynToolEntry> found;
    // Without scale settings the result stays empty, and the list is filled from that.
    if (scales != nullptr)
        CRynRelationFinder::FindScalesForChords(chords, IsDlgButtonChecked(kHideSynonyms), *scales, ryntools::Flats(),
            found);
    // The chosen scale must be renewed before UpdateControls, which enables the scale buttons only
    // when it is not 0.
    selected_ = ryntools::FillList(List(kScales), found, 0);
    UpdateControls();
}

void CRynChordsToScalesDlg::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 7);
    const bool chord = List(kChords)->currentRow() >= 0;
    const bool any = List(kChords)->count() > 0;
    EnableDlgItem(kPlayChord, chord);
    EnableDlgItem(kChordRelations, chord);
    EnableDlgItem(kScaleRelations, selected_ != 0);
    EnableDlgItem(kRemove, any);
    EnableDlgItem(kClear, any);
    EnableDlgItem(kCopyScale, selected_ != 0);
    EnableDlgItem(kPlayScale, selected_ != 0);
    SetDlgItemText(kChordCount, std::to_string(List(kChords)->count()));
    SetDlgItemText(kScaleCount, std::to_string(List(kScales)->count()));
}

// Removes the current chord and selects the one that moves into its place, so repeated removal
// works down the list.
void CRynChordsToScalesDlg::RemoveSelected()
{
    CVrxTraceScope trace(kFileId, 8);
    QListWidget* list = List(kChords);
    int row = list->currentRow();
    if (row < 0)
        return;
    {
        const QSignalBlocker quiet(list);
        // takeItem gives up ownership, so the item has to be deleted here.
        delete list->takeItem(row);
        // Removing the last row steps back by one: with three rows, removing row 2 selects row 1.
        // Removing the only row gives -1.
        if (row >= list->count())
            --row;
        // With nothing left to select, the focus goes to Add before UpdateControls disables the
        // Remove button.
        if (row < 0)
            GetDlgItem(kAdd)->setFocus();
        else
            list->setCurrentRow(row);
    }
    UpdateControls();
    FindScales();
}

void CRynChordsToScalesDlg::OnAddChord()
{
    CVrxTraceScope trace(kFileId, 9);
    // The click that took the focus from the picker only closed it.
    if (reopenGuard_) {
        reopenGuard_ = false;
        return;
    }
    // A click on Add while the picker is open closes it again.
    if (popup_.IsOpen()) {
        popup_.Close();
        return;
    }
    // Above the Add button, centred with the button's margin on both sides.
    const QRect button = GetDlgItem(kAdd)->geometry();
    const int bottom = button.top();
    // The picker takes 27/40 of the dialog height but does not start above the top edge. At height
    // 400 that is 270, so a button at 350 puts the top at 80.
    const int top = std::max(0, bottom - MulDiv(height(), 27, 40));
    if (popup_.Open(QRect(QPoint(button.left() - 2, top), QPoint(width() - button.left() + 2, bottom)), kAdd,
            ryntools::Formulas(true), kChoiceShown, false, false, true, 0)) {
        popup_.FocusList();
        // Off while the picker is open; UpdateControls switches it back on after closing if the
        // list has chords.
        EnableDlgItem(kRemove, false);
    }
}

void CRynChordsToScalesDlg::OnChordPicked(uint32_t chord)
{
    CVrxTraceScope trace(kFileId, 10);
    // A root or a type alone is no chord.
    if (!CRynPattern(chord).IsValid())
        return;
    AddChords({chord});
    if (ryntools::SoundAction())
        PlayChord(chord);
    List(kChords)->setFocus();
    // The focus left the picker: it closes, as it does when the window is not the active one.
    popup_.Close();
}

// refocus is true for a committed close. Otherwise the focus stays where the user put it.
void CRynChordsToScalesDlg::OnPickerClosed(bool refocus)
{
    CVrxTraceScope trace(kFileId, 11);
    if (refocus) {
        GetDlgItem(kAdd)->setFocus();
    } else if (QWidget* add = GetDlgItem(kAdd); add != nullptr && add->hasFocus()) {
        // Add already has the focus, so the press that closed the picker was on Add and its click
        // is still to come. OnAddChord uses up this flag instead of opening the picker again.
        reopenGuard_ = true;
    }
    UpdateControls();
}

void CRynChordsToScalesDlg::PlayChord(uint32_t chord)
{
    CVrxTraceScope trace(kFileId, 12);
    // On the song's chord part when the dialog was opened for one, else with the chord sound.
    ryntools::PlayPattern(chord, false, part_);
}

bool CRynChordsToScalesDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 3);
    switch (id) {
    // The button and the picker share this id, and the code tells them apart: KEP_DH codes come
    // from the picker, BN_CLICKED from the button. Other codes are swallowed.
    case kAdd:
        switch (code) {
        case KEP_DH_SECOND:
            // Only sounds the pattern being tried out; the chord list does not change.
            PlayChord(popup_.GetAuditionPattern());
            return true;
        case KEP_DH_VALUE:
            OnChordPicked(popup_.GetChosenPattern());
            return true;
        case KEP_DH_CLOSED:
        case KEP_DH_COMMITTED:
            OnPickerClosed(code == KEP_DH_COMMITTED);
            return true;
        case BN_CLICKED:
            OnAddChord();
            return true;
        default:
            return true;
        }
    case kRemove:
        RemoveSelected();
        return true;
    case kClear:
        List(kChords)->clear();
        // Moves the focus before UpdateControls disables the Clear button.
        GetDlgItem(kAdd)->setFocus();
        UpdateControls();
        FindScales();
        return true;
    case kHideSynonyms:
        // The chords stay as they are; the search runs again with the new setting of the box.
        UpdateControls();
        FindScales();
        return true;
    case kChords:
        if (code == LBN_SELCHANGE) {
            UpdateControls();
            if (ryntools::SoundAction())
                PlayChord(ryntools::CurrentData(List(kChords)));
        }
        return true;
    case kScales:
        if (code == LBN_SELCHANGE) {
            // Taken over first, because UpdateControls reads it for the scale buttons and it is
            // the pattern played below.
            selected_ = ryntools::CurrentData(List(kScales));
            UpdateControls();
            if (ryntools::SoundAction() && ryntools::HasOutput(true))
                ryntools::PlayPattern(selected_, true);
        }
        return true;
    case kPlayChord:
        if (ryntools::HasOutput(true))
            PlayChord(ryntools::CurrentData(List(kChords)));
        return true;
    case kPlayScale:
        if (ryntools::HasOutput(true))
            ryntools::PlayPattern(selected_, true);
        return true;
    case kCopyScale:
        ryntools::CopyPattern(selected_, true);
        return true;
    case kChordRelations:
    case kScaleRelations: {
        const uint32_t chord = ryntools::CurrentData(List(kChords));
        CRynRelationsDlg relations(this);
        // One dialog serves both buttons: the pattern goes in the first list for a chord and in
        // the second for a scale, and the other list stays empty.
        if (id == kChordRelations)
            relations.SetPatterns({chord}, {}, part_);
        else
            relations.SetPatterns({}, {selected_}, part_);
        relations.DoModal();
        return true;
    }
    default:
        return CKepDialog::OnCommand(id, code, lParam);
    }
}
