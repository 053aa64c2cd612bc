// Painting the song grid while it scrolls: a 999-bar section of eight tracks in the grid
// control, one 1280 x 800 frame per step, as the view repaints after each scroll step.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>
#include <vector>

#include "music/grid/controls/RynSectionCtrl.h"
#include "music/settings/RynDisplaySettings.h"
#include "tests/music/grid/drawer/GridDisplay.h"
#include "tests/music/song/SectionFixture.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void PaintWhileScrolling(benchmark::State& state, bool singleLine)
{
    App();
    sectiontest::Fixture song(999, true, true, 4);
    CRynDisplaySettings display;
    gridtest::InitDisplay(display);
    CRynSectionCtrl grid;
    grid.SetDisplaySettings(&display);
    grid.resize(1280, 800);
    const std::vector<uint16_t> colours(size_t(song.section->GetTrackCount()), 228);
    const std::vector<uint16_t> backgrounds(size_t(song.section->GetTrackCount()), 209);
    grid.SetSection(song.section.get(), colours, backgrounds, false, 16, 100, true);
    grid.Refresh(singleLine, true, 0, 0);
    const int32_t step = std::max(1, grid.GetRowHeight() / 2);
    for (auto _ : state) {
        if (!grid.ScrollBy(singleLine ? -step : 0, singleLine ? 0 : -step, false))
            grid.ScrollTo(0, 0);
        QImage frame = grid.RenderImage(1.0);
        benchmark::DoNotOptimize(frame.constBits());
    }
    // What a frame held, so a figure is never taken from an empty grid.
    state.counters["bars"] = grid.GetDrawer().GetBarCount();
    state.counters["tracks"] = grid.GetDrawer().GetTrackCount();
    if (qEnvironmentVariableIsSet("KES_BENCH_FRAME"))
        grid.RenderImage(1.0).save(qEnvironmentVariable("KES_BENCH_FRAME"));
}

void BM_GridPaintWrapped(benchmark::State& state) { PaintWhileScrolling(state, false); }
void BM_GridPaintSingleLine(benchmark::State& state) { PaintWhileScrolling(state, true); }

} // namespace

BENCHMARK(BM_GridPaintWrapped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPaintSingleLine)->Unit(benchmark::kMillisecond);
