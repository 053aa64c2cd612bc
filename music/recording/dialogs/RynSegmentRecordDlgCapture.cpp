// The record dialog's transport and capture: streams, live input and converting what was
// played into the cell's events.
#include "music/recording/dialogs/RynSegmentRecordDlg.h"

#include "common/VrxTrace.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/app/RynApp.h"
#include "music/events/RynSegment.h"
#include "music/events/RynTimeSigArray.h"
#include "music/recording/model/RynCapture.h"
#include "music/recording/model/RynStreamMerge.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tools/dialogs/RynPianoCtrl.h"
#include "music/tracks/RynLinkContext.h"
#include "common/VrxTraceScope.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>

namespace {
constexpr uint16_t kFileId = 2253;
}  // namespace

int32_t CRynSegmentRecordDlg::BarStart(int32_t bar) const
{
    CVrxTraceScope trace(kFileId, 28);
    return MakeTiming().PositionToTick({bar, 0});
}

CRynRecordTiming CRynSegmentRecordDlg::MakeTiming() const
{
    CVrxTraceScope trace(kFileId, 29);
    CKepTempoArray scaled;
    int32_t usPerQuarter = 500000;
    if (request_.tempoMap != nullptr && request_.tempoMap->IsFinished()) {
        scaled.CopyScaled(*request_.tempoMap, tempoPercent_);
        if (scaled.GetCount() > 0)
            usPerQuarter = scaled.GetPoint(scaled.GetCount() - 1).usPerQuarter;
    } else {
        scaled.Init(request_.placement.resolution > 0 ? request_.placement.resolution : 480, usPerQuarter);
        scaled.Finish(request_.cellStart + request_.cellLength);
    }
    CRynRecordTiming timing(scaled, usPerQuarter, request_.barTicks);
    // Positions count bars as long as their meters make them.
    if (const CRynTimeSigArray* sigs = request_.placement.timeSigs; sigs != nullptr && sigs->GetBarCount() > 0) {
        std::vector<int32_t> starts;
        for (int32_t bar = 0; bar <= sigs->GetBarCount(); ++bar)
            starts.push_back(sigs->GetBarStart(bar));
        timing.SetBarStarts(std::move(starts));
    }
    return timing;
}

int32_t CRynSegmentRecordDlg::CompileAndStart(int bar, bool solo, bool metronome, int32_t countIn, int32_t tempoPercent,
                                              const CRynSegment& override, const CKepEventState& setup)
{
    CVrxTraceScope trace(kFileId, 30);
    CRynApp* app = GetRynApp();
    if (app == nullptr || !app->HasMidiOut(true))
        return KEP_NONE;
    auto stream = std::make_unique<CKepMidiStream>();
    int32_t leadIn = 0;
    if (app->CompileSection(*stream, leadIn, request_.sectionId, request_.trackId, solo, false,
                            request_.placement.cellIndex, bar, metronome, countIn, tempoPercent, false, &override,
                            &setup) == 0)
        return KEP_NONE;
    app->SetStreamSink(this);
    if (!app->StartStream(stream.get(), nullptr, app->GetMainWindowHandle(), true, 0)) {
        app->SetStreamSink(nullptr);
        return KEP_NONE;
    }
    stream.release(); // the application deletes it when the stream is done
    return leadIn;
}

void CRynSegmentRecordDlg::CancelStream()
{
    CVrxTraceScope trace(kFileId, 31);
    if (CRynApp* app = GetRynApp())
        app->CancelStream();
}

bool CRynSegmentRecordDlg::StartCapture()
{
    CVrxTraceScope trace(kFileId, 32);
    CRynApp* app = GetRynApp();
    return app != nullptr && app->StartRecord(app->GetMainWindowHandle());
}

void CRynSegmentRecordDlg::SendInput(uint32_t shortMessage)
{
    CVrxTraceScope trace(kFileId, 33);
    if (CRynApp* app = GetRynApp())
        app->SendQwertyEvent(shortMessage);
}

int32_t CRynSegmentRecordDlg::GetOutputLatencyMs() const
{
    CVrxTraceScope trace(kFileId, 34);
    CRynApp* app = GetRynApp();
    const auto* store = app != nullptr ? dynamic_cast<CRynConfigManager*>(app->GetSettingsStore()) : nullptr;
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    return midi != nullptr ? std::max(0, midi->GetOutputLatency()) : 0;
}

