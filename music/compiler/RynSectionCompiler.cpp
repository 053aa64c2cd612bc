/*
 * Turns a section's tracks into music event tracks. CollectTracks decides which track ids take
 * part, and CompileTrack renders one of them over a range: it gathers what the renderer needs in
 * one request and hands it to the bar array for the control and metronome tracks, or to the
 * track's segment array for parts. The other methods check channels for clashes, write count-in
 * and time signature events, and carry a tempo into a track's starting state.
 */
#include "music/compiler/RynSectionCompiler.h"

#include "common/VrxTrace.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepSortIndex.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/MusicTime.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynSoundSettings.h"
#include "music/song/RynSection.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynLinkContext.h"
#include "music/tracks/RynRenderRequest.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2321;
}  // namespace

namespace {

// Channels from 16 up, such as the 128 that ChannelOf answers for none, give 0 and so never count
// in a clash mask.
uint16_t ChannelBit(uint8_t channel)
{
    CVrxTraceScope trace(kFileId, 1);
    return channel < 16 ? uint16_t(1u << channel) : 0;
}

uint32_t TraitsOfTrack(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 2);
    return GetKindTraits(RynTrackKind(trackId));
}

// Built from default sound settings on the first call and kept for the life of the process, so
// later compilers start from the same setup.
const RynMetronomeSetup& DefaultMetronome()
{
    CVrxTraceScope trace(kFileId, 3);
    static const RynMetronomeSetup setup = [] {
        CRynSoundSettings sound;
        sound.Init(0, 0);
        sound.ResetDefaults();
        RynMetronomeSetup s;
        RynPrepareMetronome(s, sound);
        return s;
    }();
    return setup;
}

} // namespace

CRynSectionCompiler::CRynSectionCompiler(const CRynSection& section, uint16_t tempo, uint16_t volume, uint16_t reverb,
                                         uint8_t metronomeChannel, int32_t positionRate, int32_t leadIn,
                                         int16_t cropMode, bool pickupLoop)
    : m_section(section)
    , m_tempo(tempo)
    , m_volume(volume)
    , m_reverb(reverb)
    , m_metronomeChannel(metronomeChannel)
    , m_positionRate(positionRate)
    , m_leadIn(leadIn)
    , m_cropMode(cropMode)
    , m_pickupLoop(pickupLoop)
    , m_metronome(DefaultMetronome())
{
}

CRynSectionCompiler::~CRynSectionCompiler() = default;

void CRynSectionCompiler::SetProgressHook(ProgressHook hook, void* user)
{
    CVrxTraceScope trace(kFileId, 4);
    m_progress = hook;
    m_progressUser = user;
}

void CRynSectionCompiler::Progress(int32_t position) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (m_progress != nullptr)
        m_progress(m_progressUser, position);
}

const RynPartRecord* CRynSectionCompiler::Part(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 6);
    return m_section.GetParts().Lookup(trackId);
}

uint8_t CRynSectionCompiler::ChannelOf(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (trackId == kControlTrack)
        return 128;
    if (trackId == kMetronomeTrack)
        return m_metronomeChannel;
    const RynPartRecord* part = Part(trackId);
    return part == nullptr ? 128 : part->channel;
}

// Gathers the channels in use as a bit mask and answers true at the first bit met twice. Track id
// 0 checks all note-playing parts against each other; another id puts in just that part's channel,
// whatever its traits.
bool CRynSectionCompiler::HasChannelConflict(uint16_t trackId, uint8_t workspaceChannel) const
{
    CVrxTraceScope trace(kFileId, 8);
    uint16_t mask = 0;
    if (trackId != 0) {
        const RynPartRecord* part = Part(trackId);
        if (part != nullptr)
            mask = ChannelBit(part->channel);
    } else {
        const CRynSongParts& parts = m_section.GetParts();
        for (int i = 0; i < parts.GetCount(); ++i) {
            const RynPartRecord& part = *parts.GetAt(i);
            if (part.channel >= 16 || (TraitsOfTrack(part.trackId) & RYN_TRAIT_NOTES) == 0)
                continue;
            const uint16_t bit = ChannelBit(part.channel);
            if ((mask & bit) != 0)
                return true;
            mask |= bit;
        }
    }
    // The metronome joins the mask before the workspace channel is tested, so a clash between
    // those two is found as well. With parts on channels 0 and 3 the mask is 0x0009; a metronome
    // on 3 has bit 0x0008 and clashes.
    if (m_metronomeChannel < 16) {
        const uint16_t bit = ChannelBit(m_metronomeChannel);
        if ((mask & bit) != 0)
            return true;
        mask |= bit;
    }
    return workspaceChannel < 16 && (mask & ChannelBit(workspaceChannel)) != 0;
}

