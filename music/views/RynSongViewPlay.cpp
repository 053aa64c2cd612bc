// The song view's playback driver: starting a play, the stream's messages, pause, stop,
// the live track levels and the location text.
#include "music/views/RynSongView.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiBatch.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/app/RynApp.h"
#include "music/basics/BarLabel.h"
#include "music/basics/PartKindTraits.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/compiler/RynSoundServices.h"
#include "music/document/RynSong.h"
#include "music/events/RynSegment.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/events/RynTimeSigArray.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPitchArray.h"
#include "music/views/RynSongCommands.h"
#include "framework/devices/KepMidiDevices.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/midi/SoftSynth.h"
#include "platform/vrmulti/VrmSession.h"
#include "platform/vrmulti/Vrmulti.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace rynsongcmd;

namespace {
constexpr uint16_t kFileId = 3152;
// Takes the place of a track id in SendTrackLevels when the levels to send are the metronome's.
constexpr uint16_t kMetronomeTrack = 0xFF00;
// The same number as kItemBarTerm but in another store: this one is read from the hidden settings,
// that one from the application's general items.
constexpr int kItemTimeLocation = 210;
constexpr int kItemBarTerm = 210;
constexpr int kItemLoopChoice = 215;
constexpr int kItemTranspose = 216;
constexpr int kMsgNoSoundFont = 6269;

// Null when there is no application, so callers test the result before they use it.
CRynConfigManager* Store()
{
    CVrxTraceScope trace(kFileId, 12);
    CRynApp* app = GetRynApp();
    return app != nullptr ? app->GetMusicConfig() : nullptr;
}

// The fallback serves only when the store or its hidden settings are absent; otherwise the item's
// value is returned as it is, 0 included.
int32_t HiddenItem(int id, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 13);
    CRynConfigManager* store = Store();
    return store != nullptr && store->GetHiddenSettings() != nullptr ? store->GetHiddenSettings()->GetItem(uint16_t(id))
                                                                     : fallback;
}

void SetHiddenItem(int id, int32_t value)
{
    CVrxTraceScope trace(kFileId, 14);
    if (CRynConfigManager* store = Store())
        store->SetHiddenItem(uint16_t(id), value);
}

// Every MIDI message of the event on the channel, into the batch.
void AddToBatch(CKepMidiBatch& batch, CKepEventKernel* event, uint8_t channel)
{
    CVrxTraceScope trace(kFileId, 15);
    CRynMusicEvent music;
    music.AttachKernel(event);
    CKepMidiEvent midi;
    RynMidiOut out{&midi, 0, channel, RYN_MIDI_MODE_STREAM};
    // One event may give several messages: the index goes up until WriteMidi returns 0.
    for (out.message = 0; music.WriteMidi(out) != 0; ++out.message) {
        if (midi.GetKernel() != nullptr)
            batch.Add(midi.GetKernel());
    }
    // The event belongs to the caller, so the local wrapper lets go of it before it goes out of
    // scope.
    music.AttachKernel(nullptr);
}

// The loaded string is the printf format itself, so its placeholders must match the values in
// number and type. Text beyond 159 characters is cut, and without an application the result is
// empty.
std::string Format(int stringId, auto... values)
{
    CVrxTraceScope trace(kFileId, 16);
    CKepApp* app = KepGetApp();
    const std::string format = app != nullptr ? app->LoadExpandedString(stringId) : std::string();
    char text[160];
    std::snprintf(text, sizeof text, format.c_str(), values...);
    return text;
}
} // namespace

