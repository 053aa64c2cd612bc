// The section zone's tool commands that work on a cell: the guitar chord finder, the notes
// finder and Next Chord opened for the cell under the cursor, whose chord is written back as
// one undoable edit each time.
#include "music/views/RynSectionZone.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/app/RynApp.h"
#include "music/document/RynSong.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/recording/dialogs/RynRecordOptionsDlg.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynRecordSettings.h"
#include "music/song/RynSection.h"
#include "music/theory/RynInverter.h"
#include "music/events/RynSegmentEvent.h"
#include "music/tools/dialogs/RynGuitarChordDlg.h"
#include "music/tools/dialogs/RynNextChordDlg.h"
#include "music/tools/dialogs/RynNotesToPatternsDlg.h"
#include "music/tools/dialogs/RynPatternRecordDlg.h"
#include "music/tracks/RynSegmentArray.h"
#include "music/views/RynHarmonyContext.h"
#include "music/views/RynSongCommands.h"
#include "music/views/RynSongView.h"

namespace {
constexpr uint16_t kFileId = 3156;
constexpr uint32_t kProtectEdit = 4;
// The kind is the high byte of a track id, so id 0x0105 shifted right by 8 gives 1, a chord track,
// and 0x0302 gives 3, a scale track.
constexpr uint16_t kChordKind = 1;
constexpr int kItemGuitarInversion = 213;
constexpr uint16_t kScaleKind = 3;
constexpr uint32_t kChordEvent = 0x31830001;
constexpr uint32_t kScaleEvent = 0x33020001;
constexpr int kOpInsertChord = 143;
constexpr int kOpInsertScale = 144;
constexpr int kGuitarChordTool = 60037;
constexpr int kOpRecordSegment = 119;
constexpr int kItemRecordInversion = 214;
constexpr int kMsgMouseInputOnly = 10602;

// The record options for a chord or scale track: the capture delay and the keyboard range.
bool RunRecordOptions(QWidget* parent, CRynRecordSettings& settings, int kind, KepColor pressed, CRynQwertyMap* qwerty)
{
    CVrxTraceScope trace(kFileId, 7);
    CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    CRynRecordOptionsDlg options(parent);
    // Without an app, a config store or MIDI settings the channel mask falls back to 0xFFFF, which
    // has all sixteen bits set.
    options.Setup(settings, kind, 0, nullptr, pressed, 0, {}, midi != nullptr ? midi->GetInputChannelMask() : 0xFFFF);
    options.SetQwertyMap(qwerty);
    // Cancelling leaves the caller's settings untouched, because they are written only by the copy
    // after OK.
    if (options.DoModal() != IDOK)
        return false;
    settings.CopyFrom(options.GetOptions(), true);
    return true;
}
} // namespace

// Moves the cursor to a chord cell first, then runs the finder on it and hands the chosen chord to
// InsertHarmonyEvent. That method reads the cursor from the grid again, so it writes to the cell
// found here. The cursor stays on the chord track even when the dialog is cancelled.
void CRynSectionZone::GuitarChord()
{
    CVrxTraceScope trace(kFileId, 1);
    CRynSong* song = Song();
    CRynSection* section = Section();
    CRynApp* app = GetRynApp();
    if (song == nullptr || section == nullptr || app == nullptr)
        return;
    const RynCell cursor = MoveToChordTrack();
    if (cursor.IsNone()) {
        // No chord track in the section: the finder alone, with nothing to write to.
        app->RunTool(kGuitarChordTool);
        return;
    }
    // The dialog gets a pointer to this inverter, so it is declared first and outlives the dialog.
    CRynInverter inverter;
    section->PrimeInverter(inverter, cursor.segment);
    const CRynSegment* current = section->GetSegment(cursor.track, cursor.segment);
    CRynConfigManager* store = app->GetMusicConfig();
    CKepHiddenSettings* hidden = store != nullptr ? store->GetHiddenSettings() : nullptr;
    // Valid modes are 0 to 2. A stored 7 or a negative value becomes 2 in the Setup call, the same
    // as when there are no hidden settings.
    const int32_t mode = hidden != nullptr ? hidden->GetItem(kItemGuitarInversion) : 2;
    CRynGuitarChordDlg dialog(GetSongView());
    dialog.Setup(&inverter, section->GetTrackId(cursor.track),
        uint16_t(mode >= 0 && mode <= 2 ? mode : 2), current != nullptr ? current->GetPattern() : 0);
    // Permission to edit is asked only after the user confirms, so the finder can still be opened
    // in a song that refuses the edit. A refusal also leaves the stored mode as it was.
    if (dialog.DoModal() != 1 || !song->CheckEditAllowed(kProtectEdit, true))
        return;
    uint16_t chosenMode = 0;
    const CKepEventKernel* event = dialog.GetChordEvent(&chosenMode);
    if (event != nullptr)
        InsertHarmonyEvent(kOpInsertChord, event);
    // The chosen mode is remembered even when the dialog returned no event and nothing was
    // inserted.
    if (store != nullptr)
        store->SetHiddenItem(kItemGuitarInversion, chosenMode);
}