int CRynSectionCompiler::CollectTracks(std::vector<uint16_t>& out, bool sound, const std::vector<uint16_t>& given,
                                       bool control, bool lyrics, bool silenced, int32_t metronomeMode,
                                       int32_t countIn) const
{
    CVrxTraceScope trace(kFileId, 9);
    out.clear();
    if (control)
        out.push_back(kControlTrack);
    const CRynSongParts& parts = m_section.GetParts();
    // An explicit list bypasses the sound, lyrics and silenced filters; those apply only when the
    // tracks are picked from the song parts.
    if (!given.empty()) {
        CKepValueMap map;
        for (const uint16_t id : given) {
            if (m_section.FindTrack(id) < 0) {
                AssertFail(384);
                continue;
            }
            // Keying a map by id keeps a track from being listed twice when it is both given and
            // linked to by another.
            map.SetAt(id, 0);
            const RynPartRecord* part = Part(id);
            if (part != nullptr && part->linkFlags != 0) {
                const uint16_t link = part->firstLink != 0 ? part->firstLink : part->secondLink;
                if (link != 0)
                    map.SetAt(link, 0);
            }
        }
        for (int i = 0; i < map.GetCount(); ++i)
            out.push_back(uint16_t(map.GetKeyAt(i)));
    } else {
        const uint32_t wanted = sound ? RYN_TRAIT_SOUND : RYN_TRAIT_EVENTS;
        for (int i = 0; i < parts.GetCount(); ++i) {
            const RynPartRecord& part = *parts.GetAt(i);
            if ((TraitsOfTrack(part.trackId) & wanted) == 0)
                continue;
            if (RynTrackKind(part.trackId) == 6 && !lyrics)
                continue;
            if (!silenced && parts.IsPartSilenced(part.trackId))
                continue;
            out.push_back(part.trackId);
        }
    }
    if (metronomeMode != 0 || countIn != 0)
        out.push_back(kMetronomeTrack);
    return int(out.size());
}

std::unique_ptr<CRynMusicTrack> CRynSectionCompiler::CompileTrack(uint16_t trackId, int32_t first, int32_t end,
                                                                  int segmentIndex, const CRynSegment* override,
                                                                  const CKepEventState* stateOverride,
                                                                  int32_t tempoPercent, int32_t metronomeMode,
                                                                  bool notation) const
{
    CVrxTraceScope trace(kFileId, 10);
    // The range must be non-empty and lie within the section; end is exclusive and may equal the
    // section's length. Anything else asserts and gives null.
    if (first < 0 || first >= end || end > m_section.GetLength()) {
        AssertFail(987);
        return nullptr;
    }
    CKepEventState sectionState(false);
    m_section.GetInitialState(sectionState);
    // The request holds pointers to locals of this method, among them the section state, the part
    // state, the boundaries and the link context. They are declared at method level so that they
    // live until Render returns.
    RynRenderRequest request;
    request.resolution = m_section.GetTicksPerQuarter();
    request.step = m_section.GetTimingTicks();
    request.sectionId = m_section.GetDescriptor().id;
    request.trackId = trackId;
    request.controlArray = &m_section.GetBarArray();
    request.sectionState = &sectionState;
    request.start = first;
    request.end = end;
    request.pickupBars = m_section.GetDescriptor().pickupBars;
    request.tempoPercent = tempoPercent;
    request.noOrnament = notation ? 1 : 0;
    request.fromStartCell = override != nullptr ? 1 : 0;

    if (trackId == kControlTrack) {
        // trackValue changes meaning with the track: the position rate here, the metronome mode
        // below, and for parts 1 when silenced.
        request.trackValue = m_positionRate;
        return m_section.GetBarArray().Render(request);
    }
    if (trackId == kMetronomeTrack) {
        if (override != nullptr) {
            AssertFail(1018);
            return nullptr;
        }
        request.partState = &m_metronome.state;
        request.trackValue = metronomeMode;
        return m_section.GetBarArray().RenderMetronome(request, m_metronome.clicks);
    }
    const int track = m_section.FindTrack(trackId);
    const RynPartRecord* part = Part(trackId);
    if (track < 0 || part == nullptr) {
        AssertFail(384);
        return nullptr;
    }
    request.trackValue = m_section.GetParts().IsPartSilenced(trackId) ? 1 : 0;
    const uint32_t traits = TraitsOfTrack(trackId);
    // A kind with neither sound nor events has nothing to render, so null comes without an assert,
    // unlike an unknown track.
    if ((traits & (RYN_TRAIT_SOUND | RYN_TRAIT_EVENTS)) == 0)
        return nullptr;
    request.repeatRendering = m_section.GetRepeatArray(track);
    request.autostyleRendering = m_section.GetAutostyleArray(track);

    CKepEventState initial(false);
    // Only sounding tracks get a part state: the defaults first, then either the override state or
    // the part's own events over them.
    if ((traits & RYN_TRAIT_SOUND) != 0) {
        RynSetDefaultControllerState(initial);
        initial.Append(stateOverride != nullptr ? *stateOverride : part->controllerState);
        request.partState = &initial;
    }
    const CRynSegmentArray* array = m_section.GetTrackArray(track);
    std::unique_ptr<CRynSegmentArray> copy;
    // The override replaces one segment in a copy of the array, so the section itself stays as it
    // was.
    if (override != nullptr) {
        copy = array->CreateLike();
        copy->CopyFrom(*array);
        copy->SetAt(segmentIndex, *override);
        array = copy.get();
    }
    const int32_t kind = RynTrackKind(trackId);
    CKepSortIndex boundaries;
    // Rhythm and melody parts are given the boundaries of a guide track. Melody tries track 0x0300
    // first and falls back to 0x0100; rhythm goes straight to 0x0100. With neither present,
    // changePositions is left unset.
    if (kind == 2 || kind == 4) {
        int guide = kind == 4 ? m_section.FindTrack(0x0300) : -1;
        if (guide < 0)
            guide = m_section.FindTrack(0x0100);
        if (guide >= 0) {
            m_section.GetTrackArray(guide)->GetBoundaries(boundaries);
            request.changePositions = &boundaries;
        }
    }
    std::unique_ptr<CRynLinkContext> context;
    if (part->linkFlags != 0) {
        const uint16_t link = part->firstLink != 0 ? part->firstLink : part->secondLink;
        const int32_t linkKind = RynTrackKind(link);
        // Only a link to a chord or scale kind whose track is in this section gives a context;
        // otherwise the part renders without one.
        if (link != 0 && (linkKind == 1 || linkKind == 3) && m_section.FindTrack(link) >= 0) {
            context = std::make_unique<CRynLinkContext>();
            if (m_section.LinkTrack(*context, link, m_section.GetTickSpan()))
                request.linkContext = context.get();
        }
    }
    return array->Render(request);
}

