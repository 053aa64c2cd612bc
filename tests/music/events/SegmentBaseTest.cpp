/*
 * Checks what the segment base class offers: how far events reach around their tick, queries by
 * range, the rules for length, resolution and fill mode, and operations on a whole segment. Each
 * event has a lead before its tick and a tail after it; events with an unusually long lead or tail
 * are also listed in a far index. Range queries look only at the neighbourhood of the range and
 * add the far index, so that index must follow each insert, removal, replacement and rescaling.
 * The random test compares the query with a plain scan over all events.
 */
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"

#include "AssertCapture.h"
#include "SegmentFixtures.h"

#include <gtest/gtest.h>

#include <random>

using namespace segtest;

namespace {

// Copies the index into a std::vector so that it can be compared with a literal list and printed
// on failure.
std::vector<int> Far(const CRynSegment& segment) {
    const auto& values = segment.GetFarReaching().GetArray();
    return std::vector<int>(values.begin(), values.end());
}

// The range is half-open: from is inside, to is not.
std::vector<int> Reaching(const CRynSegment& segment, int32_t from, int32_t to) {
    std::vector<int> indices;
    segment.GetIndicesReaching(indices, from, to);
    return indices;
}

TEST(SegmentReach, StrumWiderThanAQuarterEntersTheFarIndexAndIsFoundBeforeItsTick) {
    CRynRhythmSegment segment;
    segment.SetLength(7680, 480);
    Add(segment, 0, Hit(240, 0, 0));
    Add(segment, 3000, Strum(480, 600, 0, 2));  // 3 tones: lead MulDiv(600, 2, 2) = 600
    // The lead of 600 is longer than a quarter of 480 ticks, which is what puts this event into
    // the far index although its tail of 1080 is below four quarters.
    EXPECT_EQ(segment.GetReach(1).lead, 600);
    EXPECT_EQ(segment.GetReach(1).tail, 1080);  // lead >= duration: the tail grows by the lead
    EXPECT_EQ(Far(segment), (std::vector<int>{1}));

    // The first tone sounds at 2400. As the end of the range is exclusive, 2401 just includes that
    // tick and 2400 just misses it.
    EXPECT_EQ(Reaching(segment, 2000, 2401), (std::vector<int>{1}));  // ends after 3000 - 600
    EXPECT_EQ(Reaching(segment, 2000, 2400), (std::vector<int>{}));
}

TEST(SegmentReach, FarIndexIsRenumberedByInsertsAndRemovals) {
    CRynMelodySegment segment;
    segment.SetLength(19200, 480);
    Add(segment, 1000, Note(240, 60));
    Add(segment, 2000, Note(4000, 62));  // tail 4000 > 4 x 480
    EXPECT_EQ(Far(segment), (std::vector<int>{1}));
    // The new event sorts in front of the long note and moves it from index 1 to 2. The far index
    // stores positions, so its entry must move too, and back again when the first event is
    // removed.
    Add(segment, 500, Note(240, 64));
    EXPECT_EQ(Far(segment), (std::vector<int>{2}));
    segment.RemoveAt(0);
    EXPECT_EQ(Far(segment), (std::vector<int>{1}));
    const CKepEventKernel shortNote = Note(100, 62);
    // Replacing the long note by one of 100 ticks must take its entry out; a stale entry would
    // point to an event that no longer reaches far.
    segment.SetAt(1, &shortNote);
    EXPECT_EQ(Far(segment), (std::vector<int>{}));
    segment.RemoveAll();
    EXPECT_EQ(Far(segment), (std::vector<int>{}));
}

TEST(SegmentReach, LongNoteTwoBarsBackIsFoundThroughTheIndexWithoutAFullScan) {
    CRynMelodySegment segment;
    segment.SetLength(480 * 4 * 100, 480);
    Add(segment, 0, Note(480 * 4 * 3, 48));  // three bars long, from bar 0
    // One short note on each 120 ticks gives 1600 events with the long one, while only the long
    // one belongs in the far index.
    for (int32_t tick = 120; tick < segment.GetLength(); tick += 120)
        Add(segment, tick, Note(60, 60));
    // The query starts at 3840, two bars after the long note began, which is beyond the four
    // quarters searched backwards. Only the far index can supply event 0; it comes first because
    // the indices are ascending.
    const int32_t from = 480 * 4 * 2;
    std::vector<int> found;
    segment.GetIndicesReaching(found, from, from + 480);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), 0);
    // Four quarters back, one ahead, the range itself and the far-reaching event: a few
    // dozen of the 1600 events.
    EXPECT_LT(segment.GetLastQueryVisits(), 40);
    EXPECT_GT(segment.GetCount(), 1500);
}

