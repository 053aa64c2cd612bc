/*
 * Runs a finder that turns a set of pitch classes into a ranked list of chords or scales. The
 * state is a note mask and the selected pattern: a click on a note changes the mask, the search
 * refills the list and may move the selection, and the note names and degree labels are then
 * redrawn from that selection. The steps must run in that order, since each reads what the one
 * before it stored. Setup has to run before the dialog is initialised, because initialisation
 * reads the mode, part, mask and apply flag. Playing goes to a song part or to the general
 * audition sound.
 */
#include "music/tools/dialogs/RynNotesToPatternsDlg.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepButton.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "music/app/RynApp.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"
#include "music/tools/dialogs/RynRelationsDlg.h"
#include "music/tools/dialogs/RynTabbedItemDelegate.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tools/model/RynNotesToPatterns.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"

#include <QListWidget>
#include <QPushButton>

namespace {
constexpr uint16_t kFileId = 2356;
constexpr int kStringHideSynonyms = 10614;
constexpr int kStringMissingLead = 10268;
constexpr int kStringCancel = 6189;
// Display elements: the note "on" and "off" colours and the list background, chords then scales.
constexpr uint16_t kOnColour[2] = {204, 208};
constexpr uint16_t kOffColour[2] = {203, 207};
constexpr uint16_t kListBack[2] = {202, 206};
// Where the matches list's text after the tab starts, in dialog units.
constexpr int kChordTabStop = 48;
constexpr int kScaleTabStop = 88;

// An interface font of the application as the note buttons draw it; scale in percent.
KepLogFont NoteFont(bool on)
{
    CVrxTraceScope trace(kFileId, 4);
    const QFont font = VrxGetAppFont(on, true);
    const QFontInfo shown(font);
    KepLogFont log;
    log.faceName = shown.family().toStdString();
    // A font that reports no pixel size (-1 or 0) counts as 12 pixels, so the height is never
    // zero. With 12 pixels an "on" note gets (12 * 110 + 50) / 100 = 13, the 50 rounding to
    // nearest, and is stored as -13; a negative height asks for the character height rather than
    // the cell height.
    const int pixels = shown.pixelSize() > 0 ? shown.pixelSize() : 12;
    // Switched on: the large bold face a tenth taller and at its heaviest.
    log.height = -(on ? (pixels * 110 + 50) / 100 : pixels);
    log.weight = on ? 900 : 700;
    return log;
}

// Gives the 1-based place of a note button in kNoteButtons, or 0 for any other id, so OnCommand
// can use the result both as a test and as an interval. Id 11674 gives 1 and 11679 gives 12.
int PositionOf(int id)
{
    CVrxTraceScope trace(kFileId, 5);
    for (int i = 0; i < 12; ++i)
        if (CRynNotesToPatternsDlg::kNoteButtons[i] == id)
            return i + 1;
    return 0;
}
} // namespace

CRynNotesToPatternsDlg::CRynNotesToPatternsDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

// Only stores the values and sets the help topic; no control is touched, so it can be called
// before the dialog's window items exist. Calling it after OnInitDialog would leave the captions,
// colours and list in the former mode.
void CRynNotesToPatternsDlg::Setup(bool chords, uint16_t part, uint16_t notes, bool apply)
{
    CVrxTraceScope trace(kFileId, 6);
    chords_ = chords;
    SetHelpContext(chords ? 1 : 0);
    part_ = part;
    notes_ = notes;
    apply_ = apply;
}

QListWidget* CRynNotesToPatternsDlg::List() const
{
    CVrxTraceScope trace(kFileId, 7);
    return qobject_cast<QListWidget*>(GetDlgItem(kMatches));
}

