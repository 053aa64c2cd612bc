/*
 * Checks the grid model of a rhythm cell, where the rows stand for the voices of a chord instead
 * of fixed pitches. The fixture joins time signatures, segment, edit state, layout and model: the
 * model turns a chord setting into rows, and the layout takes those rows and works out pixels. The
 * tests then ask the model for shapes, limits and pitches. The timing test inserts an event into
 * the segment and has the model rebuild its selection before it asks for limits.
 */
#include "AssertCapture.h"
#include "SegmentModelFixture.h"

#include "music/events/RynRhythmSegment.h"
#include "music/segment/model/RynRhythmGridModel.h"
#include "music/tracks/RynLinkContext.h"

namespace {

// A rhythm cell over bars 1-2 with a four-voice chord setting, laid out like the melody fixture.
class RhythmModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sigs.Reset(144);
        sigs.AppendBars(0x0404, 4);
        segment.SetLength(sigs.GetBarsLength(1, 2), 144);
        placement.resolution = 144;
        placement.firstBar = 1;
        placement.lastBar = 2;
        placement.timeSigs = &sigs;
        state.segment = &segment;
        model.Attach(&layout, &state);
        CRynSegmentEvent range;
        range.MakeChordRange(4, 48, 0, 0, 0);
        // The setting must come before BuildRows: the rows are made from its four voices, and the
        // call returns their number.
        EXPECT_EQ(model.SetPartSetting(range.GetKernel()), 4);
        std::vector<std::string> labels;
        std::vector<uint8_t> values;
        model.BuildRows(labels, values, nullptr);
        EXPECT_EQ(labels, (std::vector<std::string>{"Tone 1", "Tone 2", "Tone 3", "Tone 4"}));
        // 128 lies one past the highest MIDI note, 127: a voice has no pitch of its own, and
        // RowToPitchAt gives the same value when no chord supplies one.
        EXPECT_EQ(values, (std::vector<uint8_t>(4, 128)));
        layout.SetContext(nullptr, &placement, nullptr, &labels, &values);
        layout.Compute(1000, 600, 10, 20, 60, 40, 530, 10, 45, 900, 0, 50, 50, true, 16);
    }

    // Placement and state point at sigs and segment; declared after them, they are destroyed
    // before them, so keep this order.
    CRynTimeSigArray sigs;
    CRynRhythmSegment segment;
    SegmentPlacement placement;
    SegmentEditState state;
    CRynSegmentLayout layout;
    CRynRhythmGridModel model;
};

TEST_F(RhythmModelTest, HitsMustStayWithinTheVoices)
{
    // With four voices the valid range is 0 to 3: 2-1 fails because it is upside down, 1-4 because
    // there is no voice 4, while 3-3 shows that one voice is enough.
    const struct {
        int32_t low, high;
        bool accepted;
    } cases[] = {{0, 3, true}, {2, 1, false}, {1, 4, false}, {3, 3, true}};
    for (const auto& c : cases) {
        CRynSegmentEvent hit;
        hit.MakeChordHit(72, c.low, c.high, 100, 0, 0);
        EXPECT_EQ(model.AcceptsEvent(*hit.GetKernel()), c.accepted) << c.low << "-" << c.high;
    }
    EXPECT_EQ(model.GetRowHeight(160, 4, 300), 32);
    EXPECT_EQ(model.GetHeaderWidth(10, 1000, 4), 82);
    EXPECT_EQ(model.GetLeftMargin(50), 75);
}

TEST_F(RhythmModelTest, StrumsSlantTheirStartAndTheirEndOnlyWhenLong)
{
    CRynSegmentEvent longHit;
    longHit.MakeStrumChord(480, 10, 0, 2, 100, 0, 0);
    // Corners 1 and 7 bound the slanted start edge, 3 and 5 the end edge. The start leans by twice
    // l, 2 x 10 = 20 pixels, while the end of this 480-tick hit stays upright.
    const CKepQuadril slanted = model.GetEventShape(*longHit.GetKernel(), 0, 0, 0);
    // l = 10 x 50 x 3 / 144 = 10 pixels.
    EXPECT_EQ(slanted.GetCorner(1).x - slanted.GetCorner(7).x, 20);
    EXPECT_EQ(slanted.GetCorner(3).x, slanted.GetCorner(5).x);
    CRynSegmentEvent shortHit;
    // At 15 ticks the hit is short enough for its end edge to lean by the same 20 pixels as its
    // start.
    shortHit.MakeStrumChord(15, 10, 0, 2, 100, 0, 0);
    const CKepQuadril both = model.GetEventShape(*shortHit.GetKernel(), 0, 0, 0);
    EXPECT_EQ(both.GetCorner(3).x - both.GetCorner(5).x, 20);
    EXPECT_EQ(model.GetHandleAttribute(*longHit.GetKernel(), 1), RYN_ATTR_TIMING);
    EXPECT_EQ(model.GetHandleAttribute(*longHit.GetKernel(), 3), 0u);
    EXPECT_EQ(model.GetHandleAttribute(*longHit.GetKernel(), 6), RYN_ATTR_LOW_TONE);
}

