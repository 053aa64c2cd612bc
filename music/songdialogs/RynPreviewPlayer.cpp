#include "music/songdialogs/RynPreviewPlayer.h"

#include "framework/app/KepApp.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/app/RynApp.h"
#include "music/basics/PartKindTraits.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/song/RynSection.h"

#include <memory>

namespace {

// A section compiler as the import pages build it: the section's tempo and volume, no
// metronome, a lead-in of a twelfth of a quarter.
std::unique_ptr<CRynSectionCompiler> MakeCompiler(const CRynSection& section)
{
    const int32_t resolution = section.GetTicksPerQuarter();
    return std::make_unique<CRynSectionCompiler>(section, section.GetTempo(), section.GetVolume(), 40, 128,
                                                 resolution / 24 > 0 ? resolution / 24 : 1, resolution / 12, 1, false);
}

} // namespace

bool CRynPreviewPlayer::Play(const CRynSection& section, const std::vector<uint16_t>& tracks, int firstBar)
{
    CKepApp* app = KepGetApp();
    if (app == nullptr || !app->HasMidiOut(true))
        return false;
    Stop();
    auto stream = std::make_unique<CKepMidiStream>();
    const int last = section.GetBarCount() - 1;
    if (firstBar < 0 || firstBar > last)
        firstBar = 0;
    if (!MakeCompiler(section)->CompileStream(*stream, nullptr, tracks, firstBar, last, 0, 0, 2, 0))
        return false;
    if (!app->StartStream(stream.get(), nullptr, 0, true, 0))
        return false;
    stream.release();
    m_started = true;
    m_startBar = firstBar;
    return true;
}

bool CRynPreviewPlayer::AuditionCursor(const CRynSection& section, int track, int segment, int bar, bool force)
{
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
    if (!MakeCompiler(section)->CompileSpanStream(*stream, countIn, trackId, false, false, segment, bar, 1, 0, 100,
                                                  false, nullptr, nullptr))
        return false;
    if (!app->StartStream(stream.get(), nullptr, 0, true, 0))
        return false;
    stream.release();
    return true;
}

void CRynPreviewPlayer::Stop()
{
    if (m_started)
        if (CKepApp* app = KepGetApp())
            app->CancelStream();
    m_started = false;
    m_startBar = 0;
}

bool CRynPreviewPlayer::IsPlaying() const
{
    const CKepApp* app = m_started ? KepGetApp() : nullptr;
    return app != nullptr && app->IsStreamActive(true);
}
