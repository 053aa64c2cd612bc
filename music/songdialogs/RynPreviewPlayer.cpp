/*
 * Compiles a section into a MIDI stream, starts it on the application's output and sorts the
 * stream messages that come back. Play stops what this player had running, compiles, registers
 * itself as the application's stream sink if a listener is set, and then starts the stream.
 * WindowProc moves m_stream along as messages arrive, until the stopped message releases the sink.
 * Stop asks for the cancel but leaves the state standing until that message has come.
 * AuditionCursor starts its stream without a window and stays outside this state.
 */
#include "music/songdialogs/RynPreviewPlayer.h"

#include "framework/app/KepApp.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/app/RynApp.h"
#include "music/basics/PartKindTraits.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <memory>

namespace {
constexpr uint16_t kFileId = 2176;
}  // namespace

namespace {

// WindowProc tests these as one range, so 0x140C also gets past its first check. It is passed on
// or swallowed by state like the others, but the listener is not told of it.
constexpr uint32_t kMsgStarted = 0x140A;
constexpr uint32_t kMsgPosition = 0x140B;
constexpr uint32_t kMsgStopped = 0x140D;

// Null when the application or its configuration is not there. The callers then fall back to a
// computed position step and to a latency of 0.
const CRynMidiSettings* MidiSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    const CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    return store != nullptr ? store->GetMidiSettings() : nullptr;
}

std::unique_ptr<CRynSectionCompiler> MakeCompiler(const CRynSection& section, const CRynSongSettings* song, bool cell)
{
    CVrxTraceScope trace(kFileId, 12);
    const RynPreviewCompilerSetup setup = CRynPreviewPlayer::CompilerSetup(section, song, MidiSettings(), cell);
    // No metronome channel: a preview plays without clicks.
    return std::make_unique<CRynSectionCompiler>(section, setup.tempo, setup.volume, setup.reverb, 128,
                                                 setup.positionRate, setup.leadIn, setup.cropMode, setup.pickupLoop);
}

// Takes over the stream of a player that went away before its stream ended, so that its
// messages do not reach the song view, which did not start it.
CRynPreviewPlayer& Drain()
{
    CVrxTraceScope trace(kFileId, 2);
    // Built at the first call and kept until the program ends, so the application can hold it as
    // sink after the page that owned the stream is gone.
    static CRynPreviewPlayer drain;
    return drain;
}

} // namespace

CRynPreviewPlayer::~CRynPreviewPlayer()
{
    CVrxTraceScope trace(kFileId, 3);
    CRynApp* app = GetRynApp();
    // The drain itself has no further player to hand its stream to.
    if (m_stream == Stream::None || this == &Drain() || app == nullptr)
        return;
    // Cleared before the early return below, so the application does not keep a pointer to this
    // object even when the drain is already busy.
    if (app->GetStreamSink() == this)
        app->SetStreamSink(nullptr);
    CRynPreviewPlayer& drain = Drain();
    if (drain.m_stream != Stream::None)
        return;
    // State and started flag move together because Stop reads both. A stream that was Playing is
    // cancelled by the drain. One that was already Stopping comes with m_started false, so it is
    // not cancelled twice and the drain just waits for its stopped message.
    drain.m_stream = m_stream;
    drain.m_started = m_started;
    app->SetStreamSink(&drain);
    drain.Stop();
}

// Takes the values from the song if there is one, else from the section. Fields left alone here
// keep the struct's defaults, such as a position rate of 1 for a cell.
RynPreviewCompilerSetup CRynPreviewPlayer::CompilerSetup(const CRynSection& section, const CRynSongSettings* song,
                                                          const CRynMidiSettings* midi, bool cell)
{
    CVrxTraceScope trace(kFileId, 13);
    RynPreviewCompilerSetup setup;
    const int32_t resolution = song != nullptr ? song->resolution : section.GetTicksPerQuarter();
    setup.tempo = uint16_t(song != nullptr ? song->GetTempo() : section.GetTempo());
    setup.volume = song != nullptr ? song->GetVolume() : section.GetVolume();
    setup.reverb = uint16_t(song != nullptr ? song->songReverb : 40);
    // Without MIDI settings the step is a 24th of a quarter: 480 ticks give 20. The lower limit of
    // 1 keeps a resolution below 24 from giving a step of 0.
    if (!cell)
        setup.positionRate = midi != nullptr ? midi->GetDisplayStep(resolution) : std::max(1, resolution / 24);
    // A twelfth of a quarter, so 480 ticks give 40. A cell's audition keeps this value even with a
    // song; a playback with a song replaces it below.
    setup.leadIn = std::max(0, section.GetTicksPerQuarter() / 12);
    if (song != nullptr && !cell) {
        setup.leadIn = song->GetTimingTicks(true);
        setup.cropMode = int16_t(song->partialNotes);
        setup.pickupLoop = song->pickupLoop;
    }
    return setup;
}

