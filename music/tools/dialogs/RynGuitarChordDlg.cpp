/*
 * Keeps a typed guitar shape, the list of chords it matches, the list of fingerings and the
 * sounding notes in step with one another. Setup stores the cell's data before the dialog opens,
 * OnInitDialog builds the controls from it, and OnCommand then routes each user action. A changed
 * shape flows through FillMatches to selected_ and from there to the fingerings, while a chosen
 * fingering flows back into the shape. selected_, fingerings_ and inversionMode_ carry the state
 * between these steps, and UpdateControls follows a change to set what is enabled. GetChordEvent
 * turns the shape and the selected chord into the event for the cell.
 */
#include "music/tools/dialogs/RynGuitarChordDlg.h"

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiBatch.h"
#include "framework/foundation/KepMidiEvent.h"
#include "music/app/RynApp.h"
#include "music/basics/MusicValueTypes.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicTrack.h"
#include "music/events/RynSegmentEvent.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"
#include "music/tools/dialogs/RynFretShapeCtrl.h"
#include "music/tools/dialogs/RynTabbedItemDelegate.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/UiDefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2354;
constexpr int kStringInversions = 10463;
constexpr int kStringClose = 6237;
constexpr int kStringMissingLead = 10268;
constexpr int kShownFingerings = 12;
constexpr int kStringTimer = 1;
constexpr int kStringRingMs = 1000;
constexpr uint16_t kPreviewVolume = 0x3000;
constexpr uint16_t kChordText = 203;
constexpr uint16_t kChordBack = 202;
constexpr int kMatchTabStop = 64;

// Writes one entry per string in array order, a negative fret as "x": {-1, 3, 2, 0, 1, 0} becomes
// "x 3 2 0 1 0".
std::string FretText(const std::array<int8_t, 6>& frets)
{
    CVrxTraceScope trace(kFileId, 5);
    std::string text;
    for (int8_t fret : frets) {
        if (!text.empty())
            text += ' ';
        text += fret < 0 ? "x" : std::to_string(fret);
    }
    return text;
}
} // namespace

CRynGuitarChordDlg::CRynGuitarChordDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

CRynGuitarChordDlg::~CRynGuitarChordDlg() = default;

// Must run before the dialog is initialised, since OnInitDialog reads the voices, the inversion
// mode and the start chord to decide what to show.
void CRynGuitarChordDlg::Setup(const CRynInverter* context, uint16_t part, uint16_t inversionMode, uint32_t chord)
{
    CVrxTraceScope trace(kFileId, 6);
    context_ = context;
    // Zero voices stands for "no chord cell" throughout the class, so a context that reports no
    // voices still counts as one.
    voices_ = context != nullptr ? std::max(context->GetVoiceCount(), 1) : 0;
    part_ = part;
    // Larger values fall back to 2, the last of the three modes in the combo box; 5 becomes 2, for
    // example.
    inversionMode_ = inversionMode <= 2 ? inversionMode : 2;
    startChord_ = chord;
    selected_ = 0;
}

// Gives null when the control is absent or is not a list widget, because qobject_cast checks the
// actual type.
QListWidget* CRynGuitarChordDlg::List(int id) const
{
    CVrxTraceScope trace(kFileId, 7);
    return qobject_cast<QListWidget*>(GetDlgItem(id));
}

