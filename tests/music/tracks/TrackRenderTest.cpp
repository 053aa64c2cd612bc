/*
 * Renders small hand-made arrays into music tracks and compares the events with lists worked out
 * by hand. A test adds cells to an array, fills a RenderSetup with the span, the states and any
 * chord links, calls Render, and reduces the track to Ev values through EventsOf. The first tests
 * cover chord voicing, ornaments, pedal and curves; later ones cover repeats, lyrics, the control
 * track and the metronome. The last ones check that damaged or extreme cells give a bounded number
 * of notes and that overlapping rolls stay in order.
 */
#include <gtest/gtest.h>

#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepSortIndex.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynSymbolContext.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynDrumArray.h"
#include "music/tracks/RynLinkContext.h"
#include "music/tracks/RynLyricArray.h"
#include "music/tracks/RynMelodyArray.h"
#include "music/tracks/RynRenderRequest.h"
#include "music/tracks/RynRhythmArray.h"
#include "music/tracks/RynRenderSupport.h"
#include "framework/foundation/KepTextUtility.h"
#include "framework/drawing/KepColors.h"
#include "platform/gdi/KepRecordingDC.h"
#include "TrackFixtures.h"

#include <sstream>

using namespace tracktest;

namespace {

using TrackRender = FaultFreeTest;

// One rendered event: tick, kind and its values as the table of a test writes them.
struct Ev {
    int32_t tick;
    uint32_t kind;
    std::vector<int32_t> values;
    // Compares tick, kind and the values in order, which lets whole vectors of events be checked
    // with one EXPECT_EQ.
    bool operator==(const Ev&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Ev& e) {
    // The kind is printed in hex; the stream goes back to decimal before the values, so lengths
    // and pitches read as they do in the tests.
    os << "{" << e.tick << ", 0x" << std::hex << e.kind << std::dec;
    for (int32_t v : e.values)
        os << ", " << v;
    return os << "}";
}

// Every event of the track, or only those of the kinds given.
std::vector<Ev> EventsOf(const CRynMusicTrack& track, std::vector<uint32_t> kinds = {}) {
    std::vector<Ev> events;
    for (int i = 0; i < track.GetCount(); ++i) {
        const CKepEventKernel& e = *track.GetEvent(i);
        // An empty list of kinds lets everything through. With kinds given, the track's own order
        // is kept, not the order of the list.
        if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), e.GetType()) == kinds.end())
            continue;
        Ev ev{track.GetTime(i), e.GetType(), {}};
        const int count = KepEventValueCount(e.GetType());
        // The first KepEventIntCount values are read with GetInt and the rest with GetLong. A kind
        // without values, such as RYN_MUSIC_END_COUNT, leaves the list empty.
        for (int k = 0; k < count; ++k)
            ev.values.push_back(k < KepEventIntCount(e.GetType()) ? e.GetInt(k) : e.GetLong(k));
        events.push_back(ev);
    }
    return events;
}

// The arguments are in reading order but the values are stored as length, pitch, velocity. Tests
// that index into values rely on this: 0 is the length, 1 the pitch and 2 the velocity.
Ev N(int32_t tick, int32_t pitch, int32_t velocity, int32_t length) {
    return {tick, RYN_MUSIC_NOTE, {length, pitch, velocity}};
}

// Section and part states and a request over [start, end).
struct RenderSetup {
    CKepEventState section{false};
    CKepEventState part{false};
    // Holds pointers to the two states above, so a setup must stay in place: a copy would still
    // point at the states of the original.
    RynRenderRequest request;

    RenderSetup(int32_t start, int32_t end) {
        CKepEventKernel e;
        e.SetType(RYN_MUSIC_TEMPO);
        // Tempo and master volume carry two words each, both set to the same value here. The
        // control track tests show a change moving the first word while the second keeps its
        // value, as in {1800, 1200}.
        e.SetWord(0, 1200);
        e.SetWord(1, 1200);
        section.SetEvent(&e);
        e.SetType(RYN_MUSIC_MASTER_VOLUME);
        e.SetWord(0, 10000);
        e.SetWord(1, 10000);
        section.SetEvent(&e);
        request.resolution = kRes;
        request.step = 120;
        request.sectionState = &section;
        request.partState = &part;
        request.start = start;
        request.end = end;
    }
    void SetPartWord(uint32_t kind, uint16_t value) {
        CKepEventKernel e;
        e.SetType(kind);
        e.SetWord(0, value);
        part.SetEvent(&e);
    }
};

// A two-bar chord track: C (60 64 67) in bar 1, G (55 59 62 67) in bar 2.
struct TwoChords {
    CRynChordArray chords;
    CRynLinkContext link;
    TwoChords() {
        AddCell(chords, kBar, 0, {{0, Chord(0x91000001)}});
        AddCell(chords, kBar, 0, {{0, Chord(0x91000008)}});
        CRynPitchArray c;
        c.SetBytes({60, 64, 67});
        CRynPitchArray g;
        g.SetBytes({55, 59, 62, 67});
        // LinkSegment covers both bars with the first chord; AddItem then puts the change to the
        // second chord at tick 1920. Tests that voice hits across a change depend on that tick.
        link.LinkSegment(0x100, 0, 2 * kBar, chords.GetAt(0), &c);
        link.AddItem(kBar, 1, chords.GetAt(1), &g);
    }
};

