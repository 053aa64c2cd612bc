// The staff notation of a 200-bar section with four tracks (chords, melody, bass, lyrics):
// the whole layout (compiling the tracks, staff items, columns and systems), and the paint
// of one 1280 x 800 screen of it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>
#include <vector>

#include "bench/StaffBenchSong.h"
#include "music/notation/RynStaffTrack.h"
#include "music/staff/RynStaffDC.h"

namespace {

// Times layout and painting of the same song apart from each other. The layout loop repeats
// Song::Layout against a DC on a 1 x 1 bitmap, while the paint loop lays the song out once
// beforehand and then draws only the systems that begin within the screen's height. Both
// benchmarks call App() first, which builds the process's single Qt application on the first call
// and hands back the same one afterwards.
QGuiApplication& App()
{
    // QGuiApplication keeps references to argc and argv for as long as it lives, so they are
    // static like the object itself.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Qt chooses its platform plugin while the application is constructed, so the variable must be
    // set before that; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

constexpr int kBars = 200;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 800;

std::unique_ptr<staffsong::Song> MakeSong()
{
    std::unique_ptr<staffsong::Song> song = staffbench::MakeFourTrackSong(kBars);
    song->settings.m_staveSize = 100;
    return song;
}

void BM_StaffLayout(benchmark::State& state)
{
    App();
    std::unique_ptr<staffsong::Song> song = MakeSong();
    KepBitmap probe(1, 1);
    std::unique_ptr<KepDC> dc = KepCreateBitmapDC(probe);
    for (auto _ : state) {
        song->Layout(*dc, kWidth, kHeight);
        benchmark::DoNotOptimize(song->drawer.GetSystemCount());
    }
    state.counters["systems"] = song->drawer.GetSystemCount();
    state.counters["tracks"] = song->drawer.GetTrackCount();
    // What the layout held, so a figure is never taken from empty staves.
    int items = 0;
    for (int t = 0; t < song->drawer.GetTrackCount(); ++t)
        for (int staff = 0; staff < 2; ++staff) items += song->drawer.GetTrack(t)->GetItemCount(staff);
    state.counters["items"] = items;
}

void BM_StaffPaintScreen(benchmark::State& state)
{
    App();
    std::unique_ptr<staffsong::Song> song = MakeSong();
    KepBitmap picture(kWidth, kHeight, 0xFFFFFF);
    std::unique_ptr<KepDC> dc = KepCreateBitmapDC(picture);
    song->Layout(*dc, kWidth, kHeight);
    int drawn = 0;
    for (auto _ : state) {
        dc->FillSolidRect({0, 0, kWidth, kHeight}, 0xFFFFFF);
        CRynStaffDC staff;
        staff.BeginMagnify(dc.get(), nullptr, 0, 0, 1);
        // Reset on each pass, so the counter gives the systems of one screen, not a sum over the
        // iterations.
        drawn = 0;
        for (int system = 0; system < song->drawer.GetSystemCount(); ++system) {
            const KepRect rect = song->drawer.GetSystemRect(system);
            // Relies on systems being ordered from the top down: one starting at 799 is still
            // drawn, the first at 800 or lower ends the pass.
            if (rect.top >= kHeight) break;
            song->drawer.DrawRange(staff, song->drawer.GetSystemBar(system, true), song->drawer.GetSystemBar(system, false),
                                   system == 0, 0xFFFFFF, KepColor(-1), 0, -1, song->settings, 0, 0);
            ++drawn;
        }
        staff.EndMagnify();
    }
    state.counters["systems"] = drawn;
}

} // namespace

BENCHMARK(BM_StaffLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaffPaintScreen)->Unit(benchmark::kMillisecond);