// Settles the command and the bar range, then leaves the rest to CompileAndStart. For Play and
// Play Solo the range is startBar to the section's last bar; firstBar and lastBar are only what
// the Play Special dialog starts out with. playing_ stays false here: it turns true when the
// stream reports its start.
void CRynSongView::StartPlayback(uint16_t sectionId, int trackIndex, int startBar, int firstBar, int lastBar,
                                 bool special, bool solo)
{
    CVrxTraceScope trace(kFileId, 1);
    CRynSection* section = GetSection(sectionId);
    if (section == nullptr)
        return;
    // A filled loop stream means a Play Special is already under way, even if its start has not
    // been reported yet.
    if (playing_ || loopStream_->GetBufferSize() != 0) {
        AssertFail(454);
        return;
    }
    CKepApp* app = KepGetApp();
    if (app == nullptr || !app->HasMidiOut(false))
        return;
    int32_t transpose = 0;
    const int32_t pickup = section->GetDescriptor().pickupBars;
    const uint16_t trackId = trackIndex >= 0 && trackIndex < section->GetTrackCount() ? section->GetTrackId(trackIndex) : 0;
    if (special) {
        if (!HasPlaySpecialChooser())
            return;
        RynPlaySpecialRequest request;
        request.pickupBars = pickup;
        request.barCount = section->GetBarCount();
        section->GetMarkerText(request.markers, 0);
        request.firstBar = firstBar;
        request.lastBar = lastBar;
        if (const RynPartRecord* part = song_->GetSongSettings().GetParts().Lookup(trackId)) {
            request.trackName = part->name;
            request.trackHasNotes = KindHasNotes(GetKindTraits(trackId >> 8)) != 0;
        }
        request.loopChoice = HiddenItem(kItemLoopChoice, 1);
        request.transpose = HiddenItem(kItemTranspose, 0);
        RynPlaySpecialChoice choice;
        // Cancel leaves before any play state is set, so there is nothing to reset.
        if (!ChoosePlaySpecial(request, choice))
            return;
        playCommand_ = kPlaySpecial;
        // The dialog's choice replaces the solo argument of the call.
        solo = !choice.allTracks;
        firstBar_ = choice.firstBar;
        lastBar_ = choice.lastBar;
        loopChoice_ = choice.loopChoice;
        transpose = choice.transpose;
        // Repeats leave out the pickup bars. With 2 pickup bars, a range of 0 to 7 restarts at bar
        // 2 and a range of 4 to 7 at bar 4; a range of 0 to 1 lies wholly in the pickup and
        // restarts at its first bar.
        loopRestartBar_ = lastBar_ < pickup ? firstBar_ : std::max(firstBar_, pickup);
        // Both values are kept so that the next request offers them again.
        SetHiddenItem(kItemLoopChoice, loopChoice_);
        SetHiddenItem(kItemTranspose, transpose);
    } else {
        playCommand_ = solo ? kPlaySolo : kPlay;
        firstBar_ = startBar;
        lastBar_ = section->GetBarCount() - 1;
        // With no restart bar, UpdatePlayPosition never wraps a position back into a loop.
        loopRestartBar_ = kNone;
    }
    // The command and range are already set at this point; if they stayed after a failure, PlayBar
    // would take the output for occupied.
    if (!CompileAndStart(*section, trackIndex, solo, special, transpose))
        ResetPlayState();
}