TEST_F(TrackRender, RhythmHitsVoicedOnTheLinkedChords) {
    TwoChords harmony;
    CRynRhythmArray rhythm;
    // The second hit starts at 1440 and lasts 960, so it runs 480 ticks past the change at 1920.
    // It is the one hit whose result differs between the modes: tone 1 is 64 in the first chord
    // and 59 in the second.
    AddCell(rhythm, kBar, 0, {{0, Hit(480, 0, 2, 100)}, {1440, Hit(960, 1, 1, 90)}});
    AddCell(rhythm, kBar, 0, {{480, Hit(240, 2, 4, 80)}});
    struct Case {
        uint16_t mode;
        std::vector<Ev> notes;
    };
    const std::vector<Case> cases = {
        // Continue: the held tone keeps its pitch across the change.
        {0, {N(0, 60, 100, 480), N(0, 64, 100, 480), N(0, 67, 100, 480), N(1440, 64, 90, 960), N(2400, 62, 80, 240), N(2400, 67, 80, 240)}},
        // Truncate: it ends at the change.
        {1, {N(0, 60, 100, 480), N(0, 64, 100, 480), N(0, 67, 100, 480), N(1440, 64, 90, 480), N(2400, 62, 80, 240), N(2400, 67, 80, 240)}},
        // Retrigger: the same tone of the next chord sounds on.
        {2,
         {N(0, 60, 100, 480), N(0, 64, 100, 480), N(0, 67, 100, 480), N(1440, 64, 90, 480), N(1920, 59, 90, 480),
          N(2400, 62, 80, 240), N(2400, 67, 80, 240)}},
    };
    for (const Case& c : cases) {
        RenderSetup setup(0, 2 * kBar);
        setup.SetPartWord(RYN_MUSIC_CHANGE_MODE, c.mode);
        setup.request.linkContext = &harmony.link;
        auto track = rhythm.Render(setup.request);
        // The last hit asks for tones 2 to 4: G's voicing has only 2 and 3 (62 and 67).
        std::vector<Ev> notes = EventsOf(*track, {RYN_MUSIC_NOTE});
        // Sorted by tick and then pitch, so the comparison does not depend on the order in which
        // the tones of one hit are written.
        std::sort(notes.begin(), notes.end(), [](const Ev& a, const Ev& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.values[1] < b.values[1];
        });
        EXPECT_EQ(notes, c.notes) << "change mode " << c.mode;
    }
}

TEST_F(TrackRender, StrumSpreadsTonesAndLongStrumsKeepTheirLength) {
    CRynChordArray chords;
    AddCell(chords, kBar, 0, {{0, Chord(0x91000001)}});
    CRynPitchArray voicing;
    voicing.SetBytes({48, 52, 55, 60});
    CRynLinkContext link;
    link.LinkSegment(0x100, 0, kBar, chords.GetAt(0), &voicing);
    for (const auto& [duration, lengths] :
         std::vector<std::pair<int32_t, std::vector<int32_t>>>{{240, {270, 250, 230, 210}}, {40, {40, 40, 40, 40}}}) {
        CRynRhythmArray rhythm;
        CRynSegmentEvent builder;
        AddCell(rhythm, kBar, 0, {{480, *builder.MakeStrumChord(duration, 20, 0, 3, 100, 0, 0)}});
        RenderSetup setup(0, kBar);
        setup.request.linkContext = &link;
        auto track = rhythm.Render(setup.request);
        const std::vector<Ev> notes = EventsOf(*track, {RYN_MUSIC_NOTE});
        ASSERT_EQ(notes.size(), 4u);
        // Four tones 20 ticks apart are centred on the hit: 20 x j - 30. With a duration of 240
        // they all end together at 720, for example 450 + 270 and 510 + 210. With 40 the spread of
        // 60 is longer than the hit, so each tone keeps 40 ticks instead of ending at 520.
        const int32_t offsets[] = {-30, -10, 10, 30};
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(notes[size_t(j)].tick, 480 + offsets[j]);
            EXPECT_EQ(notes[size_t(j)].values[0], lengths[size_t(j)]) << duration;
        }
    }
}

TEST_F(TrackRender, HumanFeelIsTheSameOnEveryRender) {
    TwoChords harmony;
    CRynRhythmArray rhythm;
    CRynSegmentEvent builder;
    AddCell(rhythm, 2 * kBar, 0, {{0, *builder.MakeHumanChord(480, 60, 0, 2, 100, 5, 100)}});
    RenderSetup setup(0, 2 * kBar);
    setup.request.linkContext = &harmony.link;
    const std::vector<Ev> first = EventsOf(*rhythm.Render(setup.request));
    // The request is unchanged and the array is the same, so variation that depended on an earlier
    // render would show up as a difference here.
    const std::vector<Ev> second = EventsOf(*rhythm.Render(setup.request));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first, second);
    // Without ornaments the human timing is gone and the tones sit exactly on the hit.
    setup.request.noOrnament = 1;
    for (const Ev& note : EventsOf(*rhythm.Render(setup.request)))
        EXPECT_EQ(note.tick, 0);
}

