// Compiling a 200-bar song of eight tracks (a chord per bar, scales, two comp parts,
// drums, two melodies, lyrics): the play stream with a loop, and a MIDI export written
// as a format-1 file. Goal: 5 ms for the compile.
#include "tests/music/song/SectionFixture.h"

#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/exchange/RynMidiFile.h"
#include "music/settings/RynExportSettings.h"

#include <benchmark/benchmark.h>

namespace {

using namespace sectiontest;

constexpr int kBars = 200;

// The song that the three benchmarks compile, built completely by its constructor. The section is
// given pointers to the other members, so it is declared last and thereby destroyed first, while
// they still exist.
struct Song200 {
    CRynSectionRefex refex;
    CRynUndoManager undo;
    CRynFormulaSettings chordTypes;
    CRynFormulaSettings scaleTypes;
    CRynSongParts parts;
    RynSectionDescriptor descriptor {1, "Main", 0, 0};
    std::unique_ptr<CRynSection> section;

    Song200()
    {
        // Event kinds and formula tables are process-wide and come first, because the formula
        // settings and the segments below are built on them.
        RegisterSegmentEventKinds();
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        chordTypes.Init(1, 0);
        scaleTypes.Init(0, 0);
        refex.SetFormulaSet(1, &chordTypes);
        refex.SetFormulaSet(3, &scaleTypes);
        for (const RynPartRecord& part :
             {Part(0x100, "Chords"), Part(0x300, "Scales", 0x100, 0x0800), Part(0x200, "Comp", 0x100, 0x8008),
              Part(0x201, "Bass", 0x100, 0x8008), Part(0x400, "Melody 1"), Part(0x401, "Melody 2"),
              Part(0x500, "Drums"), Part(0x600, "Lyrics")})
            parts.Add(part);
        // Works on a copy of the record and puts it back at its index, which gives the bass and
        // the second melody channels of their own. This happens before the section is initialised
        // with the parts.
        RynPartRecord bass = *parts.Lookup(0x201);
        bass.channel = 3;
        parts.SetAt(parts.Find(0x201), bass);
        RynPartRecord melody = *parts.Lookup(0x401);
        melody.channel = 6;
        parts.SetAt(parts.Find(0x401), melody);
        section = std::make_unique<CRynSection>(&refex, &undo);
        RynSectionSetup setup;
        setup.parts = &parts;
        setup.descriptor = &descriptor;
        setup.resolution = kTpq;
        CRynControlArray controls;
        controls.InsertSegments(0, false, kBars, 0x0404, kTpq, false, true);
        section->Init(setup, controls);
        Fill();
    }

