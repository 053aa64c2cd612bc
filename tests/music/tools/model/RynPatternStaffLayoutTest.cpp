// The pattern staff's layout: staff steps, columns that keep seconds and accidentals apart,
// natural signs, scale columns, tone labels, mismatches against a reference row.
#include "music/theory/RynFormula.h"
#include "music/theory/RynPitchArray.h"
#include "music/tools/model/RynPatternStaffLayout.h"

#include "tests/music/tools/ToolTypeSets.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using Layout = CRynPatternStaffLayout;
constexpr uint16_t kFlatNotes = notes::Eb | notes::Ab | notes::Bb;
constexpr uint32_t kMajorScale = 0xAD500000;
constexpr uint32_t kDom7 = 0x89200000;

CRynPitchArray Pitches(std::initializer_list<int> list)
{
    CRynPitchArray pitches;
    for (int p : list)
        pitches.Add(uint8_t(p));
    return pitches;
}

CRynFormula Formula(bool chord, uint32_t mask)
{
    CRynFormula formula;
    formula.Set(chord, mask, chord ? mask : 0, 0, chord ? "x" : "y"); // a scale requires no degrees
    return formula;
}

struct ChordCase {
    const char* name;
    std::initializer_list<int> pitches;
    uint16_t flats;
    std::vector<int> columns;
    std::vector<int> steps;
    std::vector<int> accidentals;
};

TEST(RynPatternStaffLayoutTest, ChordRowsPlaceSecondsSideBySideAndMarkNaturals)
{
    const ChordCase cases[] = {
        {"C major triad", {60, 64, 67}, 0, {4, 4, 4}, {0, -2, -4}, {0, 0, 0}},
        {"C D E", {60, 62, 64}, 0, {4, 8, 4}, {0, -1, -2}, {0, 0, 0}},
        {"F and F sharp", {65, 66}, 0, {4, 10}, {-3, -3}, {0, 1}},
        {"G flat then G", {66, 67}, notes::Gb, {4, 10}, {-4, -4}, {-1, Layout::kNatural}},
        {"bass staff", {43, 47, 50}, 0, {4, 4, 4}, {10, 8, 6}, {0, 0, 0}},
        {"two ledger lines up", {84}, 0, {4}, {-14}, {0}},
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        ASSERT_TRUE(layout.SetStaffMode(1, false));
        ASSERT_TRUE(layout.SetPattern(0, Layout::kChord, Layout::kNoLabels, Pitches(c.pitches), 0, nullptr, 0,
            Layout::kNoRow, 0, c.flats, 0));
        layout.Layout(c.flats, 0);
        const auto& items = layout.GetRow(0).items;
        ASSERT_EQ(items.size(), c.columns.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].column, c.columns[i]) << i;
            EXPECT_EQ(items[i].step, c.steps[i]) << i;
            EXPECT_EQ(items[i].accidental, c.accidentals[i]) << i;
        }
    }
}

TEST(RynPatternStaffLayoutTest, ScaleColumnsLeaveRoomForAccidentalsAndLabelTheDegrees)
{
    const CRynFormula major = Formula(false, kMajorScale);
    Layout layout;
    ASSERT_TRUE(layout.SetStaffMode(1, false));
    // D major from D4 (62): F sharp and C sharp take two more units each.
    ASSERT_TRUE(layout.SetPattern(0, Layout::kScale, Layout::kNoteNames, Pitches({62, 64, 66, 67, 69, 71, 73}), 3,
        &major, 0, Layout::kNoRow, 0, kFlatNotes, 0));
    layout.Layout(kFlatNotes, 0);
    const auto& row = layout.GetRow(0);
    std::vector<int> columns;
    for (const auto& item : row.items)
        columns.push_back(item.column);
    EXPECT_EQ(columns, (std::vector<int> {0, 4, 10, 14, 18, 22, 28}));
    EXPECT_EQ(row.items[2].accidental, 1);
    ASSERT_EQ(row.labels.size(), 7u);
    EXPECT_EQ(Layout::LabelText(row.labels[2], Layout::kNoteNames, false), "F#");
    EXPECT_EQ(row.labels[2].column, 10);
    // Labels run two line spacings below the notes, rising with them.
    EXPECT_EQ(row.labels[0].step, row.items[0].step + 4);
    EXPECT_EQ(row.labels[1].step, row.items[0].step + 3);
    for (const auto& label : row.labels)
        EXPECT_FALSE(label.unsounded);

    // C major from middle C: columns 0, 4, 8 ... without accidentals.
    ASSERT_TRUE(layout.SetPattern(0, Layout::kScale, Layout::kDegrees, Pitches({60, 62, 64, 65, 67, 69, 71}), 1,
        &major, 0, Layout::kNoRow, 0, kFlatNotes, 0));
    layout.Layout(kFlatNotes, 0);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(layout.GetRow(0).items[i].column, int(4 * i));
    EXPECT_EQ(Layout::LabelText(layout.GetRow(0).labels[2], Layout::kDegrees, false), "3");
}