TEST_F(TrackRender, AutoSustainLiftsBeforeEachChange) {
    TwoChords harmony;
    CRynRhythmArray rhythm;
    // The hit is only 100 ticks long, which shows that the pedal follows the chord changes and not
    // the notes.
    AddCell(rhythm, 2 * kBar, 0, {{0, Hit(100, 0, 0)}});
    CKepSortIndex changes;
    harmony.chords.GetBoundaries(changes);
    RenderSetup setup(0, 2 * kBar);
    setup.SetPartWord(RYN_MUSIC_SUSTAIN_MODE, 1);
    setup.request.linkContext = &harmony.link;
    setup.request.changePositions = &changes;
    auto track = rhythm.Render(setup.request);
    // The pedal goes up one tick before the change at 1920 and down again on it; the last lift is
    // on the last tick of the span, 3840 - 1.
    EXPECT_EQ(EventsOf(*track, {RYN_MUSIC_SUSTAIN}),
              (std::vector<Ev>{{0, RYN_MUSIC_SUSTAIN, {1}}, {1919, RYN_MUSIC_SUSTAIN, {0}},
                               {1920, RYN_MUSIC_SUSTAIN, {1}}, {3839, RYN_MUSIC_SUSTAIN, {0}}}));
}

// The ornamented hits: a slide from the previous chord's tone (its own at the first chord),
// a vibrato's wheel steps, and the pedal a Sustain Chord asks for unless Auto Sustain is On.
TEST_F(TrackRender, ChordHitOrnaments) {
    TwoChords harmony;
    CRynSegmentEvent builder;
    // Each call builds a fresh rhythm array and setup and shares only the chords, so one case
    // cannot leave state behind for the next. No change positions are passed to the request here.
    const auto render = [&](const std::vector<std::pair<int32_t, CKepEventKernel>>& hits, uint16_t autoSustain,
                            int32_t step, std::vector<uint32_t> kinds) {
        CRynRhythmArray rhythm;
        AddCell(rhythm, 2 * kBar, 0, hits);
        RenderSetup setup(0, 2 * kBar);
        setup.SetPartWord(RYN_MUSIC_SUSTAIN_MODE, autoSustain);
        setup.request.linkContext = &harmony.link;
        setup.request.step = step;
        return EventsOf(*rhythm.Render(setup.request), kinds);
    };
    const std::vector<uint32_t> slideKinds = {RYN_MUSIC_NOTE, RYN_MUSIC_PORTAMENTO, RYN_MUSIC_PORTA_TIME};
    const CKepEventKernel slide = *builder.MakeSlideChord(480, 1, 1, 100, 0, 0, 0, 30);
    // A slide is written as five events on one tick, and their order matters: a note of velocity 1
    // at the pitch to slide from, portamento on, its time, the note that is heard, and portamento
    // off. At the first chord both notes are 64; at the second the slide goes from 64 to 59.
    EXPECT_EQ(render({{0, slide}}, 0, 120, slideKinds),
              (std::vector<Ev>{N(0, 64, 1, 480), {0, RYN_MUSIC_PORTAMENTO, {127}}, {0, RYN_MUSIC_PORTA_TIME, {30}},
                               N(0, 64, 100, 480), {0, RYN_MUSIC_PORTAMENTO, {0}}}));
    EXPECT_EQ(render({{kBar, slide}}, 0, 120, slideKinds),
              (std::vector<Ev>{N(kBar, 64, 1, 480), {kBar, RYN_MUSIC_PORTAMENTO, {127}},
                               {kBar, RYN_MUSIC_PORTA_TIME, {30}}, N(kBar, 59, 100, 480),
                               {kBar, RYN_MUSIC_PORTAMENTO, {0}}}));

    // Without a curve step a vibrato takes two steps: the middle, then back to 0 past the end.
    const std::vector<Ev> wheel =
        render({{0, *builder.MakeVibratoChord(480, 0, 0, 100, 0, 0, 0, 100)}}, 0, 0, {RYN_MUSIC_MOD_WHEEL});
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(wheel[0].tick, 240);
    EXPECT_EQ(wheel[1], (Ev{481, RYN_MUSIC_MOD_WHEEL, {0}}));

    // Sustain 4 presses at the hit (off a tick before, on at it) and releases at its last tick.
    const CKepEventKernel pedalled = *builder.MakeSustainChord(480, 0, 0, 100, 0, 0, 4);
    const std::vector<Ev> pedal = {{959, RYN_MUSIC_SUSTAIN, {0}}, {960, RYN_MUSIC_SUSTAIN, {1}},
                                   {1439, RYN_MUSIC_SUSTAIN, {0}}};
    for (const uint16_t autoSustain : {0, 1, 2}) {
        SCOPED_TRACE(autoSustain);
        // Modes 0 and 2 leave the hit's own pedal in place; mode 1 drops it, and no other pedal
        // event takes its place here.
        EXPECT_EQ(render({{960, pedalled}}, autoSustain, 120, {RYN_MUSIC_SUSTAIN}),
                  autoSustain == 1 ? std::vector<Ev>{} : pedal);
    }
}