    // Fills the tracks in three groups, each in the same way: make an array like the track's own,
    // copy the present segments into it, change the copy, and hand the whole array back with
    // SetTrackArray. Batch mode encloses all of these replacements and must be switched off again
    // at the end.
    void Fill()
    {
        section->SetBatchMode(true);
        static constexpr uint32_t kChords[4] = {kCMajor, kFMajor, kGMajor, kCMajor};
        for (uint16_t id : {uint16_t(0x100), uint16_t(0x300)}) {
            const int track = section->FindTrack(id);
            std::unique_ptr<CRynSegmentArray> array = section->GetTrackArray(track)->CreateLike();
            array->CopyFrom(*section->GetTrackArray(track));
            for (int b = 0; b < kBars; ++b) {
                std::unique_ptr<CRynSegment> cell = array->CreateSegment();
                // The new cell starts as a copy of the bar's existing segment, so only the fill
                // mode and the pattern differ from what Init set up.
                cell->Copy(*array->GetAt(b), true);
                cell->SetFillMode(CRynSegment::kFillEvents);
                // Chords cycle through C, F, G, C every four bars. The scale track puts the low
                // four bits of the same bar's chord into a fixed scale pattern, so the scales
                // change in step with the chords.
                cell->SetPattern(id == 0x100 ? kChords[b % 4] : 0xAD500000 | (kChords[b % 4] & 0xF));
                array->SetAt(b, *cell);
            }
            section->SetTrackArray(track, *array);
        }
        for (uint16_t id : {uint16_t(0x200), uint16_t(0x201), uint16_t(0x500)}) {
            const int track = section->FindTrack(id);
            std::unique_ptr<CRynSegmentArray> array = section->GetTrackArray(track)->CreateLike();
            array->CopyFrom(*section->GetTrackArray(track));
            for (int b = 0; b < kBars; ++b) {
                std::unique_ptr<CRynSegment> cell = array->CreateSegment();
                cell->Copy(*array->GetAt(b), true);
                cell->SetFillMode(CRynSegment::kFillEvents);
                for (int beat = 0; beat < 4; ++beat) {
                    // One event per beat: the drums alternate between 36 and 37, while the comp
                    // and bass parts get a hit half a beat long. Ticks count from the start of the
                    // bar's own segment.
                    const CKepEventKernel record = id == 0x500 ? Beat(36 + beat % 2) : Hit(kTpq / 2);
                    cell->Insert(beat * kTpq, &record, false);
                }
                array->SetAt(b, *cell);
            }
            section->SetTrackArray(track, *array);
        }
        for (uint16_t id : {uint16_t(0x400), uint16_t(0x401)}) {
            const int track = section->FindTrack(id);
            std::unique_ptr<CRynSegmentArray> array = section->GetTrackArray(track)->CreateLike();
            array->CopyFrom(*section->GetTrackArray(track));
            std::unique_ptr<CRynSegment> cell = array->CreateSegment();
            cell->Copy(*array->GetAt(0), true);
            // Unlike the tracks above, a melody keeps the whole song in its first segment: 1,600
            // eighths, at ticks counted from the start of the song. The pitches run from 60 to 71
            // and begin again, and each note ends six ticks before the next one starts.
            for (int eighth = 0; eighth < kBars * 8; ++eighth) {
                const CKepEventKernel note = Note(kTpq / 2 - 6, 60 + eighth % 12);
                cell->Insert(eighth * kTpq / 2, &note, false);
            }
            array->SetAt(0, *cell);
            section->SetTrackArray(track, *array);
        }
        section->SetBatchMode(false);
    }
};

// Builds the song on the first call and shares it afterwards. The benchmarks call this ahead of
// their timed loops, so the construction isn't part of any figure.
Song200& Song()
{
    static Song200 song;
    return song;
}

// The compiler is set up once outside the loop, so the figure covers CompileStream along with
// creating and destroying the two streams. Fresh streams in every pass keep one pass from reusing
// the storage of another. The bar range includes its last bar, hence kBars - 1.
void BM_CompilePlayStreamWithLoop(benchmark::State& state)
{
    Song200& song = Song();
    const CRynSectionCompiler compiler(*song.section, 1200, 0x3FFF, 40, 9, 1, 0, 1, false);
    for (auto _ : state) {
        CKepMidiStream stream;
        CKepMidiStream loop;
        benchmark::DoNotOptimize(compiler.CompileStream(stream, &loop, {}, 0, kBars - 1, 1, 2, 0, 0));
    }
}
BENCHMARK(BM_CompilePlayStreamWithLoop)->Unit(benchmark::kMillisecond);

// Times the export compile alone, including the release of the returned tracks. The names and the
// end tick are passed by reference and live across the passes.
void BM_CompileExport(benchmark::State& state)
{
    Song200& song = Song();
    const CRynSectionCompiler compiler(*song.section, 1200, 0x3FFF, 40, 9, 1, 0, 1, false);
    RynExportOptions options;
    options.lyricsTrack = true;
    std::vector<std::string> names;
    int32_t end = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(compiler.CompileExport(names, end, options, 0, kBars - 1, 0));
}
BENCHMARK(BM_CompileExport)->Unit(benchmark::kMillisecond);

// Adds the building of the MIDI file to the export compile, so the difference from the benchmark
// above is the cost of that step. The end tick goes from CompileExport into BuildFromBlock, which
// fixes their order. The file is built in memory and only its size is asked for; nothing goes to
// disk.
void BM_CompileExportAndBuildMidiFile(benchmark::State& state)
{
    Song200& song = Song();
    const CRynSectionCompiler compiler(*song.section, 1200, 0x3FFF, 40, 9, 1, 0, 1, false);
    RynExportOptions options;
    options.lyricsTrack = true;
    std::vector<std::string> names;
    int32_t end = 0;
    for (auto _ : state) {
        const std::vector<CKepMidiTrack> tracks = compiler.CompileExport(names, end, options, 0, kBars - 1, 0);
        CRynMidiFile file;
        file.BuildFromBlock(int(tracks.size()), tracks.data(), 1, kTpq, end);
        benchmark::DoNotOptimize(file.GetTotalSize());
    }
}
BENCHMARK(BM_CompileExportAndBuildMidiFile)->Unit(benchmark::kMillisecond);

} // namespace
