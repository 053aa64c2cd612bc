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

constexpr uint32_t kMsgStarted = 0x140A;
constexpr uint32_t kMsgPosition = 0x140B;
constexpr uint32_t kMsgStopped = 0x140D;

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

// Each stream a preview player starts carries its own caller value, echoed in its messages,
// so that the end of a stream already cancelled is not taken for the end of the next one.
uint32_t NextStreamValue()
{
    CVrxTraceScope trace(kFileId, 2);
    static uint32_t value = 0x50520000;
    return ++value;
}

// Takes the messages of a stream whose player went away before it ended, so that they do
// not reach the song view, which did not start it; gone with the stopped message.
class CDrainSink : public KepMessageTarget {
public:
    LRESULT WindowProc(uint32_t message, WPARAM, LPARAM) override
    {
        if (message == kMsgStopped)
            if (CRynApp* app = GetRynApp())
                app->SetStreamSink(nullptr);
        return 0;
    }
};

} // namespace

CRynPreviewPlayer::~CRynPreviewPlayer()
{
    CVrxTraceScope trace(kFileId, 3);
    if (m_streamValue == 0)
        return;
    static CDrainSink drain;
    if (CRynApp* app = GetRynApp())
        app->SetStreamSink(&drain);
}

RynPreviewCompilerSetup CRynPreviewPlayer::CompilerSetup(const CRynSection& section, const CRynSongSettings* song,
                                                          const CRynMidiSettings* midi, bool cell)
{
    CVrxTraceScope trace(kFileId, 13);
    RynPreviewCompilerSetup setup;
    const int32_t resolution = song != nullptr ? song->resolution : section.GetTicksPerQuarter();
    setup.tempo = uint16_t(song != nullptr ? song->GetTempo() : section.GetTempo());
    setup.volume = song != nullptr ? song->GetVolume() : section.GetVolume();
    setup.reverb = uint16_t(song != nullptr ? song->songReverb : 40);
    if (!cell)
        setup.positionRate = midi != nullptr ? midi->GetDisplayStep(resolution) : std::max(1, resolution / 24);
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
    if (firstBar < 0 || firstBar > last)
        firstBar = 0;
    // A long import takes a while to compile: the status bar shows how far it is.
    const std::unique_ptr<CRynSectionCompiler> compiler = MakeCompiler(section, song, false);
    app->BeginStatusProgress(CRynSectionCompiler::kCompilingLabel, 100);
    compiler->SetProgressHook(
        [](void* user, int32_t position) { static_cast<CKepApp*>(user)->StepStatusProgress(position); }, app);
    const bool compiled = compiler->CompileStream(*stream, nullptr, tracks, firstBar, last, 0, 0, 2, 0);
    app->EndStatusProgress();
    if (!compiled)
        return false;
    // The stream's messages go to the main window, whose application hands them to this player.
    CRynApp* music = GetRynApp();
    const uint32_t value = NextStreamValue();
    const bool listen = music != nullptr && m_listener != nullptr;
    if (listen)
        music->SetStreamSink(this);
    if (!app->StartStream(stream.get(), nullptr, listen ? app->GetMainWindowHandle() : 0, true, value)) {
        if (listen)
            music->SetStreamSink(nullptr);
        return false;
    }
    stream.release();
    m_started = true;
    m_startBar = firstBar;
    m_streamValue = listen ? value : 0;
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
    const uint16_t trackId = section.GetTrackId(track);
    if (KindHasNotes(GetKindTraits(trackId >> 8)) == 0)
        return false;
    auto stream = std::make_unique<CKepMidiStream>();
    int32_t countIn = 0;
    if (!MakeCompiler(section, song, true)->CompileSpanStream(*stream, countIn, trackId, false, false, segment, bar, 0, 0, 100,
                                                  false, nullptr, nullptr))
        return false;
    if (!app->StartStream(stream.get(), nullptr, 0, true, 0))
        return false;
    stream.release();
    return true;
}

void CRynPreviewPlayer::Stop()
{
    CVrxTraceScope trace(kFileId, 6);
    // The sink stays until the stopped message of the cancelled stream has come.
    if (m_started)
        if (CKepApp* app = KepGetApp())
            app->CancelStream();
    m_started = false;
    m_startBar = 0;
}

bool CRynPreviewPlayer::IsPlaying() const
{
    CVrxTraceScope trace(kFileId, 7);
    const CKepApp* app = m_started ? KepGetApp() : nullptr;
    return app != nullptr && app->IsStreamActive(true);
}

void CRynPreviewPlayer::Release()
{
    CVrxTraceScope trace(kFileId, 8);
    m_streamValue = 0;
    if (CRynApp* app = GetRynApp())
        app->SetStreamSink(nullptr);
}

LRESULT CRynPreviewPlayer::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 9);
    if (m_streamValue == 0 || message < kMsgStarted || message > kMsgStopped)
        return 0;
    // Started and stopped echo the stream's caller value; a position (which carries the
    // section instead) belongs to the stream playing, ours while it has not stopped.
    if (message != kMsgPosition ? uint32_t(wParam) != m_streamValue : !m_started)
        return 0;
    if (message == kMsgStopped) {
        Release();
        m_started = false;
    }
    if (m_listener && (message == kMsgStarted || message == kMsgPosition || message == kMsgStopped))
        m_listener(message, int64_t(lParam));
    return 0;
}

void CRynPreviewPlayer::MarkerPosition(const CRynSection& section, int32_t latencyMs, int startBar, int& bar,
                                       int32_t& tick)
{
    CVrxTraceScope trace(kFileId, 10);
    if (latencyMs >= 1) {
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
    const auto word = static_cast<int32_t>(position);
    int bar = word >> 16;
    int32_t tick = static_cast<int16_t>(word & 0xFFFF);
    MarkerPosition(section, latency, m_startBar, bar, tick);
    grid.SetPlayPosition(bar, tick);
}
