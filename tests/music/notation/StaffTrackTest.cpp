/*
 * Lays out short runs of notes, lyrics and control changes as staff items, then compares them with
 * an expected text or with the columns, clefs and heights the layout reports. The note tests fill
 * the bars and notes from small tables, run the layout once on a fresh object and read the track
 * back. In a dump, an item is its tick, then r for a rest or pitch@position, then the note value;
 * t marks a triplet, > a tie onward and ~ a tie arriving. Positions count downward from the top
 * staff line.
 */
#include "StaffFixture.h"

#include "music/events/RynPartRecord.h"
#include "music/notation/RynStaffSettings.h"

using namespace stafftest;

namespace {

using StaffTrack = FaultFreeTest;

// The high byte counts the beats and the low byte names the beat unit: 0x0608 is six eighths, 432
// ticks.
constexpr uint16_t k44 = 0x0404;
constexpr uint16_t k34 = 0x0304;
constexpr uint16_t k68 = 0x0608;

struct Layout {
    CRynControlArray bars;
    CRynMusicTrack notes;
    CRynStaffSettings settings;
    StaffTrackItem item;
    RynPartRecord part;
    CRynStaffTrack track;

    Layout()
    {
        settings.SetDefaults();
        item.trackId = 0x400;
        item.active = true;
        part.trackId = 0x400;
        part.name = "Melody";
        part.shortName = "Mel";
    }
    // The last bar is passed as an inclusive index, so two meters give bars 0 to 1, and an empty
    // list would pass -1.
    bool Run(const std::vector<uint16_t>& meters, const std::vector<NoteSpec>& spec, uint16_t key = 0x0001)
    {
        SetBars(bars, meters);
        SetNotes(notes, spec);
        return track.LayoutNotes(notes, kRes, bars, 0, int(meters.size()) - 1, key, 0, StaffHarmony {}, nullptr,
                                 part, item, settings);
    }
};

// Written values, ties and rests over whole bars, at 144 ticks per quarter.
TEST_F(StaffTrack, NoteValuesTiesAndRests)
{
    // A note is start, length and pitch. The tied one runs from 432 to 720, and the bar line at
    // 576 cuts it into two quarters. The notes of five eighths, 360 ticks, are cut at the half
    // bar, 288.
    const struct {
        const char* name;
        std::vector<uint16_t> meters;
        std::vector<NoteSpec> notes;
        // Grid units per quarter: 4 gives 144 / 4 = 36 ticks, a sixteenth. Triplet eighths of 48
        // ticks miss that grid, so their case uses 12.
        int32_t quant;
        bool dotted;
        const char* items;
    } cases[] = {
        {"quarter tied across the bar line", {k44, k44}, {{432, 288, 67}}, 4, true,
         "0:r2 288:r4 432:67@6 4> 576:~67@6 4 720:r4 864:r2"},
        {"dotted eighths and sixteenths", {k44}, {{0, 108, 67}, {108, 36, 69}, {144, 108, 71}, {252, 36, 72}}, 4,
         true, "0:67@6 8. 108:69@5 16 144:71@4 8. 252:72@3 16 288:r2"},
        {"triplet eighths", {k44}, {{0, 48, 67}, {48, 48, 69}, {96, 48, 71}}, 12, true,
         "0:67@6 8t 48:69@5 8t 96:71@4 8t 144:r4 288:r2"},
        {"whole rest in 3/4", {k34}, {}, 4, true, "0:r1"},
        {"three quarters of rest in 4/4", {k44}, {{0, 144, 67}}, 4, true, "0:67@6 4 144:r4 288:r2"},
        {"five eighths from the bar start", {k44}, {{0, 360, 67}}, 4, true, "0:67@6 2> 288:~67@6 8 360:r8 432:r4"},
        {"five eighths to the bar end", {k44}, {{216, 360, 67}}, 4, true,
         "0:r4 144:r8 216:67@6 8> 288:~67@6 2"},
        {"dotted quarter when dots are allowed", {k44}, {{144, 216, 67}}, 4, true,
         "0:r4 144:67@6 4. 360:r8 432:r4"},
        {"quarter tied to an eighth without dots", {k44}, {{144, 216, 67}}, 4, false,
         "0:r4 144:67@6 4> 288:~67@6 8 360:r8 432:r4"},
        {"compound meter", {k68}, {{0, 216, 67}, {216, 216, 69}}, 4, true, "0:67@6 4. 216:69@5 4."},
    };
    for (const auto& c : cases) {
        Layout layout;
        layout.settings.m_quant = c.quant;
        layout.settings.m_permitDotted = c.dotted;
        ASSERT_TRUE(layout.Run(c.meters, c.notes)) << c.name;
        EXPECT_EQ(Dump(layout.track, 0), c.items) << c.name;
    }
}

// Spelling in E flat major: accidentals hold to the bar line, naturals cancel them.
TEST_F(StaffTrack, AccidentalsResetAtEveryBarLine)
{
    Layout layout;
    // B flat (70) is in the key and needs no sign at 0. The natural at 144 still holds at 288, so
    // the B flat at 432 needs a flat. The new bar at 576 asks for the natural again.
    ASSERT_TRUE(layout.Run({k44, k44}, {{0, 144, 70}, {144, 144, 71}, {288, 144, 71}, {432, 144, 70},
                                        {576, 288, 71}, {864, 288, 68}},
                           0xFF05));
    EXPECT_EQ(Dump(layout.track, 0),
              "0:70@4 4 144:71@4n 4 288:71@4 4 432:70@4b 4 576:71@4n 2 864:68@5 2");
    EXPECT_EQ(layout.track.GetClef(0), CRynStaffTrack::kTreble);
}

TEST_F(StaffTrack, ClefOctaveShiftAndLedgerRoom)
{
    {
        Layout layout;
        ASSERT_TRUE(layout.Run({k44}, {{0, 144, 60}, {144, 144, 61}, {288, 144, 62}, {432, 72, 64}, {504, 72, 67}}));
        EXPECT_EQ(layout.track.GetClef(0), CRynStaffTrack::kTreble);
        EXPECT_EQ(layout.track.GetLedgers(false), 1);
    }
    {
        Layout layout;
        ASSERT_TRUE(layout.Run({k44}, {{0, 144, 45}, {144, 144, 48}, {288, 288, 50}}));
        EXPECT_EQ(layout.track.GetClef(0), CRynStaffTrack::kBass);
    }
    {
        // A line an octave above the treble staff is written an octave lower.
        Layout layout;
        ASSERT_TRUE(layout.Run({k44}, {{0, 144, 86}, {144, 144, 88}, {288, 144, 91}, {432, 144, 93}}));
        EXPECT_EQ(layout.track.GetOctaveShift(), 1);
    }
    {
        Layout layout;
        // The 67 keeps the line unshifted: an octave lower it would be written at 55, far below
        // the staff. The 88 gets ledger lines instead, at 81, 84 and 88.
        ASSERT_TRUE(layout.Run({k44}, {{0, 144, 67}, {144, 144, 88}}));
        EXPECT_EQ(layout.track.GetOctaveShift(), 0);
        EXPECT_EQ(layout.track.GetLedgers(true), 3);
        // With 10 per staff space, the three ledger lines take 30 and another 10 stays free above
        // them.
        EXPECT_EQ(layout.track.GetStaffTop(0, 10), 40);
        EXPECT_EQ(layout.track.GetHeight(10), 40 + 40 + 20);
    }
}

TEST_F(StaffTrack, ShortDuplicateAndSilentNotes)
{
    {
        Layout layout;
        // The one-tick note is widened to one unit, 36 ticks, and rests of 36 and 72 fill up to
        // 144. The repeated note at 144 counts once, and the last one, whose fourth field is 1,
        // leaves a rest.
        ASSERT_TRUE(layout.Run({k44}, {{0, 1, 67}, {144, 144, 67}, {144, 144, 67}, {288, 144, 69, 1}}));
        EXPECT_EQ(Dump(layout.track, 0), "0:67@6 16 36:r16 72:r8 144:67@6 4 288:r2");
        EXPECT_EQ(layout.track.GetEventCount(true), 2);
    }
    {
        Layout layout;
        layout.settings.m_ignoreShort = true;
        ASSERT_TRUE(layout.Run({k44}, {{0, 1, 67}, {144, 432, 67}}));
        EXPECT_EQ(layout.track.GetEventCount(true), 1);
        EXPECT_EQ(Dump(layout.track, 0), "0:r4 144:67@6 2.");
    }
    {
        // A note in the last unit of the span starts one unit before its end.
        Layout layout;
        // 570 lies nearer to 576 than to 540, but 576 is already outside the bar, so the note is
        // written at 540.
        ASSERT_TRUE(layout.Run({k44}, {{570, 144, 67}}));
        EXPECT_EQ(Dump(layout.track, 0), "0:r2 288:r4 432:r8 504:r16 540:67@6 16");
    }
}

// Notes held for about 2^31 ticks end at the staff's end, or where the same pitch strikes again.
TEST_F(StaffTrack, NotesHeldForAlmostAllTicksEndAtTheStaffEnd)
{
    // 144 + 0x7FFFFFF0 is 2147483776, above the int32_t limit of 2147483647, so a plain 32-bit sum
    // of start and length would overflow.
    constexpr int32_t kEndless = 0x7FFFFFF0;
    const struct {
        const char* name;
        std::vector<uint16_t> meters;
        std::vector<NoteSpec> notes;
        const char* items;
    } cases[] = {
        {"struck again", {k44}, {{144, kEndless, 67}, {288, 144, 67}}, "0:r4 144:67@6 4 288:67@6 4 432:r4"},
        {"tied over the bar line", {k44, k44}, {{144, kEndless, 67}}, "0:r4 144:67@6 2.> 576:~67@6 1"},
    };
    for (const auto& c : cases) {
        Layout layout;
        ASSERT_TRUE(layout.Run(c.meters, c.notes)) << c.name;
        EXPECT_EQ(Dump(layout.track, 0), c.items) << c.name;
    }
}

TEST_F(StaffTrack, OverlappingNotesAreCutIntoEqualChords)
{
    Layout layout;
    // The notes overlap from 144 to 288. Each is cut at the other's edge inside it and tied, so
    // all notes sounding together have equal lengths.
    ASSERT_TRUE(layout.Run({k44}, {{0, 288, 67}, {144, 288, 71}}));
    EXPECT_EQ(Dump(layout.track, 0), "0:67@6 4> 144:71@4 4> 144:~67@6 4 288:~71@4 4 432:r4");
}

TEST_F(StaffTrack, GrandStaffSplitsByPitch)
{
    Layout layout;
    layout.item.clef = 1;
    // Middle C lands on the upper staff at 0 but on the lower one at 288, after the 48, so pitch
    // alone does not settle the staff. Position 10 is one ledger line below the treble staff, -2
    // one above the bass staff.
    ASSERT_TRUE(layout.Run({k44}, {{0, 144, 60}, {144, 144, 48}, {288, 144, 60}, {432, 144, 72}}));
    EXPECT_EQ(layout.track.GetStaffCount(), 2);
    EXPECT_EQ(Dump(layout.track, 0), "0:60@10 4 144:r2 432:72@3 4");
    EXPECT_EQ(Dump(layout.track, 1), "0:r4 144:48@5 4 288:60@-2 4 432:r4");
}

TEST_F(StaffTrack, LyricPartHasNoNotes)
{
    Layout layout;
    // The part's id alone causes the refusal; the item keeps 0x400.
    layout.part.trackId = 0x600;
    EXPECT_FALSE(layout.Run({k44}, {{0, 144, 67}}));
}

TEST_F(StaffTrack, ChordHeadsAndAccidentalColumns)
{
    Layout layout;
    // Positions 8, 9 and 10 are neighbours whose heads would collide in one column. The middle
    // head therefore sits on the other side from the outer two, and the second offset mirrors the
    // first.
    ASSERT_TRUE(layout.Run({k44}, {{0, 576, 64}, {0, 576, 62}, {0, 576, 60}}));
    const CRynStaffTrack& track = layout.track;
    std::string offsets;
    for (int i = 0; i < track.GetItemCount(0); ++i) {
        const CKepEventKernel* item = track.GetItem(0, i);
        offsets += std::to_string(CRynStaffEvent::Pitch(item)) + ":" +
                   std::to_string(CRynStaffEvent::HeadOffset(item)) + "/" +
                   std::to_string(CRynStaffEvent::HeadOffsetDown(item)) + " ";
    }
    EXPECT_EQ(offsets, "64:0/4 62:4/0 60:0/4 ");
    const StaffColumn* column = track.GetColumn(0, 0);
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->displaced);
    EXPECT_EQ(column->highest, 8);
    EXPECT_EQ(column->lowest, 10);
    // The high half is divided by the low half to give quarters: 4 / 1 is a whole note.
    EXPECT_EQ(column->value, 0x40001);
    EXPECT_EQ(column->width, 8);
}