bool CRynNotesToPatternsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    const std::string word = ryntools::KindWord(chords_);
    ryntools::ReplaceInTitle(this, word);
    for (int id : {kPlayPattern, 11686, kRelations}) {
        std::string text = GetDlgItemText(id);
        // The search restarts at the beginning after each replacement, so several placeholders are
        // filled. It ends because the inserted word replaces the placeholder; a word that itself
        // held "%s" would keep it running for ever.
        for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s"))
            text.replace(at, 2, word);
        SetDlgItemText(id, text);
    }
    // The copy and play services take a "scale" flag, so chords_ is negated for them, while
    // KindWord and Formulas take a "chord" flag and get it as it is. Mixing the two swaps chords
    // and scales without any error.
    SetDlgItemText(kCopy, ryntools::CopyButtonText(!chords_));
    ryntools::SetupButtons(this, {kPlayNotes, kPlayPattern, kClearNotes, kRelations, kCopy},
        {5385, 5385, 5420, 9481, ryntools::CopyButtonImage(!chords_)});
    // Set before the first search below, because FindMatches reads this switch to decide how to
    // filter the list.
    CheckDlgButton(kSwitch, true);
    if (!chords_)
        SetDlgItemText(kSwitch, ryntools::Text(kStringHideSynonyms, " Hide Synonym Scales"));
    // Ids 1 and 2 are the standard OK and Cancel buttons. With apply_ set the first one hands the
    // result back; without it only the second stays visible.
    if (apply_) {
        GetDlgItem(1)->show();
        SetDlgItemText(2, ryntools::Text(kStringCancel, "Cancel"));
    } else {
        GetDlgItem(1)->hide();
        // Without Update, Enter closes the finder as Close does.
        if (auto* close = qobject_cast<QPushButton*>(GetDlgItem(2)))
            close->setDefault(true);
    }
    // The note row: the program's own push-like buttons, the note name under the picture.
    for (int i = 0; i < 12; ++i) {
        // A button that cannot take over its dialog item is deleted and its slot in noteButtons_
        // stays null, which is why SetNotes and UpdateNoteLabels test each slot before using it.
        auto* button = new CKepButton;
        if (!button->CreateFromItem(kNoteButtons[i], this)) {
            delete button;
            continue;
        }
        button->SetLayout(2);
        noteButtons_[size_t(i)] = button;
    }
    // Index into the colour pairs, where chords stand first and scales second.
    const int kind = chords_ ? 0 : 1;
    const uint32_t off = ryntools::DisplayColour(kOffColour[kind], 0);
    ryntools::OwnList(this, kMatches, off, ryntools::DisplayColour(kListBack[kind], 0xFFFFFF));
    ryntools::SetInterfaceFont(GetDlgItem(kCount), true, false);
    ryntools::SetInterfaceFont(List(), true, false);
    // Chords show their missing notes after a tab, scales their share.
    List()->setItemDelegate(new CRynTabbedItemDelegate(chords_ ? kChordTabStop : kScaleTabStop, List()));
    ryntools::SetTextColour(GetDlgItem(kCount), off);
    // The buttons must exist by now, as SetNotes checks and colours them. FindMatches then settles
    // selected_, from which UpdateNoteLabels takes its root and degrees.
    SetNotes(notes_);
    FindMatches();
    UpdateNoteLabels();
    UpdateControls();
    return true;
}

// Stores the mask and shows it on the buttons and degree labels, but does not search. A caller
// that changes the notes has to follow it with FindMatches and UpdateNoteLabels, or the list and
// the names still belong to the old mask.
void CRynNotesToPatternsDlg::SetNotes(uint16_t notes)
{
    CVrxTraceScope trace(kFileId, 8);
    notes_ = notes;
    const uint32_t on = ryntools::DisplayColour(kOnColour[chords_ ? 0 : 1], 0);
    const uint32_t off = ryntools::DisplayColour(kOffColour[chords_ ? 0 : 1], 0);
    for (int i = 1; i <= 12; ++i) {
        // Buttons stand for places counted from the first note, not for fixed pitch classes, so
        // the note has to be worked out from the place each time; OnCommand does the same sum for
        // a click and the two must agree.
        const int note = AddInterval(i, ryntools::FirstNote());
        // A note's button and the degree label under it show whether the note is on.
        const uint32_t colour = (notes & NoteToMask(note)) != 0 ? on : off;
        ryntools::SetTextColour(GetDlgItem(kNoteLabels[i - 1]), colour);
        if (CKepButton* button = noteButtons_[size_t(i - 1)]) {
            const bool isOn = (notes & NoteToMask(note)) != 0;
            button->SetCheck(isOn);
            button->SetTextFont(NoteFont(isOn));
            button->SetTextColor(colour);
        }
    }
}

