/*
 * Checks the adjust operations of a song section: adding and removing swing, the limits offered
 * for transposing, the velocity statistics, and the key markers that follow a transposition. A
 * test builds a section with Fixture, puts notes into a copy of a melody segment, stores that with
 * SetSegment, and then runs Adjust or GetAdjustStats over a range of bars. In these calls track 0
 * means the whole section and 0x400 the melody.
 */
#include "SectionFixture.h"

#include "music/basics/MusicValueTypes.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynSegment.h"
#include "music/song/RynSectionSetup.h"

#include <gtest/gtest.h>

namespace {

using namespace sectiontest;

// Ticks of every melody note, in section ticks.
std::vector<int32_t> MelodyTicks(const CRynSection& section, int melody)
{
    // Note times count from the start of their segment, so the segment's own start is added to
    // make notes of different segments comparable.
    std::vector<int32_t> ticks;
    const CRynSegmentArray& array = *section.GetTrackArray(melody);
    for (int i = 0; i < array.GetCount(); ++i)
        for (int k = 0; k < array.GetAt(i)->GetCount(); ++k)
            ticks.push_back(array.GetStart(i) + array.GetAt(i)->GetTime(k));
    return ticks;
}

// Swing parameters for the melody in bar 0 alone; a swing of 1 applies it and 0 asks for straight
// timing.
RynAdjustParams SwingMelody(int32_t swing)
{
    RynAdjustParams params;
    InitAdjustParams(params);
    params.operation = RYN_ADJUST_SWINGIZE;
    params.option = 0x400;
    params.rangeStart = 0;
    params.rangeEnd = 0;
    params.value6 = swing;
    return params;
}

TEST(SectionAdjust, RemoveSwingTimingTakesAppliedSwingBack)
{
    Fixture f(1, false, false);
    const int melody = f.Track(0x400);
    // The segment in the section is not edited in place: a copy is changed and then put back with
    // SetSegment.
    std::unique_ptr<CRynSegment> line = f.section->GetTrackArray(melody)->CreateSegment();
    line->Copy(*f.section->GetSegment(melody, 0), true);
    // A quarter has 144 ticks here, so the four eighths start at 0, 72, 144 and 216.
    for (int eighth = 0; eighth < 4; ++eighth) {
        const CKepEventKernel note = Note(kTpq / 2, 60 + eighth);
        line->Insert(eighth * kTpq / 2, &note, false);
    }
    f.section->SetSegment(melody, 0, *line);

    f.section->Adjust(SwingMelody(1));
    // Notes on the beat stay. Those between beats move from half to two thirds of the quarter: 72
    // becomes 96 and 216 becomes 240.
    EXPECT_EQ(MelodyTicks(*f.section, melody), (std::vector<int32_t>{0, 96, 144, 240}));
    f.section->Adjust(SwingMelody(0));
    // The second call starts from the swung notes and has to find the even positions again
    // exactly, without rounding drift.
    EXPECT_EQ(MelodyTicks(*f.section, melody), (std::vector<int32_t>{0, 72, 144, 216}));
}

// Puts notes of the given pitches at the start of one melody bar.
void PutMelodyNotes(Fixture& f, int bar, std::initializer_list<int32_t> pitches)
{
    const int melody = f.Track(0x400);
    const CRynSegmentArray& array = *f.section->GetTrackArray(melody);
    // A segment may span several bars, so the bar's tick is looked up to find the cell that
    // contains it.
    const int cell = array.IndexAt(bar * kBar);
    std::unique_ptr<CRynSegment> line = array.CreateSegment();
    line->Copy(*array.GetAt(cell), true);
    line->SetFillMode(CRynSegment::kFillEvents);
    for (int32_t pitch : pitches) {
        const CKepEventKernel note = Note(kTpq, pitch);
        // Insert expects a time within the segment, hence the bar's tick minus the segment's
        // start.
        line->Insert(bar * kBar - array.GetStart(cell), &note, false);
    }
    f.section->SetSegment(melody, cell, *line);
}

TEST(SectionAdjust, TransposeLimitsComeFromTheMelodyNotesAndTheChordRangeOfTheWholeSection)
{
    Fixture f(4, false, false);
    // The chord part voices around pitch 80: 4 semitones of room upward.
    f.parts.SetAt(f.parts.Find(0x100), [&] {
        RynPartRecord chord = *f.parts.GetAt(f.parts.Find(0x100));
        chord.rangeSetting.SetByte(1, 80);
        return chord;
    }());
    RynSectionSetup setup;
    setup.parts = &f.parts;
    setup.descriptor = &f.descriptor;
    setup.resolution = kTpq;
    // The changed chord range reaches the section through this call, so it has to come before the
    // limits are asked for.
    f.section->ApplySongSettings(setup);
    PutMelodyNotes(f, 1, {40, 120});

    struct Case {
        uint16_t track;
        int first;
        int last;
        int32_t up;
        int32_t down;
    };
    // Room upward is measured to the top MIDI pitch, 127 - 120 = 7. 12 semitones is the most
    // offered either way, which is also what a span without notes gets.
    static constexpr Case kCases[] = {
        {0x400, 0, 3, 7, 12}, // lowest 40 caps at 12 down, highest 120 leaves 7 up
        {0, 0, 3, 4, 12},     // the whole section: the chord range's 84 - 80 as well
        {0, 1, 2, 7, 12},     // part of it: the chord range does not count
        {0x400, 3, 3, 12, 12} // no notes in the span
    };
    for (const Case& c : kCases) {
        RynAdjustStats stats;
        f.section->GetAdjustStats(stats, RYN_ADJUST_TRANSPOSE, c.track, c.first, c.last);
        EXPECT_EQ(stats.upLimit, c.up) << c.track << " bars " << c.first << "-" << c.last;
        EXPECT_EQ(stats.downLimit, c.down) << c.track << " bars " << c.first << "-" << c.last;
    }
    RynAdjustStats velocity;
    f.section->GetAdjustStats(velocity, RYN_ADJUST_VELOCITIZE, 0, 3, 3);
    EXPECT_EQ(velocity.eventCount, 0);
    // Without events the three values are 128, one more than the highest MIDI velocity, so they
    // cannot be mistaken for a measured one.
    EXPECT_EQ(velocity.highest, 128);
    EXPECT_EQ(velocity.lowest, 128);
    EXPECT_EQ(velocity.mean, 128);
}

TEST(SectionAdjust, TransposingEveryTrackMovesTheKeyMarkersOfTheSpan)
{
    // The same transposition runs once for the whole section and once for the melody alone; just
    // the first may touch the keys.
    for (const uint16_t track : {uint16_t(0), uint16_t(0x400)}) {
        Fixture f;
        RynAdjustParams params;
        InitAdjustParams(params);
        params.operation = RYN_ADJUST_TRANSPOSE;
        params.option = track;
        // Bars 1 and 2 are moved up by two semitones, so bar 3 is the first one after the span.
        params.rangeStart = 1;
        params.rangeEnd = 2;
        params.value1 = 2;
        f.section->Adjust(params);
        const CRynControlArray& bars = f.section->GetBarArray();
        const uint16_t key = 1;
        if (track == 0) {
            // The span gets a marker with the transposed key. Bar 3 needs one with the old key, or
            // the new key would run on into bars that were not transposed.
            EXPECT_EQ(bars.GetMarkerKey(1), TransposeKey(key, 2));
            EXPECT_EQ(bars.GetMarkerKey(3), key); // the key in force after the span stays
        } else {
            // 0 means that the bar has no key marker: moving one track does not change the key of
            // the section.
            EXPECT_EQ(bars.GetMarkerKey(1), 0);
            EXPECT_EQ(bars.GetMarkerKey(3), 0);
        }
    }
}

} // namespace