TEST(RynPatternStaffLayoutTest, AReferenceRowMarksWhatTheOtherRowDoesNotSound)
{
    const CRynFormula major = Formula(false, kMajorScale);
    const CRynFormula seventh = Formula(true, kDom7);
    Layout layout;
    ASSERT_TRUE(layout.SetStaffMode(2, false));
    // C7 against C major: the B flat is foreign; the scale's D, F, A and B are not sounded.
    ASSERT_TRUE(layout.SetPattern(0, Layout::kChord, Layout::kDegrees, Pitches({60, 64, 67, 70}), 1, &seventh, 0, 1,
        0, kFlatNotes, 0));
    ASSERT_TRUE(layout.SetPattern(1, Layout::kScale, Layout::kDegrees, Pitches({60, 62, 64, 65, 67, 69, 71}), 1,
        &major, 0, 0, 0, kFlatNotes, 0));
    layout.Layout(kFlatNotes, 0);
    const auto& chord = layout.GetRow(0);
    std::vector<bool> mismatched;
    for (const auto& item : chord.items)
        mismatched.push_back(item.mismatch);
    EXPECT_EQ(mismatched, (std::vector<bool> {false, false, false, true}));
    EXPECT_EQ(Layout::LabelText(chord.labels[3], Layout::kDegrees, false), "b7");
    EXPECT_TRUE(chord.labels[3].unsounded);
    std::vector<bool> unsounded;
    for (const auto& label : layout.GetRow(1).labels)
        unsounded.push_back(label.unsounded);
    EXPECT_EQ(unsounded, (std::vector<bool> {false, true, false, true, false, true, true}));
    // A chord wholly inside the scale has no mismatch.
    ASSERT_TRUE(layout.SetPattern(0, Layout::kChord, Layout::kPitches, Pitches({60, 64, 67}), 0, nullptr, 0, 1, 0,
        kFlatNotes, 0));
    layout.Layout(kFlatNotes, 0);
    for (const auto& item : layout.GetRow(0).items)
        EXPECT_FALSE(item.mismatch);
    EXPECT_EQ(Layout::LabelText(layout.GetRow(0).labels[0], Layout::kPitches, false), "C5");
    EXPECT_EQ(Layout::LabelText(layout.GetRow(0).labels[0], Layout::kPitches, true), "C4");
}

TEST(RynPatternStaffLayoutTest, BadRowsAreRefusedAndTheStaffMovesToShowEveryNote)
{
    Layout layout;
    // Each refusal is a caller's fault, reported as its own check.
    AssertCapture capture;
    EXPECT_FALSE(layout.SetStaffMode(4, false));
    EXPECT_EQ(layout.GetRowCount(), 0);
    ASSERT_TRUE(layout.SetStaffMode(2, true));
    EXPECT_TRUE(layout.HasLineLabels());
    EXPECT_FALSE(layout.SetPattern(2, 0, 0, Pitches({60}), 0, nullptr, 0, Layout::kNoRow, 0, 0, 0));
    EXPECT_FALSE(layout.SetPattern(0, 0, 0, Pitches({60}), 0, nullptr, 0, 5, 0, 0, 0));
    // A pitch that is not a degree of the formula.
    const CRynFormula major = Formula(true, chords::kMaj);
    EXPECT_FALSE(layout.SetPattern(0, 0, 0, Pitches({60, 61}), 1, &major, 0, Layout::kNoRow, 0, 0, 0));
    EXPECT_EQ(capture.Faults(),
              (std::vector<std::string>{"A242@2232001", "A285@2232002", "A299@2232002", "A788@2232002"}));
    capture.Clear();
    // Empty slots are dropped and the notes sorted.
    ASSERT_TRUE(layout.SetPattern(1, 0, 0, Pitches({67, 128, 60}), 0, nullptr, 0, Layout::kNoRow, 0, 0, 0));
    ASSERT_EQ(layout.GetRow(1).notes.size(), 2u);
    EXPECT_EQ(layout.GetRow(1).notes[0].pitch, 60);

    // 100 pixels, spacing 8: middle C in the middle fits; a note far above pushes it down.
    ASSERT_TRUE(layout.SetStaffMode(1, false));
    ASSERT_TRUE(layout.SetPattern(0, 0, 0, Pitches({60, 64}), 0, nullptr, 0, Layout::kNoRow, 0, 0, 0));
    layout.Layout(0, 0);
    EXPECT_EQ(layout.CalcStaffCentre(100, 8), 50);
    ASSERT_TRUE(layout.SetPattern(0, 0, 0, Pitches({60, 96}), 0, nullptr, 0, Layout::kNoRow, 0, 0, 0));
    layout.Layout(0, 0);
    const int centre = layout.CalcStaffCentre(100, 8);
    const int top = centre + (layout.GetRow(0).items.back().step * 8) / 2 - 8;
    EXPECT_EQ(top, 0);
    // Spacing 7: C7 (step -21) is 73.5 pixels above middle C, which rounds to 74.
    EXPECT_EQ(layout.CalcStaffCentre(100, 7), 81);
    EXPECT_TRUE(capture.Empty());
}

} // namespace