TEST_F(StaffTrack, SamePositionHeadsMoveAside)
{
    Layout layout;
    ASSERT_TRUE(layout.Run({k44}, {{0, 576, 65}, {0, 576, 66}}));
    EXPECT_EQ(CRynStaffEvent::HeadOffset(layout.track.GetItem(0, 1)), 4);
}

TEST_F(StaffTrack, DottedNoteWithSharpColumn)
{
    Layout layout;
    ASSERT_TRUE(layout.Run({k44}, {{0, 432, 66}}));
    const StaffColumn* column = layout.track.GetColumn(0, 0);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->leftExtent, 6);
    EXPECT_EQ(column->width, 11);
    // Where only a note ends (the rest after it starts there too) the column is a rest's.
    EXPECT_NE(layout.track.GetColumn(0, 432), nullptr);
    // Columns are found by their exact tick; a tick between two columns gives null, not the
    // nearest one.
    EXPECT_EQ(layout.track.GetColumn(0, 100), nullptr);
}

TEST(StaffTrackValues, FitAccidentalColumns)
{
    // A sign goes into the first column with room. With space 1, position 4 clashes with 0 in
    // column 0 and with 2 in column 1, so it takes column 2. With space 0, positions 0 and 4 share
    // a column.
    const struct {
        int32_t space;
        std::vector<int32_t> positions;
        std::vector<int> columns;
    } cases[] = {
        {1, {0, 2, 4}, {0, 1, 2}},
        {0, {0, 4}, {0, 0}},
        {-1, {0, 4}, {0, 0}},
        {1, {0, 4}, {0, 1}},
        {-1, {0, 2}, {0, 1}},
    };
    for (const auto& c : cases) {
        // The masks carry the signs already placed from one position to the next, so they are
        // cleared per case and not per position.
        uint64_t masks[4] = {};
        for (size_t i = 0; i < c.positions.size(); ++i) {
            int column = -1;
            for (int k = 0; k < 4 && column < 0; ++k)
                if (FitAccidental(masks[k], c.positions[i], 1, c.space)) column = k;
            EXPECT_EQ(column, c.columns[i]) << "space " << c.space << " position " << c.positions[i];
        }
    }
}

