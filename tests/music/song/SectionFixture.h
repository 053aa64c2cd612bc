/*
 * Builds a complete section in memory and offers helpers to compare it and to run undo on it. The
 * Fixture constructor registers the event kinds and standard formulas, sets up the type sets and
 * parts, initialises the section from them and, unless told otherwise, fills it through Fill. A
 * test then edits the section, steps back or forward with Replay, and compares the SectionText
 * taken before and after. Section, registry and undo manager are linked by address, so they have
 * to live and die together.
 */
#pragma once
// A small song section for the section tests: chord, rhythm, melody and drum tracks over
// a few bars of 4/4 at 144 ticks per quarter, with an undo manager and type sets.
#include "music/events/RynChordSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSectionSetup.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "music/tracks/RynControlArray.h"

#include <memory>
#include <string>
#include <vector>

namespace sectiontest {

constexpr int32_t kTpq = 144;
constexpr int32_t kBar = 4 * kTpq;
// The three chords differ only in the low byte, which counts semitones from C as 1: F is five
// higher and gives 6, G is seven higher and gives 8.
constexpr uint32_t kCMajor = 0x89000001;
constexpr uint32_t kFMajor = 0x89000006;
constexpr uint32_t kGMajor = 0x89000008;

// The high byte of the id is the kind and also serves as the channel, so 0x501 gets channel 5.
// Only chord and melody parts are given a range here; other kinds keep the record's default.
inline RynPartRecord Part(uint16_t id, const char* name, uint16_t firstLink = 0, uint16_t flags = 0)
{
    RynPartRecord part;
    part.trackId = id;
    part.name = name;
    part.shortName = name;
    part.channel = uint8_t(id >> 8);
    part.firstLink = firstLink;
    part.linkFlags = flags;
    part.stylePart = kRynNoStylePart;
    if (id >> 8 == 1) {
        part.rangeSetting.SetType(RYN_SEG_CHORD_RANGE);
        part.rangeSetting.SetByte(0, 4);
        part.rangeSetting.SetByte(1, 60);
    } else if (id >> 8 == 4) {
        part.rangeSetting.SetType(RYN_SEG_NOTE_RANGE);
        part.rangeSetting.SetByte(0, 48);
        part.rangeSetting.SetByte(1, 84);
    }
    return part;
}

// Returns the event by value, because the local object that made it ends with the function.
inline CKepEventKernel Note(int32_t duration, int32_t pitch)
{
    CRynSegmentEvent e;
    return *e.MakeNote(duration, pitch, 100);
}

inline CKepEventKernel Hit(int32_t duration)
{
    CRynSegmentEvent e;
    return *e.MakeChordHit(duration, 0, 3, 90, 0, 0);
}

inline CKepEventKernel Beat(int32_t drum)
{
    CRynSegmentEvent e;
    return *e.MakeDrumBeat(36, drum, 100);
}

// Every cell of the bars and of every track, in order: equal texts mean equal sections.
inline std::string SectionText(const CRynSection& section)
{
    std::string all;
    std::string text;
    // Track -1 stands for the bar array, so a change to the bars alone also changes the text.
    for (int track = -1; track < section.GetTrackCount(); ++track) {
        const CRynSegmentArray& array = track < 0 ? section.GetBarArray() : *section.GetTrackArray(track);
        all += "#" + std::to_string(track) + ":";
        for (int i = 0; i < array.GetCount(); ++i) {
            array.GetAt(i)->ToText(text);
            all += text + ";";
        }
        all += "\n";
    }
    return all;
}

// The section is declared last and is therefore destroyed first, while the registry, undo manager
// and parts whose addresses it was given still exist. Keep it last when adding members.
struct Fixture {
    CRynSectionRefex refex;
    CRynUndoManager undo;
    CRynFormulaSettings chordTypes;
    CRynFormulaSettings scaleTypes;
    CRynSongParts parts;
    RynSectionDescriptor descriptor {1, "Main", 0, 0};
    std::unique_ptr<CRynSection> section;

    explicit Fixture(int bars = 4, bool withScale = false, bool fill = true, int drumTracks = 1,
                     uint16_t meter = 0x0404, int32_t pickupBars = 0)
    {
        // Set before Init, which gets the descriptor by address through the setup.
        descriptor.pickupBars = pickupBars;
        RegisterSegmentEventKindsOnce();
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        chordTypes.Init(1, 0);
        scaleTypes.Init(0, 0);
        // The sets are filed under 1 and 3, which match the high bytes of the chord track 0x100
        // and the scale track 0x300.
        refex.SetFormulaSet(1, &chordTypes);
        refex.SetFormulaSet(3, &scaleTypes);
        parts.Add(Part(0x100, "Chords"));
        if (withScale)
            parts.Add(Part(0x300, "Scales", 0x100, 0x0800));
        parts.Add(Part(0x200, "Rhythm", 0x100, 0x8008));
        parts.Add(Part(0x400, "Melody"));
        parts.Add(Part(0x500, "Drums"));
        // Counting starts at 1 because 0x500 is already there: three drum tracks add 0x501 and
        // 0x502.
        for (int d = 1; d < drumTracks; ++d)
            parts.Add(Part(uint16_t(0x500 + d), "More Drums"));
        section = std::make_unique<CRynSection>(&refex, &undo);
        RynSectionSetup setup;
        setup.parts = &parts;
        setup.descriptor = &descriptor;
        setup.resolution = kTpq;
        CRynControlArray controls;
        controls.InsertSegments(0, false, bars, meter, kTpq, false, true);
        setup.meter = meter;
        section->Init(setup, controls);
        if (fill)
            Fill();
    }

