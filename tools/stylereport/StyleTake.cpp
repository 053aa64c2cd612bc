/*
 * Builds a throwaway song for one library style, compiles it part by part and turns the result
 * into a Take. The song is laid out first (meter, bars, section markers, chords) and only then
 * given the style, because the autostyles are worked out from all of these together. Compiled
 * events are converted from ticks to quarter notes, so takes at different resolutions can be
 * compared. Each take makes its own song, so a tempo change in one never reaches the next.
 */
#include "tools/stylereport/Render.h"
#include "tools/stylereport/Takes.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/compiler/RynStyle.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynSegmentArray.h"

#include <cmath>
#include <memory>

namespace stylereport {
namespace {

// One chord a bar, in the same order as the roots in ChordRootOfBar; change both together.
constexpr uint32_t kPatterns[] = {0x89000001, 0x9100000A, 0x89000006, 0x89200008};
// Indexed by Part, so the order must stay drums, bass, comping, pad.
constexpr uint16_t kTracks[kParts] = {0x0500, 0x0402, 0x0200, 0x0401};

// Returns null when the library has no style of that name. A substyle of 1 to 4 holds for all the
// bars, 0 switches halfway and kFillPass moves on every two bars.
std::unique_ptr<CRynSong> MakeSong(CRynStyleManager& library, const std::string& name, int bars, int substyle, bool oneChord)
{
    // The manager is set class-wide, so it is in place just while the song is constructed and
    // cleared straight after.
    CRynSong::SetStyleManager(&library);
    auto song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    CRynSong::SetStyleManager(nullptr);
    CRynSongSettings& settings = song->GetSongSettings();
    const auto style = library.GetStyle(name);
    if (!style)
        return nullptr;
    settings.SetMeter(style->GetSongSettings()->GetMeter(), true);
    // At the style's resolution, so that its feel is heard as written.
    settings.resolution = style->GetSongSettings()->resolution;
    // The section is made from these settings, so the meter and resolution have to be set before
    // it.
    song->GetSections().RefreshSection(0, settings, bars, nullptr);
    CRynSection& section = *song->GetSections().GetAt(0);
    // One segment a bar, so that each bar can take its own chord below.
    for (int bar = 1; bar < bars; ++bar)
        section.SplitAllAt(bar * section.GetBarTicks());
    CRynSegmentEvent event;
    // Both 0 and kFillPass are below 1 and so start from Main 1.
    section.SetBarControl(0, CRynControlSegment::kSectionMarker, event.MakeSectionMarker(substyle > 0 ? substyle : 1, 0, 0, ""));
    if (substyle == 0)
        section.SetBarControl(bars / 2, CRynControlSegment::kSectionMarker, event.MakeSectionMarker(4, 0, 0, ""));
    // With eight bars, bars 2, 4 and 6 get substyles 2, 3 and 4; a longer pass would wrap to 1 at
    // bar 8.
    for (int bar = 2; substyle == kFillPass && bar < bars; bar += 2)
        section.SetBarControl(bar, CRynControlSegment::kSectionMarker, event.MakeSectionMarker(bar / 2 % 4 + 1, 0, 0, ""));
    const int track = section.FindTrack(0x0100);
    for (int b = 0; b < section.GetSegmentCount(track); ++b) {
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*section.GetSegment(track, b), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        cell->SetPattern(kPatterns[oneChord ? 0 : b % 4]);
        section.SetSegment(track, b, *cell);
    }
    song->UpdateFormulaSets();
    // The style for the whole song, with its tempo, instruments, ranges and mix; then every
    // styled part plays it.
    const uint16_t flags = settings.styleFlags & ~CRynSongSettings::kApplyToEachTrack;
    // The first call leaves kApplyToEachTrack out; the calls for the single tracks put it back.
    song->ChangeStyle(0, name.c_str(), flags, false, false);
    for (const uint16_t id : kTracks)
        song->ChangeStyle(id, name.c_str(), flags | CRynSongSettings::kApplyToEachTrack, true, true);
    section.UpdateAutostyles(nullptr, false);
    return song;
}

// The spans the compiled track holds its sustain pedal down, in quarter notes.
PedalSpanList PedalSpans(const CRynMusicTrack& track, double quarter)
{
    // `down` is the beat the pedal went down, or -1 while it is up. Presses at 0 and 2 with a
    // release at 3.5 give one span, 0 to 3.5, since a repeated press keeps the first start.
    PedalSpanList spans;
    const CKepEventState* initial = track.GetInitialState();
    // A pedal already down in the initial state has no event of its own, so its span starts at 0.
    double down = initial && initial->Find(RYN_MUSIC_SUSTAIN) && initial->Find(RYN_MUSIC_SUSTAIN)->GetByte(0) != 0 ? 0 : -1;
    for (int i = 0; i < track.GetCount(); ++i) {
        if (track.GetTypeAt(i) != RYN_MUSIC_SUSTAIN)
            continue;
        const double at = track.GetTime(i) / quarter;
        if (track.GetEvent(i)->GetByte(0) != 0) {
            if (down < 0)
                down = at;
        } else if (down >= 0) {
            spans.emplace_back(down, at);
            down = -1;
        }
    }
    // A pedal never released gets an end far beyond the last note.
    if (down >= 0)
        spans.emplace_back(down, 1e9);
    return spans;
}

} // namespace

// Bars count from 0 and must not be negative; bar 6 gives 5, F. It knows nothing of one-chord
// takes.
int ChordRootOfBar(int bar)
{
    static constexpr int kRoots[] = {0, 9, 5, 7};
    return kRoots[bar % 4];
}

// An unknown style gives a take with no notes and the default figures. Without rendering, the
// levels and the peak stay at 0, which then means not measured.
Take StyleTake(CRynStyleManager& library, const std::string& name, int substyle, double tempoScale, bool render,
    const std::string& wavePath, int bars, bool oneChord)
{
    Take take;
    take.name = name;
    take.bars = bars;
    auto song = MakeSong(library, name, take.bars, substyle, oneChord);
    if (!song)
        return take;
    // The autostyles are updated again because they were made at the old tempo. The scale then
    // returns to 1, or the tempo below would be scaled twice.
    if (tempoScale != 1.0) {
        // The song's own tempo, which the style's swing follows.
        CRynSection& played = *song->GetSections().GetAt(0);
        const auto scaled = uint16_t(std::lround(song->GetSongSettings().GetTempo() * tempoScale));
        song->GetSongSettings().SetTempo(scaled);
        played.SetTempoOrVolume(true, scaled);
        played.UpdateAutostyles(nullptr, false);
        tempoScale = 1.0;
    }
    const CRynSongSettings& settings = song->GetSongSettings();
    const CRynSection& section = *song->GetSections().GetAt(0);
    const int tempo = int(std::lround(settings.GetTempo() * tempoScale));
    // Song tempos are in tenths of a beat per minute: 1125 becomes 113.
    take.tempo = (tempo + 5) / 10;
    if (const RynPartRecord* comp = settings.GetParts().Lookup(0x0200); comp && comp->controllerState.Find(RYN_MUSIC_VOICE))
        take.compProgram = comp->controllerState.GetWord(RYN_MUSIC_VOICE, 0);
    if (const RynPartRecord* comp = settings.GetParts().Lookup(0x0200); comp && comp->controllerState.Find(RYN_MUSIC_SUSTAIN_MODE))
        take.compSustain = comp->controllerState.GetWord(RYN_MUSIC_SUSTAIN_MODE, 0);
    take.beatsPerBar = section.GetBarTicks() / section.GetTicksPerQuarter();
    const double quarter = section.GetTicksPerQuarter();
    const CRynSectionCompiler compiler(section, uint16_t(tempo), uint16_t(settings.GetVolume()), 40, 128, 1, 0, 1, false);
    // The notes come from the compiled track, the level from a separate stream holding this part
    // alone.
    for (int part = 0; part < kParts; ++part) {
        const auto track = compiler.CompileTrack(kTracks[part], 0, section.GetLength(), KEP_NONE, nullptr, nullptr,
            100, 0, false);
        if (track)
            take.pedal[size_t(part)] = PedalSpans(*track, quarter);
        for (int i = 0; track && i < track->GetCount(); ++i) {
            if (track->GetTypeAt(i) != RYN_MUSIC_NOTE)
                continue;
            const CKepEventKernel* e = track->GetEvent(i);
            take.notes.push_back({track->GetTime(i) / quarter, e->GetInt(0) / quarter, e->GetByte(1), e->GetByte(2), part});
        }
        CKepMidiStream stream;
        if (render && compiler.CompileStream(stream, nullptr, {kTracks[part]}, 0, take.bars - 1, 0, 0, 1, 0))
            take.levelDb[size_t(part)] = RenderLoudness(stream).rmsDb;
    }
    // The empty track list stands for the whole mix, the only render written to the wave path.
    CKepMidiStream mix;
    if (render && compiler.CompileStream(mix, nullptr, {}, 0, take.bars - 1, 0, 0, 1, 0))
        take.peakDb = RenderLoudness(mix, wavePath).peakDb;
    return take;
}

} // namespace stylereport
