// Painting the song grid: the cells of 8 tracks by 64 visible bars, each bar one segment
// with its events, drawn into an image as the song view paints a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/foundation/KepRectArray.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynDrumSegment.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynScaleSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"

namespace {

// Together these give a picture of 2560 by 192 pixels. The track count is tied to MakeBar, which
// has a kind of content for each index from 0 to 7.
constexpr int kTracks = 8;
constexpr int kBars = 64;
constexpr int kBarWidth = 40;
constexpr int kTrackHeight = 24;

// One row of the grid. It owns its segments and holds its setting by value, where a null setting
// means that the row has none; the formulas are borrowed and must outlive it.
struct Track {
    std::vector<std::unique_ptr<CRynSegment>> bars;
    CKepEventKernel setting;
    const CRynFormulaSettings* formulas = nullptr;
};

void Add(CRynSegment& segment, int32_t tick, CKepEventKernel* record) { segment.Insert(tick, record, false); }

// Makes the content of one bar, 1920 ticks long at 480 per quarter. The kind is the track index,
// so each row of the picture exercises a different sort of cell. The bar number varies only the
// chords and the melody pitches.
std::unique_ptr<CRynSegment> MakeBar(int kind, int bar) {
    CRynSegmentEvent e;
    std::unique_ptr<CRynSegment> segment;
    switch (kind) {
    case 0: {
        auto chord = std::make_unique<CRynChordSegment>();
        chord->SetLength(1920, 480);
        chord->SetPattern(bar % 2 == 0 ? 0x89000001 : (0x91000000 | 10));
        segment = std::move(chord);
        break;
    }
    case 1:
        segment = std::make_unique<CRynRhythmSegment>();
        segment->SetLength(1920, 480);
        // Plain hits fall on the beats and strummed chords on the eighths between them.
        for (int i = 0; i < 8; ++i)
            Add(*segment, i * 240, i % 2 == 0 ? e.MakeChordHit(200, 0, 3, 100, 0, 0) : e.MakeStrumChord(200, 30, 0, 3, 90, 0, 0));
        break;
    case 2:
        segment = std::make_unique<CRynScaleSegment>();
        segment->SetLength(1920, 480);
        segment->SetPattern(0xAD500000 | 8);
        break;
    case 3:
    case 4:
        segment = std::make_unique<CRynMelodySegment>();
        segment->SetLength(1920, 480);
        // Steps of seven semitones wrap within two octaves: bar 0 starts 60, 67, 74, 81, 64. The
        // pitches stay between 60 and 83, inside the note range that the track is given.
        for (int i = 0; i < 8; ++i) Add(*segment, i * 240, e.MakeNote(220, 60 + (i * 7 + bar) % 24, 100));
        break;
    case 5:
        segment = std::make_unique<CRynDrumSegment>();
        segment->SetLength(1920, 480);
        // Sixteenths, with 36 on each beat and 42 on the others; both are in the kit set for this
        // track.
        for (int i = 0; i < 16; ++i) Add(*segment, i * 120, e.MakeDrumBeat(60, i % 4 == 0 ? 36 : 42, 100));
        break;
    case 6:
        segment = std::make_unique<CRynLyricSegment>();
        segment->SetLength(1920, 480);
        Add(*segment, 0, e.MakeText(900, "Sing"));
        Add(*segment, 960, e.MakeText(900, "along"));
        break;
    default:
        segment = std::make_unique<CRynMelodySegment>();
        segment->SetLength(1920, 480);
        // This bar has no events of its own; it is in repeat mode, and the draw request carries a
        // separate segment as content.
        segment->SetFillMode(CRynSegment::kFillRepeat);
        break;
    }
    return segment;
}

// Registers the kinds and tables before making any event or formula setting, then builds all rows
// ahead of the timed loop. The formula settings are static, so later runs of this function
// initialise the same objects again.
void BM_DrawCells(benchmark::State& state) {
    RegisterSegmentEventKinds();
    RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                g_rynStandardScales);
    static CRynFormulaSettings chords;
    chords.Init(1, 2);
    static CRynFormulaSettings scales;
    scales.Init(0, 2);
    CRynSegmentEvent factory;
    const uint8_t kit[] = {36, 38, 42, 46, 49, 51};
    std::vector<Track> tracks(kTracks);
    for (int t = 0; t < kTracks; ++t) {
        for (int b = 0; b < kBars; ++b) tracks[size_t(t)].bars.push_back(MakeBar(t, b));
        // Settings go by track index and must match the kinds in MakeBar. Tracks 0, 2 and 6 get
        // none and keep a null record.
        if (t == 1) tracks[size_t(t)].setting = *factory.MakeChordRange(4, 48, 0, 0, 0);
        if (t == 3 || t == 4 || t == 7) tracks[size_t(t)].setting = *factory.MakeNoteRange(48, 84);
        if (t == 5) tracks[size_t(t)].setting = *factory.MakeDrumKit(6, kit);
        if (t == 0) tracks[size_t(t)].formulas = &chords;
        if (t == 2) tracks[size_t(t)].formulas = &scales;
    }
    CRynMelodySegment content;
    content.SetLength(1920, 480);
    content.Insert(0, factory.MakeNote(960, 60, 100), false);

    // One picture serves all passes, each painting over the same places. It is declared before its
    // device context, so it outlives it.
    KepBitmap picture(kBars * kBarWidth, kTracks * kTrackHeight, 0xFFFFFF);
    auto dc = KepCreateBitmapDC(picture);
    for (auto _ : state) {
        for (int t = 0; t < kTracks; ++t)
            for (int b = 0; b < kBars; ++b) {
                // Each bar is a request of its own with a single rectangle, 512 per pass, and
                // building the request is part of the time. Track 1, bar 2 covers 80, 24 to 120,
                // 48, so neighbouring cells share their edges.
                CKepRectArray cells;
                cells.Add({b * kBarWidth, t * kTrackHeight, (b + 1) * kBarWidth, (t + 1) * kTrackHeight});
                RynCellDrawRequest request;
                request.dc = dc.get();
                request.cells = &cells;
                request.font.faceName = "DejaVu Sans";
                request.textColor = 0x602000;
                request.backColor = 0xF0F8FF;
                request.separatorWidth = 1;
                request.separators = true;
                request.shaded = true;
                request.content = &content;
                // A row without a setting passes a null pointer instead of the address of a null
                // record.
                request.partSetting = tracks[size_t(t)].setting.IsNull() ? nullptr : &tracks[size_t(t)].setting;
                request.formulas = tracks[size_t(t)].formulas;
                tracks[size_t(t)].bars[size_t(b)]->DrawCells(request);
            }
        benchmark::DoNotOptimize(picture.Bits());
    }
    state.counters["cells"] = kTracks * kBars;
}
BENCHMARK(BM_DrawCells)->Unit(benchmark::kMillisecond);

}  // namespace