bool CRynGuitarChordDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    QWidget* placeholder = GetDlgItem(kShape);
    // The placeholder's rectangle is read before ReplaceItem puts the new control in its place;
    // the font search and the centring below both depend on it.
    const QRect area = placeholder->geometry();
    shape_ = new CRynFretShapeCtrl(this);
    // With the second mode off, a cleared string becomes muted, so the shape has no undecided
    // entries.
    shape_->SetModes(true, false);
    shape_->SetStrings(CRynGuitarShape::kHighestFret, 0, CRynGuitarShape::kStrings);
    // The largest font whose control fits the placeholder, centred in it.
    int height = MulDiv(area.height(), 4, 5);
    QSize wanted = shape_->MeasureFont(true, height);
    // Each round takes off about a tenth in whole numbers, 24 to 21 to 18. Only the height is
    // tested, and the search ends at 4 or below even if the control is still too tall.
    while (wanted.height() > area.height() && height > 4) {
        height = height * 9 / 10;
        wanted = shape_->MeasureFont(true, height);
    }
    shape_->SetColors(ryntools::DisplayColour(kChordText, 0x000000), ryntools::DisplayColour(kChordBack, 0xFFFFFF));
    shape_->ReplaceItem(this, kShape);
    // Half the spare room goes to each side: an area 200 wide with a control wanting 150 gives 25
    // left and right. A control wider than the area gives a negative value, which extends the
    // rectangle on both sides instead.
    const int dx = (area.width() - wanted.width()) / 2;
    const int dy = (area.height() - wanted.height()) / 2;
    shape_->setGeometry(area.adjusted(dx, dy, -dx, -dy));
    shape_->raise();
    // The matching chords in the chord colours and the large interface font, the missing
    // degrees aligned at their tab stop.
    if (QListWidget* matches = ryntools::OwnList(this, kMatches, ryntools::DisplayColour(kChordText, 0x000000),
            ryntools::DisplayColour(kChordBack, 0xFFFFFF))) {
        ryntools::SetInterfaceFont(matches, true, false);
        matches->setItemDelegate(new CRynTabbedItemDelegate(kMatchTabStop, matches));
    }
    ryntools::SetupButtons(this, {kPlayShape, kPlayChord}, {5385, 5385});
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kInversion))) {
        const std::string modes = ryntools::Text(kStringInversions, "Ignore|Bass Pitch|Exact");
        size_t start = 0;
        // Cuts the text at its bars. In the default text the first bar is at 6, so the next name
        // starts at 7 and runs to the bar at 17; the last one runs to the end. If a text has fewer
        // parts, start stays at the text's size, where substr yields an empty string rather than
        // throwing. The index stored with each item is the inversion mode itself.
        for (int i = 0; i < 3; ++i) {
            const size_t bar = modes.find('|', start);
            combo->addItem(QString::fromStdString(" " + modes.substr(start, bar - start)), i);
            start = bar == std::string::npos ? modes.size() : bar + 1;
        }
        if (voices_ > 0)
            ComboBoxSelectByData(combo, inversionMode_);
        else
            combo->setCurrentIndex(-1);
    }
    if (voices_ <= 0) {
        GetDlgItem(1)->hide();
        SetDlgItemText(2, ryntools::Text(kStringClose, "Close"));
        // Without Update, Enter closes the finder as Close does.
        if (auto* close = qobject_cast<QPushButton*>(GetDlgItem(2)))
            close->setDefault(true);
    }
    // The chord of the cell starts the shape as its easiest fingering.
    if (startChord_ != 0) {
        // The fingerings must be there before index 0 can be applied, and the shape must be set
        // before FillMatches reads it. When no fingering is found, ApplyFingering returns and the
        // shape stays as it was.
        FillFingerings(startChord_);
        ApplyFingering(0);
    }
    FillMatches();
    UpdateControls();
    shape_->setFocus();
    return false;
}

// Copies the control's entries as they are, the muted value included. Before the control exists
// the result is a default shape.
CRynGuitarShape CRynGuitarChordDlg::GetShape() const
{
    CVrxTraceScope trace(kFileId, 8);
    CRynGuitarShape shape;
    for (int string = 0; shape_ != nullptr && string < CRynGuitarShape::kStrings; ++string)
        shape.SetFret(string, shape_->GetStringFret(string));
    return shape;
}

void CRynGuitarChordDlg::FillMatches()
{
    CVrxTraceScope trace(kFileId, 2);
    const CRynFormulaSettings* chords = ryntools::Formulas(true);
    std::vector<RynToolEntry> found;
    if (chords != nullptr)
        GetShape().FindChords(*chords, ryntools::Flats(), ryntools::NamingStyle(),
            ryntools::Text(kStringMissingLead, "\tno "), found);
    // The previous choice is handed to FillList and its answer becomes the new one. Comparing the
    // two keeps the fingerings from being rebuilt while the chord stays the same; when nothing is
    // selected any more, the last fingerings remain on show.
    const uint32_t before = selected_;
    selected_ = ryntools::FillList(List(kMatches), found, selected_);
    // The fingerings follow the chord named, not the shape that named it.
    if (selected_ != before && selected_ != 0)
        FillFingerings(selected_);
}