// Expects playCommand_, firstBar_ and lastBar_ to be set. Compiles the stream and hands it to the
// application; on false the caller must reset the play state, as some of it may have been filled
// by then.
bool CRynSongView::CompileAndStart(CRynSection& section, int trackIndex, bool solo, bool special, int32_t transpose)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynConfigManager* store = Store();
    CRynApp* app = GetRynApp();
    if (store == nullptr || app == nullptr || store->GetSoundSettings() == nullptr || store->GetMidiSettings() == nullptr)
        return false;
    const CRynSongSettings& settings = song_->GetSongSettings();
    const CRynMidiSettings& midi = *store->GetMidiSettings();
    // Only a play from the very first bar is counted in.
    const int32_t countIn = firstBar_ == 0 ? int32_t(settings.countOff) : 0;
    const bool hasTrack = trackIndex >= 0 && trackIndex < section.GetTrackCount();
    std::vector<uint16_t> tracks;
    // Solo with a track index outside the section leaves the list empty, just as for a play of all
    // tracks.
    if (solo && hasTrack) {
        soloTrack_ = section.GetTrackId(trackIndex);
        tracks.push_back(soloTrack_);
    }
    CRynSoundServices services(*store->GetSoundSettings(), midi);
    services.SetSong(&settings);
    const std::unique_ptr<CRynSectionCompiler> compiler = services.MakeCompiler(settings, section);
    const uint8_t thru = midi.GetThruChannel(settings.GetUsedChannelMask(), false, true);
    // The user is asked before the long compile; a refusal ends the play like any other failure.
    if (compiler->HasChannelConflict(soloTrack_, thru) && !app->ConfirmChannelConflict())
        return false;
    auto stream = std::make_unique<CKepMidiStream>();
    const int32_t metronome = settings.metronome ? 2 : 1;
    // A long song takes a while to compile: the status bar shows how far it is.
    app->BeginStatusProgress(CRynSectionCompiler::kCompilingLabel, 100);
    // The hook is a plain function without captures, so the application travels through the user
    // pointer.
    compiler->SetProgressHook(
        [](void* user, int32_t position) { static_cast<CRynApp*>(user)->StepStatusProgress(position); }, app);
    // A Play Special fills a second stream in the same run: loopStream_, which OnStreamEnded
    // starts for each repeat.
    const bool compiled = compiler->CompileStream(*stream, special ? loopStream_.get() : nullptr, tracks, firstBar_,
                                                  lastBar_, countIn, metronome, 2, transpose);
    // Comes before the result is tested, so that the progress display also goes away when
    // compiling fails.
    app->EndStatusProgress();
    if (!compiled)
        return false;
    // The track at the cursor as it plays, whole, for the editor that follows the play.
    if (hasTrack) {
        renderedTrack_ = section.RenderTrack(trackIndex);
        renderedTrackId_ = section.GetTrackId(trackIndex);
    }
    // Must be 0 before the stream starts: OnStreamStarted does its first-pass work only at 0 and
    // counts up from there.
    plays_ = 0;
    // If the start fails, the unique_ptr still owns the stream and deletes it.
    if (!app->StartStream(stream.get(), nullptr, app->GetMainWindowHandle(), true, special ? 0 : 1))
        return false;
    stream.release(); // the application deletes it when the stream is done
    return true;
}

