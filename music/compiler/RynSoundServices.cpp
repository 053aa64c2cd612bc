/*
 * Gives the application the channels, set-up events and streams it needs to make sound. The
 * channel questions are answered by the MIDI settings from the mask of channels a song uses, so
 * that the answers follow the song at hand. Previews are assembled here directly from prepared
 * tracks, while anything that plays a section goes through a freshly made section compiler that
 * carries the song's values and the metronome's set-up. Both settings objects are held by
 * reference and must outlive this one.
 */
#include "music/compiler/RynSoundServices.h"

#include "common/VrxTrace.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/basics/MusicValueTypes.h"
#include "music/compiler/RynMetronomeSetup.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "common/VrxTraceScope.h"

#include <vector>

namespace {
constexpr uint16_t kFileId = 2322;
}  // namespace

CRynSoundServices::CRynSoundServices(const CRynSoundSettings& sound, const CRynMidiSettings& midi)
    : m_sound(sound)
    , m_midi(midi)
{
}

CRynSoundServices::~CRynSoundServices() = default;

// A null song stands for the open one; with no song open either, the mask is 0 and no channel
// counts as used.
uint16_t CRynSoundServices::UsedChannels(const CRynSongSettings* song) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (song == nullptr)
        song = m_song;
    return song == nullptr ? 0 : song->GetUsedChannelMask();
}

uint16_t CRynSoundServices::GetDefaultReverb() const
{
    CVrxTraceScope trace(kFileId, 2);
    return m_sound.globalReverb;
}

uint8_t CRynSoundServices::GetSoundChannel(bool second) const
{
    CVrxTraceScope trace(kFileId, 3);
    return m_midi.GetSoundChannel(UsedChannels(nullptr), second);
}

// Tries the part's own set-up first and falls back to the audition sounds for kinds 1 and 3. An
// unknown part, or no open song, returns before the list is touched.
uint8_t CRynSoundServices::GetPartChannel(uint16_t trackId, CKepEventState* events) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (m_song == nullptr || m_song->GetParts().Lookup(trackId) == nullptr)
        return kRynNoChannel;
    if (events != nullptr)
        RynSetDefaultControllerState(*events);
    // The part's events are collected apart and appended after the defaults only when the part has
    // a channel, so a part without one leaves nothing of its own in the caller's list.
    CKepEventState partEvents(false);
    const uint8_t channel = m_song->GetPartSetup(trackId, &partEvents);
    if (channel != kRynNoChannel) {
        if (events != nullptr)
            events->Append(partEvents);
        return channel;
    }
    // The fallback needs a list, since its voice and reverb are handed over as events; a caller
    // without one is told there is no channel.
    if (events == nullptr)
        return kRynNoChannel;
    const int32_t kind = RynTrackKind(trackId);
    if (kind != 1 && kind != 3)
        return kRynNoChannel;
    // Chords and scales without a sounding part are heard with the audition sounds.
    const CRynSoundElement* element = m_sound.GetElement(kind == 1 ? 101 : 104);
    CKepEventKernel e;
    e.SetType(RYN_MUSIC_VOICE);
    e.SetLong(0, element != nullptr ? element->voice : 0);
    events->SetEvent(&e);
    e.SetType(RYN_MUSIC_REVERB);
    e.SetLong(0, PercentToVelocity(m_sound.globalReverb));
    events->SetEvent(&e);
    return GetSoundChannel(false);
}

uint8_t CRynSoundServices::PrepareMetronome(CKepEventState* events, const CRynSongSettings* song) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (events != nullptr)
        RynPrepareMetronomeState(*events, m_sound);
    return m_midi.GetMetronomeChannel(UsedChannels(song));
}

