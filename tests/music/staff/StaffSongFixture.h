/*
 * Builds a small song in memory and takes it as far as a laid-out or drawn staff picture. The Song
 * constructor makes the parts, an empty section of the wanted bars and staff settings with a
 * control line and one item for each track. A test then fills cells through SetChords, SetNotes or
 * SetLyrics and may change the public settings. Layout or Picture comes last, since the drawer
 * reads section and settings at that point; later changes need another layout.
 */
#pragma once
// Small sections for the staff drawer tests: parts of any kinds over a few bars at 144 ticks
// per quarter, cells filled from note, chord and lyric lists, staff settings that show every
// part, and a picture of the laid-out notation.
#include "music/compiler/RynSectionCompiler.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"
#include "music/events/SegmentEventValues.h"
#include "music/notation/RynStaffSettings.h"
#include "music/settings/RynDisplaySettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSectionSetup.h"
#include "music/song/RynUndoManager.h"
#include "music/staff/RynStaffDC.h"
#include "music/staff/RynStaffDrawer.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepBitmap.h"

#include <memory>
#include <string>
#include <vector>

namespace staffsong {

// Divides evenly by 2, 3 and 4, so eighths (72), triplet eighths (48) and dotted eighths (108) all
// fall on whole ticks.
constexpr int32_t kTpq = 144;

// Ticks count from the start of the section, not of a bar: in 4/4, tick 576 is the first beat of
// the second bar.
struct Note {
    int32_t tick;
    int32_t length;
    int pitch;
};

// The text is a borrowed pointer and must stay valid until SetLyrics has run; string literals do.
struct Syllable {
    int32_t tick;
    int32_t length;
    const char* text;
};

// Fills the process-wide tables that the settings and events rely on. The static local runs the
// work once, however many songs are built.
inline void ListDisplayElements()
{
    static const bool listed = [] {
        std::vector<uint16_t> ids;
        for (uint16_t id = 1; id < 1000; ++id)
            if (CKepDisplaySettings::IsElementDefined(id)) ids.push_back(id);
        // Registers the defined ids below 1000, but only where no order exists yet, so one set up
        // earlier in the process is kept.
        if (CKepDisplaySettings::GetElementCount() == 0)
            CKepDisplaySettings::RegisterElementOrder(int(ids.size()), ids.data(), "", "");
        RegisterSegmentEventKindsOnce();
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        return true;
    }();
    (void)listed;
}

// The section is given the addresses of refex and undo, and refex those of the formula settings,
// so a Song must stay where it was built. Members are destroyed in reverse order, which lets the
// drawer and the section go before the objects they were given.
struct Song {
    CRynSectionRefex refex;
    CRynUndoManager undo;
    CRynFormulaSettings chordTypes;
    CRynFormulaSettings scaleTypes;
    CRynSongParts parts;
    RynSectionDescriptor descriptor {1, "Main", 0, 0};
    std::unique_ptr<CRynSection> section;
    CRynStaffSettings settings;
    CRynDisplaySettings display;
    CRynStaffDrawer drawer;
    uint16_t blackKeys = 0; // general setting 202: bit 0x8000 >> (n - 1) spells black key n flat

    // A link: (source track, linked part, link flags), set before the section takes the parts.
    struct Link {
        uint16_t source = 0;
        uint16_t part = 0;
        uint16_t flags = 0;
    };

    Song(const std::vector<std::pair<uint16_t, const char*>>& tracks, int bars, uint16_t meter = 0x0404,
         uint16_t key = 1, const std::vector<Link>& links = {})
    {
        // Must precede the Init calls, which work from the tables registered here.
        ListDisplayElements();
        display.Init(0, 0);
        chordTypes.Init(1, 0);
        scaleTypes.Init(0, 0);
        refex.SetFormulaSet(1, &chordTypes);
        refex.SetFormulaSet(3, &scaleTypes);
        for (const auto& [id, name] : tracks) {
            RynPartRecord part;
            part.trackId = id;
            part.name = name;
            part.shortName = std::string(name).substr(0, 3);
            // The high byte of the track id doubles as the channel and picks the range below:
            // 0x100 gives 1, a chord range, while 0x400 and 0x401 both give 4, a note range. Ids
            // such as 0x500 and 0x600 get no range.
            part.channel = uint8_t(id >> 8);
            part.stylePart = kRynNoStylePart;
            if (id >> 8 == 1) {
                part.rangeSetting.SetType(RYN_SEG_CHORD_RANGE);
                part.rangeSetting.SetByte(0, 4);
                part.rangeSetting.SetByte(1, 60);
            } else if (id >> 8 == 4) {
                part.rangeSetting.SetType(RYN_SEG_NOTE_RANGE);
                part.rangeSetting.SetByte(0, 24);
                part.rangeSetting.SetByte(1, 108);
            }
            parts.Add(part);
        }
        // Links wait until all parts are added, so a source may name a part listed later.
        for (const Link& link : links)
            parts.SetLink(link.source, link.part, link.flags, true);
        section = std::make_unique<CRynSection>(&refex, &undo);
        RynSectionSetup setup;
        setup.parts = &parts;
        setup.descriptor = &descriptor;
        setup.resolution = kTpq;
        setup.meter = meter;
        setup.key = key;
        CRynControlArray controls;
        controls.InsertSegments(0, false, bars, meter, kTpq, false, true);
        section->Init(setup, controls);
        settings.SetDefaults();
        settings.RemoveAllItems();
        settings.m_trackColor = false;
        settings.m_staveSize = 150;
        // The control line is always item 0, and tests switch it off or narrow its flags by that
        // index. Track items follow in the order of the list, so the first track is item 1.
        auto control = CRynStaffSettings::NewTrackItem();
        control->active = true;
        control->controlFlags = 7;
        settings.AppendItem(std::move(control));
        for (const auto& [id, name] : tracks) {
            auto item = CRynStaffSettings::NewTrackItem();
            item->trackId = id;
            item->active = true;
            settings.AppendItem(std::move(item));
        }
    }