TEST_F(TrackRender, MutedPartAndStateInForceAtTheSpanStart) {
    CRynMelodyArray melody;
    CRynSegmentEvent builder;
    // With a span that starts at 960, the note of 240 ticks is over, while the vibrato note of
    // 1200 ticks still has 240 to go.
    AddCell(melody, kBar, 0,
            {{0, Note(240, 59)}, {0, *builder.MakeVibratoNote(1200, 60, 100, 1, 100)}, {960, Note(480, 62)}});
    RenderSetup setup(960, kBar);
    setup.request.trackValue = 1;
    auto track = melody.Render(setup.request);
    const CKepEventState* state = track->GetInitialState();
    ASSERT_NE(state, nullptr);
    // Volume 0 in the initial state mutes the part; the notes are still written, as the next check
    // shows.
    EXPECT_EQ(state->GetWord(RYN_MUSIC_CHAN_VOLUME, 0), 0);
    // The note that ended before the span is left out; the one still sounding plays whole,
    // and its vibrato step at the span start is the state in force there.
    EXPECT_EQ(EventsOf(*track, {RYN_MUSIC_NOTE}), (std::vector<Ev>{N(0, 60, 100, 1200), N(960, 62, 100, 480)}));
    const std::vector<Ev> wheel = EventsOf(*track, {RYN_MUSIC_MOD_WHEEL});
    // 1200 ticks in steps of 120 give ten wheel values, and one more closes the curve. Index 8 is
    // therefore the step at 8 x 120 = 960, exactly the span start.
    ASSERT_EQ(wheel.size(), 11u);
    EXPECT_EQ(wheel[8].tick, 960);
    ASSERT_NE(state->Find(RYN_MUSIC_MOD_WHEEL), nullptr);
    EXPECT_EQ(state->GetWord(RYN_MUSIC_MOD_WHEEL, 0), wheel[8].values[0]);
}

TEST_F(TrackRender, MelodyOrnaments) {
    CRynSegmentEvent b;
    struct Case {
        const char* name;
        CKepEventKernel note;
        std::vector<Ev> events;
    };
    // These compare the full event list, so an extra or misplaced controller fails too. The roll
    // of 500 ticks holds four strokes of 120 and the 20 ticks left over get none. The slide of -4
    // starts from 64 - 4 = 60. The pedal's lift lands on tick -1, before the span, and is still
    // written.
    const std::vector<Case> cases = {
        {"roll", *b.MakeNoteRoll(500, 120, 64, 100, 0, 0),
         {N(0, 64, 100, 120), N(120, 64, 100, 120), N(240, 64, 100, 120), N(360, 64, 100, 120)}},
        {"first slide without interval", *b.MakeSlideNote(240, 64, 100, 0, 10), {N(0, 64, 100, 240)}},
        {"slide up a third", *b.MakeSlideNote(240, 64, 100, -4, 10),
         {N(0, 60, 1, 240), {0, RYN_MUSIC_PORTAMENTO, {127}}, {0, RYN_MUSIC_PORTA_TIME, {10}}, N(0, 64, 100, 240),
          {0, RYN_MUSIC_PORTAMENTO, {0}}}},
        {"sustain press and release", *b.MakeSustainNote(240, 64, 100, 4),
         {{-1, RYN_MUSIC_SUSTAIN, {0}}, {0, RYN_MUSIC_SUSTAIN, {1}}, N(0, 64, 100, 240),
          {239, RYN_MUSIC_SUSTAIN, {0}}}},
    };
    for (const Case& c : cases) {
        CRynMelodyArray melody;
        AddCell(melody, kBar, 0, {{0, c.note}});
        RenderSetup setup(0, kBar);
        auto track = melody.Render(setup.request);
        std::vector<Ev> events = EventsOf(*track);
        EXPECT_EQ(events, c.events) << c.name;
    }
}

TEST_F(TrackRender, DynamicNoteEndsAFifteenthOfASecondLater) {
    CRynSegmentEvent b;
    CRynMelodyArray melody;
    AddCell(melody, kBar, 0, {{0, *b.MakeDynamicNote(480, 60, 100, 2, 100)}});
    RenderSetup setup(0, kBar);
    auto track = melody.Render(setup.request);
    const std::vector<Ev> expression = EventsOf(*track, {RYN_MUSIC_EXPRESSION});
    ASSERT_EQ(expression.size(), 5u);
    // The length of 480 gives four curve steps, and a fifth event brings expression back to
    // 0x3FFF, the largest 14-bit value. The setup's tempo of 1200 works as 120 beats a minute,
    // which is 960 ticks a second, so a fifteenth of a second is 64 ticks.
    EXPECT_EQ(expression.back(), (Ev{480 + 64, RYN_MUSIC_EXPRESSION, {0x3FFF}}));
}

TEST_F(TrackRender, DrumRollAndPlainRoll) {
    CRynSegmentEvent b;
    CRynDrumArray drums;
    AddCell(drums, kBar, 0, {{0, *b.MakeDrumRoll(480, 120, 38, 100, 0, 0)}, {960, *b.MakeDrumBeat(60, 42, 90)}});
    RenderSetup setup(0, kBar);
    auto track = drums.Render(setup.request);
    EXPECT_EQ(EventsOf(*track), (std::vector<Ev>{N(0, 38, 100, 120), N(120, 38, 100, 120), N(240, 38, 100, 120),
                                                 N(360, 38, 100, 120), N(960, 42, 90, 60)}));
    setup.request.noOrnament = 1;
    track = drums.Render(setup.request);
    // With ornaments off the roll becomes one stroke that lasts the whole 480 ticks; the plain
    // beat is the same either way.
    EXPECT_EQ(EventsOf(*track), (std::vector<Ev>{N(0, 38, 100, 480), N(960, 42, 90, 60)}));
}