// Rebuilds fingerings_ and the list together and in the same order, so a row number is also an
// index into the vector, which ApplyFingering relies on. A zero chord or missing formulas leave
// both empty.
void CRynGuitarChordDlg::FillFingerings(uint32_t chord)
{
    CVrxTraceScope trace(kFileId, 9);
    const CRynFormulaSettings* chords = ryntools::Formulas(true);
    fingerings_.clear();
    if (chords != nullptr && chord != 0)
        CRynGuitarFingering::FindFingerings(chord, *chords, kShownFingerings, fingerings_);
    QListWidget* list = List(kFingerings);
    // Clearing and refilling would otherwise emit selection signals as if the user had picked a
    // fingering.
    const QSignalBlocker quiet(list);
    list->clear();
    const bool left = IsDlgButtonChecked(kLeftHanded);
    for (const RynFingering& fingering : fingerings_) {
        // The chosen hand affects only this label. The stored frets keep their order, so applying
        // a row sets the same shape for either hand.
        std::string text = " " + FretText(CRynGuitarFingering::ForHand(fingering.frets, left));
        if (fingering.barreFret > 0)
            text += "   barre " + std::to_string(fingering.barreFret);
        list->addItem(QString::fromStdString(text));
    }
}

void CRynGuitarChordDlg::ApplyFingering(int index)
{
    CVrxTraceScope trace(kFileId, 10);
    // A list without a current row gives -1, which ends here with the shape untouched.
    if (index < 0 || index >= int(fingerings_.size()) || shape_ == nullptr)
        return;
    for (int string = 0; string < CRynGuitarShape::kStrings; ++string) {
        const int8_t fret = fingerings_[size_t(index)].frets[size_t(string)];
        // The two sides mark a muted string differently: -1 in a fingering becomes 127 in the
        // control, while fret 3 stays 3.
        shape_->SetStringFret(string, fret < 0 ? CRynFretShapeCtrl::kMuted : uint8_t(fret));
    }
    const QSignalBlocker quiet(List(kFingerings));
    List(kFingerings)->setCurrentRow(index);
}

// Derives the enabled states from the shape, the selected chord and the presence of a cell, so it
// has to run after one of them changes. Update needs a cell and at least one fret; the inversion
// mode needs a cell and a selected chord.
void CRynGuitarChordDlg::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 11);
    const bool hasFret = shape_ != nullptr && shape_->HasFret();
    EnableDlgItem(kPlayShape, hasFret);
    EnableDlgItem(kPlayChord, selected_ != 0);
    EnableDlgItem(1, voices_ > 0 && hasFret);
    const bool inversions = voices_ > 0 && selected_ != 0;
    EnableDlgItem(kInversion, inversions);
    EnableDlgItem(kInversionLabel, inversions);
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kInversion))) {
        const QSignalBlocker quiet(combo);
        // The combo box goes blank while it is disabled, but inversionMode_ is kept, so mode 1
        // shows again as soon as a chord is selected.
        if (inversions)
            ComboBoxSelectByData(combo, inversionMode_);
        else
            combo->setCurrentIndex(-1);
    }
}

uint8_t CRynGuitarChordDlg::StringChannel() const
{
    CVrxTraceScope trace(kFileId, 12);
    CRynApp* app = GetRynApp();
    if (app == nullptr)
        return 0;
    // A part without a channel of its own sounds on the preview channel.
    const uint8_t channel = part_ != 0 ? app->GetPartChannel(part_, nullptr) : uint8_t(128);
    return channel < 16 ? channel : app->GetPreviewChannel(0);
}

