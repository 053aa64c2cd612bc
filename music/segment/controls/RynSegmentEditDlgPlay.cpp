// The Edit Segment dialog's play buttons and Part Setup.
#include "music/segment/controls/RynSegmentEditDlg.h"

#include "framework/controls/KepButton.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepTempoArray.h"
#include "music/app/RynApp.h"
#include "music/document/RynSong.h"
#include "music/document/RynSongDialogs.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/model/RynPlayPosition.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/song/RynSegmentFactory.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <memory>

namespace {
constexpr uint16_t kFileId = 2312;
}  // namespace

namespace {
constexpr int kPlay = 11486;
constexpr int kPlaySolo = 11485;
constexpr int kPlayBar = 11484;
constexpr int kPlayBarSolo = 11483;

// Maps the two flags to the id of the pressed button, which Play keeps in playingCommand_ as the
// mark of a run in progress. A solo bar, for example, gives 11483 and a full section with the
// other parts gives 11486.
int PlayCommand(bool barOnly, bool solo)
{
    CVrxTraceScope trace(kFileId, 26);
    return barOnly ? (solo ? kPlayBarSolo : kPlayBar) : (solo ? kPlaySolo : kPlay);
}
} // namespace

// Copies the song's view of the part into the dialog, so OnPartSetup can later rebuild a context
// from it without the caller's objects. A null usedNotes leaves the note map as it was. The tempo
// is raised to at least 1 before it is narrowed to 16 bits.
void CRynSegmentEditDlg::SetPartContext(const RynPartContext& context, const CKepMidiMap* usedNotes)
{
    CVrxTraceScope trace(kFileId, 27);
    hasContext_ = true;
    std::copy(std::begin(context.values), std::end(context.values), std::begin(contextValues_));
    defaultRange_.Copy(context.record);
    defaultSetup_.Copy(context.state);
    followerState_ = context.followerState;
    if (usedNotes != nullptr)
        usedNotes_ = *usedNotes;
    if (CRynApp* app = GetRynApp())
        masterTempo_ = uint16_t(std::max<int32_t>(1, app->GetCurrentTempoOrVolume(true)));
}

void CRynSegmentEditDlg::Play(bool barOnly, bool solo)
{
    // A run has two phases: playingCommand_ is set here once the stream is accepted, and playing_
    // follows when the started message arrives. Testing both lets a second click stop a stream
    // that has not reported its start yet.
    CVrxTraceScope trace(kFileId, 28);
    // While a stream runs any play button stops it; the state clears when it has stopped.
    if (playingCommand_ != 0 || playing_) {
        CancelStream();
        return;
    }
    if (editor_ == nullptr || editor_->GetSegment() == nullptr)
        return;
    if (!StartStream(barOnly, solo))
        return;
    // Forgets the bar of the previous run, so a stop that comes before the first position report
    // cannot move the cursor to an old bar.
    lastPlayBar_ = KEP_NONE;
    playingCommand_ = PlayCommand(barOnly, solo);
    UpdateControls();
}

bool CRynSegmentEditDlg::StartStream(bool barOnly, bool solo)
{
    CVrxTraceScope trace(kFileId, 29);
    CRynApp* app = GetRynApp();
    if (app == nullptr || !app->HasMidiOut(true))
        return false;
    auto stream = std::make_unique<CKepMidiStream>();
    int32_t leadIn = 0;
    // Compiles the edited segment and the part's current controller state, not the stored cell, so
    // unsaved edits are heard. A result of 0 ends the attempt before the sink is touched, and the
    // unique_ptr frees the stream.
    if (app->CompileSection(*stream, leadIn, placement_.sectionId, part_.trackId, solo, barOnly, placement_.cellIndex,
                            currentBar_, false, 0, 100, false, editor_->GetSegment(), &part_.controllerState) == 0)
        return false;
    // The dialog is registered before the start, so that messages sent while the stream starts
    // already have a receiver. A failed start has to take it off again, because no stopped message
    // can be counted on to do it.
    app->SetStreamSink(this);
    if (!app->StartStream(stream.get(), nullptr, app->GetMainWindowHandle(), true, 0)) {
        app->SetStreamSink(nullptr);
        return false;
    }
    stream.release(); // the application deletes it when the stream is done
    return true;
}

void CRynSegmentEditDlg::done(int result)
{
    // A stream that is running, or accepted but not yet reported as started, is cancelled before
    // the base class closes the dialog.
    CVrxTraceScope trace(kFileId, 41);
    if (playing_ || playingCommand_ != 0)
        CancelStream();
    CKepDialog::done(result);
}

