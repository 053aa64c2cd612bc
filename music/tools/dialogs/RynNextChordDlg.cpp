/*
 * Runs the prior chord and candidate controls: fills them, marks related chords in the matrix, and
 * turns commands into sound or changes of state. OnInitDialog branches on song or tool mode, so
 * Setup has to come before it, and the same test later sends control updates and previews to the
 * song-mode methods. In tool mode prior_ and the matrix's selection decide what is shown and
 * played; a change to either is followed by UpdateControls, and a new prior chord by
 * UpdateHighlight too. Play fills a track through one of two preview compilers and hands it to the
 * application.
 */
#include "music/tools/dialogs/RynNextChordDlg.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepValueMap.h"
#include "framework/foundation/KepEventState.h"
#include "music/app/RynApp.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/settings/RynConfigManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"
#include "music/tools/dialogs/RynMarkedMatrixCtrl.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tools/model/RynNextChordFinder.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"

#include <QComboBox>

namespace {
// The song-mode methods trace under the same id, so a new function number has to be unused in both
// sources.
constexpr uint16_t kFileId = 2231;
constexpr int kStringSiblings = 10478;
constexpr int kStringSelect = 6278;
constexpr int kStringClose = 6237;
constexpr uint16_t kSiblingMarks = 204;
constexpr uint16_t kChordText = 203;
constexpr uint16_t kChordBack = 202;
// The chooser's drop options: sizes shown, box style, the chosen cell shown.
constexpr uint16_t kSizesShown = 0x10;
constexpr uint16_t kBoxStyle = 0x100;
constexpr uint16_t kChoiceShown = 0x200;
} // namespace

CRynNextChordDlg::CRynNextChordDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
    , current_(KEP_NONE)
    , popup_(this)
{
}

// Defined here, where CRynSegment is a complete type: the header only declares it, and unique_ptr
// cannot destroy an incomplete one.
CRynNextChordDlg::~CRynNextChordDlg() = default;

// Keeps bare pointers and takes no ownership, so the track, the part and the view have to outlive
// the dialog's use of them.
void CRynNextChordDlg::Setup(const CRynSegmentArray* chordTrack, const RynPartRecord* part, QWidget* songView)
{
    CVrxTraceScope trace(kFileId, 14);
    chordTrack_ = chordTrack;
    part_ = part;
    songView_ = songView;
}

// A null matrix_ means the dialog is not initialised yet: the chord is then just stored, and
// OnInitDialog shows it in tool mode. In song mode SetCurrentCell replaces it with the chord of
// the cell before.
void CRynNextChordDlg::SetPriorChord(uint32_t prior)
{
    CVrxTraceScope trace(kFileId, 15);
    prior_ = prior;
    if (matrix_ != nullptr) {
        UpdateHighlight();
        UpdateControls();
    }
}