    int Track(uint16_t id) const { return section->FindTrack(id); }

    // Puts one chord in each bar, starting at bar 0; a value of 0 leaves the bar without a
    // pattern. The list must not be longer than the section. Each cell is copied, changed and
    // written back through SetSegment, so the section itself makes the change.
    void SetChords(uint16_t id, const std::vector<uint32_t>& perBar)
    {
        const int track = Track(id);
        for (size_t b = 0; b < perBar.size(); ++b) {
            std::unique_ptr<CRynSegment> cell = section->GetTrackArray(track)->CreateSegment();
            cell->Copy(*section->GetSegment(track, int(b)), true);
            cell->SetFillMode(CRynSegment::kFillEvents);
            if (perBar[b] != 0) cell->SetPattern(perBar[b]);
            section->SetSegment(track, int(b), *cell);
        }
    }

    // Inserts the whole list into a copy of the first bar's cell, even notes that start in later
    // bars, and writes it back to bar 0. The id must be one given to the constructor, as the track
    // found is not checked.
    void SetNotes(uint16_t id, const std::vector<Note>& notes, bool drums = false)
    {
        const int track = Track(id);
        std::unique_ptr<CRynSegment> cell = section->GetTrackArray(track)->CreateSegment();
        cell->Copy(*section->GetSegment(track, 0), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        CRynSegmentEvent builder;
        for (const Note& n : notes) {
            // The builder is reused for each note, so its event is copied out before the next one
            // is made.
            const CKepEventKernel event =
                drums ? *builder.MakeDrumBeat(n.length, n.pitch, 100) : *builder.MakeNote(n.length, n.pitch, 100);
            cell->Insert(n.tick, &event, false);
        }
        section->SetSegment(track, 0, *cell);
    }

    void SetLyrics(uint16_t id, const std::vector<Syllable>& syllables)
    {
        const int track = Track(id);
        std::unique_ptr<CRynSegment> cell = section->GetTrackArray(track)->CreateSegment();
        cell->Copy(*section->GetSegment(track, 0), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        CRynSegmentEvent builder;
        for (const Syllable& s : syllables) {
            const CKepEventKernel event = *builder.MakeText(s.length, s.text);
            cell->Insert(s.tick, &event, false);
        }
        section->SetSegment(track, 0, *cell);
    }

    // One entry for each part, as Prepare demands. All parts share element 239, so a test can
    // recolour every part through that one element.
    std::vector<uint16_t> Colours() const { return std::vector<uint16_t>(size_t(parts.GetCount()), 239); }

    // INT32_MIN for both bar limits asks for the whole section. Both margins are 5 percent of the
    // width, 40 for a picture 800 wide, and the height does not affect them.
    void Layout(KepDC& dc, int32_t width, int32_t height, uint16_t mode = 0)
    {
        drawer.LayoutSong(dc, mode, *section, INT32_MIN, INT32_MIN, Colours(), 0, 0, width, height,
                          MulDiv(width, 5, 100), MulDiv(width, 5, 100), settings, settings, blackKeys, &display, nullptr);
    }

    // Every system of the layout drawn on white.
    KepBitmap Picture(int32_t width, int32_t height)
    {
        KepBitmap picture(width, height, 0xFFFFFF);
        std::unique_ptr<KepDC> dc = KepCreateBitmapDC(picture);
        Layout(*dc, width, height);
        CRynStaffDC staff;
        staff.BeginMagnify(dc.get(), nullptr, 0, 0, 1);
        drawer.DrawBanner(*dc, 0, 0, "Test", false, false, {});
        for (int system = 0; system < drawer.GetSystemCount(); ++system)
            drawer.DrawRange(staff, drawer.GetSystemBar(system, true), drawer.GetSystemBar(system, false), system == 0,
                             0xFFFFFF, KepColor(-1), 0, -1, settings, 0, 0);
        staff.EndMagnify();
        // The context draws into the bitmap, so it is released before the bitmap is handed to the
        // caller.
        dc.reset();
        return picture;
    }
};

} // namespace staffsong
