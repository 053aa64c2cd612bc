// The segment editor's melody grid: a 64-bar cell with 2,000 notes. One frame of the
// editor (ruler, keyboard and grid) per scroll step, and one drag step of a selected note
// (hit test, limits, the move and the grid's repaint).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>
#include <vector>

#include "music/events/RynChordSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/events/SegmentEventKinds.h"
#include "music/segment/controls/RynMelodyDataCtrl.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "music/segment/model/RynEventGridModel.h"
#include "music/tracks/RynLinkContext.h"

namespace {

// Drives the segment editor without a window on screen and renders it into images. Two benchmarks
// use the Editor fixture, one scrolling it and one dragging a selected note back and forth; the
// third builds a longer cell of its own with a chord under every bar and moves the play position
// through it. All of them call App() first, since it creates the Qt application the widgets need
// and registers the event kinds before any event is made.
constexpr int32_t kRes = 144;
constexpr int kBars = 64;
constexpr int kNotes = 2000;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    // The initialiser of a static runs once, so the kinds are registered a single time however
    // many benchmarks call App().
    static const bool registered = [] {
        RegisterSegmentEventKinds();
        return true;
    }();
    (void)registered;
    return app;
}

// The control is given the addresses of the segment, part, setting and time signatures. It is
// declared after them, so it is destroyed before them.
struct Editor {
    CRynTimeSigArray sigs;
    RynPartRecord part;
    CRynMelodySegment segment;
    CKepEventKernel setting;
    SegmentPlacement placement;
    std::unique_ptr<CRynSegmentCtrl> editor;

    Editor()
    {
        sigs.Reset(kRes);
        sigs.AppendBars(0x0404, kBars);
        CRynSegmentEvent maker;
        // Copied into the member because the maker is a local that ends with the constructor,
        // while the setting is used for as long as the editor.
        setting.Copy(*maker.MakeNoteRange(36, 96));
        part.trackId = 0x0400;
        segment.SetLength(sigs.GetLength(), kRes);
        // 64 bars of 4 * 144 ticks are 36,864 ticks, and divided by 2,000 notes the step is 18.
        // The last note starts at 1,999 * 18 = 35,982, still inside the cell. Each note lasts 27
        // ticks and so overlaps the next by 9, and the pitches stay within 48 to 83, inside the
        // range of 36 to 96 set above.
        const int32_t step = sigs.GetLength() / kNotes;
        for (int i = 0; i < kNotes; ++i)
            segment.Insert(i * step, maker.MakeNote(step * 3 / 2, 48 + (i * 7) % 36, 60 + i % 60), false);
        placement.resolution = kRes;
        placement.segmentKind = 4;
        placement.firstBar = 0;
        placement.lastBar = kBars - 1;
        placement.timeSigs = &sigs;
        editor = std::make_unique<CRynSegmentCtrl>(new CRynMelodyHeaderCtrl(), new CRynMelodyDataCtrl());
        editor->resize(1280, 500);
        editor->SetSegment(&segment, &part, &setting, placement, 0, nullptr, false, 0x8000);
        SegmentViewSettings view = DefaultSegmentView();
        view.horizontalZoom = 50;
        editor->ApplyViewSettings(view, 0x1060A0, 0xF4F0E0);
    }
};

