#pragma once
// Renders styles of the library the way a song plays them: an eight-bar song over a chord
// progression, its drum, bass, comping and pad parts styled, filled by the style library,
// with the comping and bass also compiled to the notes they sound (voiced on the chords).
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "music/events/RynChordSegment.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/compiler/RynStyle.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventValues.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace styletest {

inline constexpr int kBars = 8;
inline constexpr uint16_t kDrums = 0x0500;
inline constexpr uint16_t kBass = 0x0402;
inline constexpr uint16_t kComp = 0x0200;
inline constexpr uint16_t kPad = 0x0401;

// The styles whose piano comps with a montuno: single tones of the chord in the right hand.
inline constexpr const char* kMontunoStyles[] = {"Salsa 1", "Salsa 2", "Salsa 3", "Latin 1", "Cha Cha 1"};

inline bool PlaysMontuno(const std::string& name)
{
    return std::find(std::begin(kMontunoStyles), std::end(kMontunoStyles), name) != std::end(kMontunoStyles);
}

// A chord: root pitch class, pattern (root 1-12 in the low bits) and a bass pitch, 128 none.
struct Chord {
    int root;
    uint32_t pattern;
    int bass = 128;
};
using Progression = std::array<Chord, kBars>;
// C, Am, F, G, twice.
inline constexpr Progression kTriads {{{0, 0x89000001}, {9, 0x9100000A}, {5, 0x89000006}, {7, 0x89000008},
    {0, 0x89000001}, {9, 0x9100000A}, {5, 0x89000006}, {7, 0x89000008}}};
// Cmaj7, Am7, Dm7, G7/B, Em7, A7, Bm7b5, E7.
inline constexpr Progression kSevenths {{{0, 0x89100001}, {9, 0x9120000A}, {2, 0x91200003}, {7, 0x89200008, 47},
    {4, 0x91200005}, {9, 0x8920000A}, {11, 0x9220000C}, {4, 0x89200005}}};

inline bool IsChordTone(int pitch, const Chord& chord)
{
    const int interval = ((pitch - chord.root) % 12 + 12) % 12;
    return (chord.pattern & (0x80000000u >> interval)) != 0;
}

// The pitch classes of a chord's tones.
inline std::vector<int> ChordTones(const Chord& chord)
{
    std::vector<int> tones;
    for (int interval = 0; interval < 12; ++interval) {
        if ((chord.pattern & (0x80000000u >> interval)) != 0)
            tones.push_back((chord.root + interval) % 12);
    }
    return tones;
}

struct Note {
    int32_t tick;
    int pitch;
    int velocity;
    int32_t duration;
    bool operator<(const Note& other) const { return tick != other.tick ? tick < other.tick : pitch < other.pitch; }
};

struct Rendering {
    int32_t barTicks = 0;
    int32_t quarter = 0;
    int tempo = 0; // the style's, in beats per minute
    std::vector<Note> drums;
    std::vector<Note> bass;
    std::vector<Note> comp;
    std::vector<Note> pad;
    // What the comping and the bass sound: the hits voiced, the bass fitted to the chords.
    std::vector<Note> voicedComp;
    std::vector<Note> voicedBass;
    int voices = 0; // the comping's voice count the song took from the style
    // The comping part's Auto Sustain setting the song took from the style (-1 none), and
    // the spans its sustain pedal is held down, in ticks.
    int compSustain = -1;
    std::vector<std::pair<double, double>> compPedal;

    double TicksToMs(int32_t ticks) const { return ticks * 60000.0 / (double(quarter) * tempo); }
};

// Substyle markers by bar (0 none, 1-4 A-D, 16 the ending).
using Markers = std::array<int, kBars>;
// Main A, B, C and D, each followed by the fill into the next.
inline constexpr Markers kMainsPass {1, 0, 2, 0, 3, 0, 4, 0};
// Intro A, Main A, Fill In AB, Main B, Ending B.
inline constexpr Markers kFormPass {0, 0, 1, 0, 2, 0, 16, 0};
// Eight bars of one Main.
inline constexpr Markers MainOnly(int substyle) { return {substyle, 0, 0, 0, 0, 0, 0, 0}; }