// Replaces the cell under the grid's cursor with one that holds just this event, as a single edit
// under the given operation. Callers must have the cursor on the target cell already. The event's
// type must fit the kind of the track: a chord for kind 1, a scale for kind 3.
void CRynSectionZone::InsertHarmonyEvent(int operation, const CKepEventKernel* event)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynSong* song = Song();
    CRynSection* section = Section();
    const RynCell cursor = grid_->GetCursor();
    const CRynSegment* current = section != nullptr ? section->GetSegment(cursor.track, cursor.segment) : nullptr;
    if (song == nullptr || current == nullptr)
        return;
    // The tools that call this hand a chord to a chord track and a scale to a scale track.
    if (event == nullptr) {
        AssertFail(1014);
        return;
    }
    const uint16_t kind = uint16_t(section->GetTrackId(cursor.track) >> 8);
    uint16_t check = 0;
    if (event->GetType() == kChordEvent)
        check = kind == kChordKind ? 0 : 1018;
    else if (event->GetType() == kScaleEvent)
        check = kind == kScaleKind ? 0 : 1022;
    else
        check = 1025;
    // A wrong pairing stops here, before BeginEdit, so no edit is left open and the song is
    // unchanged. A scale event on a chord track, for example, gives 1022.
    if (check != 0) {
        AssertFail(check);
        return;
    }
    // A cell of its own length holding the one chord or scale at its start.
    std::unique_ptr<CRynSegment> cell = section->GetTrackArray(cursor.track)->CreateSegment();
    // The copy comes before RemoveAll, so the new cell takes over what the old one carries besides
    // its events, and only the events are dropped.
    cell->Copy(*current, true);
    cell->RemoveAll();
    cell->SetFillMode(CRynSegment::kFillEvents);
    cell->Insert(0, event, false);
    // The change to the section and the formula update both lie between BeginEdit and EndEdit, so
    // they belong to the same edit.
    BeginEdit(operation, false);
    const RynCellRange changed = section->SetSegment(cursor.track, cursor.segment, *cell);
    song->UpdateFormulaSets();
    RynSongSelection after;
    // This is the selection in force before the changed range is selected below, and it is the one
    // EndEdit receives.
    GetSelection(after);
    EndEdit(false, after);
    song->SetModifiedFlag(true);
    grid_->InvalidateRange(changed);
    SetSelection(2, changed, RynSongSelection{});
}