TEST(SegmentReach, ReachingQueryAgreesWithTheDefinitionOnRandomSegments) {
    // A fixed seed makes a failing round repeat on the next run of the same build.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        CRynRhythmSegment segment;
        segment.SetLength(480 * 16, 480);
        for (int n = 0; n < 60; ++n) {
            const int32_t tick = int32_t(random() % 7680);
            // Durations from 0 to 2999 fall on both sides of the four-quarter limit of 1920 ticks,
            // and strum timings of either sign roll in both directions, so events inside and
            // outside the far index are mixed.
            const int32_t duration = int32_t(random() % 3000);
            if (random() % 3 == 0)
                Add(segment, tick, Strum(duration, int32_t(random() % 900) - 450, 0, int32_t(random() % 5)));
            else
                Add(segment, tick, Hit(duration, 0, 1));
        }
        for (int q = 0; q < 20; ++q) {
            // The range may begin before tick 0 or after the end of the segment, and it may be
            // empty when the random width is 0.
            const int32_t from = int32_t(random() % 8000) - 200;
            const int32_t to = from + int32_t(random() % 1500);
            std::vector<int> expected;
            for (int k = 0; k < segment.GetCount(); ++k) {
                const int64_t tick = segment.GetTime(k);
                const auto& reach = segment.GetReach(k);
                // The second half is the overlap of the sounding span with the range. The first
                // half is needed for an event with no tail: starting exactly at from, it fails
                // tick + tail > from but still counts because it starts in the range.
                if ((tick >= from && tick < to) || (tick + reach.tail > from && tick - reach.lead < to))
                    expected.push_back(k);
            }
            ASSERT_EQ(Reaching(segment, from, to), expected) << "round " << round << " [" << from << ", " << to << ")";
        }
    }
}

TEST(SegmentReach, StretchingKeepsLongEventsVisibleToRangeQueries) {
    CRynMelodySegment segment;
    segment.SetLength(1920 * 8, 480);
    Add(segment, 0, Note(1500, 60));  // within four quarters
    Add(segment, 1600, Note(100, 62));
    // Three times 1500 is 4500, now above the limit of 1920, so scaling has to rebuild the far
    // index. A search four quarters back from 4000 stops at 2080 and would otherwise miss the note
    // at 0. The second note moves to 4800, outside the query.
    segment.ScaleLength(1, 3);  // the note now lasts 4500 ticks, the resolution is unchanged
    EXPECT_EQ(Far(segment), (std::vector<int>{0}));
    EXPECT_EQ(Reaching(segment, 4000, 4100), (std::vector<int>{0}));
}

TEST(SegmentFields, ValidateChecksOrderLengthAndFillMode) {
    CRynMelodySegment empty0;
    empty0.SetLength(0, 480);
    EXPECT_FALSE(empty0.Validate());
    CRynMelodySegment empty1;
    empty1.SetLength(1, 480);
    EXPECT_TRUE(empty1.Validate());

    CRynMelodySegment segment;
    segment.SetLength(1920, 480);
    // 1919 is the last tick inside a length of 1920. Insert also accepts 1920, and it is Validate
    // that reports it.
    Add(segment, 1919, Note(1, 60));
    EXPECT_TRUE(segment.Validate());
    Add(segment, 1920, Note(1, 60));
    EXPECT_FALSE(segment.Validate());
}