void CRynSegmentEditDlg::CancelStream()
{
    // Asks for the stop and changes no state here. The flags, the controls and the cursor are
    // settled in OnStreamStopped when the stopped message arrives.
    CVrxTraceScope trace(kFileId, 30);
    if (CRynApp* app = GetRynApp())
        app->CancelStream();
}

int32_t CRynSegmentEditDlg::GetOutputLatencyMs() const
{
    CVrxTraceScope trace(kFileId, 31);
    CRynApp* app = GetRynApp();
    // The cast gives null when the settings store is of another type. That case, a missing
    // application and missing MIDI settings all count as no latency, and a negative setting is
    // raised to 0.
    const auto* store = app != nullptr ? dynamic_cast<CRynConfigManager*>(app->GetSettingsStore()) : nullptr;
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    return midi != nullptr ? std::max(0, midi->GetOutputLatency()) : 0;
}

LRESULT CRynSegmentEditDlg::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 32);
    switch (message) {
    case 0x140A:
        OnStreamStarted();
        return 0;
    case 0x140B:
        OnStreamPosition(int64_t(lParam));
        return 0;
    case 0x140D:
        OnStreamStopped(int64_t(lParam));
        return 0;
    default:
        return CKepDialog::WindowProc(message, wParam, lParam);
    }
}

void CRynSegmentEditDlg::OnStreamStarted()
{
    CVrxTraceScope trace(kFileId, 33);
    // From here on OnStreamPosition accepts reports. The record mode switched on in the editor is
    // switched off again by OnStreamStopped.
    playing_ = true;
    UpdateControls();
    if (editor_ != nullptr)
        editor_->SetRecordMode(true);
}

void CRynSegmentEditDlg::OnStreamPosition(int64_t position)
{
    CVrxTraceScope trace(kFileId, 34);
    if (!playing_ || editor_ == nullptr)
        return;
    // The position packs two signed 16-bit numbers into its low 32 bits, bar above tick. For
    // example, 0x00030078 is bar 3, tick 120. The int16_t casts keep negative values negative.
    int32_t bar = int16_t((uint64_t(position) >> 16) & 0xFFFF);
    int32_t tick = int16_t(uint64_t(position) & 0xFFFF);
    const int32_t latency = GetOutputLatencyMs();
    bool leadIn = false;
    // The correction needs a latency of at least 1 ms, the time signatures and a finished tempo
    // map. Without one of them the reported bar and tick are shown as they came.
    if (latency >= 1 && placement_.timeSigs != nullptr && placement_.tempoMap != nullptr
        && placement_.tempoMap->IsFinished()) {
        // The listener hears the position the output reported the latency ago.
        const CRynPlayPosition timing(*placement_.timeSigs, *placement_.tempoMap, masterTempo_, placement_.meter);
        timing.Corrected(bar, tick, latency, currentBar_, leadIn);
    }
    // Not yet heard: the marker waits at the bar's start with no notes lit.
    editor_->ShowPlayPosition(bar, tick, leadIn);
    // Keeps the bar after the latency correction, so a stop leaves the cursor at the bar that was
    // heard, not at the one already sent to the output.
    lastPlayBar_ = bar;
}

void CRynSegmentEditDlg::OnStreamStopped(int64_t stopped)
{
    CVrxTraceScope trace(kFileId, 35);
    // The sink is removed before the state is tested, so it is also dropped when the dialog no
    // longer counts itself as playing. A repeated stopped message then ends at the test below.
    if (CRynApp* app = GetRynApp())
        app->SetStreamSink(nullptr);
    if (!playing_ && playingCommand_ == 0)
        return;
    playing_ = false;
    playingCommand_ = 0;
    if (editor_ != nullptr)
        editor_->SetRecordMode(false);
    // Stopped by the user: the cursor stays where the play was.
    if (stopped != 0 && lastPlayBar_ >= placement_.firstBar && lastPlayBar_ <= placement_.lastBar
        && lastPlayBar_ != currentBar_) {
        currentBar_ = lastPlayBar_;
        barChanged_ = true;
        if (editor_ != nullptr)
            editor_->SetCursor(currentBar_);
    }
    UpdateControls();
}