TEST(StaffTrackValues, FindNoteValue)
{
    // The result is the largest single value that fits, and the flag says whether it covers the
    // whole duration: 720 gives a whole note with 144 left over. A rest of 576 gets only a half,
    // and 432 without dots does too.
    const struct {
        int32_t duration;
        bool rest, dotted;
        int32_t value;
        bool exact;
    } cases[] = {
        {576, false, true, 0x40001, true}, {576, true, true, 0x20001, false}, {432, false, true, 0x30001, true},
        {432, false, false, 0x20001, false}, {48, false, true, 0x10003, true}, {96, true, true, 0x20003, true},
        {6, false, true, 0x10018, true},     {5, false, true, 0, false},        {720, false, true, 0x40001, false},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that the 0 for a duration of 5 was really written by the call.
        int32_t value = -1;
        EXPECT_EQ(FindNoteValue(value, c.duration, kRes, c.rest, c.dotted), c.exact) << c.duration;
        EXPECT_EQ(value, c.value) << c.duration;
    }
    // The split is a tick counted from the bar start, not from the note: a note at 216 is cut at
    // 288, after 72 ticks.
    EXPECT_EQ(CRynControlArray::ChooseSplitPoint(0, 360, 288, kRes), 288);
    EXPECT_EQ(CRynControlArray::ChooseSplitPoint(216, 360, 288, kRes), 288);
}