TEST(SegmentFields, FillModeEmptiesAndInsertReturnsToOwnEvents) {
    CRynMelodySegment segment;
    segment.SetLength(1920, 480);
    Add(segment, 0, Note(240, 60));
    {
        // The inner scope limits the capture to the one call that is expected to assert. The
        // refused mode must leave the event in place, unlike the valid change to kFillRepeat,
        // which empties the segment.
        AssertCapture capture;
        segment.SetFillMode(4);
        EXPECT_EQ(capture.Count(), 1u);
    }
    EXPECT_EQ(segment.GetCount(), 1);
    segment.SetFillMode(CRynSegment::kFillRepeat);
    EXPECT_TRUE(segment.IsEmpty());
    EXPECT_EQ(segment.GetFillMode(), CRynSegment::kFillRepeat);
    Add(segment, 0, Note(240, 60));
    EXPECT_EQ(segment.GetFillMode(), CRynSegment::kFillEvents);
}

TEST(SegmentFields, ResolutionIsSetOnceAndInsertNeedsIt) {
    AssertCapture capture;
    CRynMelodySegment segment;
    const CKepEventKernel note = Note(240, 60);
    // Without a resolution the insert is refused, returns KEP_NONE and accounts for the first
    // captured assert.
    EXPECT_EQ(segment.Insert(0, &note, false), KEP_NONE);
    EXPECT_TRUE(segment.IsEmpty());
    segment.SetLength(1920, 480);
    // KEP_NONE keeps the resolution and raises no assert, so the count is still 1 afterwards.
    // Passing a different resolution such as 96 asserts and leaves 480 in place.
    segment.SetLength(960, KEP_NONE);
    EXPECT_EQ(segment.GetResolution(), 480);
    EXPECT_EQ(capture.Count(), 1u);
    segment.SetLength(960, 96);
    EXPECT_EQ(capture.Count(), 2u);
    EXPECT_EQ(segment.GetResolution(), 480);
    // An eighth is 240 ticks, and 960 / 240 = 4.
    EXPECT_EQ(segment.GetEighthCount(), 4);
}

TEST(SegmentWhole, FillFromTilesTheSourceUntilTheLengthIsFull) {
    CRynMelodySegment source;
    source.SetLength(1920, 480);
    Add(source, 0, Note(240, 60));
    Add(source, 960, Note(240, 62));
    CRynMelodySegment target;
    target.SetLength(4800, 480);
    // Copies start at 0, 1920 and 3840. The third has only 960 ticks left, so its second note, due
    // at 3840 + 960 = 4800, falls on the end and is left out.
    target.FillFrom(&source, false);
    EXPECT_EQ(Ticks(target), (std::vector<int32_t>{0, 960, 1920, 2880, 3840}));
    EXPECT_EQ(target.GetLength(), 4800);

    CRynMelodySegment whole;
    whole.SetLength(960, 480);
    // With the flag set the events are taken over as they are, without tiling or cutting: the note
    // at 960 stays although it lies at the end of this shorter segment, whose own length is kept.
    whole.FillFrom(&source, true);
    EXPECT_EQ(Ticks(whole), (std::vector<int32_t>{0, 960}));
    EXPECT_EQ(whole.GetLength(), 960);

    AssertCapture capture;
    CRynRhythmSegment other;
    other.SetLength(1920, 480);
    other.FillFrom(&source, true);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(other.IsEmpty());
}

TEST(SegmentWhole, ChangeResolutionRescalesLengthTicksAndDurations) {
    CRynMelodySegment segment;
    segment.SetLength(480, 120);
    Add(segment, 60, Note(480, 60));
    // Going from 120 to 480 multiplies each time value by 4: length 480 to 1920, tick 60 to 240,
    // duration 480 to 1920.
    segment.ChangeResolution(120, 480);
    EXPECT_EQ(segment.GetLength(), 1920);
    EXPECT_EQ(segment.GetResolution(), 480);
    EXPECT_EQ(segment.GetTime(0), 240);
    EXPECT_EQ(segment.GetEvent(0)->GetInt(0), 1920);
}