bool CRynNextChordDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    matrix_ = new CRynMarkedMatrixCtrl(this);
    matrix_->ReplaceItem(this, kMatrix);
    matrix_->SetData(false, false, false, ryntools::Formulas(true));
    matrix_->SetCellStyle(true, true, false);
    auto* highlight = qobject_cast<QComboBox*>(GetDlgItem(kHighlight));
    // One text holds all four entries, parted by bars. The first pass finds the bar at 6, adds
    // "(none)" and goes on from 7. After the last part start stands at the end of the text, where
    // substr still gives an empty string, so a text with too few parts yields blank entries and no
    // exception.
    const std::string names = ryntools::Text(kStringSiblings, "(none)|1st Siblings|2nd Siblings|3rd Siblings");
    size_t start = 0;
    for (int k = 0; k < 4; ++k) {
        const size_t bar = names.find('|', start);
        // The entry's position is the sibling degree: UpdateHighlight passes currentIndex()
        // straight on, so the order of the parts matters.
        highlight->addItem(QString::fromStdString(" " + names.substr(start, bar == std::string::npos ? std::string::npos : bar - start)), k);
        start = bar == std::string::npos ? names.size() : bar + 1;
    }
    highlight->setCurrentIndex(0);
    ryntools::SetupButtons(this, {kPlayPrior, kPlayChord, kPlayChange, kNextCell, kPriorCell}, {5385, 5385, 5385, 9502, 9501});
    CheckDlgButton(kSameSizes, true);
    CheckDlgButton(kUpdateMove, true);
    CheckDlgButton(kShowSizes, false);
    // Taken before the item is replaced or hidden; in song mode PaintCell draws the prior cell in
    // this rectangle.
    priorFrame_ = GetDlgItem(kPrior)->geometry();
    // The prior chord is chosen from a drop-down box in the chord colours.
    auto* priorBox = new CKepDropCtrl(false, true, true, this);
    if (priorBox->CreateFromItem(this, kPrior, false)) {
        priorBox->setFont(VrxGetAppFont(true, false));
        priorBox->SetColors(false, ryntools::DisplayColour(kChordText, 0), ryntools::DisplayColour(kChordBack, 0xFFFFFF),
                            KepGetSysColor(COLOR_HIGHLIGHTTEXT), KepGetSysColor(COLOR_HIGHLIGHT));
        // Set only on success. A null priorBox_ makes UpdateControls write the text into the plain
        // item and OnCommand accept its click.
        priorBox_ = priorBox;
    } else {
        delete priorBox;
    }
    chordFrame_ = GetDlgItem(kChordFrame)->geometry();
    // The dialog draws the chord in its frame.
    GetDlgItem(kChordFrame)->hide();
    if (IsSongMode()) {
        // And the prior cell in the other.
        GetDlgItem(kPrior)->hide();
        // With all three flags false the request neither writes nor moves, it just asks the view
        // for its current cell. SetCurrentCell then refreshes marks and controls, which is why
        // this branch can return without doing so.
        SetCurrentCell(SendToView(false, false, false));
        matrix_->setFocus();
        return false;
    }
    // The cells of a chord track are walked only when the song view opens the tool.
    for (int id : {kNextCell, kPriorCell, kUpdateMove, kUpdate})
        GetDlgItem(id)->hide();
    // Item 2 is the standard cancel id; tool mode has nothing to cancel, so the button reads as a
    // plain close.
    SetDlgItemText(2, ryntools::Text(kStringClose, "Close"));
    UpdateHighlight();
    UpdateControls();
    GetDlgItem(kPrior)->setFocus();
    return false;
}

void CRynNextChordDlg::UpdateHighlight()
{
    CVrxTraceScope trace(kFileId, 16);
    const CRynFormulaSettings* chords = ryntools::Formulas(true);
    const int degree = qobject_cast<QComboBox*>(GetDlgItem(kHighlight))->currentIndex();
    CKepValueMap siblings;
    // Without formulas or a valid prior chord the marks are cleared, so those of an earlier chord
    // do not linger.
    if (chords != nullptr && CRynPattern(prior_).IsValid()) {
        // currentIndex() is -1 when the list has no selection, which max turns into degree 0.
        CRynNextChordFinder::FindSiblings(prior_, std::max(degree, 0), IsDlgButtonChecked(kSameSizes), *chords, siblings);
        // The prior chord's own mark larger and in the chord colour.
        matrix_->SetMarks(&siblings, false, prior_, ryntools::DisplayColour(kSiblingMarks, 0x0000C0),
                          ryntools::DisplayColour(kChordText, 0));
    } else {
        matrix_->SetMarks(nullptr, false, 0, 0);
    }
}

// Brings buttons, prior text and chord frame into line with prior_ and the matrix's selection. The
// marks are not touched, so a change of prior_ needs UpdateHighlight as well.
void CRynNextChordDlg::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 17);
    if (IsSongMode()) {
        UpdateSongControls();
        return;
    }
    const CRynFormulaSettings* chords = ryntools::Formulas(true);
    const uint32_t candidate = matrix_->GetSelectedPattern();
    const bool prior = prior_ != 0;
    const bool chord = CRynPattern(candidate).IsValid();
    EnableDlgItem(kPlayPrior, prior);
    EnableDlgItem(kPlayChord, chord);
    EnableDlgItem(kPlayChange, prior && chord);
    const std::string priorText = " " + (prior && chords != nullptr ? chords->FormatChordSymbol(prior_, ryntools::Flats(), false)
                                                                    : ryntools::Text(kStringSelect, "(select)"));
    if (priorBox_ != nullptr) {
        priorBox_->SetText(priorText);
        priorBox_->setAccessibleName(QString::fromStdString(Cp1252ToUtf8(priorText)));
    } else {
        SetDlgItemText(kPrior, priorText);
    }
    // The chord has no control of its own, paintEvent draws it; the extra pixel on each side takes
    // in the frame around it.
    update(chordFrame_.adjusted(-1, -1, 1, 1));
    // The option only refines a sibling search, so it is greyed at degree 0.
    EnableDlgItem(kSameSizes, qobject_cast<QComboBox*>(GetDlgItem(kHighlight))->currentIndex() > 0);
}

