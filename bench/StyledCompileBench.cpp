// Compiling a 200-bar song of eight tracks whose drums, bass, comping and pad play a shipped
// style over a chord a bar: the play stream with a loop, and a MIDI export built into a
// format-1 file. Goal: 5 ms for the compile. Loading the song (which renders the styled parts
// from the style) is timed beside it.
#include "StyledSong.h"

#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/events/SegmentEventKinds.h"
#include "music/exchange/RynMidiFile.h"
#include "music/settings/RynExportSettings.h"
#include "platform/shell/MemoryFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace styledsong;

struct StyledSong {
    std::unique_ptr<CRynStyleManager> library;
    std::unique_ptr<CRynSong> song;
    CKepArchive archive {VrxGetArchiveSignature()};

    StyledSong()
    {
        RegisterSegmentEventKinds();
        library = OpenLibrary(KES_STYLES_DIR);
        if (library->FindStyleName(kStyle) < 0) {
            std::fprintf(stderr, "the style library in %s has no \"%s\"\n", KES_STYLES_DIR, kStyle);
            std::exit(1);
        }
        song = MakeSong(*library);
        song->WriteArchive(archive);
    }
    const CRynSection& Section() const { return *song->GetSections().GetAt(0); }
    CRynSectionCompiler Compiler() const
    {
        const CRynSongSettings& settings = song->GetSongSettings();
        return CRynSectionCompiler(Section(), uint16_t(settings.GetTempo()), settings.GetVolume(), 40, 9, 1, 0, 1,
                                   false);
    }
};

StyledSong& Song()
{
    static StyledSong song;
    return song;
}

void BM_StyledCompilePlayStreamWithLoop(benchmark::State& state)
{
    StyledSong& song = Song();
    const CRynSectionCompiler compiler = song.Compiler();
    uint32_t bytes = 0;
    for (auto _ : state) {
        CKepMidiStream stream;
        CKepMidiStream loop;
        benchmark::DoNotOptimize(compiler.CompileStream(stream, &loop, {}, 0, kBars - 1, 1, 2, 0, 0));
        bytes = stream.GetBufferSize();
    }
    state.counters["tracks"] = song.Section().GetTrackCount();
    state.counters["streamBytes"] = double(bytes);
}
BENCHMARK(BM_StyledCompilePlayStreamWithLoop)->Unit(benchmark::kMillisecond);

void BM_StyledCompileExportAndWriteMidiFile(benchmark::State& state)
{
    StyledSong& song = Song();
    const CRynSectionCompiler compiler = song.Compiler();
    RynExportOptions options;
    std::vector<std::string> names;
    int32_t end = 0;
    for (auto _ : state) {
        const std::vector<CKepMidiTrack> tracks = compiler.CompileExport(names, end, options, 0, kBars - 1, 0);
        CRynMidiFile file;
        file.BuildFromBlock(int(tracks.size()), tracks.data(), 1, song.Section().GetTicksPerQuarter(), end);
        CMemoryFile out;
        benchmark::DoNotOptimize(file.Write(out));
    }
}
BENCHMARK(BM_StyledCompileExportAndWriteMidiFile)->Unit(benchmark::kMillisecond);

// Reading the song from its archive in memory: the parts, the chart and the styled cells,
// rendered again from the style.
void BM_StyledReadSong(benchmark::State& state)
{
    StyledSong& song = Song();
    for (auto _ : state) {
        auto read = NewSong(*song.library);
        benchmark::DoNotOptimize(read->ReadArchive(song.archive, 0));
    }
}
BENCHMARK(BM_StyledReadSong)->Unit(benchmark::kMillisecond);

} // namespace
