// Opening and saving a 999-bar song of eight tracks: a chord and a scale per bar, a hit
// per beat in the rhythm and drum tracks, melody notes per eighth. Goal: 50 ms each.
#include "tests/music/song/SectionFixture.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/basics/RynLoadProblem.h"
#include "music/document/RynSong.h"
#include "music/song/RynSongSettings.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

using namespace sectiontest;

// Times saving and opening one large song file. BigSong builds the song on first use and saves it
// to a temporary path, so that either benchmark can run alone and find the file there. Saving
// works on that same song, while opening uses a second document that reads the path. FillTrack
// does the filling, with the content of each cell supplied by a callback.
constexpr int kBars = 999;

// Replaces the cells of one track through a detached copy of its array, calling fill with each new
// cell and its index. With perBar true it goes through the cells one bar at a time; with false it
// fills only cell 0, which spans the whole song.
void FillTrack(CRynSection& section, uint16_t id, const std::function<void(CRynSegment&, int)>& fill, bool perBar)
{
    const int track = section.FindTrack(id);
    // A track id that the section does not have is passed over without an error.
    if (track < 0)
        return;
    std::unique_ptr<CRynSegmentArray> array = section.GetTrackArray(track)->CreateLike();
    array->CopyFrom(*section.GetTrackArray(track));
    // The smaller count keeps the loop inside the array if the track has fewer cells than bars.
    const int cells = perBar ? std::min(array->GetCount(), kBars) : 1;
    for (int b = 0; b < cells; ++b) {
        std::unique_ptr<CRynSegment> cell = array->CreateSegment();
        cell->Copy(*array->GetAt(b), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        fill(*cell, b);
        array->SetAt(b, *cell);
    }
    section.SetTrackArray(track, *array);
}

struct BigSong {
    std::unique_ptr<CRynSong> song;
    std::string path;

    BigSong()
    {
        RegisterSegmentEventKinds();
        song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
        CRynSongSettings& settings = song->GetSongSettings();
        // Set before RefreshSection receives the settings, because every position and length below
        // is counted in units of kTpq.
        settings.resolution = kTpq;
        CRynSectionArray& sections = song->GetSections();
        sections.RefreshSection(0, settings, kBars, nullptr);
        CRynSection& section = *sections.GetAt(0);
        section.SetBatchMode(true);
        static constexpr uint32_t kChords[4] = {kCMajor, kFMajor, kGMajor, kCMajor};
        FillTrack(section, 0x100, [](CRynSegment& cell, int b) { cell.SetPattern(kChords[b % 4]); }, true);
        FillTrack(section, 0x300, [](CRynSegment& cell, int b) { cell.SetPattern(0xAD500000 | (kChords[b % 4] & 0xF)); }, true);
        for (uint16_t id : {uint16_t(0x200), uint16_t(0x500)}) {
            FillTrack(section, id, [id](CRynSegment& cell, int) {
                for (int beat = 0; beat < 4; ++beat) {
                    const CKepEventKernel record = id == 0x500 ? Beat(36 + beat % 2) : Hit(kTpq / 2);
                    cell.Insert(beat * kTpq, &record, false);
                }
            }, true);
        }
        for (uint16_t id : {uint16_t(0x400), uint16_t(0x401), uint16_t(0x402)}) {
            FillTrack(section, id, [](CRynSegment& cell, int) {
                // The times run over the whole song because this callback is called once per
                // track, not once per bar: 999 * 8 = 7,992 notes.
                for (int eighth = 0; eighth < kBars * 8; ++eighth) {
                    const CKepEventKernel note = Note(kTpq / 2 - 6, 60 + eighth % 12);
                    cell.Insert(eighth * kTpq / 2, &note, false);
                }
            }, false);
        }
        section.SetBatchMode(false);
        song->UpdateFormulaSets();
        path = (std::filesystem::temp_directory_path() / ("kes-bench-" + std::to_string(::getpid()) + ".vrs")).string();
        // This first save puts the file at the path that the opening benchmark reads and the
        // saving benchmark measures for its size.
        song->DoSaveAs(path);
    }
    ~BigSong() { std::filesystem::remove(path); }
};

// The song is a function static, so its file is removed when the process ends and not between
// benchmarks.
BigSong& Big()
{
    static BigSong big;
    return big;
}

void BM_SaveBigSong(benchmark::State& state)
{
    BigSong& big = Big();
    for (auto _ : state)
        benchmark::DoNotOptimize(big.song->DoFileSave());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(big.path));
}
BENCHMARK(BM_SaveBigSong)->Unit(benchmark::kMillisecond);

void BM_OpenBigSong(benchmark::State& state)
{
    BigSong& big = Big();
    // One document is reused for all iterations, so from the second one on the measured time
    // includes replacing the song already loaded.
    auto reader = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    bool opened = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(opened = reader->OnOpenDocument(big.path));
    // Looks at the result of the last iteration and reports the load problem's code in place of a
    // time.
    if (!opened)
        state.SkipWithError(("the song did not open: load problem " + std::to_string(RynGetLoadProblem().code)).c_str());
    state.counters["bars"] = reader->GetSections().GetAt(0)->GetBarCount();
}
BENCHMARK(BM_OpenBigSong)->Unit(benchmark::kMillisecond);

} // namespace
