#pragma once
// Renders styles of the library the way a song plays them: an eight-bar song over C, Am, F,
// G (twice), its drum, bass, comping and pad parts styled, filled by the style library.
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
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
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace styletest {

inline constexpr int kBars = 8;
inline constexpr uint16_t kDrums = 0x0500;
inline constexpr uint16_t kBass = 0x0402;
inline constexpr uint16_t kComp = 0x0200;
inline constexpr uint16_t kPad = 0x0401;

// C, Am, F, G: root pitch class and chord pattern (root 1-12 in the low bits).
struct Chord {
    int root;
    uint32_t pattern;
};
inline constexpr std::array<Chord, 4> kProgression {{{0, 0x89000001}, {9, 0x9100000A}, {5, 0x89000006}, {7, 0x89000008}}};

inline bool IsChordTone(int pitch, const Chord& chord)
{
    const int interval = ((pitch - chord.root) % 12 + 12) % 12;
    return (chord.pattern & (0x80000000u >> interval)) != 0;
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
    std::vector<Note> drums;
    std::vector<Note> bass;
    std::vector<Note> comp;
    std::vector<Note> pad;
};

// Substyle markers by bar (0 none, 1-4 A-D, 16 the ending).
using Markers = std::array<int, kBars>;
// Main A, B, C and D, each followed by the fill into the next.
inline constexpr Markers kMainsPass {1, 0, 2, 0, 3, 0, 4, 0};
// Intro A, Main A, Fill In AB, Main B, Ending B.
inline constexpr Markers kFormPass {0, 0, 1, 0, 2, 0, 16, 0};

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

// Renders eight bars in the meter with the markers.
inline Rendering Render(CRynStyleManager& library, const std::string& name, uint16_t meter, const Markers& markers)
{
    CRynSong::SetStyleManager(&library);
    auto song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    CRynSong::SetStyleManager(nullptr);
    CRynSongSettings& settings = song->GetSongSettings();
    settings.SetMeter(meter, true);
    song->GetSections().RefreshSection(0, settings, kBars, nullptr);
    CRynSection& section = *song->GetSections().GetAt(0);
    Rendering rendering;
    rendering.barTicks = section.GetBarTicks();
    rendering.quarter = section.GetTicksPerQuarter();
    for (int bar = 1; bar < kBars; ++bar)
        section.SplitAllAt(bar * rendering.barTicks);
    CRynSegmentEvent event;
    for (int bar = 0; bar < kBars; ++bar) {
        if (markers[size_t(bar)] != 0)
            section.SetBarControl(bar, CRynControlSegment::kSectionMarker, event.MakeSectionMarker(markers[size_t(bar)], 0, 0, ""));
    }
    const int chords = section.FindTrack(0x0100);
    for (int b = 0; b < section.GetSegmentCount(chords); ++b) {
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(chords)->CreateSegment();
        cell->Copy(*section.GetSegment(chords, b), true);
        cell->SetPattern(kProgression[size_t(b) % kProgression.size()].pattern);
        section.SetSegment(chords, b, *cell);
    }
    // As a user picks a style for the whole song: every styled part takes it, with the style's
    // instruments, ranges and drum kit.
    song->ChangeStyle(0, name.c_str(), settings.styleFlags & ~CRynSongSettings::kApplyToEachTrack, false, false);
    section.UpdateAutostyles(nullptr, false);
    rendering.drums = Collect(section, kDrums);
    rendering.bass = Collect(section, kBass);
    rendering.comp = Collect(section, kComp);
    rendering.pad = Collect(section, kPad);
    return rendering;
}

} // namespace styletest