// Writes the tracks behind a set-up track, settles volume and reverb, then builds the stream. At
// most two tracks are taken because GetSoundChannel offers just a first and a second channel.
bool CRynSoundServices::BuildPreviewStream(CKepMidiStream& stream, int count, const CRynMusicTrack* const* tracks,
                                           const uint8_t* channels, bool songValues, uint16_t songVolume,
                                           uint16_t songReverb, uint16_t reverbOverride) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (count < 1 || count > 2 || tracks == nullptr) {
        AssertFail(728);
        return false;
    }
    // Index 0 is the set-up track, so prepared track i lands at i + 1 and the stream is built from
    // count + 1 tracks.
    std::vector<CKepMidiTrack> midi(size_t(count) + 1);
    midi[0].InsertSetup(0x4000, 0, 0x4000, 0x4000, 128, false);
    for (int i = 0; i < count; ++i) {
        uint8_t channel = channels != nullptr ? channels[i] : kRynNoChannel;
        if (channel == kRynNoChannel)
            channel = GetSoundChannel(i != 0);
        tracks[i]->WriteMidiTrack(midi[size_t(i) + 1], channel, KEP_NONE, 1);
    }
    // The song's volume and reverb count only when they are asked for and a song is open;
    // otherwise both defaults apply together.
    const bool fromSong = songValues && m_song != nullptr;
    const uint16_t volume = fromSong ? songVolume : kDefaultVolume;
    uint16_t reverb = fromSong ? songReverb : GetDefaultReverb();
    // The override is applied last and so wins over the song's reverb as well as the default.
    if (reverbOverride != 0xFFFF)
        reverb = reverbOverride;
    stream.BuildFromTracks(count + 1, midi.data(), kPreviewTempo, volume, reverb, kPreviewTicksPerQuarter, 0, KEP_NONE,
                           true, 0);
    return true;
}

// Channels are worked out from the song passed in, not from the open one, so a compiler can be
// made for a song that was never given to SetSong.
std::unique_ptr<CRynSectionCompiler> CRynSoundServices::MakeCompiler(const CRynSongSettings& song,
                                                                     const CRynSection& section) const
{
    CVrxTraceScope trace(kFileId, 7);
    const uint16_t used = song.GetUsedChannelMask();
    auto compiler = std::make_unique<CRynSectionCompiler>(
        section, uint16_t(song.GetTempo()), song.GetVolume(), uint16_t(song.songReverb),
        m_midi.GetMetronomeChannel(used), m_midi.GetDisplayStep(song.resolution), song.GetTimingTicks(true),
        int16_t(song.partialNotes), song.pickupLoop);
    RynMetronomeSetup metronome;
    RynPrepareMetronome(metronome, m_sound);
    compiler->SetMetronomeSetup(metronome);
    return compiler;
}

int CRynSoundServices::CompileSection(CKepMidiStream& stream, int32_t& countInTicks, const CRynSongSettings& song,
                                      const CRynSection& section, uint16_t trackId, bool addTrack, bool barFlag,
                                      int segmentIndex, int bar, bool metronome, int32_t countIn,
                                      int32_t tempoPercent, bool noLeadIn, const CRynSegment* override,
                                      const CKepEventState* stateOverride, const std::function<bool()>& confirm) const
{
    CVrxTraceScope trace(kFileId, 8);
    // Cleared first, so that a refused request leaves a count-in of 0 rather than the caller's old
    // value.
    countInTicks = 0;
    const std::unique_ptr<CRynSectionCompiler> compiler = MakeCompiler(song, section);
    const uint8_t thru = m_midi.GetThruChannel(song.GetUsedChannelMask(), false, true);
    // The track counts for the conflict only when it is to be added; 0 is passed otherwise. An
    // empty confirm function counts as a refusal, because the conflict then has nobody to accept
    // it.
    if (compiler->HasChannelConflict(addTrack ? trackId : 0, thru) && !(confirm && confirm()))
        return 0;
    const int32_t mode = metronome || song.metronome ? 2 : 1;
    return compiler->CompileSpanStream(stream, countInTicks, trackId, addTrack, barFlag, segmentIndex, bar, mode,
                                       countIn, tempoPercent, noLeadIn, override, stateOverride)
               ? 1
               : 0;
}

bool CRynSoundServices::CompileTrackRange(CKepMidiStream& stream, const CRynSongSettings& song,
                                          const CRynSection& section, uint16_t trackId, int segmentIndex,
                                          int32_t tick, const CKepEventState* stateOverride,
                                          const CKepEventKernel& event, const CKepEventKernel* second) const
{
    CVrxTraceScope trace(kFileId, 9);
    // The compiler is a temporary that lives until the call returns, so nothing of it may be kept
    // by the stream's user.
    return MakeCompiler(song, section)
        ->CompileEventPreview(stream, trackId, segmentIndex, tick, stateOverride, event, second);
}