// Drum machines often write a hit as a note-on and a note-off at the same tick.
TEST_F(TrackRender, ImportedDrumHitsWithoutLengthStillPlay) {
    CRynMusicTrack imported;
    CKepEventKernel note;
    note.SetType(RYN_MUSIC_NOTE);
    // The length is zero, as when the note-off shares the tick of the note-on. The import must
    // keep the hit, and the render gives it a length of one tick.
    note.SetInt(0, 0);
    note.SetByte(1, 38);
    note.SetByte(2, 100);
    imported.Insert(480, &note, false);
    CRynDrumArray drums;
    CKepEventKernel kit;
    ASSERT_EQ(drums.Reset(&kit, &imported, kRes, kBar, false, nullptr), 0);
    RenderSetup setup(0, kBar);
    EXPECT_EQ(EventsOf(*drums.Render(setup.request), {RYN_MUSIC_NOTE}), (std::vector<Ev>{N(480, 38, 100, 1)}));
}

// A span that ends inside a roll plays the strokes it holds as the whole roll plays them:
// a crescendo keeps its shape, it does not restart over fewer strokes.
TEST_F(TrackRender, RollCutByTheSpanEndKeepsItsVelocities) {
    CRynSegmentEvent b;
    const CKepEventKernel drumRoll = *b.MakeDrumRoll(960, 120, 38, 100, 1, 60);
    const CKepEventKernel noteRoll = *b.MakeNoteRoll(960, 120, 64, 100, 1, 60);
    CRynDrumArray drums;
    AddCell(drums, kBar, 0, {{0, drumRoll}});
    CRynMelodyArray melody;
    AddCell(melody, kBar, 0, {{0, noteRoll}});
    for (const CRynSegmentArray* array : {static_cast<const CRynSegmentArray*>(&drums),
                                          static_cast<const CRynSegmentArray*>(&melody)}) {
        RenderSetup whole(0, kBar);
        const std::vector<Ev> all = EventsOf(*array->Render(whole.request), {RYN_MUSIC_NOTE});
        ASSERT_EQ(all.size(), 8u);
        // Without a difference between the first and last stroke, a roll that restarted its
        // crescendo would pass unnoticed.
        ASSERT_NE(all.front().values, all.back().values);  // the roll has a shape
        RenderSetup cut(0, 300);
        const std::vector<Ev> heard = EventsOf(*array->Render(cut.request), {RYN_MUSIC_NOTE});
        // Strokes start at 0, 120 and 240 before the cut at 300, so the first three of the eight
        // must match in velocity and length.
        EXPECT_EQ(heard, std::vector<Ev>(all.begin(), all.begin() + 3)) << array->GetClassName();
    }
}

// The body colour of each slice of an event's symbol, drawn as the segment editor draws it.
std::vector<KepColor> SliceColours(const CKepEventKernel& record, int32_t tick, int32_t defaultRate) {
    KepRecordingDC dc;
    RynSymbolContext context;
    context.dc = &dc;
    context.tick = tick;
    context.area.SetFromRect({0, 0, 160, 20});
    // Shade uses the same hue and saturation word; if the two differed, drawn and expected colours
    // could not match.
    context.hueSaturation = uint16_t(MakeHls(160, 200, 0));
    context.bevel = 2;
    context.defaultRollRate = defaultRate;
    // AttachKernel gets a pointer to a copy because the record is const; the copy outlives the
    // drawing call.
    CKepEventKernel copy(record);
    CRynSegmentEvent event;
    event.AttachKernel(&copy);
    event.DrawSymbol(context);
    const std::vector<KepDrawCall> polygons = dc.CallsOf("Polygon");
    // Each slice draws its body and its top and bottom bevels; the sides and the outline follow.
    std::vector<KepColor> colours;
    // Takes the first polygon of each group of three. The bound leaves out the closing polygons:
    // with eight slices and three of them there are 27 calls, so index 21 is read and 24 is not,
    // since 24 + 3 is not below 27.
    for (size_t i = 0; i + 3 < polygons.size(); i += 3)
        colours.push_back(polygons[i].brush.color);
    return colours;
}

KepColor Shade(int32_t velocity) {
    KepColor main = 0, light = 0, dark = 0;
    // Only the main colour is used; the light and dark ones are filled in because the call returns
    // all three.
    CRynSegmentEvent::GetSymbolColors(main, light, dark, uint16_t(MakeHls(160, 200, 0)), velocity, false, 16);
    return main;
}