TEST_F(StaffTrack, ControlLineMarks)
{
    CRynControlArray bars;
    SetBars(bars, {k44, k44, k44, k44, k44});
    CRynSegmentEvent b;
    bars.SetCellEvent(1, CRynControlSegment::kVolumeChange, b.MakeVolumeChange(0, 550000, KEP_NONE));
    // With 1 as its first argument the change leaves its own bar unmarked, and pp appears in bar
    // 3. The changes made with 0 mark the bar they stand in. Bar 0 takes the starting volume and
    // tempo passed to the layout, 1205 being written as 120.
    bars.SetCellEvent(2, CRynControlSegment::kVolumeChange, b.MakeVolumeChange(1, KEP_NONE, 300000));
    bars.SetCellEvent(4, CRynControlSegment::kVolumeChange, b.MakeVolumeChange(0, 560000, KEP_NONE));
    CRynStaffSettings settings;
    settings.SetDefaults();
    StaffTrackItem item;
    item.controlFlags = 3;
    CRynStaffTrack track;
    ASSERT_TRUE(track.LayoutControl(bars, 0, 4, kRes, item, settings, 0x3FFF, 1205));
    std::string marks;
    for (int i = 0; i < track.GetItemCount(0); ++i) {
        const CKepEventKernel* mark = track.GetItem(0, i);
        const int32_t volume = CRynStaffEvent::Volume(mark);
        const int32_t tempo = CRynStaffEvent::Tempo(mark);
        marks += std::string(volume == KEP_NONE ? "-" : GetDynamicsMark(volume)) + "/" +
                 (tempo == KEP_NONE ? "-" : std::to_string(tempo)) + " ";
    }
    EXPECT_EQ(marks, "fff/120 mp/- -/- pp/- mp/- ");
    EXPECT_EQ(track.GetTimeIndex(0).GetCount(), 0);
}