inline std::vector<Note> Collect(const CRynSection& section, uint16_t trackId)
{
    std::vector<Note> notes;
    const CRynSegmentArray* cells = section.GetAutostyleArray(section.FindTrack(trackId));
    if (cells == nullptr)
        return notes;
    for (int i = 0; i < cells->GetCount(); ++i) {
        const CRynSegment& cell = *cells->GetAt(i);
        for (int e = 0; e < cell.GetCount(); ++e) {
            const KepRange span = cell.GetEventSpan(e);
            const CKepEventKernel& event = *cell.GetEvent(e);
            notes.push_back({cells->GetStart(i) + span.first, RynGetValue(event, RYN_ATTR_PITCH),
                RynGetValue(event, RYN_ATTR_VELOCITY), span.last - span.first});
        }
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// The notes a part sounds, and the spans its sustain pedal is down when asked for.
inline std::vector<Note> Compile(const CRynSection& section, uint16_t trackId,
    std::vector<std::pair<double, double>>* pedal = nullptr)
{
    std::vector<Note> notes;
    const CRynSectionCompiler compiler(section, section.GetTempo(), 0x3FFF, 40, 128, 1, 0, 1, false);
    const auto track = compiler.CompileTrack(trackId, 0, section.GetLength(), KEP_NONE, nullptr, nullptr, 100, 0, false);
    if (!track)
        return notes;
    double down = -1;
    if (const CKepEventState* initial = track->GetInitialState()) {
        if (const CKepEventKernel* sustain = initial->Find(RYN_MUSIC_SUSTAIN); sustain && sustain->GetByte(0) != 0)
            down = 0;
    }
    for (int i = 0; i < track->GetCount(); ++i) {
        if (track->GetTypeAt(i) == RYN_MUSIC_NOTE) {
            const CKepEventKernel* e = track->GetEvent(i);
            notes.push_back({track->GetTime(i), e->GetByte(1), e->GetByte(2), e->GetInt(0)});
        } else if (track->GetTypeAt(i) == RYN_MUSIC_SUSTAIN && pedal != nullptr) {
            if (track->GetEvent(i)->GetByte(0) != 0 && down < 0) {
                down = track->GetTime(i);
            } else if (track->GetEvent(i)->GetByte(0) == 0 && down >= 0) {
                pedal->emplace_back(down, track->GetTime(i));
                down = -1;
            }
        }
    }
    if (down >= 0 && pedal != nullptr)
        pedal->emplace_back(down, double(section.GetLength()));
    std::sort(notes.begin(), notes.end());
    return notes;
}

// A song of `bars` bars in the meter with the substyle markers (by bar, 0 none) over the
// chords (by bar, round again), every styled part playing the style.
// A song tempo (beats per minute) replaces the style's.
inline std::unique_ptr<CRynSong> StyledSong(CRynStyleManager& library, const std::string& name, uint16_t meter,
    int bars, const std::vector<int>& markers, const std::vector<Chord>& chords, int32_t songResolution = 0,
    int tempo = 0)
{
    CRynSong::SetStyleManager(&library);
    auto song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    CRynSong::SetStyleManager(nullptr);
    CRynSongSettings& settings = song->GetSongSettings();
    settings.SetMeter(meter, true);
    // At the style's own resolution, so that the feel is heard as the style writes it.
    if (const auto style = library.GetStyle(name); style && style->GetSongSettings() != nullptr)
        settings.resolution = style->GetSongSettings()->resolution;
    if (songResolution > 0)
        settings.resolution = songResolution;
    song->GetSections().RefreshSection(0, settings, bars, nullptr);
    CRynSection& section = *song->GetSections().GetAt(0);
    for (int bar = 1; bar < bars; ++bar)
        section.SplitAllAt(bar * section.GetBarTicks());
    CRynSegmentEvent event;
    for (int bar = 0; bar < bars && bar < int(markers.size()); ++bar) {
        if (markers[size_t(bar)] != 0)
            section.SetBarControl(bar, CRynControlSegment::kSectionMarker, event.MakeSectionMarker(markers[size_t(bar)], 0, 0, ""));
    }
    const int track = section.FindTrack(0x0100);
    for (int b = 0; b < section.GetSegmentCount(track); ++b) {
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*section.GetSegment(track, b), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        const Chord& chord = chords[size_t(b) % chords.size()];
        cell->SetPattern(chord.pattern);
        if (auto* chordCell = dynamic_cast<CRynChordSegment*>(cell.get()))
            chordCell->SetBass(uint8_t(chord.bass));
        section.SetSegment(track, b, *cell);
    }
    song->UpdateFormulaSets();
    // As a user picks a style for the whole song: every styled part takes it, with the style's
    // instruments, ranges and drum kit.
    const uint16_t flags = settings.styleFlags & ~CRynSongSettings::kApplyToEachTrack;
    song->ChangeStyle(0, name.c_str(), flags, false, false);
    // Then the note parts' cells play the style (the chord track keeps the song's chords).
    for (const uint16_t id : {kComp, kBass, kPad, kDrums})
        song->ChangeStyle(id, name.c_str(), flags | CRynSongSettings::kApplyToEachTrack, true, true);
    if (tempo > 0) {
        settings.SetTempo(uint16_t(tempo * 10));
        section.SetTempoOrVolume(true, uint16_t(tempo * 10));
    }
    section.UpdateAutostyles(nullptr, false);
    return song;
}

// Renders eight bars in the meter with the markers over the progression.
inline Rendering Render(CRynStyleManager& library, const std::string& name, uint16_t meter, const Markers& markers,
    const Progression& chords = kTriads, int32_t songResolution = 0)
{
    const auto song = StyledSong(library, name, meter, kBars, std::vector<int>(markers.begin(), markers.end()),
        std::vector<Chord>(chords.begin(), chords.end()), songResolution);
    const CRynSongSettings& settings = song->GetSongSettings();
    const CRynSection& section = *song->GetSections().GetAt(0);
    Rendering rendering;
    rendering.barTicks = section.GetBarTicks();
    rendering.quarter = section.GetTicksPerQuarter();
    rendering.tempo = (library.GetStyle(name)->GetSongSettings()->GetTempo() + 5) / 10;
    rendering.drums = Collect(section, kDrums);
    rendering.bass = Collect(section, kBass);
    rendering.comp = Collect(section, kComp);
    rendering.pad = Collect(section, kPad);
    rendering.voicedComp = Compile(section, kComp, &rendering.compPedal);
    rendering.voicedBass = Compile(section, kBass);
    if (const RynPartRecord* chordPart = settings.GetParts().Lookup(0x0100))
        rendering.voices = chordPart->rangeSetting.GetDword(0);
    if (const RynPartRecord* comp = settings.GetParts().Lookup(kComp); comp && comp->controllerState.Find(RYN_MUSIC_SUSTAIN_MODE))
        rendering.compSustain = comp->controllerState.GetWord(RYN_MUSIC_SUSTAIN_MODE, 0);
    return rendering;
}

} // namespace styletest