// Sends the set-up only with the first note of a group; a non-empty sounding_ means the channel is
// already prepared. Each note restarts the timer, so notes struck at 0 and 600 ms both end at
// about 1600 ms.
void CRynGuitarChordDlg::PlayStringNote(uint8_t pitch)
{
    CVrxTraceScope trace(kFileId, 13);
    CRynApp* app = GetRynApp();
    if (app == nullptr || !app->HasMidiOut(false) || !ryntools::SoundAction() || pitch > 127)
        return;
    CKepMidiBatch batch;
    uint8_t channel = 0;
    if (!sounding_.empty()) {
        // The notes before still ring: only the new note is sent.
        KillTimer(kStringTimer);
        channel = StringChannel();
    } else {
        if (app->IsStreamActive(true))
            app->CancelStream();
        CKepEventState setup;
        if (part_ != 0) {
            // Master volume is a 14-bit MIDI value, so it is held between 0 and 0x3FFF before the
            // narrowing cast.
            batch.SetMasterVolume(uint16_t(std::clamp<int32_t>(app->GetCurrentTempoOrVolume(false), 0, 0x3FFF)));
            batch.SetReverb(uint16_t(app->GetCurrentSongReverb()));
            // Called here for the state it is given by pointer; the channel number comes from
            // StringChannel below.
            app->GetPartChannel(part_, &setup);
        } else {
            const CRynConfigManager* store = app->GetMusicConfig();
            const CRynSoundSettings* sound = store != nullptr ? store->GetSoundSettings() : nullptr;
            const int32_t reverb = sound != nullptr ? int32_t(sound->globalReverb) : 0;
            batch.SetMasterVolume(kPreviewVolume);
            batch.SetReverb(uint16_t(reverb));
            // Without a part the state is built by hand: default controllers first, then the
            // audition voice, masked to 7 bits, and the reverb converted from a percentage.
            RynSetDefaultControllerState(setup);
            CRynMusicEvent event;
            setup.SetEvent(event.SetVoice(uint8_t(app->GetAuditionVoice(false) & 0x7F)));
            setup.SetEvent(event.SetReverb(uint8_t(PercentToVelocity(reverb))));
        }
        channel = StringChannel();
        // Leaves before a note is recorded or sent, so StopNotes has nothing to undo.
        if (channel > 15)
            return;
        // The set-up goes into the batch ahead of the note-on, so the note already sounds with the
        // right voice and controllers.
        RynOutputState(batch, setup, channel);
    }
    if (channel > 15)
        return;
    CKepMidiEvent midi;
    batch.Add(midi.SetNoteOn(channel, pitch, 100));
    // Recorded once per note-on, repeats included, so a pitch struck twice also gets two
    // note-offs.
    sounding_.push_back(pitch);
    app->OutputBatch(batch);
    SetTimer(kStringTimer, kStringRingMs);
}

// Ends the whole group at once. Emptying sounding_ also makes the next string note send its set-up
// again. Calling it with nothing sounding only stops the timer.
void CRynGuitarChordDlg::StopNotes()
{
    CVrxTraceScope trace(kFileId, 14);
    KillTimer(kStringTimer);
    if (sounding_.empty())
        return;
    const uint8_t channel = StringChannel();
    CKepMidiBatch batch;
    CKepMidiEvent midi;
    for (uint8_t pitch : sounding_)
        if (channel < 16)
            batch.Add(midi.SetNoteOff(channel, pitch, 0));
    sounding_.clear();
    if (CRynApp* app = GetRynApp(); app != nullptr && batch.GetBuffer() != nullptr)
        app->OutputBatch(batch);
}

// StopNotes kills the timer, so it fires once per group rather than repeating each second.
void CRynGuitarChordDlg::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 15);
    StopNotes();
    CKepDialog::OnTimer(id);
}

void CRynGuitarChordDlg::done(int result)
{
    CVrxTraceScope trace(kFileId, 16);
    // Nothing goes on ringing after the dialog closed.
    StopNotes();
    CKepDialog::done(result);
}

// Plays one of three things: the strings as entered, the chord voiced for the cell, or, without a
// cell, the selected chord spelled out. An invalid selection in the last case plays nothing.
void CRynGuitarChordDlg::PlayChord(bool shape)
{
    CVrxTraceScope trace(kFileId, 17);
    // String notes still ringing would mix with the chord, and their pending timer would run on
    // into it.
    if (!sounding_.empty())
        StopNotes();
    if (shape) {
        CRynPitchArray pitches;
        GetShape().CollectPitches(pitches);
        std::vector<int> list;
        for (int i = 0; i < pitches.GetCount(); ++i)
            list.push_back(pitches.GetAt(i));
        PlayPitches(list);
    } else if (context_ != nullptr) {
        // The chord as Update would write it, voiced on from the cell's chord track.
        CRynInverter inverter;
        // Voicing happens on a copy, so context_ keeps the cell's state and repeated plays start
        // from the same point.
        inverter.Copy(*context_);
        // A context guarantees at least one voice, so GetChordEvent does not return null here. The
        // call replaces result_.
        inverter.VoiceChord(GetChordEvent(nullptr));
        const CRynPitchArray& voicing = inverter.GetVoicing();
        std::vector<int> list;
        for (int i = 0; i < voicing.GetCount(); ++i)
            if (voicing.GetAt(i) <= 127)
                list.push_back(voicing.GetAt(i));
        if (!list.empty())
            PlayPitches(list);
    } else if (const CRynPattern chord(selected_); chord.IsValid()) {
        // From the chord sound's octave, on the part's set-up when there is a part.
        CRynApp* app = GetRynApp();
        if (app == nullptr)
            return;
        CRynPitchArray spelled;
        chord.Spell(spelled, app->GetAuditionPitch(int(chord.GetRoot()), false), false);
        std::vector<int> list;
        for (int i = 0; i < spelled.GetCount(); ++i)
            list.push_back(spelled.GetAt(i));
        PlayPitches(list);
    }
}