TEST_F(StaffTrack, LyricSyllablesOnTheUnitGrid)
{
    CRynMusicTrack lyrics;
    auto syllable = [&](int32_t tick, int32_t length, const char* text) {
        CKepEventKernel event;
        event.SetType(RYN_MUSIC_LYRIC);
        event.SetInt(0, length);
        event.SetDataString(text);
        lyrics.Insert(tick, &event, false);
    };
    syllable(0, 5, "Twin-");
    syllable(144, 200, "kle");
    syllable(290, 144, "lit-");
    syllable(300, 144, "tle");
    // Held for about 2^31 ticks: cut where the next syllable starts.
    syllable(432, 0x7FFFFFF0, "star");
    syllable(504, 36, "how");
    CRynStaffSettings settings;
    settings.SetDefaults();
    StaffTrackItem item;
    item.trackId = 0x600;
    RynPartRecord part;
    part.trackId = 0x600;
    CRynStaffTrack track;
    // On the grid of 36 ticks, 290 and 300 both fall on 288, where the later syllable replaces the
    // earlier one. "kle" would last until 344 but is cut at 288, and the 5 ticks of "Twin-" grow
    // to one unit.
    ASSERT_TRUE(track.LayoutLyrics(lyrics, kRes, 576, part, item, settings));
    std::string text;
    for (int i = 0; i < track.GetItemCount(0); ++i)
        text += std::to_string(track.GetItemTime(0, i)) + ":" + CRynStaffEvent::Text(track.GetItem(0, i)) + "/" +
                std::to_string(CRynStaffEvent::Duration(track.GetItem(0, i))) + " ";
    EXPECT_EQ(text, "0:Twin-/36 144:kle/144 288:tle/144 432:star/72 504:how/36 ");
    EXPECT_EQ(track.GetClef(0), CRynStaffTrack::kLyricLine);
    EXPECT_EQ(track.GetHeight(10), 30);
    CRynStaffTrack drums;
    ASSERT_TRUE(drums.LayoutBlank(kRes, item, 576));
    EXPECT_EQ(drums.GetStaffCount(), 0);
    EXPECT_EQ(drums.GetHeight(10), 10);
}

// 120 ticks a quarter in eighths: a unit of 15 ticks, half a unit is 7.
TEST_F(StaffTrack, HalfUnitSyllableOnAnOddUnitLastsOneUnit)
{
    CRynMusicTrack lyrics;
    CKepEventKernel event;
    event.SetType(RYN_MUSIC_LYRIC);
    event.SetInt(0, 7);
    event.SetDataString("la");
    // The syllable ends at 37, which is nearer to 30 than to 45. Rounding both ends would leave it
    // no length, so one unit of 15 is the least it gets.
    lyrics.Insert(30, &event, false);
    CRynStaffSettings settings;
    settings.SetDefaults();
    settings.m_quant = 8;
    StaffTrackItem item;
    item.trackId = 0x600;
    RynPartRecord part;
    part.trackId = 0x600;
    CRynStaffTrack track;
    ASSERT_TRUE(track.LayoutLyrics(lyrics, 120, 480, part, item, settings));
    ASSERT_EQ(track.GetItemCount(0), 1);
    EXPECT_EQ(track.GetItemTime(0, 0), 30);
    EXPECT_EQ(CRynStaffEvent::Duration(track.GetItem(0, 0)), 15);
}

} // namespace
