/*
 * Checks the segment methods that write a listed set of events into a second segment with changed
 * velocities, ticks or durations. The usual path is to fill a source at 480 ticks per quarter,
 * list its indices with All, pass a target, and read the target back through Ticks, Durations or
 * Velocities. Later calls start again from the unchanged source, so results do not build on one
 * another even where the target is reused. Random variation depends on the state set by
 * KepSeedRandom, so the seed must be set directly before the call whose outcome is to be repeated.
 */
#include "music/basics/MusicTime.h"
#include "music/events/RynDrumSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynTimeSigArray.h"
#include "framework/foundation/KepSoundTrack.h"

#include "AssertCapture.h"
#include "SegmentFixtures.h"

#include <gtest/gtest.h>

using namespace segtest;

namespace {

// A one-bar melody of notes at the given ticks with the given velocities.
void Fill(CRynMelodySegment& segment, const std::vector<int32_t>& ticks, const std::vector<int32_t>& velocities,
          int32_t duration = 60) {
    // Length and resolution come first because Insert refuses events while no resolution is set.
    // 1920 ticks at 480 per quarter make one 4/4 bar. An empty velocity list gives each note 100;
    // otherwise the list must be at least as long as ticks, since it is indexed without a check.
    segment.SetLength(1920, 480);
    for (size_t i = 0; i < ticks.size(); ++i)
        Add(segment, ticks[i], Note(duration, 60, velocities.empty() ? 100 : velocities[i]));
}

// Reads byte 2, where a melody note keeps its velocity. Chord hits keep theirs in byte 3, so this
// helper does not suit rhythm segments.
std::vector<int32_t> Velocities(const CRynSegment& segment) {
    std::vector<int32_t> values;
    for (int i = 0; i < segment.GetCount(); ++i)
        values.push_back(segment.GetEvent(i)->GetByte(2));
    return values;
}

// Reads int 0, the duration in ticks, in index order, so the values line up with those from Ticks
// and Velocities.
std::vector<int32_t> Durations(const CRynSegment& segment) {
    std::vector<int32_t> values;
    for (int i = 0; i < segment.GetCount(); ++i)
        values.push_back(segment.GetEvent(i)->GetInt(0));
    return values;
}

TEST(Velocitize, OperationsTable) {
    struct Case {
        uint16_t operation;
        uint8_t value1;
        uint8_t value2;
        std::vector<int32_t> velocities;
        std::vector<int32_t> expected;
    };
    // Operation 1 maps the found range 40..120 onto 60..100, so 80 becomes 60 + 40 * 40 / 80 = 80.
    // It also changes the note at tick 10, outside the range passed below, while operation 2
    // leaves that note at 50. Operation 3 with increment 16 takes 70 to 80; 126 would go to 128,
    // so it falls back to 112. Operation 9 expects the velocities to be copied as they are.
    const Case cases[] = {
        {1, 100, 60, {40, 80, 120}, {60, 80, 100}},   // rescale between Max and Min
        {1, 100, 60, {80, 80, 80}, {80, 80, 80}},     // no spread: the middle
        {2, 20, 120, {50, 50, 50}, {20, 120, 50}},    // gradient over ticks 0..4; 10 is outside
        {3, 16, 0, {70, 126, 64}, {80, 112, 64}},     // increments never pass 127
        {3, 0, 0, {70, 126, 64}, {70, 126, 64}},      // no increment: unchanged
        {9, 0, 0, {70, 0, 64}, {70, 0, 64}},
    };
    for (const Case& c : cases) {
        CRynMelodySegment segment;
        Fill(segment, {0, 4, 10}, c.velocities);
        const std::vector<int> all = All(segment);
        // 128 lies above any MIDI velocity and stands for "nothing found yet" in both variables.
        // It cannot be an ordinary starting maximum, because highest has to come down from it to
        // the real value, such as 120.
        uint8_t lowest = 128;
        uint8_t highest = 128;
        int32_t sum = 0;
        segment.GetVelocityRange(&all, lowest, highest, sum);
        CRynMelodySegment target;
        // The highest velocity is passed before the lowest, the reverse of the order in
        // GetVelocityRange. The end of the range is exclusive: tick 4 is the last tick inside {0,
        // 5} and so receives the full 120 of the gradient.
        segment.AdjustVelocities(&target, &all, KepRange{0, 5}, c.operation, c.value1, c.value2, highest, lowest);
        EXPECT_EQ(Velocities(target), c.expected) << "operation " << c.operation;
        // The target was never given a length, so both values must have come from the source.
        EXPECT_EQ(target.GetLength(), 1920);
        EXPECT_EQ(target.GetResolution(), 480);
    }
}

TEST(Velocitize, HumanizeIsReproducibleFromItsSeedAndStaysInRange) {
    CRynMelodySegment segment;
    Fill(segment, {0, 100, 200, 300, 400, 500}, {1, 64, 127, 0, 3, 125});
    const std::vector<int> all = All(segment);
    CRynMelodySegment first;
    CRynMelodySegment second;
    // Seeding again before the second call replays the same random draws; without it the second
    // result would continue the sequence of the first.
    KepSeedRandom(1234);
    segment.AdjustVelocities(&first, &all, KepNoneRange, 4, 8, 0, 0, 0);
    KepSeedRandom(1234);
    segment.AdjustVelocities(&second, &all, KepNoneRange, 4, 8, 0, 0, 0);
    EXPECT_EQ(Velocities(first), Velocities(second));
    const std::vector<int32_t> before = Velocities(segment);
    const std::vector<int32_t> after = Velocities(first);
    for (size_t i = 0; i < after.size(); ++i) {
        // A velocity of 0 must stay 0, and no other note may be varied down to 0, hence the lower
        // bound of 1 below.
        if (before[i] == 0) {
            EXPECT_EQ(after[i], 0);
            continue;
        }
        // The allowed distance 5 is half of the 8 passed in, plus one. The inputs sit near the
        // edges on purpose: 3 may reach only 1..8 and 125 only 120..127.
        EXPECT_GE(after[i], std::max(1, before[i] - 5));
        EXPECT_LE(after[i], std::min(127, before[i] + 5));
    }
}

TEST(Quantize, LocationsAndDurations) {
    struct Case {
        int32_t tick;
        int32_t strength;
        int32_t expected;
    };
    // Half a quarter is a grid of 240 ticks. 130 is past the midpoint 120 and goes up to 240, 100
    // goes down to 0, and 600, exactly between 480 and 720, goes up. A strength of 50 covers half
    // the way: 130 + (240 - 130) / 2 = 185.
    const Case cases[] = {{130, 100, 240}, {100, 100, 0}, {600, 100, 720}, {130, 50, 185}};
    for (const Case& c : cases) {
        CRynMelodySegment segment;
        Fill(segment, {c.tick}, {});
        CRynMelodySegment target;
        const std::vector<int> all = All(segment);
        // The two flags after the strength choose what is quantized: first the ticks, then the
        // durations. The block after this loop sets them the other way round.
        segment.QuantizeInto(&target, &all, MakeFraction(1, 2), c.strength, true, false, CRynSegment::kLimitEvents,
                             false, false);
        EXPECT_EQ(Ticks(target), (std::vector<int32_t>{c.expected})) << c.tick;
    }

    CRynMelodySegment segment;
    segment.SetLength(960, 480);
    Add(segment, 0, Note(100, 60));
    Add(segment, 100, Note(370, 60));
    Add(segment, 200, Note(900, 60));
    CRynMelodySegment target;
    const std::vector<int> all = All(segment);
    segment.QuantizeInto(&target, &all, MakeFraction(1, 2), 100, false, true, CRynSegment::kLimitEvents, false,
                         false);
    // A duration never rounds to nothing: 100 is nearer to 0 than to 240 but becomes one whole
    // step. 370 is past the midpoint 360 and becomes 480, and 900 becomes 960.
    EXPECT_EQ(Durations(target), (std::vector<int32_t>{240, 480, 960}));
    EXPECT_EQ(Ticks(target), (std::vector<int32_t>{0, 100, 200}));
}

// Triplet eighths (Qtn/3) keep to their own grid: placed ones stay, near ones move onto it.
TEST(Quantize, TripletGridRunsFromEachQuarterNote) {
    CRynMelodySegment segment;
    Fill(segment, {0, 150, 330, 480, 650, 790, 1000}, {});
    CRynMelodySegment target;
    const std::vector<int> all = All(segment);
    // A third of a quarter is 160 ticks, so 790 moves to 800, and 1000 moves back to 960, which is
    // 40 ticks away against 120 to the next line at 1120.
    segment.QuantizeInto(&target, &all, MakeFraction(1, 3), 100, true, false, CRynSegment::kLimitEvents, false,
                         false);
    EXPECT_EQ(Ticks(target), (std::vector<int32_t>{0, 160, 320, 480, 640, 800, 960}));
}

TEST(Quantize, TransferClampsAtTheTrackEnds) {
    CRynMelodySegment segment;
    Fill(segment, {1900}, {});
    const std::vector<int> all = All(segment);
    CRynMelodySegment target;
    // 1900 rounds to 1920, which equals the length and is one past the last tick inside the
    // segment. The transfer rule keeps it there unless the last flag forbids leaving at the end,
    // as in the second call, where it stops at 1919.
    segment.QuantizeInto(&target, &all, MakeFraction(1, 2), 100, true, false, CRynSegment::kTransferEvents, false,
                         false);
    EXPECT_EQ(Ticks(target), (std::vector<int32_t>{1920}));  // left for the next segment
    segment.QuantizeInto(&target, &all, MakeFraction(1, 2), 100, true, false, CRynSegment::kTransferEvents, false,
                         true);
    EXPECT_EQ(Ticks(target), (std::vector<int32_t>{1919}));
}

TEST(Swingize, ApplyAndRemoveFollowTheBeat) {
    CRynTimeSigArray bars;
    // Reset gives the array its resolution before bars are added. The two 4/4 bars cover 0..3840,
    // so the 6/8 bar begins at 3840.
    bars.Reset(480);
    bars.AppendBars(0x404, 2);
    bars.AppendBars(0x608, 1);
    struct Case {
        int32_t tick;
        bool apply;
        int32_t expected;
    };
    // Swing moves the middle of a beat to two thirds of it and stretches the first half evenly:
    // with a 480 beat 240 becomes 320 and 120 becomes 120 * 4 / 3 = 160. Removing swing reverses
    // this, so 320 returns to 240. The start of a beat does not move.
    const Case cases[] = {
        {240, true, 320}, {120, true, 160}, {320, false, 240}, {0, true, 0},
        {3840 + 120, true, 3840 + 160},  // 6/8: the beat is an eighth (240), its half 120
    };
    for (const Case& c : cases) {
        CRynMelodySegment segment;
        segment.SetLength(480 * 12, 480);
        Add(segment, c.tick, Note(240, 60));
        CRynMelodySegment target;
        const std::vector<int> all = All(segment);
        segment.SwingInto(&target, &all, 0, c.apply, bars);
        EXPECT_EQ(Ticks(target), (std::vector<int32_t>{c.expected})) << c.tick;
    }

    // The offset places the segment in the section; durations follow the converted end.
    CRynMelodySegment segment;
    segment.SetLength(1920, 480);
    Add(segment, 0, Note(240, 60));
    CRynMelodySegment target;
    const std::vector<int> all = All(segment);
    // The offset 1920 is used only to find the place in the bars; the resulting ticks stay
    // relative to the segment. The start at 0 is on a beat and stays, the end at 240 moves to 320,
    // and the new duration is the difference.
    segment.SwingInto(&target, &all, 1920, true, bars);
    EXPECT_EQ(Ticks(target), (std::vector<int32_t>{0}));
    EXPECT_EQ(Durations(target), (std::vector<int32_t>{320}));
}

TEST(Shift, LimitRules) {
    struct Case {
        int32_t offset;
        int rule;
        bool noBefore;
        std::vector<int32_t> expected;
    };
    // The note starts at 50, so -100 asks for tick -50: limiting gives 0, transfer keeps the
    // negative tick, and noBefore drops the note instead. Wrapping adds or removes whole lengths
    // as often as needed: -50 + 1920 = 1870, and 3940 - 2 * 1920 = 100.
    const Case cases[] = {
        {-100, CRynSegment::kLimitEvents, false, {0}},
        {-100, CRynSegment::kDeleteEvents, false, {}},
        {-100, CRynSegment::kTransferEvents, false, {-50}},
        {-100, CRynSegment::kTransferEvents, true, {}},
        {-100, CRynSegment::kWrapEvents, false, {1870}},
        {3890, CRynSegment::kWrapEvents, false, {100}},
    };
    for (const Case& c : cases) {
        CRynMelodySegment segment;
        Fill(segment, {50}, {});
        CRynMelodySegment target;
        const std::vector<int> all = All(segment);
        segment.ShiftInto(&target, &all, c.offset, c.rule, c.noBefore, false);
        EXPECT_EQ(Ticks(target), c.expected) << c.offset << " rule " << c.rule;
    }
}

TEST(Stretch, AroundTheFirstListedEvent) {
    CRynMelodySegment segment;
    Fill(segment, {100, 200, 400}, {}, 300);
    CRynMelodySegment target;
    const std::vector<int> all = All(segment);
    // KEP_NONE as the centre means the first listed event, here at 100. Distances from it double:
    // 200 becomes 100 + 2 * 100 = 300 and 400 becomes 700.
    segment.StretchInto(&target, &all, KEP_NONE, MakeFraction(2, 1), true, true, CRynSegment::kDeleteEvents, false,
                        false);
    EXPECT_EQ(Ticks(target), (std::vector<int32_t>{100, 300, 700}));
    EXPECT_EQ(Durations(target), (std::vector<int32_t>{600, 600, 600}));
    // Around tick 0 with factor 8 the ticks become 800, 1600 and 3200; the last is past the length
    // 1920 and the delete rule drops it.
    segment.StretchInto(&target, &all, 0, MakeFraction(8, 1), true, false, CRynSegment::kDeleteEvents, false,
                        false);
    EXPECT_EQ(Ticks(target), (std::vector<int32_t>{800, 1600}));
}

TEST(Normalize, TruncateAndExtend) {
    CRynMelodySegment segment;
    segment.SetLength(1920, 480);
    Add(segment, 0, Note(600, 60));
    Add(segment, 480, Note(100, 62));
    Add(segment, 1800, Note(300, 64));
    const std::vector<int> all = All(segment);
    CRynMelodySegment target;
    // The first note ends at 600 but the next starts at 480, so it is cut to 480. The last note
    // runs past the segment end and keeps its 300, because only kTruncateAtLimits deals with that
    // end.
    segment.NormalizeInto(&target, &all, CRynSegment::kTruncateOverlaps, MakeFraction(1, 4));
    EXPECT_EQ(Durations(target), (std::vector<int32_t>{480, 100, 300}));
    // With both extend flags and no truncate flag the durations are expected unchanged, even
    // though the second note ends at 580, off the 120-tick grid.
    segment.NormalizeInto(&target, &all, CRynSegment::kExtendToAlignEndings | CRynSegment::kExtendToQuantized,
                          MakeFraction(1, 4));
    EXPECT_EQ(Durations(target), (std::vector<int32_t>{600, 100, 300}));
    // 1800 + 300 passes the end at 1920, which leaves 120 ticks for the last note. The overlap at
    // 480 stays, since its flag is not set.
    segment.NormalizeInto(&target, &all, CRynSegment::kTruncateAtLimits, MakeFraction(1, 4));
    EXPECT_EQ(Durations(target), (std::vector<int32_t>{600, 100, 120}));
    // The second note grows from 100 to 120 so that it ends on the grid line at 600. The last one
    // already runs past the segment end and is not extended.
    segment.NormalizeInto(&target, &all, CRynSegment::kTruncateOverlaps | CRynSegment::kExtendToQuantized,
                          MakeFraction(1, 4));
    EXPECT_EQ(Durations(target), (std::vector<int32_t>{480, 120, 300}));
}

TEST(Normalize, ExtendToAlignEndingsOfConcurrentEvents) {
    CRynMelodySegment segment;
    segment.SetLength(1920, 480);
    Add(segment, 0, Note(100, 60));
    Add(segment, 10, Note(300, 64));
    Add(segment, 960, Note(100, 67));
    const std::vector<int> all = All(segment);
    CRynMelodySegment target;
    // Notes starting 10 ticks apart count as struck together: the first is not cut at tick 10 but
    // extended to the later ending, 10 + 300 = 310. The note at 960 belongs to no such group and
    // keeps its length.
    segment.NormalizeInto(&target, &all, CRynSegment::kTruncateOverlaps | CRynSegment::kExtendToAlignEndings,
                          MakeFraction(1, 4));
    EXPECT_EQ(Durations(target), (std::vector<int32_t>{310, 300, 100}));
}

TEST(Humanize, PreserveSequenceKeepsTheOrderAndBoundariesHold) {
    CRynMelodySegment segment;
    Fill(segment, {100, 110, 120, 900, 1000}, {});
    const std::vector<int> all = All(segment);
    CKepSortIndex boundaries;
    // The notes at 900 and 1000 lie on either side of this boundary, close enough for a random
    // move to cross it if nothing held them back.
    boundaries.Insert(960);
    // Many fixed seeds cover varied draws, and a failing seed can be run again with the same
    // result.
    for (uint32_t seed = 1; seed < 30; ++seed) {
        KepSeedRandom(seed);
        CRynMelodySegment target;
        segment.HumanizeInto(&target, &all, 0, &boundaries, MakeFraction(1, 2), true, false, true, false,
                             CRynSegment::kLimitEvents, false, false);
        const std::vector<int32_t> ticks = Ticks(target);
        // The checks below index up to ticks[4], so a lost event must stop the test here.
        ASSERT_EQ(ticks.size(), 5u);
        EXPECT_GE(ticks[0], 0);
        EXPECT_LE(ticks[3], 959);  // before the boundary at 960
        EXPECT_GE(ticks[4], 960);
        for (int k = 0; k < target.GetCount(); ++k)
            EXPECT_EQ(target.GetEvent(k)->GetInt(0), 60);
    }
}

TEST(Humanize, OneSeedGivesOneResult) {
    CRynMelodySegment segment;
    Fill(segment, {100, 400, 800, 1200}, {}, 200);
    const std::vector<int> all = All(segment);
    CRynMelodySegment first;
    CRynMelodySegment second;
    KepSeedRandom(77);
    segment.HumanizeInto(&first, &all, 0, nullptr, MakeFraction(1, 4), true, true, false, true,
                         CRynSegment::kLimitEvents, false, false);
    KepSeedRandom(77);
    segment.HumanizeInto(&second, &all, 0, nullptr, MakeFraction(1, 4), true, true, false, true,
                         CRynSegment::kLimitEvents, false, false);
    // The text form covers the whole content at once. The comparison with the source after it
    // makes sure that equal results are not simply two unchanged copies.
    EXPECT_EQ(TextOf(first), TextOf(second));
    EXPECT_NE(TextOf(first), TextOf(segment));
}

TEST(Humanize, DurationsStayBetweenHalfAndTheLength) {
    CRynMelodySegment segment;
    segment.SetLength(480, 480);
    Add(segment, 0, Note(20, 60));
    Add(segment, 100, Note(470, 62));
    const std::vector<int> all = All(segment);
    for (uint32_t seed = 1; seed < 30; ++seed) {
        KepSeedRandom(seed);
        CRynMelodySegment target;
        // The step of a full quarter, 480 ticks, is large against a duration of 20, so the limits
        // are what decides the outcome: at least half of 20, and at most the segment length 480.
        segment.HumanizeInto(&target, &all, 0, nullptr, MakeFraction(1, 1), false, true, false, false,
                             CRynSegment::kLimitEvents, false, false);
        EXPECT_EQ(Ticks(target), (std::vector<int32_t>{0, 100}));
        EXPECT_GE(target.GetEvent(0)->GetInt(0), 10);
        EXPECT_LE(target.GetEvent(1)->GetInt(0), 480);
    }
}

TEST(RhythmHumanize, VariesBalanceOfChordHitsAndVelocityOfSingleTones) {
    CRynRhythmSegment segment;
    segment.SetLength(1920, 480);
    Add(segment, 0, Hit(240, 1, 1, 64));
    Add(segment, 480, Hit(240, 0, 2, 64));
    const std::vector<int> all = All(segment);
    for (uint32_t seed = 1; seed < 40; ++seed) {
        KepSeedRandom(seed);
        CRynRhythmSegment target;
        // For hits of one tone only the velocity varies, by up to 11 for the value 20. A hit of
        // several tones varies less in velocity, by up to 5, and also gets a balance mode with an
        // amount from 1 to 10.
        segment.AdjustVelocities(&target, &all, KepNoneRange, 4, 20, 0, 0, 0);
        ASSERT_EQ(target.GetCount(), 2);
        const CKepEventKernel* single = target.GetEvent(0);
        EXPECT_EQ(single->GetWord(4), 0);  // Equalize untouched
        EXPECT_NEAR(single->GetByte(3), 64, 11);
        const CKepEventKernel* chord = target.GetEvent(1);
        EXPECT_EQ(chord->GetWord(4), 5);  // Flat becomes Human
        EXPECT_GE(chord->GetByte(5), 1);
        EXPECT_LE(chord->GetByte(5), 10);
        EXPECT_NEAR(chord->GetByte(3), 64, 5);
    }
}

TEST(AdjustTarget, MustBeOfTheSameClass) {
    // The capture has to exist before the faulty calls so that it can count them: a target of
    // another class, a null target and a null index list each raise one assert.
    AssertCapture capture;
    CRynMelodySegment segment;
    Fill(segment, {0}, {});
    const std::vector<int> all = All(segment);
    CRynDrumSegment drums;
    drums.SetLength(1920, 480);
    segment.ShiftInto(&drums, &all, 10, CRynSegment::kLimitEvents, false, false);
    segment.ShiftInto(nullptr, &all, 10, CRynSegment::kLimitEvents, false, false);
    CRynMelodySegment target;
    segment.ShiftInto(&target, nullptr, 10, CRynSegment::kLimitEvents, false, false);
    EXPECT_EQ(capture.Count(), 3u);
    // The refused call must not have put a melody note into the drum segment.
    EXPECT_TRUE(drums.IsEmpty());
}

}  // namespace