// Searches with the current mask and the state of the switch. When the formula table is not
// available the list is filled with nothing, so old matches do not stay on screen.
void CRynNotesToPatternsDlg::FindMatches()
{
    CVrxTraceScope trace(kFileId, 2);
    const CRynFormulaSettings* types = ryntools::Formulas(chords_);
    std::vector<RynToolEntry> found;
    if (types != nullptr)
        CRynNotesToPatterns::FindMatches(notes_, chords_, IsDlgButtonChecked(kSwitch), *types, ryntools::Flats(),
            ryntools::NamingStyle(), found, ryntools::Text(kStringMissingLead, "\tno "));
    // The former selection goes in and the selection after filling comes back, so selected_ can
    // change here without a click in the list. Callers therefore refresh the note labels after a
    // search.
    selected_ = ryntools::FillList(List(), found, selected_);
    UpdateControls();
}

// Names the twelve notes anew. Without a usable pattern each note gets its plain spelling and an
// empty degree label; with one, the notes that belong to it are respelled to suit its root and
// formula.
void CRynNotesToPatternsDlg::UpdateNoteLabels()
{
    CVrxTraceScope trace(kFileId, 9);
    const CRynFormulaSettings* types = ryntools::Formulas(chords_);
    const CRynFormula* formula = types != nullptr ? types->FindById(RynGetPatternMask(selected_)) : nullptr;
    const int root = int(RynGetPatternRoot(selected_));
    for (int i = 1; i <= 12; ++i) {
        const int note = AddInterval(i, ryntools::FirstNote());
        std::string name = GetNoteName(SpellNote(note, ryntools::Flats()));
        std::string label;
        if (formula != nullptr && root >= 1 && root <= 12) {
            // Degree 0 means the note is not part of the selected pattern, so it keeps the plain
            // name and the empty label set above.
            const int degree = GetChordDegree(root, note, RynGetPatternMask(selected_));
            if (degree != 0) {
                label = CRynNotesToPatterns::DegreeLabel(selected_, note, *types);
                name = GetNoteName(formula->SpellDegreeNote(SpellNote(root, ryntools::Flats()), note, ryntools::Flats(),
                    ryntools::NamingStyle()));
            }
        }
        if (CKepButton* button = noteButtons_[size_t(i - 1)])
            button->SetText(name);
        SetDlgItemText(kNoteLabels[i - 1], label);
    }
}

// Brings the enabled states and the match count in line with notes_ and selected_. The buttons
// that act on a pattern depend on selected_ being non-zero, and those that act on the notes on a
// non-empty mask.
void CRynNotesToPatternsDlg::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 10);
    EnableDlgItem(kPlayNotes, notes_ != 0);
    EnableDlgItem(kClearNotes, notes_ != 0);
    const bool chosen = selected_ != 0;
    EnableDlgItem(kPlayPattern, chosen);
    EnableDlgItem(kCopy, chosen);
    EnableDlgItem(kRelations, chosen);
    EnableDlgItem(1, chosen);
    SetDlgItemText(kCount, std::to_string(List()->count()));
}