// Sounds one bar or cell. With a command the play is tracked: the main window gets the stream's
// messages and the play state is set. With command 0 the sound just runs, with no window and no
// state, so it can't be taken for a play. A command is accepted only together with fromCommand.
void CRynSongView::PlayBar(uint16_t sectionId, int trackIndex, int segmentIndex, int bar, bool fromCommand, int command)
{
    CVrxTraceScope trace(kFileId, 3);
    if (!fromCommand && command != 0) {
        AssertFail(581);
        return;
    }
    if (playing_) {
        AssertFail(582);
        return;
    }
    // A play asked for and not yet heard to start holds the output: a cell's sound gives way to it.
    if (playCommand_ != 0)
        return;
    CRynSection* section = GetSection(sectionId);
    CRynApp* app = GetRynApp();
    CRynConfigManager* store = Store();
    if (section == nullptr || app == nullptr || store == nullptr || store->GetSoundSettings() == nullptr ||
        store->GetMidiSettings() == nullptr || !app->HasMidiOut(false))
        return;
    // A sound that merely accompanies an action depends on the user's setting; one asked for by a
    // command does not.
    if (!fromCommand && !store->GetSoundSettings()->action)
        return;
    if (trackIndex < 0 || trackIndex >= section->GetTrackCount())
        return;
    uint16_t trackId = section->GetTrackId(trackIndex);
    const uint32_t traits = GetKindTraits(trackId >> 8);
    // Every call but Play Bar is for the one track alone.
    const bool solo = command != kPlayBar;
    if (!KindHasSound(traits) && !KindIsHarmony(traits) && command != kPlayBar)
        return;
    const RynPartRecord* part = song_->GetSongSettings().GetParts().Lookup(trackId);
    // A part with this flag makes no sound for command 0, while an explicit play command still
    // goes through.
    if (part != nullptr && (part->stateFlags & 0x8000) != 0 && command == 0)
        return;
    if (KindIsHarmony(traits)) {
        if (solo) {
            // A harmony cell alone sounds without a stream: a scale as a sample, a chord as the
            // song voices it, on its part's sound.
            if ((trackId >> 8) == 3) {
                if (const CRynSegment* cell = section->GetSegment(trackIndex, segmentIndex))
                    app->PlayChordSample(CRynPattern(cell->GetPattern()), true);
            } else {
                PlayChordCell(*section, trackId, segmentIndex);
            }
            return;
        }
        // Play Bar on a harmony track plays the whole bar: it names no track, and the bar number
        // takes the place of the cell's index.
        trackId = 0;
        segmentIndex = bar;
    }
    const CRynSongSettings& settings = song_->GetSongSettings();
    CRynSoundServices services(*store->GetSoundSettings(), *store->GetMidiSettings());
    services.SetSong(&settings);
    const std::unique_ptr<CRynSectionCompiler> compiler = services.MakeCompiler(settings, *section);
    // The conflict question is put only for a play command, so a cell's passing sound never brings
    // up a dialog.
    if (command != 0) {
        const uint8_t thru = store->GetMidiSettings()->GetThruChannel(settings.GetUsedChannelMask(), false, true);
        if (compiler->HasChannelConflict(solo ? trackId : 0, thru) && !app->ConfirmChannelConflict())
            return;
    }
    // Nothing of the view's play state is set before the stream starts: a cell that cannot
    // sound leaves the state as it is (a stream still ending may report to it).
    auto stream = std::make_unique<CKepMidiStream>();
    int32_t countIn = 0;
    const int32_t metronome = settings.metronome ? 2 : 1;
    // The stream is started only if it compiled. On either failure it is deleted on return, and
    // the play state has not been touched.
    if (!compiler->CompileSpanStream(*stream, countIn, trackId, solo, true, segmentIndex, bar, metronome, 0, 100, false,
                                     nullptr, nullptr) ||
        !app->StartStream(stream.get(), nullptr, command != 0 ? app->GetMainWindowHandle() : 0, true, 0))
        return;
    stream.release();
    if (command != 0) {
        playCommand_ = command;
        firstBar_ = lastBar_ = bar;
        if (solo)
            soloTrack_ = trackId;
    }
}

// Finds the chord's pitches with the inverter, compiles them into a temporary track with the
// part's set-up events and plays that directly. It sets no play state, so the view does not count
// it as a play.
void CRynSongView::PlayChordCell(const CRynSection& section, uint16_t trackId, int segmentIndex) const
{
    CVrxTraceScope trace(kFileId, 11);
    CRynApp* app = GetRynApp();
    CRynConfigManager* store = Store();
    if (app == nullptr || store == nullptr || store->GetSoundSettings() == nullptr || segmentIndex < 0)
        return;
    // The inverter goes through the chords up to the cell, so the cell sounds as it follows them.
    CRynInverter inverter;
    // The second argument is a count that takes in the cell itself: cell 4 needs the first 5.
    if (!section.PrimeInverter(inverter, segmentIndex + 1))
        return;
    const CRynPitchArray& voicing = inverter.GetVoicing();
    std::vector<int> pitches;
    for (int i = 0; i < voicing.GetCount(); ++i) {
        // MIDI notes end at 127, so higher values in the voicing are left out.
        if (voicing.GetAt(i) < 128)
            pitches.push_back(voicing.GetAt(i));
    }
    if (pitches.empty())
        return;
    CKepEventState setup;
    // Called for the set-up events it writes; the channel it returns is not needed here.
    app->GetPartChannel(trackId, &setup);
    CRynMusicTrack track;
    CRynSampleCompiler(&track).CompileChord(&setup, pitches, *store->GetSoundSettings());
    const CRynMusicTrack* tracks[] = {&track};
    app->PlayEvents(1, tracks, nullptr, true, 0xFFFF);
}