bool CRynSegmentEditDlg::RunPartSheet(const RynPartContext& context, const CKepMidiMap& notes,
                                      CKepEventKernel& range, CKepEventState& setup)
{
    // Runs the sheet on the caller's range and setup, which receive the edited result. False means
    // there is no dialog provider or the sheet was not confirmed, and OnPartSetup then leaves the
    // part untouched.
    CVrxTraceScope trace(kFileId, 36);
    CRynSongDialogs* dialogs = CRynSong::GetDialogs();
    // Test Bar plays the current bar of the section with the cell as it is being edited.
    RynPartSheetPlace place;
    place.sectionId = placement_.sectionId;
    place.bar = currentBar_;
    place.segment = editor_ != nullptr ? editor_->GetSegment() : nullptr;
    return dialogs != nullptr && dialogs->SetupPartCopy(context, notes, range, setup, place);
}

void CRynSegmentEditDlg::OnPartSetup()
{
    CVrxTraceScope trace(kFileId, 37);
    if (editor_ == nullptr || editor_->GetSegment() == nullptr || playing_)
        return;
    // The tool and the selection are read before the sheet runs, because ResetControl sets the
    // editor up anew and has to put both back.
    const uint32_t tool = editor_->GetCurrentTool();
    const std::vector<int32_t> selection = editor_->GetSelection();
    // The notes the track uses: outside the cell, in the edited cell, and what autostyle plays.
    CKepMidiMap notes = usedNotes_;
    // Marks the pitch of each event in the local copy of the map, leaving usedNotes_ unchanged.
    // The wrapper borrows the kernel for reading and lets go of it before it is destroyed. The
    // range test comes before the narrowing cast, which would turn a pitch of 300 into 44.
    const auto mark = [&notes](const CKepEventArray& events) {
        for (int i = 0; i < events.GetCount(); ++i) {
            CRynSegmentEvent event;
            event.AttachKernel(const_cast<CKepEventKernel*>(events.GetEvent(i)));
            const int32_t pitch = event.GetPitch();
            event.AttachKernel(nullptr);
            if (pitch >= 0 && pitch < 128)
                notes.SetAt(uint8_t(pitch), 1);
        }
    };
    mark(*editor_->GetSegment());
    if (placement_.autostyleSource != nullptr)
        mark(*placement_.autostyleSource);
    RynPartContext context;
    context.part = &part_;
    std::copy(std::begin(contextValues_), std::end(contextValues_), std::begin(context.values));
    context.followerState = followerState_;
    // A linked range is passed when rangeSetting_ points outside this part's own record; null
    // tells the sheet that the part uses its own.
    context.linkedRange = rangeSetting_ != &part_.rangeSetting ? rangeSetting_ : nullptr;
    context.record.Copy(hasContext_ ? defaultRange_ : part_.rangeSetting);
    context.state.Copy(hasContext_ ? defaultSetup_ : part_.controllerState);
    CKepEventKernel range;
    CKepEventState setup{false};
    if (!RunPartSheet(context, notes, range, setup))
        return;
    // The step stores the part as it was before the new settings are copied in, so undo can return
    // to it. A cancelled sheet has already returned and leaves no step. Beyond 20 steps the oldest
    // is dropped, and redo is cleared because its steps followed from the replaced state.
    Step step;
    step.part = std::make_unique<RynPartRecord>(part_);
    step.bar = currentBar_;
    step.selection = selection;
    undo_.push_back(std::move(step));
    if (undo_.size() > 20)
        undo_.erase(undo_.begin());
    redo_.clear();
    part_.rangeSetting.Copy(range);
    part_.controllerState.Copy(setup);
    partChanged_ = true;
    ResetControl(tool, &selection);
    UpdateControls();
}

void CRynSegmentEditDlg::ResetControl(uint32_t tool, const std::vector<int32_t>* selection)
{
    CVrxTraceScope trace(kFileId, 38);
    if (editor_ == nullptr || editor_->GetSegment() == nullptr)
        return;
    // The control starts again on a copy of its working segment under the part as it is now.
    std::unique_ptr<CRynSegment> working = RynCloneSegment(*editor_->GetSegment());
    // The clone is made first because this call replaces the segment it was taken from. The editor
    // gets a plain pointer; the clone stays owned here and is freed on return.
    editor_->SetSegment(working.get(), &part_, rangeSetting_, placement_, currentBar_, harmony_, false, 0x8000);
    editor_->SetToolState(&tool, hasDefaults_ ? &defaults_ : nullptr);
    ApplyView();
    // Puts the selection back after the new segment is in place. A null or empty selection leaves
    // the editor as SetSegment and SetToolState left it.
    if (selection != nullptr && !selection->empty())
        editor_->ReplaceSegment(working.get(), selection);
}