// Returns the cursor as it is when it already stands on a chord track. Otherwise it moves the
// grid's cursor to the matching cell of the first chord track, and returns kRynNoneCell, moving
// nothing, when there is no section or no chord track.
RynCell CRynSectionZone::MoveToChordTrack()
{
    CVrxTraceScope trace(kFileId, 8);
    const CRynSection* section = Section();
    RynCell cursor = grid_->GetCursor();
    if (section == nullptr)
        return kRynNoneCell;
    if (cursor.track != KEP_NONE && (section->GetTrackId(cursor.track) >> 8) == kChordKind)
        return cursor;
    int chordTrack = -1;
    // The loop ends at the first match. With track ids 0x0301, 0x0102 and 0x0105 it picks track 1.
    for (int track = 0; chordTrack < 0 && track < section->GetTrackCount(); ++track)
        if ((section->GetTrackId(track) >> 8) == kChordKind)
            chordTrack = track;
    if (chordTrack < 0)
        return kRynNoneCell;
    // The chord under the start of the cursor cell, which may begin inside its bar.
    const KepRange span = section->GetCellRange(cursor);
    const RynCell under = span.IsNone() ? kRynNoneCell : section->CellAt(chordTrack, span.first);
    // With no chord cell at that position the cell is looked up by bar instead, and a negative bar
    // counts as bar 0.
    cursor = under.IsNone() ? section->CellAtBar(chordTrack, std::max(cursor.bar, 0), false) : under;
    grid_->setFocus();
    // The grid has to be moved as well as the result returned, since InsertHarmonyEvent takes its
    // target from the grid's cursor.
    grid_->SetSelection(cursor, kRynNoneCellRange, true);
    return cursor;
}

void CRynSectionZone::NextChord()
{
    CVrxTraceScope trace(kFileId, 5);
    CRynSection* section = Section();
    if (section == nullptr)
        return;
    const RynCell cursor = MoveToChordTrack();
    CRynNextChordDlg dialog(GetSongView());
    // Without a chord track the dialog still opens, but without Setup, so it has no track or part
    // to work from.
    if (!cursor.IsNone()) {
        const uint16_t trackId = section->GetTrackId(cursor.track);
        dialog.Setup(section->GetTrackArray(cursor.track), section->GetParts().Lookup(trackId), GetSongView());
    }
    dialog.DoModal();
}

// The flags are bits that combine: 0x10 inserts the value as a chord, 0x01 steps to the next cell
// and 0x02 to the prior one. With 0x11 the chord goes in first and the cursor then moves on, so
// the order of the two blocks matters. Returns the segment of the cursor after the step, or
// KEP_NONE without a song or section.
int32_t CRynSectionZone::OnZoneQuery(int32_t value, uint32_t flags)
{
    CVrxTraceScope trace(kFileId, 6);
    CRynSong* song = Song();
    const CRynSection* section = Section();
    if (song == nullptr || section == nullptr)
        return KEP_NONE;
    if ((flags & 0x10) != 0 && song->CheckEditAllowed(kProtectEdit, true)) {
        const RynCell cursor = grid_->GetCursor();
        if (cursor.track == KEP_NONE || (section->GetTrackId(cursor.track) >> 8) != kChordKind) {
            AssertFail(1018);
        } else {
            CRynSegmentEvent event;
            event.MakeChord(value, 0, 128, nullptr);
            if (event.GetKernel() != nullptr)
                InsertHarmonyEvent(kOpInsertChord, event.GetKernel());
        }
    }
    // The step is taken whether or not the insert succeeded, and 0x01 wins when both step bits are
    // set.
    if ((flags & 0x01) != 0)
        ExecuteCommand(rynsongcmd::kNextCell, false);
    else if ((flags & 0x02) != 0)
        ExecuteCommand(rynsongcmd::kPriorCell, false);
    return grid_->GetCursor().segment;
}

void CRynSectionZone::OpenNotesTool(bool chords)
{
    CVrxTraceScope trace(kFileId, 3);
    CRynSong* song = Song();
    CRynSection* section = Section();
    if (song == nullptr || section == nullptr)
        return;
    const RynCell cursor = grid_->GetCursor();
    // With no track under the cursor the kind is 0, which matches neither chord nor scale, so the
    // result of the dialog is not applied.
    const uint16_t kind = cursor.track != KEP_NONE ? uint16_t(section->GetTrackId(cursor.track) >> 8) : 0;
    // The chosen chord or scale can go into the cell when the cursor is on a track of its kind.
    const bool apply = kind == (chords ? kChordKind : kScaleKind);
    RynHarmonyContext context;
    GetHarmonyContext(context);
    CRynNotesToPatternsDlg dialog(GetSongView());
    dialog.Setup(chords, chords ? context.chordTrack : 0, uint16_t(context.notes), apply);
    // The edit check stands last, so it is made only when there is a result that would really be
    // written.
    if (dialog.DoModal() != 1 || !apply || dialog.GetResult() == 0 || !song->CheckEditAllowed(kProtectEdit, true))
        return;
    CRynSegmentEvent event;
    if (chords)
        event.MakeChord(int32_t(dialog.GetResult()), 0, 128, nullptr);
    else
        event.MakeScale(int32_t(dialog.GetResult()), 0);
    if (event.GetKernel() != nullptr)
        InsertHarmonyEvent(chords ? kOpInsertChord : kOpInsertScale, event.GetKernel());
}