bool CRynSongView::CheckOutput() const
{
    CVrxTraceScope trace(kFileId, 17);
    CKepApp* app = KepGetApp();
    if (app == nullptr || !app->HasMidiOut(true))
        return false;
    // Other devices need no SoundFont, so an open output is enough for them.
    if (Vrm_GetMidiOut() != kKepSoftSynthId)
        return true;
    const std::string& configured = Vrm_Session().Config().soundFont;
    const std::string path = configured.empty() ? SoftSynth::DefaultSoundFont() : configured;
    if (SoftSynth::IsSoundFontFile(path))
        return true;
    app->ShowMessage(kMsgNoSoundFont, {KepMessageField{FileNameToCp1252(path)}}, kKepMbOk | kKepMbIconExclamation);
    return false;
}

// Pauses or resumes, and keeps the clock of a Play Special: elapsed_ holds the time of finished
// stretches, resumeTime_ the start of the running one. Started at 1000 ms and paused at 4500,
// elapsed_ is 3500; resumed at 9000, the time at 10000 is 4500.
void CRynSongView::TogglePause()
{
    CVrxTraceScope trace(kFileId, 4);
    if (!playing_) {
        AssertFail(672);
        return;
    }
    if (paused_) {
        paused_ = false;
        resumeTime_ = TickCount();
    } else {
        paused_ = true;
        // The unsigned difference stays right when the 32-bit clock wraps round between the two
        // readings.
        elapsed_ += int32_t(TickCount() - resumeTime_);
    }
    if (CKepApp* app = KepGetApp())
        app->PauseStream();
    // While a song plays the idle passes leave the bars alone: Pause shows its check mark now.
    Refresh(false, false);
}

// Only asks for the end. The play state stays as it is until the stopped message reaches
// OnStreamEnded, which resets it and tells the zones.
void CRynSongView::StopPlayback()
{
    CVrxTraceScope trace(kFileId, 5);
    if (CKepApp* app = KepGetApp())
        app->CancelStream();
}

// Sends the current volume and pan of a part or the metronome to the output while a play runs, so
// that a change is heard at once. Force matters only for the metronome.
void CRynSongView::SendTrackLevels(uint16_t trackId, bool force)
{
    CVrxTraceScope trace(kFileId, 6);
    CRynApp* app = GetRynApp();
    if (!playing_ || app == nullptr || song_ == nullptr)
        return;
    const CRynSongSettings& settings = song_->GetSongSettings();
    CKepEventState events;
    uint8_t channel = 128;
    bool silent = false;
    if (trackId == kMetronomeTrack) {
        // Without force the metronome waits for bar 0; the bar is negative in the count-in and
        // also before the first position arrives.
        if (!force && positionBar_ < 0)
            return;
        channel = app->PrepareMetronome(&events, &settings);
        silent = !settings.metronome;
    } else {
        channel = app->GetPartChannel(trackId, &events);
        silent = settings.GetParts().IsPartSilenced(trackId);
    }
    // MIDI channels are 0 to 15; anything higher, such as the initial 128, means there is no
    // channel to send to.
    if (channel >= 16)
        return;
    const CKepEventKernel* volumeEvent = events.Find(RYN_MUSIC_CHAN_VOLUME);
    const CKepEventKernel* panEvent = events.Find(RYN_MUSIC_PAN);
    // A silenced part is sent volume 0 instead of being skipped, so that notes already sounding
    // fall silent too.
    const uint16_t volume = silent || volumeEvent == nullptr ? 0 : volumeEvent->GetWord(0);
    const uint16_t pan = panEvent != nullptr ? panEvent->GetWord(0) : 0;
    CKepMidiBatch batch;
    CRynMusicEvent music;
    AddToBatch(batch, music.SetChanVolume(volume), channel);
    AddToBatch(batch, music.SetPanPos(pan), channel);
    app->OutputBatch(batch);
}