TEST_F(RhythmModelTest, TimingStaysWithinASixteenth)
{
    CRynSegmentEvent hit;
    hit.MakeStrumChord(144, 10, 0, 2, 100, 0, 0);
    hit.GetOwnedKernel()->SetFlags(kSegFlagSelected, true);
    segment.Insert(0, hit.GetKernel(), false);
    model.RebuildSelection();
    // The strum may run from -36 to 36 ticks, a sixteenth at 144 a quarter. From 10 that leaves 10
    // + 36 = 46 one way and 36 - 10 = 26 the other. Handle 7 sits at the opposite end of the start
    // edge, so its limits are swapped.
    EXPECT_EQ(model.GetTimingLimits(1), (KepRect{46, 0, 26, 0}));
    EXPECT_EQ(model.GetTimingLimits(7), (KepRect{26, 0, 46, 0}));
    {
        // The timing drag holds a shift to these limits; one past them is a caller's fault.
        AssertCapture capture;
        model.ShiftTiming(100);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Faults()[0].rfind("A3154@", 0), 0u) << capture.Faults()[0];
    }
    std::string text;
    // The fault does not stop the edit: 10 + 100 is cut to 36, which the text writes in
    // hexadecimal as 24.
    segment.ToText(text);
    EXPECT_NE(text.find(",24,"), std::string::npos) << text; // 36 ticks, the limit
    // Moving up a voice keeps the hit inside the rows.
    EXPECT_EQ(model.GetMoveLimits().top, 1);
    model.MoveSelection(0, 1, false);
    EXPECT_EQ(model.GetMoveLimits().top, 0);
}

TEST_F(RhythmModelTest, ToolsMakeHitsOnOneVoice)
{
    auto hit = model.CreateToolEvent(RYN_SEG_CHORD_HIT, 2);
    ASSERT_NE(hit, nullptr);
    CRynSegmentEvent facade;
    // The kernel belongs to hit; the facade borrows it to read the tones and is detached again
    // below.
    facade.AttachKernel(hit.get());
    EXPECT_EQ(facade.GetLowTone(), 2);
    EXPECT_EQ(facade.GetHighTone(), 2);
    facade.AttachKernel(nullptr);
    EXPECT_EQ(model.CreateToolEvent(RYN_SEG_CHORD_HIT, 4), nullptr);
    EXPECT_EQ(model.GetToolCursor(RYN_SEG_HUMAN_CHORD), 8342);
}

} // namespace

namespace {

// A voice's pitch follows the chord that covers the tick; without a place it is the first
// voiced chord's, and a voice a chord lacks has no pitch.
TEST_F(RhythmModelTest, AVoicesPitchIsTheOneOfTheChordAtTheTick)
{
    const int32_t bar = sigs.GetBarsLength(1, 1);
    CRynPitchArray silent;
    CRynPitchArray c;
    for (int pitch : {48, 52, 55, 60})
        c.Add(uint8_t(pitch));
    CRynPitchArray f;
    for (int pitch : {53, 57, 60})
        f.Add(uint8_t(pitch));
    CRynLinkContext link;
    link.LinkSegment(0x0100, sigs.GetBarStart(1), 2 * bar, nullptr, &silent);
    link.ClearItems();
    link.AddItem(0, 0, nullptr, &silent);
    link.AddItem(bar / 2, 0, nullptr, &c);
    link.AddItem(bar, 1, nullptr, &f);
    std::vector<std::string> labels{"Tone 1", "Tone 2", "Tone 3", "Tone 4"};
    std::vector<uint8_t> values(4, 128);
    layout.SetContext(nullptr, &placement, &link, &labels, &values);
    // The chords start at ticks 0 (silent), 288 (c) and 576 (f). Tick 586 falls in f, whose three
    // notes leave row 3 without a pitch. Tick 1728 lies beyond the two bars and is treated like
    // KEP_NONE: row 2 gives 55 from c, not 60 from f.
    const struct {
        int32_t row, tick, pitch;
    } cases[] = {{1, bar / 2, 52}, {1, bar + 10, 57}, {3, bar + 10, 128}, {0, 0, 128},
                 {1, KEP_NONE, 52}, {2, 3 * bar, 55}};
    for (const auto& one : cases)
        EXPECT_EQ(model.RowToPitchAt(one.row, one.tick), one.pitch) << one.row << " at " << one.tick;
}

} // namespace