TEST(SegmentWhole, LimitDurationsCutsOnlyLongerEvents) {
    CRynMelodySegment segment;
    segment.SetLength(19200, 480);
    Add(segment, 0, Note(4000, 60));
    Add(segment, 10, Note(100, 62));
    // The cut from 4000 to 240 also has to take the first note out of the far index.
    segment.LimitDurations(240);
    EXPECT_EQ(segment.GetEvent(0)->GetInt(0), 240);
    EXPECT_EQ(segment.GetEvent(1)->GetInt(0), 100);
    EXPECT_EQ(Far(segment), (std::vector<int>{}));
}

TEST(SegmentQueries, TripletFeel) {
    struct Case {
        std::vector<int32_t> ticks;
        int feel;
        int count;
    };
    // The count covers the notes that are off the quarters, two in the first two rows and none in
    // the last. Notes on thirds of a quarter give a feel of 100, notes on its even divisions 0.
    const Case cases[] = {
        {{0, 160, 320}, 100, 2},
        {{0, 120, 240}, 0, 2},
        {{0, 480, 960}, 0, 0},
    };
    for (const Case& c : cases) {
        CRynMelodySegment segment;
        segment.SetLength(1920, 480);
        for (int32_t tick : c.ticks)
            Add(segment, tick, Note(60, 60));
        // Starting at -1 shows that the method writes the count even when it finds nothing.
        int count = -1;
        EXPECT_EQ(segment.GetTripletFeel(count), c.feel);
        EXPECT_EQ(count, c.count);
    }
}

TEST(SegmentQueries, FindSoundingPrefersANoteAboutToStartInEarliestEndMode) {
    CRynMelodySegment segment;
    segment.SetLength(1920, 480);
    Add(segment, 0, Note(480, 60));
    Add(segment, 200, Note(100, 62));
    bool isNext = false;
    // At tick 100 only note 0 sounds, until 480, but note 1 runs from 200 to 300 and so ends
    // first; it is returned with isNext set.
    EXPECT_EQ(segment.FindSounding(isNext, 100, true), 1);
    EXPECT_TRUE(isNext);
    EXPECT_EQ(segment.FindSounding(isNext, 250, false), 1);  // latest start among those sounding
    EXPECT_TRUE(isNext);

    CRynMelodySegment later;
    later.SetLength(1920, 480);
    Add(later, 0, Note(480, 60));
    Add(later, 500, Note(100, 62));
    // Here the second note starts at 500, after the first has ended at 480, so the sounding note
    // is returned. At 1900 nothing sounds or follows.
    EXPECT_EQ(later.FindSounding(isNext, 100, true), 0);
    EXPECT_FALSE(isNext);
    EXPECT_EQ(later.FindSounding(isNext, 1900, true), KEP_NONE);
}

TEST(SegmentQueries, SoundingChainAndVelocityRange) {
    CRynMelodySegment segment;
    segment.SetLength(1920, 480);
    Add(segment, 0, Note(300, 60, 40));
    Add(segment, 100, Note(100, 62, 0));
    Add(segment, 300, Note(50, 64, 120));
    Add(segment, 400, Note(240, 65, 80));
    std::vector<int> indices;
    // Note 0 still sounds until 300 and note 2 starts there, while note 1 has ended at 200 and
    // note 3 starts at 400.
    EXPECT_EQ(segment.GetIndicesSounding(indices, 250, 350), 2);
    EXPECT_EQ(indices, (std::vector<int>{0, 2}));
    segment.GetChainOfKind(indices, KEP_NONE, KEP_NONE, 100, CRynMelodySegment::kNote);
    EXPECT_EQ(indices, (std::vector<int>{0, 3}));  // 100 starts inside the first; 300 is too short

    const std::vector<int> all = All(segment);
    uint8_t lowest = 128;
    uint8_t highest = 128;
    int32_t sum = 0;
    // The note with velocity 0 is skipped, so three notes count, the lowest is 40 rather than 0,
    // and the sum is 40 + 120 + 80 = 240.
    EXPECT_EQ(segment.GetVelocityRange(&all, lowest, highest, sum), 3);
    EXPECT_EQ(lowest, 40);
    EXPECT_EQ(highest, 120);
    EXPECT_EQ(sum, 240);
    EXPECT_EQ(segment.GetEventSpan(3), (KepRange{400, 640}));
}

}  // namespace