// Runs at the start of each pass, so a Play Special comes here again for every repeat.
void CRynSongView::OnStreamStarted()
{
    CVrxTraceScope trace(kFileId, 7);
    positionSection_ = 0;
    playing_ = true;
    paused_ = false;
    positionBar_ = kNone;
    positionTick_ = kNone;
    if (plays_ == 0) {
        // Only the first pass starts the clock, so the elapsed time of a Play Special runs on
        // through its repeats.
        elapsed_ = 0;
        resumeTime_ = TickCount();
        CRynConfigManager* store = Store();
        const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
        if (midi != nullptr && MeterPercent() != 0) {
            if (CKepApp* app = KepGetApp())
                app->StartAudioMonitor(app->GetMainWindowHandle(), midi->GetMonitorLine(), midi->GetMonitorLevel(), 50,
                                       2, 0);
        }
    }
    // Counted before the zones are told, so the first pass reports false for a restart and later
    // ones true.
    ++plays_;
    OnPlayStarted(plays_ > 1);
}

void CRynSongView::OnStreamPosition(uint16_t sectionId, int64_t packed)
{
    CVrxTraceScope trace(kFileId, 18);
    const auto word = static_cast<int32_t>(packed);
    // Both halves are signed, as count-in bars are negative: 0x00050078 is bar 5, tick 120, and
    // 0xFFFF0000 is bar -1, tick 0.
    UpdatePlayPosition(sectionId, word >> 16, static_cast<int16_t>(word & 0xFFFF));
    OnPlayPosition();
}

// Turns the position the stream reports into the one now heard, by taking the output latency off
// in milliseconds. The result can fall before the place where the pass began, and the branches
// below put it back into what was played.
void CRynSongView::UpdatePlayPosition(uint16_t sectionId, int bar, int32_t tick)
{
    CVrxTraceScope trace(kFileId, 8);
    const int32_t latency = OutputLatency();
    const CRynSection* section = song_ != nullptr ? song_->FindSection(sectionId) : nullptr;
    if (latency >= 1 && section != nullptr) {
        const int32_t countOff = int32_t(song_->GetSongSettings().countOff);
        const int32_t ms = section->TicksToMilliseconds(bar, tick) - latency;
        section->MillisecondsToPosition(ms, bar, tick);
        if (bar < -countOff) {
            bar = -countOff;
            tick = 0;
        } else if (plays_ == 1 && bar >= 0 && bar < firstBar_) {
            // The first pass began at firstBar_. For a play from bar 8, a result in bar 7 was
            // never heard and becomes bar 8, tick 0; negative bars are left alone because they
            // belong to the count-in.
            bar = firstBar_;
            tick = 0;
        } else if (plays_ > 1 && loopRestartBar_ != kNone && bar < loopRestartBar_) {
            // In a repeat, a place before the restart bar is still the end of the previous pass,
            // so whole loop lengths are added. With bars of 1920 ticks and a loop of bars 2 to 5,
            // the loop is 7680 ticks long: bar 1, tick 1800 is 3720, which becomes 11400, or bar
            // 5, tick 1800.
            const CRynTimeSigArray& timeline = section->GetTimeline();
            const int32_t start = timeline.GetBarStart(loopRestartBar_);
            const int32_t end = timeline.GetBarStart(lastBar_ + 1);
            int32_t absolute = bar < 0 ? bar * section->GetBarTicks() + tick : timeline.GetBarStart(bar) + tick;
            // An empty loop would add 0 for ever.
            if (end > start) {
                while (absolute < start)
                    absolute += end - start;
            }
            bar = timeline.FindBar(absolute);
            tick = absolute - timeline.GetBarStart(bar);
        }
    }
    positionSection_ = sectionId;
    positionBar_ = bar;
    positionTick_ = tick;
}

