#pragma once
// Small styles made the way the program makes them: a style song edited through the song
// document and written with its archive writer.
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/tracks/RynSegmentArray.h"
#include "platform/shell/DiskFile.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stylefixture {

inline std::unique_ptr<CRynSong> NewStyleSong()
{
    auto song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    song->GetSongSettings().isStyle = true;
    return song;
}

// One drum cell per bar: a fragment label on the bars that start one, and in each bar
// the drums listed for it on every beat (a meter of 4/4 at 144 ticks per quarter).
struct StyleBar {
    const char* label;
    uint8_t drum;
};

// Every chord cell of the section set to one chord.
inline void SetChords(CRynSection& section, uint32_t chord)
{
    const int track = section.FindTrack(0x100);
    for (int b = 0; b < section.GetSegmentCount(track); ++b) {
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*section.GetSegment(track, b), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        cell->SetPattern(chord);
        section.SetSegment(track, b, *cell);
    }
}

inline void FillStyleSection(CRynSong& song, const std::vector<StyleBar>& bars)
{
    CRynSection& section = *song.GetSections().GetAt(0);
    const int track = section.FindTrack(0x500);
    CRynSegmentEvent e;
    for (int b = 0; b < int(bars.size()); ++b) {
        if (bars[size_t(b)].label[0] != '\0')
            section.SetBarControl(b, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(0, 0, 0, bars[size_t(b)].label));
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*section.GetSegment(track, b), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        for (int beat = 0; beat < 4; ++beat)
            cell->Insert(beat * 144, e.MakeDrumBeat(36, bars[size_t(b)].drum, 100), false);
        section.SetSegment(track, b, *cell);
    }
    // The rhythm part plays six voices on each downbeat and the top two on the third beat.
    const int rhythm = section.FindTrack(0x200);
    std::unique_ptr<CRynSegment> hits = section.GetTrackArray(rhythm)->CreateSegment();
    hits->Copy(*section.GetSegment(rhythm, 0), true);
    hits->SetFillMode(CRynSegment::kFillEvents);
    hits->Insert(0, e.MakeChordHit(144, 0, 5, 90, 0, 0), false);
    hits->Insert(288, e.MakeChordHit(144, 4, 5, 90, 0, 0), false);
    section.SetSegment(rhythm, 0, *hits);
    // Over C major the melody plays C3, E3 and G3 in the first bar.
    SetChords(section, 0x89000001);
    song.UpdateFormulaSets();
    const int melody = section.FindTrack(0x402);
    std::unique_ptr<CRynSegment> line = section.GetTrackArray(melody)->CreateSegment();
    line->Copy(*section.GetSegment(melody, 0), true);
    line->SetFillMode(CRynSegment::kFillEvents);
    for (int i = 0; i < 3; ++i)
        line->Insert(i * 144, e.MakeNote(144, 48 + (i == 0 ? 0 : i == 1 ? 4 : 7), 100), false);
    section.SetSegment(melody, 0, *line);
}

// Main A (kick 36) over bars 0-1, Fill In AB (snare 38), Main B (hat 42) over bars 3-4,
// Intro A (rim 37), Ending B (crash 49), Fill In BA (tom 45).
inline std::unique_ptr<CRynSong> MakeBeatStyle()
{
    auto song = NewStyleSong();
    FillStyleSection(*song, {{"Main A", 36}, {"", 36}, {"Fill In AB", 38}, {"Main B", 42}, {"", 42}, {"Intro A", 37},
                             {"Ending B", 49}, {"Fill In BA", 45}});
    return song;
}

// Main A (kick 36) over four bars and Main C (hat 42) over four: nothing else.
inline std::unique_ptr<CRynSong> MakeSparseStyle()
{
    auto song = NewStyleSong();
    FillStyleSection(*song, {{"Main A", 36}, {"", 37}, {"", 38}, {"", 39}, {"Main C", 42}, {"", 42}, {"", 42}, {"", 42}});
    return song;
}

inline bool WriteStyle(CRynSong& song, const std::string& path)
{
    CKepArchive archive(VrxGetArchiveSignature());
    song.WriteArchive(archive);
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Save))
        return false;
    if (!archive.Write(file)) {
        file.Abort();
        return false;
    }
    return file.Close();
}

inline bool ReadArchive(CKepArchive& archive, const std::string& path)
{
    CDiskFile file;
    return file.Open(path, CDiskFile::Mode::Read) && archive.Read(file, 0) == 0;
}

inline std::string Describe(const CRynSong& song)
{
    std::string text;
    const CRynSongParts& parts = song.GetSongSettings().GetParts();
    for (int i = 0; i < parts.GetCount(); ++i)
        text += std::to_string(parts.GetAt(i)->trackId) + "/" + std::to_string(parts.GetAt(i)->stylePart) + " ";
    text += "sections " + std::to_string(song.GetSections().GetCount());
    if (song.GetSections().GetCount() > 0) {
        const CRynSection& s = *song.GetSections().GetAt(0);
        text += " bars " + std::to_string(s.GetBarCount()) + " tpq " + std::to_string(s.GetTicksPerQuarter())
            + " tracks " + std::to_string(s.GetTrackCount());
    }
    return text;
}

} // namespace stylefixture