// Playback is tested here and not in RecordPattern, which repeats just the cell and track kind
// tests.
bool CRynSectionZone::CanRecordPattern() const
{
    CVrxTraceScope trace(kFileId, 9);
    const CRynSection* section = Section();
    const RynCell cursor = grid_->GetCursor();
    if (IsPlaying() || section == nullptr || cursor.track == KEP_NONE || cursor.segment == KEP_NONE ||
        section->GetSegment(cursor.track, cursor.segment) == nullptr)
        return false;
    const uint16_t kind = uint16_t(section->GetTrackId(cursor.track) >> 8);
    return kind == kChordKind || kind == kScaleKind;
}

void CRynSectionZone::RecordPattern()
{
    CVrxTraceScope trace(kFileId, 4);
    CRynSong* song = Song();
    CRynSection* section = Section();
    CRynApp* app = GetRynApp();
    const RynCell cursor = grid_->GetCursor();
    if (song == nullptr || section == nullptr || app == nullptr || cursor.track == KEP_NONE ||
        section->GetSegment(cursor.track, cursor.segment) == nullptr)
        return;
    const uint16_t track = section->GetTrackId(cursor.track);
    const bool chord = (track >> 8) == kChordKind;
    if (!chord && (track >> 8) != kScaleKind)
        return;
    // Unlike the finders, recording asks for permission before its dialog opens, so nobody plays a
    // pattern that can't be stored.
    if (!song->CheckEditAllowed(kProtectEdit, true))
        return;
    // A closed MIDI input brings up a message but does not stop the command.
    if (!app->IsMidiInOpen())
        app->ShowMessage(kMsgMouseInputOnly, {}, kKepMbOk | kKepMbIconInformation);
    int voices = 12;
    if (chord) {
        CRynInverter inverter;
        section->PrimeInverter(inverter, cursor.segment);
        // A chord track takes its voice count from the inverter primed for this cell, and never
        // less than 1. A scale track keeps the 12 set above.
        voices = std::max(inverter.GetVoiceCount(), 1);
    }
    CRynConfigManager* store = app->GetMusicConfig();
    CKepHiddenSettings* hidden = store != nullptr ? store->GetHiddenSettings() : nullptr;
    // The stored inversion is read for chord tracks only. Anything outside 0 to 2 is passed to the
    // dialog as 0.
    const int32_t kept = chord && hidden != nullptr ? hidden->GetItem(kItemRecordInversion) : 0;
    CRynPatternRecordDlg dialog(GetSongView());
    dialog.Setup(track, voices, kept >= 0 && kept <= 2 ? kept : 0);
    dialog.SetOptionsRunner(RunRecordOptions);
    SetRecordingThru(true);
    const int answer = dialog.DoModal();
    // Thru is switched off straight after the dialog and before the answer is tested, so a cancel
    // can't leave it on.
    SetRecordingThru(false);
    if (answer != 1)
        return;
    int mode = 0;
    const CKepEventKernel* event = dialog.GetPatternEvent(&mode);
    // InsertHarmonyEvent checks the event against the track kind again, and the cursor must still
    // be on the cell the dialog was opened for.
    if (event != nullptr)
        InsertHarmonyEvent(kOpRecordSegment, event);
    if (chord && store != nullptr)
        store->SetHiddenItem(kItemRecordInversion, mode);
}