void BM_MelodyGridPaintWhileScrolling(benchmark::State& state)
{
    App();
    Editor e;
    CRynSegmentDataCtrl* grid = e.editor->GetGrid();
    const int32_t step = grid->width() / 20;
    for (auto _ : state) {
        // A false result is taken to mean that the view can go no further right, and the scroll
        // starts again from the left, so that the frames keep showing different parts of the cell.
        if (!e.editor->ScrollTo(grid->GetScrollX() + step, grid->GetScrollY()))
            e.editor->ScrollTo(0, grid->GetScrollY());
        QImage frame = e.editor->RenderImage(1.0);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["events"] = e.segment.GetCount();
    if (qEnvironmentVariableIsSet("KES_BENCH_FRAME"))
        e.editor->RenderImage(1.0).save(qEnvironmentVariable("KES_BENCH_FRAME"));
}

void BM_MelodyGridDragStep(benchmark::State& state)
{
    App();
    Editor e;
    CRynSegmentDataCtrl* grid = e.editor->GetGrid();
    CRynEventGridModel& model = grid->Model();
    const CRynSegmentLayout& layout = e.editor->GetLayout();
    model.SetSelected(10, true);
    const KepRect client{0, 0, grid->width(), grid->height()};
    int32_t direction = 1;
    for (auto _ : state) {
        // The index is read again in every step because a move can carry the note past a
        // neighbour. Note 10 starts at tick 180 and note 11 at 198, so a full move of 24 ticks
        // puts note 10 at 204, behind note 11.
        const int32_t index = model.GetSelection().front();
        const int32_t tick = e.segment.GetTime(index);
        // Two pixels to the right of the note's start, so that the point lies just inside its left
        // edge.
        const int32_t x = layout.TickToViewX(tick, grid->GetScrollX()) + 2;
        RynGridHit hit;
        model.HitTestSelection(hit, x, 0, client, grid->GetScrollX(), grid->GetScrollY(), grid->GetHandleUnit());
        const KepRect limits = model.GetMoveLimits();
        // The target is 24 ticks later or earlier by turns, as direction changes sign after each
        // move. The note thus swings around one place and does not drift towards an end of the
        // cell, however many iterations run.
        const int32_t delta = model.ComputeDragTickDelta(0, tick + direction * 24, tick, limits);
        model.MoveSelection(delta, 0, false);
        direction = -direction;
        // A drag step repaints the grid window; ruler and keyboard stay as they are.
        benchmark::DoNotOptimize(grid->PaintedFace().constBits());
    }
}

// A 999-bar melody cell, eight notes a bar, over a harmony that changes every bar: one frame
// of the editor following playback (the play position moved by a display step, the sounding
// rows lit, the view following, and the whole editor drawn as the recording display does).
void BM_FollowPlayback999Bars(benchmark::State& state)
{
    App();
    constexpr int kLongBars = 999;
    CRynTimeSigArray sigs;
    sigs.Reset(kRes);
    sigs.AppendBars(0x0404, kLongBars);
    CRynSegmentEvent maker;
    CKepEventKernel setting;
    setting.Copy(*maker.MakeNoteRange(36, 96));
    RynPartRecord part;
    part.trackId = 0x0400;
    CRynMelodySegment segment;
    segment.SetLength(sigs.GetLength(), kRes);
    // 7,992 notes start 72 ticks apart and last 108, so each one still sounds for 36 ticks into
    // the next.
    for (int i = 0; i < kLongBars * 8; ++i)
        segment.Insert(i * kRes / 2, maker.MakeNote(kRes * 3 / 4, 48 + (i * 5) % 36, 60 + i % 60), false);
    // The harmony is given plain pointers to these chords. Holding them by unique_ptr keeps their
    // addresses fixed while the vector grows, and declaring the vector before the harmony makes
    // the chords outlive it.
    std::vector<std::unique_ptr<CRynChordSegment>> chords;
    CRynLinkContext harmony;
    static constexpr uint32_t kProgression[4] = {0x89000001, 0x89000006, 0x89000008, 0x89000001};
    // The length of the first bar, 576 ticks, serves for every bar because all of them have the
    // same time signature.
    const int32_t bar = sigs.GetBarsLength(0, 0);
    for (int b = 0; b < kLongBars; ++b) {
        chords.push_back(std::make_unique<CRynChordSegment>());
        chords.back()->SetLength(bar, kRes);
        chords.back()->SetPattern(kProgression[b % 4]);
        // The first chord sets up the link over the whole length of the song, and the later ones
        // are added to it at their bar's start. Bar 5, for example, goes in at tick 5 * 576 =
        // 2,880 with entry 1 of the progression.
        if (b == 0)
            harmony.LinkSegment(0x0100, 0, sigs.GetLength(), chords.back().get(), nullptr);
        else
            harmony.AddItem(b * bar, b, chords.back().get(), nullptr);
    }
    harmony.SetLinkFlags(0x08);
    SegmentPlacement placement;
    placement.resolution = kRes;
    placement.segmentKind = 4;
    placement.firstBar = 0;
    placement.lastBar = kLongBars - 1;
    placement.timeSigs = &sigs;
    CRynSegmentCtrl editor(new CRynMelodyHeaderCtrl(), new CRynMelodyDataCtrl());
    editor.resize(1280, 500);
    editor.SetSegment(&segment, &part, &setting, placement, 0, &harmony, false, 0x8000);
    editor.ApplyViewSettings(DefaultSegmentView(), 0x1060A0, 0xF4F0E0);
    editor.SetRecordMode(true);
    int32_t tick = 0;
    for (auto _ : state) {
        // Wraps to the start of the song at its end, so the position stays valid for any number of
        // iterations.
        tick = (tick + 12) % sigs.GetLength();
        // Splits the song position into a bar index and a tick within that bar: tick 1,164 is bar
        // 2, tick 12.
        editor.ShowPlayPosition(tick / bar, tick % bar);
        QImage frame = editor.RenderImage(1.0);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["events"] = segment.GetCount();
    if (qEnvironmentVariableIsSet("KES_BENCH_FRAME"))
        editor.RenderImage(1.0).save(qEnvironmentVariable("KES_BENCH_FRAME"));
}

} // namespace

BENCHMARK(BM_FollowPlayback999Bars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MelodyGridPaintWhileScrolling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MelodyGridDragStep)->Unit(benchmark::kMillisecond);