bool CRynPreviewPlayer::Play(const CRynSection& section, const std::vector<uint16_t>& tracks, int firstBar,
                             const CRynSongSettings* song)
{
    CVrxTraceScope trace(kFileId, 4);
    CKepApp* app = KepGetApp();
    if (app == nullptr || !app->HasMidiOut(true))
        return false;
    Stop();
    auto stream = std::make_unique<CKepMidiStream>();
    const int last = section.GetBarCount() - 1;
    // A bar outside the section starts at the first one. In a section without bars last is -1, so
    // the result is 0 there too.
    if (firstBar < 0 || firstBar > last)
        firstBar = 0;
    // A long import takes a while to compile: the status bar shows how far it is.
    const std::unique_ptr<CRynSectionCompiler> compiler = MakeCompiler(section, song, false);
    app->BeginStatusProgress(CRynSectionCompiler::kCompilingLabel, 100);
    compiler->SetProgressHook(
        [](void* user, int32_t position) { static_cast<CKepApp*>(user)->StepStatusProgress(position); }, app);
    const bool compiled = compiler->CompileStream(*stream, nullptr, tracks, firstBar, last, 0, 0, 2, 0);
    // Ended before the result is tested, so a failed compile leaves no progress display behind.
    app->EndStatusProgress();
    if (!compiled)
        return false;
    // The stream's messages go to the main window, whose application hands them to this player.
    CRynApp* music = GetRynApp();
    const bool listen = music != nullptr && m_listener != nullptr;
    if (listen) {
        // Sink and state are set before the stream starts, so a started message that arrives
        // during StartStream already finds this player Waiting.
        music->SetStreamSink(this);
        m_stream = Stream::Waiting;
    }
    if (!app->StartStream(stream.get(), nullptr, listen ? app->GetMainWindowHandle() : 0, true, 0)) {
        if (listen)
            Release();
        return false;
    }
    // Given up once the start has succeeded; on the failing path above the unique_ptr still frees
    // the stream.
    stream.release();
    m_started = true;
    m_startBar = firstBar;
    return true;
}

bool CRynPreviewPlayer::AuditionCursor(const CRynSection& section, int track, int segment, int bar, bool force,
                                       const CRynSongSettings* song)
{
    CVrxTraceScope trace(kFileId, 5);
    CKepApp* app = KepGetApp();
    if (app == nullptr || !app->HasMidiOut(false) || track < 0 || track >= section.GetTrackCount())
        return false;
    const CRynApp* music = GetRynApp();
    if (!force && (music == nullptr || !music->GetSoundAction()))
        return false;
    // The high byte of a track id selects its kind, so id 0x0312 is looked up as kind 3.
    const uint16_t trackId = section.GetTrackId(track);
    if (KindHasNotes(GetKindTraits(trackId >> 8)) == 0)
        return false;
    auto stream = std::make_unique<CKepMidiStream>();
    int32_t countIn = 0;
    if (!MakeCompiler(section, song, true)->CompileSpanStream(*stream, countIn, trackId, false, false, segment, bar, 0, 0, 100,
                                                  false, nullptr, nullptr))
        return false;
    // No window handle is passed and m_started stays as it was, so the audition does not become
    // this player's playback.
    if (!app->StartStream(stream.get(), nullptr, 0, true, 0))
        return false;
    stream.release();
    return true;
}

void CRynPreviewPlayer::Stop()
{
    CVrxTraceScope trace(kFileId, 6);
    // The sink stays until the stopped message of the cancelled stream has come; a stream
    // still waiting behind another one ends at once, or is cancelled as soon as it starts.
    if (m_started) {
        // Set before the cancel, so a stopped message delivered inside CancelStream is already
        // judged as the end of a cancelled stream.
        if (m_stream == Stream::Playing)
            m_stream = Stream::Stopping;
        if (CKepApp* app = KepGetApp()) {
            m_cancelling = true;
            app->CancelStream();
            m_cancelling = false;
        }
        // Still Waiting here means that no stopped message came during the cancel. WindowProc then
        // cancels the stream when its started message arrives.
        if (m_stream == Stream::Waiting)
            m_stream = Stream::CancelledWaiting;
    }
    m_started = false;
    m_startBar = 0;
}

