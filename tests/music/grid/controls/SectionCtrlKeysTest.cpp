/*
 * Drives the section grid from the keyboard and checks what it posts to its parent, which text and
 * messages it keeps, and where the cursor and range end up. A typed name travels from the key
 * events to a chosen value in the grid, and the parent learns of it only through a posted code;
 * the harness then plays the parent's part when a test needs the section changed. Posted() returns
 * the codes gathered since the last call and empties the list, so a test drains it before checking
 * the next key. Names sent through Type() are finished and judged, while plain keyClicks leave the
 * name pending.
 */
#include <gtest/gtest.h>

#include "tests/music/grid/controls/GridHarness.h"

#include "music/theory/RynPattern.h"

#include <string>
#include <vector>

namespace {

using gridtest::GridHarness;
using sectiontest::SectionText;

// 255 when the last value was not typed.
int TypedBass(const CRynSectionCtrl& grid)
{
    // The fallback of 255 differs from both basses the cases expect: 128 for a name without a
    // slash and 57 for "F/A".
    const RynHarmonyName* typed = grid.GetTypedValue();
    return typed != nullptr ? typed->bassPitch : 255;
}

// A missing segment reads as 0, so a wrong track or index fails the comparison instead of
// dereferencing null.
uint32_t PatternOf(const CRynSection& section, int track, int segment)
{
    const CRynSegment* cell = section.GetSegment(track, segment);
    return cell != nullptr ? cell->GetPattern() : 0;
}

int BassOf(const CRynSection& section, int track, int segment)
{
    // dynamic_cast of a null pointer gives null, so a missing segment and one that is not a chord
    // both end as -1.
    const auto* chord = dynamic_cast<const CRynChordSegment*>(section.GetSegment(track, segment));
    return chord != nullptr ? chord->GetBass() : -1;
}

// Flattens a range to first position, first track, last position, last track, so one EXPECT_EQ
// compares all four and prints them on failure.
std::vector<int32_t> Range(const RynCellRange& r) { return {r.firstPosition, r.firstTrack, r.lastPosition, r.lastTrack}; }

TEST(SectionCtrlTyping, ChordNamesReachTheParentAsChosenValues)
{
    GridHarness h;
    struct Case {
        const char* typed;
        uint32_t pattern;
        uint8_t bass;
    };
    // A name without a slash expects 128 as its bass; "F/A" expects the pitch of the A after the
    // slash, 57 (57 mod 12 = 9, which is A counting from C as 0).
    const Case cases[] = {
        {"C", 0x89000001, 128},
        {"Am7", 0x9120000A, 128},
        {"F/A", 0x89000006, 57},
        {"G7sus4", 0x85200008, 128},
        {"Bbm", 0x9100000B, 128},
    };
    for (const Case& c : cases) {
        h.Type(c.typed);
        // The exact match also rules out a cursor code: choosing a value leaves the cursor where
        // it is, so each case is typed into the same cell.
        EXPECT_EQ(h.Posted(), std::vector<uint16_t> {RYN_SCN_VALUE}) << c.typed;
        EXPECT_EQ(h.grid->GetChosenValue(), c.pattern) << c.typed;
        EXPECT_EQ(TypedBass(*h.grid), c.bass) << c.typed;
        EXPECT_TRUE(h.grid->GetTypedText().empty());
    }
}

TEST(SectionCtrlTyping, FourTypedChordsUndoToTheSameSectionAndRedo)
{
    GridHarness h;
    const std::string before = SectionText(*h.song.section);
    const char* names[] = {"C", "Am7", "F/A", "G7sus4"};
    for (const char* name : names) {
        h.Type(name);
        ASSERT_EQ(h.Posted(), std::vector<uint16_t> {RYN_SCN_VALUE});
        // The grid only offers the value; this step writes it to the section and records one undo
        // step, which is why four names later need four replays.
        h.ApplyChosenValue();
        QTest::keyClick(h.grid, Qt::Key_Right);
        // Drops the cursor code from the Right key, or the next pass would find it ahead of its
        // value code.
        h.Posted();
    }
    const std::string after = SectionText(*h.song.section);
    EXPECT_NE(after, before);
    const CRynSection& section = *h.song.section;
    // Each name went one cell further right, so segment 1 holds "Am7" and segment 2 holds "F/A"
    // with its bass 57.
    EXPECT_EQ(PatternOf(section, 0, 1), 0x9120000Au);
    EXPECT_EQ(BassOf(section, 0, 2), 57);
    // Replay with true takes a step back and with false puts it in again; both directions must
    // give the identical section text.
    for (int i = 0; i < 4; ++i)
        sectiontest::Replay(*h.song.section, h.song.undo, true);
    EXPECT_EQ(SectionText(*h.song.section), before);
    for (int i = 0; i < 4; ++i)
        sectiontest::Replay(*h.song.section, h.song.undo, false);
    EXPECT_EQ(SectionText(*h.song.section), after);
}

TEST(SectionCtrlTyping, ANameThatNamesNothingShowsTheMessageAndChangesNothing)
{
    GridHarness h;
    const std::string before = SectionText(*h.song.section);
    for (const char* typed : {"H7", "Cxyz", "C/Q", "7"}) {
        // Messages pile up across passes, and the check below wants exactly one for this name.
        h.grid->messages.clear();
        h.Type(typed);
        EXPECT_TRUE(h.Posted().empty()) << typed;
        ASSERT_EQ(h.grid->messages.size(), 1u) << typed;
        // The message must quote the text as typed, with its quotation marks: for H7 it has to
        // contain "H7".
        EXPECT_NE(h.grid->messages[0].find(std::string("\"") + typed + "\""), std::string::npos) << h.grid->messages[0];
        EXPECT_EQ(h.grid->GetTypedText(), typed);  // kept for correction
        // Escape discards the kept text; without it the next name would start with the refused one
        // still pending.
        QTest::keyClick(h.grid, Qt::Key_Escape);
        EXPECT_TRUE(h.grid->GetTypedText().empty());
    }
    EXPECT_EQ(SectionText(*h.song.section), before);
    // Names are typed only into chord and scale cells.
    h.grid->SetSelection(h.song.section->CellAtBar(3, 0, false), kRynNoneCellRange, false);
    QTest::keyClicks(h.grid, "C");
    EXPECT_TRUE(h.grid->GetTypedText().empty());
}

// Two names typed into one cell ("Gm7 C7") reach the parent together, for the cell they were
// typed in; three names, or a side that names nothing, are refused whole and kept for correction.
TEST(SectionCtrlTyping, TwoNamesInOneCellReachTheParentTogether)
{
    GridHarness h(4, true);
    const int chords = h.song.Track(0x100);
    const int scales = h.song.Track(0x300);
    struct Case {
        int track;
        const char* typed;
        uint32_t first;
        uint32_t second;
        uint8_t firstBass;
    };
    // The split cannot simply be made at the first space: the scale case has five words and
    // divides after the third, and the second case has two spaces between its names.
    const Case cases[] = {
        {chords, "Gm7 C7", 0x91200008, 0x89200001, 128},
        {chords, "F/A  G7sus4", 0x89000006, 0x85200008, 57},
        {scales, "C Harmonic Minor D Dorian", 0xB5900001, 0xB5600003, 128},
    };
    for (const Case& c : cases) {
        const RynCell cell = h.song.section->CellAtBar(c.track, 1, false);
        h.grid->SetSelection(cell, kRynNoneCellRange, false);
        h.Posted();
        h.Type(c.typed);
        EXPECT_EQ(h.Posted(), std::vector<uint16_t> {RYN_SCN_VALUE}) << c.typed;
        EXPECT_TRUE(h.grid->GetTypedText().empty()) << c.typed;
        RynGridValue value;
        ASSERT_TRUE(h.grid->TakeValue(value)) << c.typed;
        // The value carries the cell it was typed in, so the parent need not ask for the cursor.
        EXPECT_EQ(value.cell, cell);
        EXPECT_TRUE(value.typed);
        EXPECT_TRUE(value.twoNames) << c.typed;
        EXPECT_EQ(value.name.pattern, c.first) << c.typed;
        EXPECT_EQ(value.name.bassPitch, c.firstBass) << c.typed;
        EXPECT_EQ(value.second.pattern, c.second) << c.typed;
    }
    // One name is one value still, with no second name left over from before.
    h.grid->SetSelection(h.song.section->CellAtBar(chords, 1, false), kRynNoneCellRange, false);
    h.Type("Am7");
    ASSERT_EQ(h.Posted(), std::vector<uint16_t> {RYN_SCN_VALUE});
    RynGridValue one;
    ASSERT_TRUE(h.grid->TakeValue(one));
    EXPECT_FALSE(one.twoNames);

    const std::string before = SectionText(*h.song.section);
    h.grid->SetSelection(h.song.section->CellAtBar(chords, 2, false), kRynNoneCellRange, false);
    // One case for each refusal: a third name, an unknown second name, a second name with a stray
    // letter, and an unknown first name.
    for (const char* typed : {"Gm7 C7 F", "Gm7 H7", "Gm7 C7x", "H7 C7"}) {
        h.grid->messages.clear();
        h.Type(typed);
        EXPECT_TRUE(h.Posted().empty()) << typed;
        ASSERT_EQ(h.grid->messages.size(), 1u) << typed;
        // The whole entry is quoted, not just the half that failed.
        EXPECT_NE(h.grid->messages[0].find(std::string("\"") + typed + "\""), std::string::npos) << h.grid->messages[0];
        EXPECT_EQ(h.grid->GetTypedText(), typed);
        QTest::keyClick(h.grid, Qt::Key_Escape);
    }
    EXPECT_EQ(SectionText(*h.song.section), before);
}

// A cell too short to cut in two (under a third of a beat) refuses two names with its own
// message and keeps them typed; one name still goes in.
TEST(SectionCtrlTyping, TwoNamesInACellTooShortToCutAreRefused)
{
    GridHarness h;
    CRynSection& section = *h.song.section;
    const int chords = h.song.Track(0x100);
    const int32_t step = sectiontest::kTpq / 6;
    // Bar 0 cut in two, then its first cell shrunk to one step.
    section.SplitRange(section.CellToRange(section.CellAtBar(chords, 0, false)), false);
    // The last two numbers are the boundary's position and the distance to move it. With a quarter
    // of T ticks the split left it at 2T, and 2T + (T/6 - 2T) = T/6, one step from the bar's
    // start.
    section.MoveBoundary({chords, chords, 2 * sectiontest::kTpq, step - 2 * sectiontest::kTpq}, kRynNoneCellRange);
    ASSERT_EQ(section.GetSegmentRange(chords, 0).Length(), step);
    h.Show();
    h.Type("Gm7 C7");
    EXPECT_TRUE(h.Posted().empty());
    ASSERT_EQ(h.grid->messages.size(), 1u);
    EXPECT_NE(h.grid->messages[0].find("\"Gm7 C7\""), std::string::npos) << h.grid->messages[0];
    EXPECT_NE(h.grid->messages[0].find("too short"), std::string::npos) << h.grid->messages[0];
    EXPECT_EQ(h.grid->GetTypedText(), "Gm7 C7");
    QTest::keyClick(h.grid, Qt::Key_Escape);
    h.Type("Gm7");
    EXPECT_EQ(h.Posted(), std::vector<uint16_t> {RYN_SCN_VALUE});
}

TEST(SectionCtrlTyping, ANameBeingTypedWhenTheSongIsReplacedIsDroppedWithoutReadingTheOldSection)
{
    GridHarness h;
    QTest::keyClicks(h.grid, "Gm");
    ASSERT_EQ(h.grid->GetTypedText(), "Gm");
    // Opening another song frees the shown section before the grid is handed the new one.
    h.song.section.reset();
    sectiontest::Fixture other(2);
    // One look per track, since SetSection refuses arrays that do not match the track count.
    const std::vector<uint16_t> looks(size_t(other.section->GetTrackCount()), 209);
    // The grid was still showing the freed section until this call, so the pending name and the
    // old cursor have to go without a look at their cell.
    h.grid->SetSection(other.section.get(), looks, looks, false, 16, 100, true);
    EXPECT_TRUE(h.grid->GetTypedText().empty());
    EXPECT_EQ(h.grid->GetCursor().bar, 0);
}

// Undo and Redo put back the selection of their step, perhaps on a melody cell: a name typed
// for the cell the cursor left is dropped, never taken into the cell the cursor lands on.
TEST(SectionCtrlTyping, ANameBeingTypedIsDroppedWhenUndoPutsTheCursorElsewhere)
{
    GridHarness h;
    QTest::keyClicks(h.grid, "G7");
    ASSERT_EQ(h.grid->GetTypedText(), "G7");
    const RynCell melody = h.song.section->CellAtBar(h.song.Track(0x0400), 1, false);
    h.grid->RestoreSelection(melody, kRynNoneCellRange);
    EXPECT_TRUE(h.grid->GetTypedText().empty());
    EXPECT_EQ(h.grid->GetCursor().track, melody.track);
    EXPECT_EQ(h.Posted(), std::vector<uint16_t> {RYN_SCN_CURSOR});
    // Enter is then the melody cell's own Enter, not a chord for it.
    QTest::keyClick(h.grid, Qt::Key_Return);
    EXPECT_TRUE(h.grid->messages.empty());
    EXPECT_EQ(h.Posted(), std::vector<uint16_t> {RYN_SCN_ENTER});
}

TEST(SectionCtrlKeys, ArrowsHomeEndAndTabMoveTheCursor)
{
    GridHarness h(8);
    const CRynSection& section = *h.song.section;
    auto at = [&](int track, int bar) { return section.CellAtBar(track, bar, false); };
    // 16 quarters a line: bars 0-3 on line 0, 4-7 on line 1.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        RynCell expected;
    };
    // Down from the last track goes to the first track one line below, from bar 3 to bar 7, and Up
    // reverses it. Left crosses from bar 4 to bar 3 on the line above. Tab after the last bar of
    // the last track wraps to the very first cell. Left at bar 0 and Up on the top line stay put.
    const std::vector<Step> steps = {
        {Qt::Key_Right, Qt::NoModifier, at(0, 1)},  {Qt::Key_Down, Qt::NoModifier, at(1, 1)},
        {Qt::Key_End, Qt::NoModifier, at(1, 3)},    {Qt::Key_Down, Qt::NoModifier, at(2, 3)},
        {Qt::Key_Down, Qt::NoModifier, at(3, 3)},   {Qt::Key_Down, Qt::NoModifier, at(0, 7)},
        {Qt::Key_Up, Qt::NoModifier, at(3, 3)},     {Qt::Key_PageDown, Qt::NoModifier, at(3, 7)},
        {Qt::Key_Home, Qt::NoModifier, at(3, 4)},   {Qt::Key_Left, Qt::NoModifier, at(3, 3)},
        {Qt::Key_Home, Qt::ControlModifier, at(3, 0)}, {Qt::Key_Left, Qt::NoModifier, at(3, 0)},
        {Qt::Key_End, Qt::ControlModifier, at(3, 7)}, {Qt::Key_Tab, Qt::NoModifier, at(0, 0)},
        {Qt::Key_Up, Qt::NoModifier, at(0, 0)},     {Qt::Key_Tab, Qt::NoModifier, at(0, 1)},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const RynCell before = h.grid->GetCursor();
        QTest::keyClick(h.grid, steps[i].key, steps[i].modifiers);
        EXPECT_EQ(h.grid->GetCursor(), steps[i].expected) << "step " << i;
        const std::vector<uint16_t> posted = h.Posted();
        // A key that leaves the cursor in place must post nothing, as with Left at bar 0.
        if (before == steps[i].expected)
            EXPECT_TRUE(posted.empty()) << "step " << i;
        else
            EXPECT_EQ(posted, std::vector<uint16_t> {RYN_SCN_CURSOR}) << "step " << i;
    }
    QTest::keyClick(h.grid, Qt::Key_Return);
    QTest::keyClick(h.grid, Qt::Key_Delete);
    EXPECT_EQ(h.Posted(), (std::vector<uint16_t> {RYN_SCN_ENTER, RYN_SCN_CLEAR}));
}