    // Tracks are looked up by id because their index varies: with a scale track, the rhythm part
    // is added one place later.
    int Track(uint16_t id) const { return section->FindTrack(id); }

    // A chord per bar (C, F, G, C ...), a two-beat rhythm hit in bar 0 repeated after,
    // a melody note on every beat and a kick on every beat.
    void Fill()
    {
        const int bars = section->GetBarCount();
        const int chord = Track(0x100);
        for (int b = 0; b < bars; ++b) {
            std::unique_ptr<CRynSegment> cell = section->GetTrackArray(chord)->CreateSegment();
            // Cells are changed by way of a copy: take the present cell over whole, edit the copy,
            // and hand it back through SetSegment.
            cell->Copy(*section->GetSegment(chord, b), true);
            cell->SetFillMode(CRynSegment::kFillEvents);
            static constexpr uint32_t kProgression[4] = {kCMajor, kFMajor, kGMajor, kCMajor};
            // The progression starts again every four bars, so a fifth bar is C major.
            cell->SetPattern(kProgression[b % 4]);
            section->SetSegment(chord, b, *cell);
        }
        const int rhythm = Track(0x200);
        std::unique_ptr<CRynSegment> hits = section->GetTrackArray(rhythm)->CreateSegment();
        hits->Copy(*section->GetSegment(rhythm, 0), true);
        hits->SetFillMode(CRynSegment::kFillEvents);
        const CKepEventKernel hit = Hit(kTpq);
        // The hits start at ticks 0 and 288 and last one quarter each. Only cell 0 is written; the
        // rhythm cells of later bars are left as Init made them.
        hits->Insert(0, &hit, false);
        hits->Insert(2 * kTpq, &hit, false);
        section->SetSegment(rhythm, 0, *hits);

        const int melody = Track(0x400);
        std::unique_ptr<CRynSegment> line = section->GetTrackArray(melody)->CreateSegment();
        line->Copy(*section->GetSegment(melody, 0), true);
        // The whole melody goes into cell 0, with positions running on over all bars. The four
        // beats per bar are fixed here and do not follow the meter given to the constructor.
        for (int beat = 0; beat < bars * 4; ++beat) {
            // Every other note a little late and each held into the next, so quantize and
            // normalize have something to do.
            const CKepEventKernel note = Note(kTpq + kTpq / 2, 60 + beat % 12);
            // The second note starts at 144 + 7 = 151 and lasts 216 ticks, so it ends at 367, past
            // the third note's start at 288. The pitches climb from 60 to 71 and then start over.
            line->Insert(beat * kTpq + (beat % 2) * 7, &note, false);
        }
        section->SetSegment(melody, 0, *line);

        const int drums = Track(0x500);
        for (int b = 0; b < bars; ++b) {
            std::unique_ptr<CRynSegment> cell = section->GetTrackArray(drums)->CreateSegment();
            cell->Copy(*section->GetSegment(drums, b), true);
            cell->SetFillMode(CRynSegment::kFillEvents);
            for (int beat = 0; beat < 4; ++beat) {
                const CKepEventKernel kick = Beat(36);
                cell->Insert(beat * kTpq, &kick, false);
            }
            section->SetSegment(drums, b, *cell);
        }
        // Filling marks the section as modified. The mark is cleared so that a test sees only its
        // own changes.
        section->SetModified(false);
    }
};

// Replays the top undo (or redo) transaction onto the section the way the song document
// does: whole-section rewrite, items from last to first, the reverse recorded meanwhile.
inline void Replay(CRynSection& section, CRynUndoManager& undo, bool isUndo)
{
    // With nothing to undo or redo this is null, and the function returns before any mode has been
    // switched.
    const CRynUndoTransact* applied = undo.StartUndoRedo(isUndo);
    if (applied == nullptr)
        return;
    section.SetSuspendUpdates(true);
    section.SetBatchMode(true);
    // Going backwards means that where two items touch the same cells, the one recorded first is
    // applied last, so the earliest state wins.
    for (int i = applied->GetItemCount() - 1; i >= 0; --i) {
        const CRynUndoItem& item = *applied->GetItem(i);
        const uint16_t id = item.GetTrackId();
        if (item.GetKind() == CRynUndoItem::kSegment) {
            // Track id 0 marks an item of the bar array, which is not found through FindTrack.
            // Items of other kinds than segments and track arrays are passed over.
            if (id == 0)
                section.SetBar(item.GetSegmentIndex(), *item.GetSegment());
            else
                section.SetSegment(section.FindTrack(id), item.GetSegmentIndex(), *item.GetSegment());
        } else if (item.GetKind() == CRynUndoItem::kTrackArray) {
            if (id == 0)
                section.SetBarArray(*item.GetTrackArray());
            else
                section.SetTrackArray(section.FindTrack(id), *item.GetTrackArray());
        }
    }
    // The modes are switched off in the reverse order, and before FinishUndoRedo, so the section
    // is up to date again while the reverse step is still open.
    section.SetBatchMode(false);
    section.SetSuspendUpdates(false);
    undo.FinishUndoRedo();
}

} // namespace sectiontest