// Sounds the prior chord, the candidate, or one after the other. A nonzero override stands in for
// the candidate when that is asked for, else for the prior chord, so a chord can be heard without
// being chosen.
void CRynNextChordDlg::Play(bool prior, bool candidate, uint32_t override)
{
    CVrxTraceScope trace(kFileId, 18);
    CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    // A null application leaves store null too, so the first test also guards the call on app at
    // the end of the condition.
    if (store == nullptr || store->GetSoundSettings() == nullptr || !app->HasMidiOut(false))
        return;
    CRynMusicTrack track;
    if (IsSongMode())
        CompileSongPreview(track, prior, candidate, override);
    else
        CompileToolPreview(track, prior, candidate, override);
    // The compilers report nothing: a track left empty is how they say there is no chord to play.
    if (track.GetCount() == 0)
        return;
    const CRynMusicTrack* tracks[] = {&track};
    app->PlayEvents(1, tracks, nullptr, IsSongMode(), 0xFFFF);
}

void CRynNextChordDlg::CompileToolPreview(CRynMusicTrack& track, bool prior, bool candidate, uint32_t override)
{
    CVrxTraceScope trace(kFileId, 19);
    // A chord track's cells are voiced as the song voices them, never here.
    if (IsSongMode()) {
        AssertFail(314);
        return;
    }
    CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app->GetMusicConfig();
    uint32_t first = prior ? prior_ : 0;
    uint32_t second = candidate ? matrix_->GetSelectedPattern() : 0;
    if (override != 0) {
        if (candidate)
            second = override;
        else if (prior)
            first = override;
    }
    // A lone chord has to be the first. A pick in the matrix asks for both chords; with no prior
    // chord yet, first is 0, the swap moves the candidate up, and it sounds alone from the start
    // of the track.
    if (first == 0)
        std::swap(first, second);
    if (!CRynPattern(first).IsValid())
        return;
    // The pitch comes from the root of the first chord, and the lambda below spells both chords
    // from it, so the two halves of a change share one register.
    int start = app->GetAuditionPitch(int(RynGetPatternRoot(first)), false);
    // With a part (the staff's) the chords sound with its set-up, half an octave below the middle
    // of its range; else with the chord preview.
    CKepEventState setup;
    if (part_ != nullptr) {
        app->GetPartChannel(part_->trackId, &setup);
        const int centre = ryntools::PartPitch(part_->trackId);
        // A centre of 60 starts the spelling at 54. A value above 127 is no MIDI pitch, and the
        // audition pitch then stays.
        if (centre <= 127)
            start = centre - 6;
    }
    const auto compile = [&](uint32_t pattern, CRynMusicTrack& into) {
        CRynPitchArray spelled;
        CRynPattern(pattern).Spell(spelled, start, false);
        std::vector<int> pitches;
        for (int i = 0; i < spelled.GetCount(); ++i)
            pitches.push_back(spelled.GetAt(i));
        CRynSampleCompiler compiler(&into);
        if (part_ != nullptr)
            compiler.CompileChord(&setup, pitches, *store->GetSoundSettings());
        else
            compiler.CompileChordSample(pitches, *store->GetSoundSettings(), app->GetAuditionVoice(false),
                                        app->GetChordStyle());
    };
    compile(first, track);
    if (CRynPattern(second).IsValid()) {
        // The change: the first chord for 600 ticks, then the second.
        CRynMusicTrack next;
        compile(second, next);
        // The first chord is cropped to the span before the change and the second is shifted
        // behind it: an event at 0 in next lands at 600, one at 480 at 1080. Cropping after the
        // inserts would cut the second chord instead.
        track.Crop(0, kChangeMs, 1);
        for (int i = 0; i < next.GetCount(); ++i)
            track.Insert(next.GetTime(i) + kChangeMs, next.GetEvent(i), false);
    }
}

