#pragma once
// The styled compile benchmarks' song: 200 bars of 4/4 over a chart of one chord a bar,
// eight bars (C Am F G7 C Dm7 G7 C) repeated, its drums, bass, comping and pad parts playing
// a style of the shipped library. The same chart is written for other accompaniment
// generators, so that whole programs can be timed side by side on it.
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynSegment.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/tracks/RynSegmentArray.h"
#include "platform/shell/DiskFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace styledsong {

constexpr int kBars = 200;
// A ballad with a pad: drums, bass, comping and strings.
constexpr const char* kStyle = "Ballad 1";
constexpr int kTempo = 70;

struct ChartChord {
    uint32_t code; // the chord cell's pattern: chord type in the high bits, root 1 (C) to 12
    const char* name;
};
inline constexpr ChartChord kChart[8] = {{0x89000001, "C"}, {0x9100000A, "Am"}, {0x89000006, "F"},
                                         {0x89200008, "G7"}, {0x89000001, "C"}, {0x91200003, "Dm7"},
                                         {0x89200008, "G7"}, {0x89000001, "C"}};
// The parts that take the style: comping, pad, bass, drums.
inline constexpr uint16_t kStyledParts[4] = {0x0200, 0x0401, 0x0402, 0x0500};

inline std::unique_ptr<CRynStyleManager> OpenLibrary(const std::string& folder)
{
    return std::make_unique<CRynStyleManager>(CSongSettings::ThisClass(), CStaffSettings::ThisClass(),
                                              CRynSectionRefex::ThisClass(), folder);
}

// A song as New makes it, known to the library.
inline std::unique_ptr<CRynSong> NewSong(CRynStyleManager& library)
{
    CRynSong::SetStyleManager(&library);
    auto song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    CRynSong::SetStyleManager(nullptr);
    return song;
}

// The chart in the song's chord track and the style in its styled parts.
inline std::unique_ptr<CRynSong> MakeSong(CRynStyleManager& library)
{
    auto song = NewSong(library);
    CRynSongSettings& settings = song->GetSongSettings();
    song->GetSections().RefreshSection(0, settings, kBars, nullptr);
    CRynSection& section = *song->GetSections().GetAt(0);
    const int32_t bar = section.GetBarTicks();
    for (int b = 1; b < kBars; ++b)
        section.SplitAllAt(b * bar);
    const int track = section.FindTrack(0x100);
    for (int b = 0; b < kBars; ++b) {
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*section.GetSegment(track, b), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        cell->SetPattern(kChart[b % 8].code);
        section.SetSegment(track, b, *cell);
    }
    song->UpdateFormulaSets();
    for (const uint16_t id : kStyledParts)
        song->ChangeStyle(id, kStyle, CRynSongSettings::kApplyToEachTrack, true, true);
    return song;
}

inline bool WriteSong(CRynSong& song, const std::string& path)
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

// The song of a file, as Open reads it; null when the file cannot be read.
inline std::unique_ptr<CRynSong> ReadSong(CRynStyleManager& library, const std::string& path)
{
    CKepArchive archive(VrxGetArchiveSignature());
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read) || archive.Read(file, 0) != 0)
        return nullptr;
    auto song = NewSong(library);
    if (song->ReadArchive(archive, 0) != 0)
        return nullptr;
    return song;
}

// The chart for a generator that reads chord charts: a groove, a tempo and a chord a bar.
inline std::string ChartText(const char* groove)
{
    std::string text = "Tempo " + std::to_string(kTempo) + "\nGroove " + groove + "\n";
    for (int b = 0; b < kBars; ++b)
        text += std::to_string(b + 1) + " " + kChart[b % 8].name + "\n";
    return text;
}

} // namespace styledsong