void CRynGuitarChordDlg::PlayPitches(const std::vector<int>& pitches) const
{
    CVrxTraceScope trace(kFileId, 18);
    // With a part, the notes sound with the part's set-up as the song plays them.
    if (part_ != 0)
        ryntools::PlayChordOnPart(part_, pitches);
    else
        ryntools::PlayPitches(pitches, false);
}

void CRynGuitarChordDlg::OnFretChanged()
{
    CVrxTraceScope trace(kFileId, 20);
    // The string comes from the notification rather than the caret, which may have moved on by
    // now.
    const int string = shape_->GetCurrentString();
    const uint8_t fret = shape_->GetStringFret(string);
    // An open string counts as fret 0 and sounds its own pitch, and an open pitch of 40 with fret
    // 3 gives 43. The muted value 127 fails the test and stays silent, but the matches are still
    // refreshed.
    if (fret <= CRynGuitarShape::kHighestFret)
        PlayStringNote(uint8_t(CRynGuitarShape::kOpenPitches[size_t(string)] + fret));
    FillMatches();
    UpdateControls();
}

bool CRynGuitarChordDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 3);
    if (id == kShape && code == RYN_FSN_CHANGED) {
        OnFretChanged();
        return true;
    }
    if (id == kMatches && code == LBN_SELCHANGE) {
        // Picking a chord leaves the shape alone, so FillMatches is not needed and the fingerings
        // are refilled directly.
        selected_ = ryntools::CurrentData(List(kMatches));
        if (ryntools::SoundAction())
            PlayChord(false);
        FillFingerings(selected_);
        UpdateControls();
        return true;
    }
    if (id == kFingerings && code == LBN_SELCHANGE) {
        // The shape has to be set first, since FillMatches reads it; that may select another chord
        // and replace the fingerings just chosen from.
        ApplyFingering(List(kFingerings)->currentRow());
        FillMatches();
        UpdateControls();
        return true;
    }
    if (id == kLeftHanded && code == BN_CLICKED) {
        // Read before the refill, which clears the list and with it the current row. Only the
        // labels change with the hand, so the same row is marked again afterwards, with signals
        // blocked so that it is not applied anew.
        const int row = List(kFingerings)->currentRow();
        // With no match selected, the list falls back to the fingerings of the cell's own chord.
        FillFingerings(selected_ != 0 ? selected_ : startChord_);
        const QSignalBlocker quiet(List(kFingerings));
        List(kFingerings)->setCurrentRow(row);
        return true;
    }
    if ((id == kPlayShape || id == kPlayChord) && code == BN_CLICKED) {
        if (ryntools::HasOutput(true))
            PlayChord(id == kPlayShape);
        return true;
    }
    if (id == kInversion && code == CBN_SELCHANGE) {
        inversionMode_ = uint16_t(ComboBoxGetSelData(qobject_cast<QComboBox*>(GetDlgItem(kInversion)), 0));
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynGuitarChordDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 19);
    // The base class paints first, so the frame is drawn over its result and its painting is
    // finished before another painter opens on this widget.
    CKepDialog::paintEvent(event);
    // The shape reads like an edit box.
    QPainter painter(this);
    KepPainterDC dc(painter);
    CKepThemeXP().DrawEditFramesAroundItems(dc, 0, this, {kShape}, 1);
}

// The returned event lives until the next call, which replaces result_; PlayChord makes such a
// call too when there is a cell, so the pointer should not be kept across a playback.
const CKepEventKernel* CRynGuitarChordDlg::GetChordEvent(uint16_t* inversionMode)
{
    CVrxTraceScope trace(kFileId, 4);
    if (inversionMode != nullptr)
        *inversionMode = inversionMode_;
    if (voices_ <= 0)
        return nullptr;
    const CRynGuitarShape::ChordChoice choice = GetShape().MakeChordChoice(selected_, inversionMode_, voices_);
    CRynSegmentEvent event;
    // The bass is passed on in either case, the voicing only when the choice has one; null tells
    // MakeChord there is none.
    event.MakeChord(int32_t(choice.pattern), 0, choice.bass, choice.hasVoicing ? &choice.voicing : nullptr);
    // ReleaseKernel gives up the event's kernel and result_ takes ownership, so it outlives the
    // local event.
    result_.reset(event.ReleaseKernel());
    return result_.get();
}