TEST(SectionCtrlKeys, ShiftExtendsAndShrinksTheRangeAroundTheCursor)
{
    GridHarness h(8);
    constexpr int32_t kBar = sectiontest::kBar;
    QTest::keyClick(h.grid, Qt::Key_Right, Qt::ShiftModifier);
    // The last position is exclusive and the last track inclusive: bars 0 and 1 of track 0 give 0
    // to 2 * kBar and tracks 0 to 0.
    EXPECT_EQ(Range(h.grid->GetRange()), (std::vector<int32_t> {0, 0, 2 * kBar, 0}));
    EXPECT_EQ(h.Posted(), std::vector<uint16_t> {RYN_SCN_RANGE});
    QTest::keyClick(h.grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Range(h.grid->GetRange()), (std::vector<int32_t> {0, 0, 2 * kBar, 1}));
    QTest::keyClick(h.grid, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Range(h.grid->GetRange()), (std::vector<int32_t> {0, 0, kBar, 1}));
    QTest::keyClick(h.grid, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_TRUE(IsNoneRange(h.grid->GetRange()));  // back to the cursor's own cell
    EXPECT_EQ(h.grid->GetCursor(), (RynCell {0, 0, 0}));
    QTest::keyClick(h.grid, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Range(h.grid->GetRange()), (std::vector<int32_t> {0, 0, 4 * kBar, 0}));
    int first = 0;
    int last = 0;
    // The bars come back inclusive, so a range ending at 4 * kBar reports bar 3 as its last.
    EXPECT_TRUE(h.grid->GetSelectedBars(first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);
    QTest::keyClick(h.grid, Qt::Key_Escape);
    EXPECT_TRUE(IsNoneRange(h.grid->GetRange()));
    // Without a range no bars count as selected, even though the cursor still stands in one.
    EXPECT_FALSE(h.grid->GetSelectedBars(first, last));
}

TEST(SectionCtrlKeys, PlaybackIgnoresEveryKey)
{
    GridHarness h;
    // The third argument, 1 here, sets the grid playing; the keys below must then move nothing,
    // type nothing and post nothing.
    h.grid->Refresh(false, true, 1, 0);
    QTest::keyClick(h.grid, Qt::Key_Right);
    QTest::keyClicks(h.grid, "Am");
    EXPECT_EQ(h.grid->GetCursor(), (RynCell {0, 0, 0}));
    EXPECT_TRUE(h.grid->GetTypedText().empty());
    EXPECT_TRUE(h.Posted().empty());
}

} // namespace