// Sounds a mask, either all chosen notes or a single one just switched on. An unforced call also
// needs the setting that lets actions make sound; a forced one, from the Play button, skips that
// setting but still needs an output.
void CRynNotesToPatternsDlg::PlayNotes(uint16_t notes, bool forced)
{
    CVrxTraceScope trace(kFileId, 11);
    if (!ryntools::HasOutput(false) || (!forced && !ryntools::SoundAction()))
        return;
    CRynPitchArray pitches;
    // With a valid selection the notes are built up from its root, otherwise from the first note
    // of the button row.
    const int root = CRynPattern(selected_).IsValid() ? int(RynGetPatternRoot(selected_)) : ryntools::FirstNote();
    // Chords of a song's chord part sound from the part's reference pitch with its set-up.
    const bool onPart = chords_ && part_ != 0 && ryntools::PartPitch(part_) <= 127;
    // Otherwise from the root in the octave of the chord or scale sound.
    const CRynApp* app = GetRynApp();
    // A part whose reference pitch is above 127, the highest MIDI note, has no usable start: at 60
    // the notes start from 60, at 128 from the audition pitch of the root. The notes are still
    // sent to the part below.
    const int start = onPart ? ryntools::PartPitch(part_) : app->GetAuditionPitch(root, !chords_);
    if (CRynPattern(selected_).IsValid())
        pitches.SetFromPattern(notes, selected_, start);
    else
        pitches.SetFromPitchClasses(notes, ryntools::FirstNote(), start);
    std::vector<int> list;
    for (int i = 0; i < pitches.GetCount(); ++i)
        list.push_back(pitches.GetAt(i));
    if (chords_ && part_ != 0)
        ryntools::PlayChordOnPart(part_, list);
    else
        ryntools::PlayPitches(list, !chords_);
}

void CRynNotesToPatternsDlg::PlayPattern()
{
    CVrxTraceScope trace(kFileId, 12);
    // A chord on the song's chord part when the finder was opened for one, else the chord or
    // scale sound.
    ryntools::PlayPattern(selected_, !chords_, part_);
}

bool CRynNotesToPatternsDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 3);
    if (const int position = PositionOf(id); position != 0 && code == BN_CLICKED) {
        // Each click flips one bit. C is 0x8000, so clicking C with a mask of 0x8000 gives 0, and
        // clicking it with an empty mask gives 0x8000.
        const uint16_t bit = NoteToMask(AddInterval(position, ryntools::FirstNote()));
        const bool wasOn = (notes_ & bit) != 0;
        SetNotes(wasOn ? uint16_t(notes_ & ~bit) : uint16_t(notes_ | bit));
        FindMatches();
        UpdateNoteLabels();
        UpdateControls();
        // A note switched on is heard alone, without the others in the mask; switching one off is
        // silent. This comes after the search, so PlayNotes already sees the new selection.
        if (!wasOn)
            PlayNotes(bit, false);
        return true;
    }
    switch (id) {
    case kClearNotes:
        // The search still runs with the empty mask, so that the list and the selection follow the
        // cleared buttons.
        SetNotes(0);
        FindMatches();
        UpdateNoteLabels();
        UpdateControls();
        return true;
    case kPlayNotes:
        if (ryntools::HasOutput(true))
            PlayNotes(notes_, true);
        return true;
    case kPlayPattern:
        if (ryntools::HasOutput(true))
            PlayPattern();
        return true;
    case kCopy:
        ryntools::CopyPattern(selected_, !chords_);
        return true;
    case kRelations:
        // UpdateControls disables this button while nothing is selected, so arriving here with 0
        // is a broken state and is reported instead of opening the dialog.
        if (selected_ == 0) {
            AssertFail(646);
        } else {
            CRynRelationsDlg relations(this);
            // The selected pattern fills the chord list or the scale list according to the mode,
            // and the other list stays empty.
            relations.SetPatterns(chords_ ? std::vector<uint32_t>{selected_} : std::vector<uint32_t>{},
                chords_ ? std::vector<uint32_t>{} : std::vector<uint32_t>{selected_}, part_);
            relations.DoModal();
        }
        return true;
    case kSwitch:
        // Changing the filter leaves the notes alone but can change the selection, so the labels
        // are redrawn as well as the list.
        FindMatches();
        UpdateNoteLabels();
        UpdateControls();
        return true;
    case kMatches:
        if (code == LBN_SELCHANGE) {
            // Stored first, since playing, the labels and the button states below all read
            // selected_. No new search is needed, as the notes have not changed.
            selected_ = ryntools::CurrentData(List());
            if (ryntools::SoundAction() && ryntools::HasOutput(true))
                PlayPattern();
            UpdateNoteLabels();
            UpdateControls();
        }
        return true;
    default:
        return CKepDialog::OnCommand(id, code, lParam);
    }
}