bool CRynPreviewPlayer::IsPlaying() const
{
    CVrxTraceScope trace(kFileId, 7);
    // The flag alone is not enough: without a listener no stopped message comes here to clear it,
    // so the application is asked as well.
    const CKepApp* app = m_started ? KepGetApp() : nullptr;
    return app != nullptr && app->IsStreamActive(true);
}

void CRynPreviewPlayer::Release()
{
    CVrxTraceScope trace(kFileId, 8);
    m_stream = Stream::None;
    if (CRynApp* app = GetRynApp())
        app->SetStreamSink(nullptr);
}

LRESULT CRynPreviewPlayer::PassOn(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 14);
    CRynApp* app = GetRynApp();
    if (app == nullptr)
        return 0;
    KepMessageTarget* sink = app->GetStreamSink();
    // The main window hands stream messages to the sink, so with the sink still set this message
    // would come straight back here.
    app->SetStreamSink(nullptr);
    const LRESULT result = app->SendToWindow(app->GetMainWindowHandle(), message, uint64_t(wParam), int64_t(lParam));
    // The view may have started a stream of its own meanwhile, which leaves the sink as it was.
    if (app->GetStreamSink() == nullptr)
        app->SetStreamSink(sink);
    return result;
}

LRESULT CRynPreviewPlayer::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 9);
    if (message < kMsgStarted || message > kMsgStopped)
        return 0;
    // An own message is not passed on; a heard one also reaches the listener. They differ after
    // Stop: late positions are swallowed silently, while the stopped message is still reported.
    bool own = false;
    bool heard = false;
    switch (m_stream) {
    case Stream::Waiting:
        // The first start is this player's; an end before it is that of the stream it waited
        // for, unless Stop ended this one while it waited.
        own = message == kMsgStarted || (message == kMsgStopped && m_cancelling);
        heard = own;
        if (message == kMsgStarted)
            m_stream = Stream::Playing;
        break;
    case Stream::Playing:
        // A started message during playback belongs to another stream and is passed on.
        own = message != kMsgStarted;
        heard = own;
        break;
    case Stream::Stopping:
        own = message != kMsgStarted;
        heard = message == kMsgStopped;
        break;
    case Stream::CancelledWaiting:
        // Stopped before it could start: it goes as soon as it starts. Only this stream: a
        // play the song asked for meanwhile waits behind it and starts when it has ended.
        if (message == kMsgStarted) {
            own = true;
            m_stream = Stream::Stopping;
            if (CKepApp* app = KepGetApp())
                app->CancelPlayingStream();
        }
        break;
    case Stream::None:
        break;
    }
    if (!own)
        return PassOn(message, wParam, lParam);
    if (message == kMsgStopped) {
        // Released before the listener is called, so a listener that calls Play from its stopped
        // message keeps the new sink and state.
        Release();
        m_started = false;
    }
    if (heard && m_listener && (message == kMsgStarted || message == kMsgPosition || message == kMsgStopped))
        m_listener(message, int64_t(lParam));
    return 0;
}

void CRynPreviewPlayer::MarkerPosition(const CRynSection& section, int32_t latencyMs, int startBar, int& bar,
                                       int32_t& tick)
{
    CVrxTraceScope trace(kFileId, 10);
    if (latencyMs >= 1) {
        // With a latency of 50 ms, a position at 1000 ms becomes the place at 950 ms. If that lies
        // before the start bar, the marker is held at tick 0 of that bar.
        const int32_t ms = section.TicksToMilliseconds(bar, tick) - latencyMs;
        section.MillisecondsToPosition(ms, bar, tick);
    }
    if (bar < startBar) {
        bar = startBar;
        tick = 0;
    }
}

void CRynPreviewPlayer::MoveMarker(CRynSectionCtrl& grid, const CRynSection& section, int64_t position) const
{
    CVrxTraceScope trace(kFileId, 11);
    const CRynMidiSettings* midi = MidiSettings();
    const int32_t latency = midi != nullptr ? midi->GetOutputLatency() : 0;
    // The low 32 bits carry both parts: 0x00030078 is bar 3, tick 120. The cast through int16_t
    // keeps the sign of the tick, so a low half of 0xFFF6 is -10.
    const auto word = static_cast<int32_t>(position);
    int bar = word >> 16;
    int32_t tick = static_cast<int16_t>(word & 0xFFFF);
    MarkerPosition(section, latency, m_startBar, bar, tick);
    grid.SetPlayPosition(bar, tick);
}
