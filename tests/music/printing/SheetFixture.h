/*
 * Builds in memory the song section that sheet tests lay out and print. Song wires the parts,
 * descriptor, formula sets and controls into one CRynSection, and Sheet adds the settings and
 * writes a chord into every bar. Later edits take one path: create a cell from the track's array,
 * copy the bar's present cell into it, change the copy, and hand it back with SetSegment.
 */
#pragma once
// A song section for the sheet tests: a chord track (C F G C ...) and a lyric track over
// bars of 4/4 at 144 ticks per quarter, with the print elements of the chord sheet.
#include "framework/settings/KepFormatSettings.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/settings/RynFormatSettings.h"
#include "music/settings/RynFrameSettings.h"
#include "music/theory/RynPitchArray.h"
#include "tests/music/song/SectionFixture.h"

#include <iterator>
#include <string>

namespace sheettest {

constexpr int32_t kTpq = sectiontest::kTpq;
constexpr int32_t kBar = sectiontest::kBar;

inline void RegisterSheetElements()
{
    CRynFormatSettings registering;
    CKepFormatSettings::ResetOrderForTest();
    // kOrder, kMasks and the two strings run in parallel: 101 goes with "Footer", 201 with
    // "Frame", and nine bars separate ten empty entries. The count comes from kOrder alone, so a
    // new element needs an entry in all four.
    static constexpr uint16_t kOrder[] = {101, 201, 202, 204, 209, 212, 213, 226, 227, 228};
    static constexpr uint32_t kMasks[] = {0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70};
    CKepFormatSettings::RegisterElementOrder(int(std::size(kOrder)), kOrder, kMasks,
                                             "Footer|Frame|Numbers|Time|Section|Chords|Lyrics|Credits|Title|Border",
                                             "|||||||||");
}

// A section of chords and lyrics only.
struct Song {
    CRynSectionRefex refex;
    CRynUndoManager undo;
    CRynFormulaSettings chordTypes;
    CRynFormulaSettings scaleTypes;
    CRynSongParts parts;
    RynSectionDescriptor descriptor {1, "Main", 0, 0};
    // Declared last, so it is destroyed first, while the refex, undo manager, parts and descriptor
    // whose addresses it was given still exist.
    std::unique_ptr<CRynSection> section;

    // The section gets addresses of this object's members, so a Song has to stay where it was
    // built. With lyricEndMarks at 0 the lyric part keeps the range setting that Part gave it.
    Song(int bars, int32_t pickupBars, uint32_t lyricEndMarks)
    {
        descriptor.pickupBars = pickupBars;
        RegisterSegmentEventKindsOnce();
        // The standard tables are put in place before the two formula sets initialise, and both
        // sets are ready before refex receives them in slots 1 and 3.
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        chordTypes.Init(1, 0);
        scaleTypes.Init(0, 0);
        refex.SetFormulaSet(1, &chordTypes);
        refex.SetFormulaSet(3, &scaleTypes);
        parts.Add(sectiontest::Part(0x100, "Chords"));
        RynPartRecord lyrics = sectiontest::Part(0x600, "Lyrics");
        if (lyricEndMarks != 0) {
            CRynSegmentEvent maker;
            // The layout is copied out through the returned pointer while maker is still in scope,
            // so the part does not depend on it afterwards.
            lyrics.rangeSetting = *maker.MakeLyricLayout(0, 0, 0, int32_t(lyricEndMarks));
        }
        parts.Add(lyrics);
        section = std::make_unique<CRynSection>(&refex, &undo);
        RynSectionSetup setup;
        setup.parts = &parts;
        setup.descriptor = &descriptor;
        setup.resolution = kTpq;
        CRynControlArray controls;
        // The meter 0x0404 is given twice, here and in setup.meter; change both together, or the
        // section starts with two different meters.
        controls.InsertSegments(0, false, bars, 0x0404, kTpq, false, true);
        setup.meter = 0x0404;
        section->Init(setup, controls);
    }
};

struct Sheet {
    Song song;
    CRynFrameSettings settings;
    CRynFormatSettings format;

    explicit Sheet(int bars = 8, int32_t pickupBars = 0, uint32_t lyricEndMarks = 0)
        : song(bars, pickupBars, lyricEndMarks)
    {
        RegisterSheetElements();
        settings.Init(5, 0);
        format.Init(5, 0);
        CRynSection& section = *song.section;
        const int chord = section.FindTrack(0x100);
        for (int b = 0; b < bars; ++b) {
            std::unique_ptr<CRynSegment> cell = section.GetTrackArray(chord)->CreateSegment();
            cell->Copy(*section.GetSegment(chord, b), true);
            cell->SetFillMode(CRynSegment::kFillEvents);
            static constexpr uint32_t kProgression[4] = {sectiontest::kCMajor, sectiontest::kFMajor,
                                                         sectiontest::kGMajor, sectiontest::kCMajor};
            // The four chords repeat: bar 5 takes 5 % 4 = 1, which is F major.
            cell->SetPattern(kProgression[b % 4]);
            section.SetSegment(chord, b, *cell);
        }
    }

    // The chord of a bar gets its own voicing (pitches from the lowest up) or its own bass.
    void VoiceChord(int bar, const std::vector<uint8_t>& pitches) { EditChord(bar, pitches, 128); }
    void SetBass(int bar, uint8_t bass) { EditChord(bar, {}, bass); }
    // An empty pitch list leaves the voicing alone and a bass of 128 leaves the bass alone, which
    // lets VoiceChord and SetBass share this path. MIDI notes end at 127, so 128 cannot be
    // mistaken for a pitch.
    void EditChord(int bar, const std::vector<uint8_t>& pitches, uint8_t bass)
    {
        CRynSection& section = *song.section;
        const int track = section.FindTrack(0x100);
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*section.GetSegment(track, bar), true);
        // The cast is unchecked and relies on track 0x100 creating chord segments.
        auto& chord = static_cast<CRynChordSegment&>(*cell);
        if (!pitches.empty()) {
            CRynPitchArray voicing;
            voicing.SetBytes(pitches);
            chord.SetVoicing(&voicing);
        }
        if (bass != 128)
            chord.SetBass(bass);
        section.SetSegment(track, bar, *cell);
    }

    // The lyric part's texts go into its first cell at section ticks.
    void AddLyrics(std::initializer_list<std::pair<int32_t, const char*>> texts, int32_t duration = kTpq)
    {
        CRynSection& section = *song.section;
        const int lyric = section.FindTrack(0x600);
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(lyric)->CreateSegment();
        cell->Copy(*section.GetSegment(lyric, 0), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        for (auto [tick, text] : texts) {
            CRynSegmentEvent maker;
            const CKepEventKernel* event = maker.MakeText(duration, text);
            // Ticks count from the start of the section and the cell is that of bar 0 throughout:
            // a text at tick 576, where the second 4/4 bar begins at 144 ticks a quarter, still
            // goes in here.
            cell->Insert(tick, event, false);
        }
        section.SetSegment(lyric, 0, *cell);
    }
};

} // namespace sheettest