// Rolls and Dynamic Notes are shaded step by step in the loudness each step plays at, the
// Human shape included, wherever the event lies.
TEST_F(TrackRender, RollAndDynamicNoteShadingShowsWhatPlays) {
    CRynSegmentEvent b;
    constexpr int32_t kHuman = 5;
    // Off the step grid on purpose. The same tick goes to the cell and to the drawing context,
    // because the human shape has to agree between the two.
    constexpr int32_t kTick = 37;
    const CKepEventKernel noteRoll = *b.MakeNoteRoll(960, 120, 64, 100, kHuman, 100);
    const CKepEventKernel drumRoll = *b.MakeDrumRoll(960, 120, 38, 100, kHuman, 100);
    CRynMelodyArray melody;
    AddCell(melody, kBar, 0, {{kTick, noteRoll}});
    CRynDrumArray drums;
    AddCell(drums, kBar, 0, {{kTick, drumRoll}});
    for (const auto& [array, record] : {std::pair<const CRynSegmentArray*, const CKepEventKernel*>{&melody, &noteRoll},
                                        {&drums, &drumRoll}}) {
        RenderSetup setup(0, kBar);
        std::vector<KepColor> played;
        for (const Ev& note : EventsOf(*array->Render(setup.request), {RYN_MUSIC_NOTE}))
            played.push_back(Shade(note.values[2]));
        ASSERT_EQ(played.size(), 8u);
        // A flat roll would give eight equal colours and match a drawing that ignores the shape.
        ASSERT_NE(std::count(played.begin(), played.end(), played.front()), 8) << "the roll must have a shape";
        EXPECT_EQ(SliceColours(*record, kTick, 120), played) << array->GetClassName();
    }

    // A Dynamic Note plays its velocity under an expression curve: each step sounds at the
    // velocity scaled by the expression in force.
    const CKepEventKernel swell = *b.MakeDynamicNote(960, 60, 100, kHuman, 127);
    CRynMelodyArray dynamic;
    AddCell(dynamic, kBar, 0, {{kTick, swell}});
    RenderSetup setup(0, kBar);
    std::vector<KepColor> played;
    for (const Ev& expression : EventsOf(*dynamic.Render(setup.request), {RYN_MUSIC_EXPRESSION}))
        played.push_back(Shade(MulDiv(100, expression.values[0], 0x3FFF)));
    ASSERT_EQ(played.size(), 9u);
    played.pop_back();  // the expression restored after the note
    // 960 ticks in steps of 120 give eight shades, one for each slice; the render's curve step is
    // passed as the rate so that both sides cut the note at the same places.
    EXPECT_EQ(SliceColours(swell, kTick, setup.request.step), played);
}

TEST_F(TrackRender, RepeatCellsReplayTheirSource) {
    CRynDrumArray drums;
    AddCell(drums, 960, 0, {{0, *CRynSegmentEvent().MakeDrumBeat(60, 36, 100)}});
    // Fill mode 1 makes this a repeat cell without events of its own. Its 1920 ticks hold the
    // 960-tick source twice, which puts beats at 960 and 1920.
    AddCell(drums, kBar, 1);
    RenderSetup setup(0, 2880);
    auto track = drums.Render(setup.request);
    EXPECT_EQ(EventsOf(*track), (std::vector<Ev>{N(0, 36, 100, 60), N(960, 36, 100, 60), N(1920, 36, 100, 60)}));
}

TEST_F(TrackRender, LyricLine) {
    CRynLyricArray lyrics;
    AddCell(lyrics, kBar, 0,
            {{0, *CRynSegmentEvent().MakeText(240, "[Hel")}, {240, *CRynSegmentEvent().MakeText(240, "lo_")},
             {480, *CRynSegmentEvent().MakeText(480, "world")}, {960, *CRynSegmentEvent().MakeText(10, "[")}});
    RenderSetup setup(100, kBar);
    setup.request.partState = nullptr;
    auto track = lyrics.Render(setup.request);
    std::vector<std::string> texts;
    std::vector<int32_t> ticks;
    for (int i = 0; i < track->GetCount(); ++i) {
        texts.push_back(track->GetEvent(i)->GetDataString());
        ticks.push_back(track->GetTime(i));
    }
    // The text that began before the span is not sung; "[" alone sings nothing.
    EXPECT_EQ(texts, (std::vector<std::string>{"lo-", "world"}));
    EXPECT_EQ(ticks, (std::vector<int32_t>{240, 480}));
}

// A control track of four bars: 4/4 with a tempo ramp in bar 2, 3/4 in bar 3.
struct ControlTrack {
    CRynControlArray control;
    ControlTrack() {
        CRynSegmentEvent b;
        const uint16_t k44 = MakeTimeSigWord(4, 4);
        const uint16_t k34 = MakeTimeSigWord(3, 4);
        AddCell(control, kBar, 0, {{0, *b.MakeTimeSig(k44)}, {0, *b.MakeSectionMarker(0, 1, 0, "Verse")}});
        // The factors are in millionths: 1500000 raises the tempo from 1200 to 1800. First
        // argument 1 ramps over the cell, while 0, used in a later test, jumps at once.
        AddCell(control, kBar, 0, {{0, *b.MakeTimeSig(k44)}, {0, *b.MakeTempoChange(1, KEP_NONE, 1500000)}});
        AddCell(control, 1440, 0, {{0, *b.MakeTimeSig(k34)}});
        AddCell(control, 1440, 0, {{0, *b.MakeTimeSig(k34)}, {0, *b.MakeVolumeChange(0, 500000, KEP_NONE)}});
    }
};