void CRynSongView::OnStreamNotice(uint64_t value)
{
    CVrxTraceScope trace(kFileId, 19);
    // Forced, because the notice may come during the count-in, when the bar is still negative.
    if (playing_ && value == 1)
        SendTrackLevels(kMetronomeTrack, true);
}

// Either starts the next repeat of a Play Special or closes the play: meters off, state reset,
// zones told.
void CRynSongView::OnStreamEnded(int64_t reason)
{
    CVrxTraceScope trace(kFileId, 9);
    // The end of a play whose state was already reset (a dialog's preview took the output
    // over while it stopped) has nothing left to end.
    if (playCommand_ == 0)
        return;
    CKepApp* app = KepGetApp();
    // Choice 0 repeats until stopped; otherwise the choice is the number of passes. With 3, the
    // play goes on after passes 1 and 2 and ends after the third. A reason other than 0 ends it at
    // once.
    if (playCommand_ == kPlaySpecial && reason == 0 && (loopChoice_ == 0 || plays_ < loopChoice_)) {
        if (loopStream_->GetBufferSize() == 0) {
            AssertFail(1234);
        } else if (app != nullptr) {
            const CRynSongSettings& settings = song_->GetSongSettings();
            // The loop stream was compiled when the play began, so the song's present tempo and
            // volume are set before each repeat.
            loopStream_->SetTempo(uint16_t(settings.GetTempo()));
            loopStream_->SetMasterVolume(settings.GetVolume());
            // On success the state is kept, as the play continues. If the stream cannot start, the
            // code goes on to end the play.
            if (app->StartStream(loopStream_.get(), nullptr, app->GetMainWindowHandle(), false, 0))
                return;
        }
    }
    if (MeterPercent() != 0 && app != nullptr) {
        app->StopAudioMonitor(false);
        OnPlayLevels(0, 0);
    }
    // Saved first because the reset clears it. The zones are told after the reset, so they already
    // find the view not playing.
    const int command = playCommand_;
    ResetPlayState();
    OnPlayStopped(static_cast<int>(reason), command);
}

void CRynSongView::OnAudioLevels(uint64_t levels)
{
    CVrxTraceScope trace(kFileId, 20);
    const int32_t percent = MeterPercent();
    if (percent == 0)
        return;
    // With the levels 0x4080 and a gain of 50 percent, the left is 128 and becomes 64, the right
    // is 64 and becomes 32.
    OnPlayLevels(MulDiv(int32_t(levels & 0xFF), percent, 100), MulDiv(int32_t((levels >> 8) & 0xFF), percent, 100));
}

// In milliseconds; without settings it is 0, and UpdatePlayPosition then takes positions as they
// are reported.
int32_t CRynSongView::OutputLatency() const
{
    CVrxTraceScope trace(kFileId, 21);
    CRynConfigManager* store = Store();
    return store != nullptr && store->GetMidiSettings() != nullptr ? store->GetMidiSettings()->GetOutputLatency() : 0;
}

// The gain for the level meters in percent. 0 means no meters, and its callers then neither start
// nor stop the monitor nor pass levels on.
int32_t CRynSongView::MeterPercent() const
{
    CVrxTraceScope trace(kFileId, 22);
    // Only an output device whose record names a line to monitor has meters; the software
    // synthesizer's levels are read from what it renders, whatever line the mixer offers.
    CRynConfigManager* store = Store();
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    if (midi == nullptr)
        return 0;
    // A device without a stored record has the default one.
    const RynMidiOutputRecord* stored = midi->FindOutputRecord(midi->outputDevice);
    // Held in a local that lasts to the end of the function, since record may point to it.
    const RynMidiOutputRecord fallback = stored == nullptr ? RynDefaultOutputRecord(midi->outputDevice) : RynMidiOutputRecord();
    const RynMidiOutputRecord* record = stored != nullptr ? stored : &fallback;
    const bool synthesizer = midi->outputDevice == kKepSoftSynthName;
    return record->monitorLine != KEP_NONE || synthesizer ? record->monitorGain : 0;
}