int64_t CRynSegmentRecordDlg::ClockMs() const
{
    CVrxTraceScope trace(kFileId, 78);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CRynSegmentRecordDlg::ReadThruSetup(CKepEventState& events) const
{
    CVrxTraceScope trace(kFileId, 80);
    CRynApp* app = GetRynApp();
    const auto* store = app != nullptr ? dynamic_cast<CRynConfigManager*>(app->GetSettingsStore()) : nullptr;
    if (const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr)
        events.Copy(midi->thruEvents);
}

int32_t CRynSegmentRecordDlg::GetLatencyMs() const
{
    CVrxTraceScope trace(kFileId, 35);
    CRynApp* app = GetRynApp();
    const auto* store = app != nullptr ? dynamic_cast<CRynConfigManager*>(app->GetSettingsStore()) : nullptr;
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    return midi != nullptr ? std::max(0, midi->GetInputLatency()) + std::max(0, midi->GetOutputLatency()) : 0;
}

void CRynSegmentRecordDlg::StopRunning()
{
    CVrxTraceScope trace(kFileId, 76);
    stopAsked_ = true;
    CancelStream();
}

void CRynSegmentRecordDlg::StartPlayOrRecord(int command)
{
    CVrxTraceScope trace(kFileId, 36);
    if (busy_ || running_ != 0) {
        StopRunning();
        return;
    }
    if (cell_ == nullptr)
        return;
    const bool recording = command == kRecord || command == kRecordLoop;
    const int32_t countIn = recording ? int32_t(settings_.countOff) : 0;
    tempoPercent_ = TempoAdjustPercent(settings_.tempoAdj);
    const uint16_t met = settings_.recMet;
    const bool metronome = met == 3 || (met == 1 && recording) || (met == 2 && !recording);
    // What plays is the cell as it will be stored: the kept events with the captures so far.
    const std::unique_ptr<CRynSegment> playing = GetSegment();
    FreeLoop();
    betweenPasses_ = false;
    gapInput_.clear();
    gapCapture_.clear();
    if (command == kRecordLoop) {
        // Later passes repeat the cell as it is now; what they record is played back with it.
        loopStream_ = std::make_unique<CKepMidiStream>();
        if (!CompileLoop(*loopStream_, metronome, tempoPercent_, *playing, part_.controllerState)) {
            FreeLoop();
            return;
        }
        loopCapture_ = std::make_unique<CRynMusicTrack>();
        loopCapture_->InsertState(0, &part_.controllerState);
    }
    // The part sounds as set up here, also before the caller takes the change over.
    // Compiling a long section takes a moment: the pointer says so.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const int32_t leadIn =
        CompileAndStart(currentBar_, command == kPlaySolo, metronome, countIn, tempoPercent_, *playing, part_.controllerState);
    QGuiApplication::restoreOverrideCursor();
    if (leadIn == KEP_NONE) {
        FreeLoop();
        return;
    }
    running_ = command;
    stopAsked_ = false;
    passes_ = 0;
    lastPosition_ = {};
    leadInOffset_ = recording ? -leadIn : 0;
    startOffset_ = recording ? BarStart(currentBar_) - BarStart(request_.placement.firstBar) : 0;
    UpdateKeyMarks();
}

bool CRynSegmentRecordDlg::CompileLoop(CKepMidiStream& stream, bool metronome, int32_t tempoPercent,
                                       const CRynSegment& playing, const CKepEventState& setup)
{
    CVrxTraceScope trace(kFileId, 37);
    CRynApp* app = GetRynApp();
    int32_t leadIn = 0;
    return app != nullptr && app->CompileSection(stream, leadIn, request_.sectionId, request_.trackId, false, false,
                                                 request_.placement.cellIndex, request_.placement.firstBar, metronome,
                                                 0, tempoPercent, true, &playing, &setup) != 0;
}

bool CRynSegmentRecordDlg::StartLoopStream(CKepMidiStream& stream)
{
    CVrxTraceScope trace(kFileId, 38);
    CRynApp* app = GetRynApp();
    if (app == nullptr)
        return false;
    app->SetStreamSink(this);
    if (app->StartStream(&stream, nullptr, app->GetMainWindowHandle(), false, 0))
        return true;
    app->SetStreamSink(nullptr);
    return false;
}

uint8_t CRynSegmentRecordDlg::GetOverdubChannel() const
{
    CVrxTraceScope trace(kFileId, 39);
    if (request_.partChannel == 9)
        return 9;
    // Clear of the song, the metronome and the thru.
    uint16_t used = request_.usedChannels;
    CRynApp* app = GetRynApp();
    const auto* store = app != nullptr ? dynamic_cast<CRynConfigManager*>(app->GetSettingsStore()) : nullptr;
    if (const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr) {
        const uint8_t metronome = midi->GetMetronomeChannel(request_.usedChannels);
        const uint8_t thru = midi->GetThruChannel(request_.usedChannels, false, false);
        for (uint8_t channel : {metronome, thru})
            if (channel < 16)
                used = uint16_t(used | 1u << channel);
    }
    return CRynMidiSettings::FindFreeChannel(used, true);
}

void CRynSegmentRecordDlg::FreeLoop()
{
    CVrxTraceScope trace(kFileId, 40);
    if (CRynApp* app = GetRynApp()) {
        app->ReleaseStream(loopStream_.get());
        app->ReleaseStream(passStream_.get());
    }
    loopStream_.reset();
    loopCapture_.reset();
    passStream_.reset();
}

bool CRynSegmentRecordDlg::StartNextLoopPass()
{
    CVrxTraceScope trace(kFileId, 41);
    if (loopStream_ == nullptr || loopCapture_ == nullptr) {
        AssertFail(2235);
        return false;
    }
    // What was recorded so far plays on a channel of its own, alongside the cell.
    auto pass = std::make_unique<CKepMidiStream>();
    const uint8_t channel = GetOverdubChannel();
    bool built = false;
    if (channel < 16 && !loopCapture_->IsEmpty()) {
        CKepMidiTrack midi;
        loopCapture_->WriteMidiTrack(midi, channel, KEP_NONE, RYN_MIDI_MODE_FILE);
        CKepMidiStream overdub;
        overdub.BuildFromTracks(1, &midi, loopStream_->GetTempo(), loopStream_->GetMasterVolume(),
                                loopStream_->GetReverb(), request_.placement.resolution > 0 ? request_.placement.resolution
                                                                                            : loopStream_->GetTicksPerQuarter(),
                                0, KEP_NONE, false, 0);
        built = overdub.IsReady() && RynMergeStreams(*loopStream_, overdub, *pass);
    }
    CKepMidiStream* playing = built ? pass.get() : loopStream_.get();
    if (!StartLoopStream(*playing))
        return false;
    passStream_.reset();
    if (built)
        passStream_ = std::move(pass);
    return true;
}

void CRynSegmentRecordDlg::OnStreamStarted()
{
    CVrxTraceScope trace(kFileId, 42);
    ++passes_;
    busy_ = true;
    UpdateControls();
    // A recording draws its notes as they are played, under the live marker.
    if (control_ != nullptr)
        control_->SetRecordMode(true, running_ == kRecord || running_ == kRecordLoop);
    UpdateKeyMarks();
    if (running_ == kRecord || running_ == kRecordLoop) {
        PrepareCaptureState();
        capturePass_ = passes_;
        TakeGapInput();
        capturePending_ = StartCapture();
    }
}

void CRynSegmentRecordDlg::TakeGapInput()
{
    CVrxTraceScope trace(kFileId, 79);
    if (!betweenPasses_)
        return;
    betweenPasses_ = false;
    // Played before this pass began: the converter puts such notes at the end of the cell,
    // as it does with a note that the latency correction moves before the start.
    const CRynRecordTiming timing = MakeTiming();
    const int32_t c = request_.cellStart;
    const int64_t now = ClockMs();
    for (const auto& [at, message] : gapInput_) {
        const auto before = int32_t(std::clamp<int64_t>(now - at, 0, 60000));
        gapCapture_.push_back({std::min(-1, timing.MsToTick(timing.TickToMs(c) - before) - c), message});
    }
    gapInput_.clear();
}

void CRynSegmentRecordDlg::PrepareCaptureState()
{
    CVrxTraceScope trace(kFileId, 43);
    // What sounds before the first note: the part's set-up and the input's controllers now.
    captureState_ = CKepEventState();
    if (request_.part != nullptr)
        captureState_.Copy(request_.part->controllerState);
    // Bends are heard with the thru's bend range, and recorded as far as they were heard.
    CKepEventState thru;
    ReadThruSetup(thru);
    if (const CKepEventKernel* limit = thru.Find(RYN_MUSIC_BEND_LIMITS))
        captureState_.SetEvent(limit);
    CRynApp* app = GetRynApp();
    if (app == nullptr)
        return;
    int bend = 8192, modulation = 0;
    bool sustain = false;
    app->GetMidiInControl(bend, modulation, sustain);
    CRynMusicEvent event;
    captureState_.SetEvent(event.SetPitchBend(int16_t(bend - 8192)));
    captureState_.SetEvent(event.SetModWheel(uint16_t(modulation)));
    captureState_.SetEvent(event.SetSustain(sustain));
}

void CRynSegmentRecordDlg::OnStreamPosition(int64_t packed)
{
    CVrxTraceScope trace(kFileId, 44);
    if (!busy_)
        return;
    const auto word = static_cast<int32_t>(packed);
    RynRecordPosition position{word >> 16, static_cast<int16_t>(word & 0xFFFF)};
    const int32_t latency = GetOutputLatencyMs();
    // Not heard yet, or past the cell: the marker shows no sounding notes.
    bool leadIn = false;
    if (latency >= 1) {
        // Show what is heard now, not what the output was just sent.
        const CRynRecordTiming timing = MakeTiming();
        int32_t heard = timing.MsToTick(timing.TickToMs(timing.PositionToTick(position)) - latency);
        const int32_t start = request_.cellStart;
        const int32_t end = start + request_.cellLength;
        if (passes_ > 1 && heard < start && request_.cellLength > 0) {
            while (heard < start)
                heard += request_.cellLength;
            position = timing.TickToPosition(heard);
        } else if (passes_ <= 1 && heard < BarStart(currentBar_)) {
            position = {currentBar_, 0};
            leadIn = true;
        } else if (heard >= start && heard < end) {
            position = timing.TickToPosition(heard);
        } else {
            position = {};
            leadIn = true;
        }
    }
    OnPositionHarmony(position);
    const int32_t before = PlayTickInCell();
    lastPosition_ = position;
    const int32_t now = PlayTickInCell();
    // The play went back (a loop pass starting the cell again): the notes shown live were
    // of the pass before.
    if (before != KEP_NONE && now != KEP_NONE && now < before && HasLiveNotes()) {
        ClearLiveNotes();
        ShowSegment();
    }
    ExtendLiveNotes(now);
    if (control_ != nullptr)
        control_->ShowPlayPosition(lastPosition_.bar, lastPosition_.tick, leadIn);
}

void CRynSegmentRecordDlg::OnStreamStopped(int64_t reason)
{
    CVrxTraceScope trace(kFileId, 45);
    // Until the next pass starts its capture, what is played is kept here.
    if (reason == 0 && running_ == kRecordLoop && !stopAsked_)
        betweenPasses_ = true;
    // A pass's capture is converted before its end is handled.
    if (capturePending_ && reason == 0) {
        endWaiting_ = true;
        return;
    }
    EndPass(reason == 0);
}

void CRynSegmentRecordDlg::EndPass(bool ranToEnd)
{
    CVrxTraceScope trace(kFileId, 46);
    endWaiting_ = false;
    if (ranToEnd && running_ == kRecordLoop && cell_ != nullptr && !stopAsked_) {
        // Later passes start at the cell's first bar without count-in.
        if (StartNextLoopPass()) {
            leadInOffset_ = 0;
            startOffset_ = 0;
            return;
        }
    }
    FreeLoop();
    betweenPasses_ = false;
    gapInput_.clear();
    busy_ = false;
    running_ = 0;
    passes_ = 0;
    if (!capturePending_) {
        ClearLiveNotes();
        ShowSegment();
    }
    if (control_ != nullptr) {
        control_->SetRecordMode(false);
        control_->ShowPlayPosition(KEP_NONE, KEP_NONE);
    }
    if (CRynApp* app = GetRynApp())
        app->SetStreamSink(nullptr);
    // The keys go back to the harmony of the bar a recording would start at.
    if (request_.harmony != nullptr)
        RefreshMaps();
    UpdateKeyMarks();
    UpdateControls();
}

void CRynSegmentRecordDlg::OnLiveInput(uint32_t message, const uint16_t* masks)
{
    CVrxTraceScope trace(kFileId, 47);
    if (masks != nullptr) {
        CKepMidiMap states;
        for (int key = 0; key < 128; ++key)
            states.SetAt(uint8_t(key), (masks[key] & inputChannels_) != 0 ? 1 : 0);
        piano_->SetKeyStates(states);
        // The keys follow the hands now, not when the input stops coming.
        piano_->repaint();
    }
    const uint8_t status = uint8_t(message);
    const uint8_t key = uint8_t(message >> 8) & 0x7F;
    const uint8_t velocity = uint8_t(message >> 16) & 0x7F;
    if (betweenPasses_ && (status == 0x90 || status == 0x80))
        gapInput_.emplace_back(ClockMs(), message);
    if (status == 0x90 && velocity != 0) {
        const uint8_t function = maps_.functionMap.GetAt(key);
        if (function == 1 || function == 2) {
            StartPlayOrRecord(function == 1 ? kRecord : kRecordLoop);
            UpdateControls();
            return;
        }
    }
    ShowHeldRows(masks);
    const uint8_t row = maps_.keyMap.GetAt(key);
    if (busy_ && (running_ == kRecord || running_ == kRecordLoop) && (status == 0x90 || status == 0x80) && row < 128)
        RecordNote(row, status == 0x90 && velocity != 0, velocity, key);
}

RynCaptureSetup CRynSegmentRecordDlg::MakeCaptureSetup(bool stopped) const
{
    CVrxTraceScope trace(kFileId, 48);
    const CRynRecordTiming timing = MakeTiming();
    RynCaptureSetup setup;
    setup.cellStart = request_.cellStart;
    setup.cellLength = request_.cellLength;
    setup.startOffset = startOffset_;
    setup.leadInOffset = leadInOffset_;
    setup.latencyMs = GetLatencyMs();
    // The pass the capture belongs to, even when it arrives after the stream stopped.
    setup.pass = std::max(1, capturePass_);
    if (stopped && lastPosition_.bar != KEP_NONE)
        setup.stopTick = timing.PositionToTick(lastPosition_);
    // With the capture snap on, the capture snaps to the grid lines the control shows.
    const int32_t grid = control_ != nullptr && control_->HasSegment() ? control_->GetLayout().GetGridStep()
                                                                        : timing.GetResolution() / 4;
    setup.gridStep = view_.flag2 != 0 ? std::max(1, grid) : 0;
    // The keys record as they did where the recording started; a fitted melody follows
    // every harmony change after it.
    const int kind = cell_->GetKind();
    const bool qwerty = qwerty_ != nullptr;
    const RynRecordMaps start =
        RynBuildRecordMaps(settings_, kind, request_.partSetting, VoicingAt(startOffset_), qwerty, HarmonyMaskAt(startOffset_));
    setup.keyMap = start.keyMap;
    const CRynLinkContext* harmony = request_.harmony;
    if (kind == 4 && harmony != nullptr && settings_.esmMel != 0) {
        for (int item = 0; item < harmony->GetItemCount(); ++item) {
            const int32_t at = harmony->GetItemStart(item);
            setup.harmonyKeys.push_back(
                {at, RynBuildRecordMaps(settings_, kind, request_.partSetting, nullptr, qwerty, HarmonyMaskAt(at)).keyMap});
        }
        setup.harmonyEnd = harmony->GetLength();
    }
    if (loopCapture_ != nullptr) {
        // Loop playback sounds each row as it sounds under the harmony of the moment: a
        // rhythm's tones follow the chords, and a note held over a change does what the part's
        // change mode says.
        setup.resolution = timing.GetResolution();
        setup.changeMode = changeMode_;
        setup.harmonyFollowing = kind == 2 && harmony != nullptr && harmony->GetItemCount() > 0;
        if (setup.harmonyFollowing) {
            for (int item = 0; item < harmony->GetItemCount(); ++item) {
                const int32_t at = harmony->GetItemStart(item);
                RynCaptureSetup::HarmonyRows rows{item == 0 ? 0 : at, std::max(at, harmony->GetItemEnd(item)), {}};
                RynBuildRowMap(kind, request_.partSetting, VoicingAt(at), rows.rowMap);
                setup.harmonyRows.push_back(rows);
            }
        } else {
            setup.harmonyRows.push_back({0, request_.cellLength, start.rowMap});
        }
    }
    return setup;
}

void CRynSegmentRecordDlg::OnCaptureDelivered(uint64_t first, const void* captured)
{
    CVrxTraceScope trace(kFileId, 49);
    const uint32_t items = uint32_t(first & 0x7FFFFFFF);
    const bool stopped = (first & 0x80000000u) != 0;
    std::vector<RynCapturedMessage> messages;
    // The pass's capture has ended: until the next pass starts its own, notes are kept aside.
    if (running_ == kRecordLoop && !stopped && !stopAsked_)
        betweenPasses_ = true;
    // The gateway delivered the data only after checking that it holds that many items.
    const bool read = RynReadCapture(captured, size_t(items) * 8, items, messages);
    if (read)
        messages.insert(messages.begin(), gapCapture_.begin(), gapCapture_.end());
    gapCapture_.clear();
    if (read && !messages.empty() && cell_ != nullptr) {
        const CRynRecordTiming timing = MakeTiming();
        auto track = std::make_unique<CRynMusicTrack>();
        CRynCaptureConverter(timing, MakeCaptureSetup(stopped)).Convert(messages, captureState_, *track, loopCapture_.get());
        captureState_ = CKepEventState();
        take_.AddCapture(std::move(track));
    }
    // The capture replaces what was drawn while it was played; an empty one only clears that.
    ClearLiveNotes();
    ShowSegment();
    capturePending_ = false;
    UpdateControls();
    if (endWaiting_)
        EndPass(true);
}