TEST_F(TrackRender, ControlTrackRampsSignaturesAndMarks) {
    ControlTrack c;
    RenderSetup setup(0, c.control.GetTotalLength());
    setup.request.trackValue = 1;
    setup.request.sectionId = 3;
    setup.request.partState = nullptr;
    auto track = c.control.Render(setup.request);
    const std::vector<Ev> tempos = EventsOf(*track, {RYN_MUSIC_TEMPO});
    ASSERT_EQ(tempos.size(), 16u);
    // The ramp has 16 steps of 120 ticks, each written on the last tick of its step. The first
    // adds 600 / 16 = 37.5 to 1200, which rounds to 1238; the last reaches 1800 at tick 3839.
    EXPECT_EQ(tempos.front(), (Ev{kBar + 119, RYN_MUSIC_TEMPO, {1238, 1200}}));
    EXPECT_EQ(tempos.back(), (Ev{2 * kBar - 1, RYN_MUSIC_TEMPO, {1800, 1200}}));
    EXPECT_EQ(EventsOf(*track, {RYN_MUSIC_TIME_SIG, RYN_MUSIC_KEY_SIG, RYN_MUSIC_MASTER_VOLUME}),
              (std::vector<Ev>{{0, RYN_MUSIC_TIME_SIG, {0x404}},
                               {0, RYN_MUSIC_KEY_SIG, {1}},
                               {2 * kBar, RYN_MUSIC_TIME_SIG, {0x304}},
                               {2 * kBar + 1440, RYN_MUSIC_MASTER_VOLUME, {5000, 10000}}}));
    const std::vector<Ev> marks = EventsOf(*track, {RYN_MUSIC_SONG_POS});
    // One mark a beat: 4 + 4 + 3 + 3. Index 5 is the second beat of the second bar, and its values
    // are the section id, the bar counted from 0 and the tick within the bar.
    ASSERT_EQ(marks.size(), 14u);
    EXPECT_EQ(marks[5], (Ev{kBar + 480, RYN_MUSIC_SONG_POS, {3, 1, 480}}));
}

TEST_F(TrackRender, ControlRenderFromInsideTheSongCarriesTheStateInForce) {
    ControlTrack c;
    RenderSetup setup(2 * kBar, c.control.GetTotalLength());
    setup.request.trackValue = 1;
    setup.request.partState = nullptr;
    auto track = c.control.Render(setup.request);
    // The ramp lies wholly before the span, so its result must arrive through the initial state
    // instead of as an event.
    EXPECT_TRUE(EventsOf(*track, {RYN_MUSIC_TEMPO}).empty());
    ASSERT_NE(track->GetInitialState(), nullptr);
    EXPECT_EQ(track->GetInitialState()->GetWord(RYN_MUSIC_TEMPO, 0), 1800);

    // A jump that carries a stray end factor (a file from elsewhere) plays and leaves its
    // start factor: a play from the next bar starts at the tempo the jump set.
    CRynControlArray jump;
    CRynSegmentEvent b;
    AddCell(jump, kBar, 0, {{0, *b.MakeTimeSig(MakeTimeSigWord(4, 4))}, {0, *b.MakeTempoChange(0, 1500000, 500000)}});
    AddCell(jump, kBar, 0, {{0, *b.MakeTimeSig(MakeTimeSigWord(4, 4))}});
    RenderSetup whole(0, 2 * kBar);
    whole.request.trackValue = 1;
    EXPECT_EQ(EventsOf(*jump.Render(whole.request), {RYN_MUSIC_TEMPO}),
              (std::vector<Ev>{{0, RYN_MUSIC_TEMPO, {1800, 1200}}}));
    RenderSetup later(kBar, 2 * kBar);
    later.request.trackValue = 1;
    EXPECT_EQ(jump.Render(later.request)->GetInitialState()->GetWord(RYN_MUSIC_TEMPO, 0), 1800);
}

TEST_F(TrackRender, MetronomeAndCountIn) {
    ControlTrack c;
    RynMetronomeClicks clicks{0x4A40, 0x4B50, 0x4C60};
    RenderSetup setup(kBar + 480, 2 * kBar + 480);
    setup.request.controlArray = &c.control;
    setup.request.trackValue = 2;
    auto track = c.control.RenderMetronome(setup.request, clicks);
    // Each click word holds the pitch in its high byte and the velocity in its low byte. The span
    // starts on the second beat of bar 2, so three plain beats come before the downbeat at 3840,
    // which uses the third word. The next beat falls on the exclusive end, 4320, and is left out.
    EXPECT_EQ(EventsOf(*track), (std::vector<Ev>{N(kBar + 480, 0x4A, 0x40, 80), N(kBar + 960, 0x4A, 0x40, 80),
                                                 N(kBar + 1440, 0x4A, 0x40, 80), N(2 * kBar, 0x4C, 0x60, 80)}));

    CRynMusicTrack countIn;
    CRynControlArray::AddCountIn(countIn, 3, 0, MakeTimeSigWord(6, 8), GetTimeSigGroups(MakeTimeSigWord(6, 8)), kRes,
                                 1, 1, clicks);
    const std::vector<Ev> notes = EventsOf(countIn, {RYN_MUSIC_NOTE});
    // One bar of 6/8 gives six clicks 240 ticks apart, 1440 in all. The position marks use bar -1
    // for the count-in, and the end mark comes 120 ticks before the bar is over.
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[0].values[1], 0x4C);  // downbeat
    EXPECT_EQ(notes[3].values[1], 0x4B);  // the second group of 6/8
    EXPECT_EQ(EventsOf(countIn, {RYN_MUSIC_SONG_POS}).front(), (Ev{0, RYN_MUSIC_SONG_POS, {3, -1, 0}}));
    EXPECT_EQ(EventsOf(countIn, {RYN_MUSIC_END_COUNT}), (std::vector<Ev>{{1440 - 120, RYN_MUSIC_END_COUNT, {}}}));
}

}  // namespace

