// Opens a song and the style library, compiles the song and writes it as a MIDI file, and
// prints how long each step took inside the process: a whole program to time against other
// accompaniment generators on the same chart.
//
//   kes_bench_compile_song --write <styles folder> <song file> <chart file> <groove>
//       writes the benchmark's 200-bar styled song, and the same chart for a generator
//       that reads chord charts, played with the named groove
//   kes_bench_compile_song <styles folder> <song file> <file.mid>
#include "StyledSong.h"

#include "framework/foundation/KepMidiTrack.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/events/SegmentEventKinds.h"
#include "music/exchange/RynMidiFile.h"
#include "music/settings/RynExportSettings.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

int Write(const char* styles, const char* songPath, const char* chartPath, const char* groove)
{
    auto library = styledsong::OpenLibrary(styles);
    if (library->FindStyleName(styledsong::kStyle) < 0) {
        std::fprintf(stderr, "%s has no style \"%s\"\n", styles, styledsong::kStyle);
        return 1;
    }
    auto song = styledsong::MakeSong(*library);
    const std::string chart = styledsong::ChartText(groove);
    CDiskFile file;
    if (!styledsong::WriteSong(*song, songPath) || !file.Open(chartPath, CDiskFile::Mode::Save)
        || !file.Write(chart.data(), chart.size()) || !file.Close()) {
        std::fprintf(stderr, "cannot write %s or %s\n", songPath, chartPath);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    RegisterSegmentEventKinds();
    if (argc == 6 && std::strcmp(argv[1], "--write") == 0)
        return Write(argv[2], argv[3], argv[4], argv[5]);
    if (argc != 4) {
        std::fprintf(stderr, "usage: kes_bench_compile_song [--write] <styles folder> <song file> <file>...\n");
        return 2;
    }
    const Clock::time_point start = Clock::now();
    auto library = styledsong::OpenLibrary(argv[1]);
    auto song = styledsong::ReadSong(*library, argv[2]);
    if (!song) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    const Clock::time_point loaded = Clock::now();
    const CRynSection& section = *song->GetSections().GetAt(0);
    const CRynSongSettings& settings = song->GetSongSettings();
    const CRynSectionCompiler compiler(section, uint16_t(settings.GetTempo()), settings.GetVolume(), 40, 9, 1, 0, 1,
                                       false);
    std::vector<std::string> names;
    int32_t end = 0;
    const std::vector<CKepMidiTrack> tracks
        = compiler.CompileExport(names, end, RynExportOptions(), 0, section.GetBarCount() - 1, 0);
    const Clock::time_point compiled = Clock::now();
    CRynMidiFile midi;
    midi.BuildFromBlock(int(tracks.size()), tracks.data(), 1, section.GetTicksPerQuarter(), end);
    CDiskFile out;
    if (tracks.empty() || !out.Open(argv[3], CDiskFile::Mode::Save) || !midi.Write(out) || !out.Close()) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    const Clock::time_point written = Clock::now();
    std::printf("%d bars, %zu tracks: load %.1f ms, compile %.1f ms, write %.1f ms\n", section.GetBarCount(),
                tracks.size(), Ms(start, loaded), Ms(loaded, compiled), Ms(compiled, written));
    // The file is written and the process ends: the system takes the song and the library back
    // at once, where their destructors would free every cell and event one by one.
    (void)song.release();
    (void)library.release();
    return 0;
}