void CRynSectionCompiler::AddTimeSig(CRynMusicTrack& track, uint16_t timeSig) const
{
    CVrxTraceScope trace(kFileId, 11);
    CKepEventKernel e;
    e.SetType(RYN_MUSIC_TIME_SIG);
    e.SetWord(0, timeSig);
    track.Insert(0, &e, true);
}

// Copies the first tempo event that sits exactly at start into the initial state, so the tempo
// holds from the outset. Without such an event the state stays as it is.
void CRynSectionCompiler::StartAtFirstTempo(CRynMusicTrack& control, int32_t start)
{
    CVrxTraceScope trace(kFileId, 12);
    for (int i = control.FindTime(start); i < control.GetCount() && control.GetTime(i) == start; ++i) {
        if (control.GetTypeAt(i) != RYN_MUSIC_TEMPO)
            continue;
        CKepEventState state;
        // Working on a copy keeps the other events of the initial state when the tempo is set.
        if (const CKepEventState* initial = control.GetInitialState())
            state.Copy(*initial);
        state.SetEvent(control.GetEvent(i));
        control.SetInitialState(&state);
        return;
    }
}

bool CRynSectionCompiler::IsTransposed(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 13);
    // A drum note's number selects a sound and not a pitch, so shifting it would change the
    // instrument; the metronome's clicks are likewise left alone.
    return trackId != kMetronomeTrack && RynTrackKind(trackId) != 5;
}

void CRynSectionCompiler::AddCountIn(CRynMusicTrack& track, uint16_t timeSig, int32_t bars,
                                     int32_t metronomeMode) const
{
    CVrxTraceScope trace(kFileId, 14);
    const int32_t resolution = m_section.GetTicksPerQuarter();
    CRynControlArray::AddCountIn(track, m_section.GetDescriptor().id, 0, timeSig, GetTimeSigGroups(timeSig),
                                 resolution, bars, m_positionRate, m_metronome.clicks);
    track.SetInitialState(&m_metronome.state);
    // Mode 1 limits the metronome to the count-in by setting its channel volume to 0 where the
    // count-in ends: 2 bars of 4/4 at 480 ticks per quarter put that at 2 * 1920 = 3840.
    if (metronomeMode == 1) {
        CKepEventKernel silence;
        silence.SetType(RYN_MUSIC_CHAN_VOLUME);
        silence.SetWord(0, 0);
        track.Insert(bars * GetBarTicks(timeSig, resolution), &silence, true);
    }
}