namespace {

// A melody cell's text from a damaged song file (its first byte is not part of it): two
// rolls one tick apart lasting millions of ticks, in a cell of hundreds of bars.
constexpr std::string_view kHostileMelodyCell =
    "PUZGMEZCtbW1tUZGRkZGM0YEAP///////zU2MCwwBAQA////////NTYwLDAEBAQwLDMsNjR8MUX//19AAAF/YQAAAAAwLDM0MjQwMDAy"
    "LDgzMzMzM/////8zMzMzMzMzMzMzMzMzMzgxRTAsN8g0LDYwLDQEBDAsMyw2NHwxRf//X0AAAX9hAAAAADAsMzQyNDAwMDIsODMzMzMz"
    "/////zMzMzMzMzMzMzMzMzMzODFFMCw3yDQsNjAsNCw3AAAADjgwLDM0fDFNMCwzOA==";

std::string FromBase64(std::string_view text) {
    std::string bytes;
    // Decodes four characters at a time into up to three bytes. A negative count adds nothing, and
    // fewer than four characters left at the end are ignored.
    for (size_t i = 0; i + 4 <= text.size(); i += 4) {
        uint8_t out[3];
        const int count = KepBase64DecodeQuantum(out, text.data() + i);
        bytes.append(reinterpret_cast<const char*>(out), size_t(std::max(0, count)));
    }
    return bytes;
}

int CountNotes(const CRynMusicTrack& track) {
    int notes = 0;
    for (int i = 0; i < track.GetCount(); ++i)
        notes += track.GetTypeAt(i) == RYN_MUSIC_NOTE ? 1 : 0;
    return notes;
}

TEST_F(TrackRender, HostileMelodyCellRendersABoundedNumberOfNotes) {
    // Kept as a std::string with its length, so zero bytes in the decoded data do not cut it
    // short.
    const std::string text = FromBase64(kHostileMelodyCell).substr(1);
    CRynMelodyArray melody;
    auto cell = melody.CreateSegment();
    cell->SetLength(kBar, kRes);
    int dropped = 0;
    ASSERT_TRUE(cell->FromText(dropped, text));
    ASSERT_EQ(cell->GetCount(), 2);
    // The text brings its own length, which replaces the one bar set above. The render span is
    // taken after the cell is added so that it covers all of it.
    ASSERT_GT(cell->GetLength(), 500 * kBar);
    melody.Add(*cell);
    RenderSetup setup(0, melody.GetTotalLength());
    const auto track = melody.Render(setup.request);
    // Each roll plays at most its stroke limit, not one stroke a tick.
    EXPECT_GT(CountNotes(*track), 2);
    EXPECT_LE(CountNotes(*track), 2 * kRynMaxRollStrokes);
}

TEST_F(TrackRender, LongRollSpreadsItsStrokeLimitOverTheWholeNote) {
    CRynSegmentEvent b;
    CRynMelodyArray melody;
    // Strokes of one tick through the note would be 5 x the limit.
    const int32_t length = 5 * kRynMaxRollStrokes;
    // Asks for strokes of one tick; the limit stretches them to 5 ticks, so the strokes cover the
    // note to its end. The cell has 11 x 1920 = 21120 ticks, so the roll fits it as long as the
    // limit is at most 4224.
    AddCell(melody, 11 * kBar, 0, {{0, *b.MakeNoteRoll(length, 1, 64, 100, 0, 0)}});
    RenderSetup setup(0, 11 * kBar);
    const auto track = melody.Render(setup.request);
    const std::vector<Ev> notes = EventsOf(*track, {RYN_MUSIC_NOTE});
    ASSERT_EQ(int(notes.size()), kRynMaxRollStrokes);
    EXPECT_EQ(notes[1], N(5, 64, 100, 5));
    EXPECT_EQ(notes.back(), N(length - 5, 64, 100, 5));
}

// Events written past later notes (the strokes of rolls) stand where writing them one by
// one would put them: in time, and in writing order within a tick.
TEST_F(TrackRender, OverlappingRollsInterleaveStrokeByStroke) {
    CRynSegmentEvent b;
    CRynMelodyArray melody;
    AddCell(melody, kBar, 0,
            {{0, *b.MakeNoteRoll(360, 120, 64, 100, 0, 0)}, {0, *b.MakeNoteRoll(240, 120, 67, 90, 0, 0)},
             {120, *b.MakeNote(120, 72, 80)}});
    RenderSetup setup(0, kBar);
    const auto track = melody.Render(setup.request);
    // At tick 120 the second strokes of both rolls come before the plain note, because the rolls
    // were inserted first. The shorter roll has two strokes, so 64 stands alone at 240.
    EXPECT_EQ(EventsOf(*track), (std::vector<Ev>{N(0, 64, 100, 120), N(0, 67, 90, 120), N(120, 64, 100, 120),
                                                 N(120, 67, 90, 120), N(120, 72, 80, 120), N(240, 64, 100, 120)}));
}

TEST_F(TrackRender, ATinySegmentRepeatsOnlyUpToTheCellEventLimit) {
    CRynDrumArray drums;
    // A source of two ticks, then a repeat cell of 999 bars.
    AddCell(drums, 2, 0, {{0, *CRynSegmentEvent().MakeDrumBeat(1, 36, 100)}});
    AddCell(drums, 999 * kBar, 1);
    RenderSetup setup(0, drums.GetTotalLength());
    const auto track = drums.Render(setup.request);
    // Unlimited, the repeat cell would hold 1918080 / 2 = 959040 beats. The extra 1 is the beat of
    // the source cell, which the limit on the repeat cell does not count.
    EXPECT_EQ(CountNotes(*track), 1 + kRynMaxCellEvents);
}

}  // namespace