void CRynNextChordDlg::OnPriorChordDrop()
{
    CVrxTraceScope trace(kFileId, 3);
    // A second drop while the chooser is up is ignored.
    if (popup_.IsOpen())
        return;
    // Over the matrix, from one pixel below the drop-down box down.
    QRect area = matrix_->geometry();
    // QRect::bottom() is the last row inside the box. For a box on rows 10 to 29 the area starts
    // at 31 and row 30 stays clear; setTop leaves the lower edge where it was.
    area.setTop(GetDlgItem(kPrior)->geometry().bottom() + 2);
    // Gives 0x300, or 0x310 with sizes shown. The check box is read at each opening, so a later
    // change of it does not reach a chooser already open.
    const uint16_t flags = kBoxStyle | kChoiceShown | (IsDlgButtonChecked(kShowSizes) ? kSizesShown : 0);
    if (popup_.Open(area, kPrior, ryntools::Formulas(true), flags, true, true, true, prior_))
        update(area);
}

void CRynNextChordDlg::OnPriorChordChosen(uint32_t chosen)
{
    CVrxTraceScope trace(kFileId, 4);
    // Stored before Play, since the preview reads the prior chord from prior_.
    prior_ = chosen;
    if (ryntools::SoundAction())
        Play(true, false, 0);
    GetDlgItem(kPrior)->setFocus();
    // The focus left the chooser: it closes, as it does when the window is not the active one.
    popup_.Close();
    UpdateHighlight();
    UpdateControls();
}

bool CRynNextChordDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 2);
    switch (id) {
    case kPrior:
        switch (code) {
        case KEP_DH_SECOND:
            // Auditions the chooser's chord through the override, so prior_ keeps its value until
            // a choice arrives.
            Play(true, false, popup_.GetAuditionPattern());
            return true;
        case KEP_DH_VALUE:
            OnPriorChordChosen(popup_.GetChosenPattern());
            return true;
        case KEP_DC_DROPRELEASE:
            // The owner test keeps the focus away from the list unless the chooser was opened for
            // this box.
            if (popup_.GetOwnerId() == kPrior)
                popup_.FocusList();
            return true;
        case KEP_DC_DROPDOWN:
            OnPriorChordDrop();
            return true;
        default:
            // Without the drop-down box its placeholder's click drops the chooser.
            if (priorBox_ == nullptr && code == BN_CLICKED)
                OnPriorChordDrop();
            return true;
        }
    case kMatrix:
        // A cell chosen with the right button is chosen all the same: it is the pick, so the
        // chord frame, Update and the play buttons follow the cell the matrix shows.
        if ((code == RYN_MXN_CHOSEN || code == RYN_MXN_RIGHTCHOSEN) && IsSongMode()) {
            OnMatrixSelect();
        } else if (code == RYN_MXN_CHOSEN || code == RYN_MXN_RIGHTCHOSEN) {
            if (matrix_->GetSelectedPattern() != 0 && ryntools::SoundAction())
                Play(true, true, 0);
            UpdateControls();
        } else if (code == RYN_MXN_AUDITION) {
            // The auditioned cell goes in as the override; the selection and the chord frame stay
            // as they are.
            Play(false, true, matrix_->GetAuditionPattern());
        }
        return true;
    case kPlayPrior:
    case kPlayChord:
    case kPlayChange:
        // The two comparisons give prior only for the first button, candidate only for the second,
        // and both for the change.
        if (ryntools::HasOutput(true))
            Play(id != kPlayChord, id != kPlayPrior, 0);
        return true;
    case kNextCell:
    case kPriorCell:
        // Writing and moving travel in one request. SetCurrentCell then drops the pending chord,
        // so with the update option unchecked a pick that was not written is lost on moving.
        if (IsSongMode())
            SetCurrentCell(SendToView(IsDlgButtonChecked(kUpdateMove), id == kNextCell, id == kPriorCell));
        return true;
    case kUpdate:
        if (IsSongMode()) {
            SendToView(true, false, false);
            EndDialog(1);
        }
        return true;
    case kHighlight:
        if (code == CBN_SELCHANGE) {
            // Both calls are needed: the degree changes the marks, and it also decides whether the
            // same-sizes box is enabled.
            UpdateHighlight();
            UpdateControls();
        }
        return true;
    case kSameSizes:
        UpdateHighlight();
        return true;
    case kShowSizes:
        matrix_->SetLabelOptions(false, IsDlgButtonChecked(kShowSizes));
        return true;
    default:
        return CKepDialog::OnCommand(id, code, lParam);
    }
}
