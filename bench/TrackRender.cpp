// Rendering speed of a whole song: 999 bars of 4/4 with a chord track (a chord per bar),
// a scale track, two rhythm tracks (a three-tone hit per beat, voiced on the chords), two
// melody tracks (a note per eighth), a drum track (a beat per eighth) and a lyric track
// (a word per beat), every track rendered over the whole span as a play compiles it.
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepSortIndex.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/events/SegmentEventKinds.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynStandardFormulas.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynDrumArray.h"
#include "music/tracks/RynLinkContext.h"
#include "music/tracks/RynLyricArray.h"
#include "music/tracks/RynMelodyArray.h"
#include "music/tracks/RynRenderRequest.h"
#include "music/tracks/RynRhythmArray.h"
#include "music/tracks/RynScaleArray.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Builds one song in memory and times the rendering of its eight tracks. The Song constructor
// fills the segment arrays bar by bar, then derives the chord boundaries and the starting states
// that the render requests point to. Each iteration renders the arrays with a plain request,
// except that the rhythm tracks also get a link to the chords and the lyrics go without a part
// state. The song is built once and shared, so its construction stays outside the timed loop.
constexpr int32_t kRes = 480;
constexpr int32_t kBars = 999;
constexpr int32_t kBar = 4 * kRes;

// The cells hold 38 events a bar: a chord, a scale, 8 hits, 16 notes, 8 drum beats and 4 words, or
// 37,962 over 999 bars. The benchmark's counter reports what the rendered tracks contain, which
// need not be the same number.
struct Song {
    CRynFormulaSettings formulas;
    CKepEventKernel voicing;
    CRynControlArray control;
    CRynChordArray chords;
    CRynScaleArray scales;
    CRynRhythmArray rhythm[2];
    CRynMelodyArray melody[2];
    CRynDrumArray drums;
    CRynLyricArray lyrics;
    CKepEventState section{false};
    CKepEventState part{false};
    CKepSortIndex changes;

    Song() {
        RegisterSegmentEventKinds();
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        formulas.Init(1, 3);
        CRynSegmentEvent b;
        // Copied out of the builder's result, because b ends with the constructor while the
        // voicing is needed at each render.
        voicing = *b.MakeChordRange(4, 128, 12, 50, 0);
        CRynTimeSigArray timeline;
        timeline.Reset(kRes);
        timeline.AppendBars(MakeTimeSigWord(4, 4), kBars);
        control.SetTimeSigs(timeline);
        // The roots repeat every four bars. The root goes into the low bits of the chord pattern
        // and is also passed by itself: bar 1 has root 6 and pattern 0x89000006.
        const uint32_t roots[] = {1, 6, 8, 10};
        for (int32_t bar = 0; bar < kBars; ++bar) {
            const uint32_t root = roots[bar % 4];
            Cell(chords, kBar, [&](CRynSegment& cell) { cell.Insert(0, b.MakeChord(int32_t(0x89000000 | root), int32_t(root), 128, nullptr), false); });
            Cell(scales, kBar, [&](CRynSegment& cell) { cell.Insert(0, b.MakeScale(int32_t(0xAD500001), 1), false); });
            for (auto& r : rhythm)
                Cell(r, kBar, [&](CRynSegment& cell) {
                    for (int beat = 0; beat < 4; ++beat)
                        cell.Insert(beat * kRes, b.MakeChordHit(kRes / 2, 0, 2, 90, 0, 0), false);
                });
            for (auto& m : melody)
                Cell(m, kBar, [&](CRynSegment& cell) {
                    // Notes start at 0, 240, 480 up to 1680 and last 240 ticks, so each ends where
                    // the next begins; the keys climb from 60 to 67.
                    for (int eighth = 0; eighth < 8; ++eighth)
                        cell.Insert(eighth * kRes / 2, b.MakeNote(kRes / 2, 60 + eighth, 100), false);
                });
            Cell(drums, kBar, [&](CRynSegment& cell) {
                for (int eighth = 0; eighth < 8; ++eighth)
                    cell.Insert(eighth * kRes / 2, b.MakeDrumBeat(kRes / 4, eighth % 2 ? 42 : 36, 100), false);
            });
            Cell(lyrics, kBar, [&](CRynSegment& cell) {
                for (int beat = 0; beat < 4; ++beat)
                    cell.Insert(beat * kRes, b.MakeText(kRes, "word"), false);
            });
        }
        // Taken only after the loop has added the last chord cell, since the rhythm renders use
        // these positions as their change positions.
        chords.GetBoundaries(changes);
        CKepEventKernel e;
        e.SetType(RYN_MUSIC_TEMPO);
        e.SetWord(0, 1200);
        e.SetWord(1, 1200);
        section.SetEvent(&e);
        e.SetType(RYN_MUSIC_MASTER_VOLUME);
        e.SetWord(0, 10000);
        e.SetWord(1, 10000);
        section.SetEvent(&e);
        RynSetDefaultControllerState(part);
    }

    // Adds one cell to an array. The array creates the segment itself, so the same code serves
    // every track type here; the length is set before fill inserts events, and the finished cell
    // is added last.
    template <class Fill>
    static void Cell(CRynSegmentArray& array, int32_t length, Fill fill) {
        auto cell = array.CreateSegment();
        cell->SetLength(length, kRes);
        fill(*cell);
        array.Add(*cell);
    }

    // The request holds pointers into this song, so the song must outlive it. The span runs from 0
    // to the control array's total length, which comes from the appended time signatures, and the
    // step is 60 ticks.
    RynRenderRequest Request(bool withPart) const {
        RynRenderRequest request;
        request.resolution = kRes;
        request.step = kRes / 8;
        request.controlArray = &control;
        request.sectionState = &section;
        request.partState = withPart ? &part : nullptr;
        request.start = 0;
        request.end = control.GetTotalLength();
        return request;
    }
};

Song& TheSong() {
    static Song song;
    return song;
}

void RenderWholeSong(benchmark::State& state) {
    Song& song = TheSong();
    size_t events = 0;
    for (auto _ : state) {
        // Cleared on each pass, so the counter holds the events of one rendering.
        events = 0;
        // Declared inside the loop, so freeing the rendered tracks is part of the measured time.
        std::vector<std::unique_ptr<CRynMusicTrack>> tracks;
        RynRenderRequest plain = song.Request(true);
        tracks.push_back(song.chords.Render(plain));
        tracks.push_back(song.scales.Render(plain));
        // Linking to the chords is repeated and timed on each pass. The context is a local that
        // the linked request only points to, so it has to stay alive until the rhythm tracks are
        // rendered.
        CRynLinkContext link;
        link.Link(0x100, &song.voicing, song.chords, nullptr, nullptr, 0, song.chords.GetTotalLength(),
                  &song.formulas);
        RynRenderRequest linked = plain;
        linked.linkContext = &link;
        linked.changePositions = &song.changes;
        for (const auto& r : song.rhythm)
            tracks.push_back(r.Render(linked));
        for (const auto& m : song.melody)
            tracks.push_back(m.Render(plain));
        tracks.push_back(song.drums.Render(plain));
        tracks.push_back(song.lyrics.Render(song.Request(false)));
        for (const auto& track : tracks)
            events += size_t(track->GetCount());
        benchmark::DoNotOptimize(tracks.data());
    }
    state.counters["events"] = double(events);
}
BENCHMARK(RenderWholeSong)->Unit(benchmark::kMillisecond);

}  // namespace