// While a play runs, its own position replaces both arguments. The text is then either a time or a
// bar, beat and tick, as the hidden setting says.
std::string CRynSongView::GetLocationText(uint16_t sectionId, int bar) const
{
    CVrxTraceScope trace(kFileId, 10);
    CKepApp* app = KepGetApp();
    int32_t tick = 0;
    if (playing_) {
        sectionId = positionSection_;
        bar = positionBar_;
        tick = positionTick_;
    }
    if (sectionId == 0 || song_ == nullptr || bar == kNone)
        return {};
    const CRynSection* section = song_->FindSection(sectionId);
    if (section == nullptr) {
        AssertFail(272);
        return {};
    }
    // A count-in bar is before the song while it plays; a position past the song's bars is one
    // the play reported for a song that has since been replaced.
    if ((!playing_ && bar < 0) || bar >= section->GetBarCount())
        return {};
    if (tick == kNone)
        tick = 0;
    if (HiddenItem(kItemTimeLocation, 0) != 0) {
        int32_t ms = 0;
        // Repeats go over the same bars again, so a Play Special shows the time actually played,
        // without its pauses; other plays show the time of the place in the song.
        if (playCommand_ == kPlaySpecial && playing_) {
            ms = elapsed_ + (paused_ ? 0 : int32_t(TickCount() - resumeTime_));
            ms -= std::max(0, OutputLatency());
        } else {
            ms = section->TicksToMilliseconds(bar, tick);
        }
        // Rounded to hundredths: 61234 ms gives 6123, which is 1 minute, 1 second and 23
        // hundredths.
        const int32_t hundredths = (ms + 5) / 10;
        const int32_t minutes = hundredths / 6000;
        const int32_t seconds = (hundredths - minutes * 6000) / 100;
        // Division keeps the minus sign in each part during a count-in, so the signs are dropped
        // here and the text comes from a separate string without minutes.
        if (ms < 0)
            return Format(10343, std::abs(seconds), std::abs(hundredths % 100));
        return Format(10344, minutes, seconds, hundredths % 100);
    }
    const CRynTimeSigArray& timeline = section->GetTimeline();
    const int32_t tpq = song_->GetSongSettings().resolution;
    const uint16_t meter = song_->GetSongSettings().GetMeter();
    // The low byte of the meter is the denominator; at least 1 keeps it from dividing by 0.
    const int32_t denominator = std::max(1, int32_t(meter & 0xFF));
    // The timeline has no entry for count-in bars, so their beat comes from the song's meter: 480
    // ticks a quarter in eighths gives 240.
    const int32_t beatTicks = bar < 0 ? MulDiv(tpq, 4, denominator) : timeline.GetBeatTicks(bar);
    RynBarBeat position;
    position.bar = bar;
    // Both count from 0: tick 1000 with beats of 480 is beat 2, tick 40.
    position.beat = beatTicks > 0 ? tick / beatTicks : 0;
    position.tick = beatTicks > 0 ? tick % beatTicks : tick;
    const bool barTerm = (app != nullptr ? app->GetGeneralItem(kItemBarTerm, 1) : 1) == 1;
    const std::string format = app != nullptr ? app->LoadExpandedString(barTerm ? 10345 : 10539) : std::string();
    std::string text;
    timeline.FormatPosition(text, position, section->GetDescriptor().pickupBars,
                            format.empty() ? nullptr : format.c_str());
    return text;
}
