// Editing a 999-bar section of eight tracks: inserting a bar at bar 1, transposing the
// whole song, and undoing each. Each should take at most one frame (16 ms).
#include "tests/music/song/SectionFixture.h"

#include "music/basics/MusicValueTypes.h"

#include <benchmark/benchmark.h>

namespace {

using namespace sectiontest;

// Measures two edits and their undo on one large section that all four benchmarks share. Because
// it is shared, each iteration has to leave it as it found it: the edit runs in an undo
// transaction, Replay takes it back, and the undo history is cleared. The edit benchmarks time the
// first of these steps and the undo benchmarks the second, with the remaining work done while the
// timer is paused.
constexpr int kBars = 999;

// The section is declared last, so it is destroyed first, while the refex, undo manager, formula
// settings, parts and descriptor whose addresses were handed out in the constructor still exist.
struct BigSection {
    CRynSectionRefex refex;
    CRynUndoManager undo;
    CRynFormulaSettings chordTypes;
    CRynFormulaSettings scaleTypes;
    CRynSongParts parts;
    RynSectionDescriptor descriptor {1, "Main", 0, 0};
    std::unique_ptr<CRynSection> section;

    BigSection()
    {
        RegisterSegmentEventKinds();
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        chordTypes.Init(1, 0);
        scaleTypes.Init(0, 0);
        // The refex is given the addresses of these members, so they must live as long as it is
        // used.
        refex.SetFormulaSet(1, &chordTypes);
        refex.SetFormulaSet(3, &scaleTypes);
        for (const RynPartRecord& part :
             {Part(0x100, "Chords"), Part(0x300, "Scales", 0x100, 0x0800), Part(0x200, "Rhythm 1", 0x100, 0x8008),
              Part(0x201, "Rhythm 2", 0x100, 0x8008), Part(0x400, "Melody 1"), Part(0x401, "Melody 2"),
              Part(0x500, "Drums"), Part(0x600, "Lyrics")})
            parts.Add(part);
        section = std::make_unique<CRynSection>(&refex, &undo);
        RynSectionSetup setup;
        setup.parts = &parts;
        setup.descriptor = &descriptor;
        setup.resolution = kTpq;
        CRynControlArray controls;
        // The value 0x0404 gives the bars four quarters each, which the loops in Fill rely on when
        // they place four beats or eight eighths to a bar.
        controls.InsertSegments(0, false, kBars, 0x0404, kTpq, false, true);
        section->Init(setup, controls);
        Fill();
    }

    // A chord and a scale per bar, a hit per beat, melody notes per eighth, a kick per beat.
    void Fill()
    {
        // The matching call with false is at the end of Fill; an early return added in between
        // would leave the mode switched on.
        section->SetBatchMode(true);
        static constexpr uint32_t kChords[4] = {kCMajor, kFMajor, kGMajor, kCMajor};
        for (uint16_t id : {uint16_t(0x100), uint16_t(0x300)}) {
            const int track = section->FindTrack(id);
            // Every track is filled the same way: a detached array is made and loaded with the
            // track's cells, the cells are replaced there, and SetTrackArray hands the result back
            // in one call instead of one per bar.
            std::unique_ptr<CRynSegmentArray> array = section->GetTrackArray(track)->CreateLike();
            array->CopyFrom(*section->GetTrackArray(track));
            for (int b = 0; b < kBars; ++b) {
                std::unique_ptr<CRynSegment> cell = array->CreateSegment();
                cell->Copy(*array->GetAt(b), true);
                cell->SetFillMode(CRynSegment::kFillEvents);
                // The chord track takes the table value itself, while the scale track joins its
                // low four bits to a fixed upper part. Bar 5, for example, gives 5 % 4 = 1, so
                // both tracks derive their value from kFMajor.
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
                    // On track 0x500 the beats of a bar get the values 36, 37, 36, 37; the rhythm
                    // tracks get a hit half a beat long on each beat.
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
            // A melody track is filled through a single cell, index 0, that spans the whole song.
            // Times are therefore counted from the start of the song and not from the start of a
            // bar.
            std::unique_ptr<CRynSegment> cell = array->CreateSegment();
            cell->Copy(*array->GetAt(0), true);
            // With 999 bars this inserts 7,992 notes into one cell for each of the two tracks.
            for (int eighth = 0; eighth < kBars * 8; ++eighth) {
                // Each note stops 6 ticks before the next eighth, so neighbours never touch. The
                // pitch climbs from 60 to 71 and starts again after twelve eighths, which is one
                // and a half bars.
                const CKepEventKernel note = Note(kTpq / 2 - 6, 60 + eighth % 12);
                cell->Insert(eighth * kTpq / 2, &note, false);
            }
            array->SetAt(0, *cell);
            section->SetTrackArray(track, *array);
        }
        section->SetBatchMode(false);
    }

    // Inserts one bar at index 1, the second bar counting from zero. The transaction around it
    // gathers the change so that one Replay can take it back.
    void InsertBar()
    {
        undo.BeginTransaction(106, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
        section->InsertBars(1, 1, 0x0404);
        undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    }

    // Covers the section from its first to its last bar. The end of the range is inclusive, hence
    // bar count minus one: 998 for 999 bars. The fields are set after InitAdjustParams so that its
    // initial values do not overwrite them.
    void TransposeAll()
    {
        RynAdjustParams params;
        InitAdjustParams(params);
        params.operation = RYN_ADJUST_TRANSPOSE;
        params.rangeStart = 0;
        params.rangeEnd = section->GetBarCount() - 1;
        params.value1 = 2;
        undo.BeginTransaction(132, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
        section->Adjust(params);
        undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    }
};

BigSection& Song()
{
    // Built on the first call and then kept until the process ends. The benchmarks call this
    // before their loops, so the building is not measured.
    static BigSection song;
    return song;
}

void BM_InsertBarAtBarOne(benchmark::State& state)
{
    BigSection& song = Song();
    for (auto _ : state) {
        song.InsertBar();
        state.PauseTiming();
        // Without this undo the section would be one bar longer in every iteration, and later
        // iterations would measure a larger song than earlier ones.
        Replay(*song.section, song.undo, true);
        song.undo.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertBarAtBarOne)->Unit(benchmark::kMillisecond);

void BM_UndoInsertBar(benchmark::State& state)
{
    BigSection& song = Song();
    for (auto _ : state) {
        // The split is the reverse of the benchmark above: the edit is only preparation, and the
        // clock runs for Replay alone. The timer is resumed again at the end because the loop
        // expects it running when the next iteration starts.
        state.PauseTiming();
        song.InsertBar();
        state.ResumeTiming();
        Replay(*song.section, song.undo, true);
        state.PauseTiming();
        song.undo.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoInsertBar)->Unit(benchmark::kMillisecond);

void BM_TransposeWholeSong(benchmark::State& state)
{
    BigSection& song = Song();
    for (auto _ : state) {
        song.TransposeAll();
        state.PauseTiming();
        // Takes the transposition back outside the measured time; otherwise the shifts would add
        // up from one iteration to the next.
        Replay(*song.section, song.undo, true);
        song.undo.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TransposeWholeSong)->Unit(benchmark::kMillisecond);

void BM_UndoTranspose(benchmark::State& state)
{
    BigSection& song = Song();
    for (auto _ : state) {
        state.PauseTiming();
        song.TransposeAll();
        state.ResumeTiming();
        Replay(*song.section, song.undo, true);
        state.PauseTiming();
        song.undo.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoTranspose)->Unit(benchmark::kMillisecond);

} // namespace
