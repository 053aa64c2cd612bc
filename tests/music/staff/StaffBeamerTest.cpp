#include <gtest/gtest.h>

#include "StaffSongFixture.h"
#include "tests/support/AssertCapture.h"

#include "music/notation/RynStaffTrack.h"
#include "music/staff/RynStaffBeamer.h"
#include "music/staff/RynStaffGraphics.h"
#include "platform/gdi/KepRecordingDC.h"

namespace {

constexpr int32_t kRes = 144;

StaffColumn Eighths(int32_t position, int32_t value = 0x10002)
{
    StaffColumn column;
    column.hasNotes = true;
    column.highest = position;
    column.lowest = position;
    column.value = value;
    return column;
}

// Group index of each column, joined as text.
std::string Groups(CRynStaffBeamer& beamer, uint16_t mode, uint16_t meter, const std::vector<StaffColumn>& columns,
                   const std::vector<int32_t>& ticks, int32_t length = kRes / 2)
{
    beamer.Begin(mode, meter, kRes);
    std::string text;
    for (size_t i = 0; i < columns.size(); ++i)
        text += std::to_string(beamer.AddColumn(&columns[i], 0, ticks[i], length));
    return text;
}

TEST(StaffBeamer, BeatGroupsOfTheMeters)
{
    CRynStaffGraphics graphics;
    CRynStaffBeamer beamer(&graphics);
    const struct {
        uint16_t meter;
        int count;
        const char* groups;
    } cases[] = {
        {0x0204, 4, "0000"},         {0x0304, 6, "000000"},       {0x0404, 8, "00001111"},
        {0x0608, 6, "000111"},       {0x0708, 7, "0001111"},      {0x0C08, 12, "000111222333"},
    };
    for (const auto& c : cases) {
        std::vector<StaffColumn> columns(size_t(c.count), Eighths(5));
        std::vector<int32_t> ticks;
        for (int i = 0; i < c.count; ++i) ticks.push_back(i * kRes / 2);
        EXPECT_EQ(Groups(beamer, 1, c.meter, columns, ticks), c.groups) << std::hex << c.meter;
    }
    // Across the bar, and never.
    std::vector<StaffColumn> six(6, Eighths(5));
    EXPECT_EQ(Groups(beamer, 2, 0x0304, six, {0, 72, 144, 216, 288, 360}), "000000");
    EXPECT_EQ(Groups(beamer, 0, 0x0304, six, {0, 72, 144, 216, 288, 360}), "012345");
}

TEST(StaffBeamer, NotesAcrossABeatPoint)
{
    CRynStaffGraphics graphics;
    CRynStaffBeamer beamer(&graphics);
    beamer.Begin(1, 0x0404, kRes);
    EXPECT_EQ(beamer.GetBeatPoints().GetCount(), 2);
    EXPECT_EQ(beamer.GetBeatPoints().GetAt(1), 288);
    const StaffColumn a = Eighths(5), b = Eighths(5), c = Eighths(5);
    EXPECT_EQ(beamer.AddColumn(&a, 0, 144, 72), 0);
    EXPECT_EQ(beamer.AddColumn(&b, 0, 216, 72), 0); // ends on the beat point
    EXPECT_EQ(beamer.AddColumn(&c, 0, 252, 72), 1); // the beat point lies inside it
}

TEST(StaffBeamer, RestsAndQuartersBreakGroups)
{
    CRynStaffGraphics graphics;
    CRynStaffBeamer beamer(&graphics);
    StaffColumn rest;
    rest.value = 0x10002;
    std::vector<StaffColumn> columns {Eighths(5), rest, Eighths(5), Eighths(5), Eighths(5, 0x10001), Eighths(5)};
    EXPECT_EQ(Groups(beamer, 2, 0x0404, columns, {0, 72, 144, 216, 288, 432}), "012234");
}

TEST(StaffBeamer, StemDirections)
{
    CRynStaffGraphics graphics;
    CRynStaffBeamer beamer(&graphics);
    const struct {
        std::vector<int32_t> positions;
        std::vector<bool> down;
        int groups;
    } cases[] = {
        {{0}, {true}, 1},              // on the top line
        {{8}, {false}, 1},             // on the bottom line
        {{4}, {false}, 1},             // the middle line: up
        {{3}, {true}, 1},              // above it: down
        {{0, 8}, {true, false}, 2},    // cannot share a direction
        {{2, 5}, {true, true}, 1},     // average above the middle line
        {{5, 7}, {false, false}, 1},
    };
    for (const auto& c : cases) {
        std::vector<StaffColumn> columns;
        for (int32_t p : c.positions) columns.push_back(Eighths(p));
        beamer.Begin(2, 0x0404, kRes);
        for (size_t i = 0; i < columns.size(); ++i) beamer.AddColumn(&columns[i], 0, int32_t(i) * 72, 72);
        EXPECT_EQ(beamer.GetGroupCount(), c.groups) << c.positions[0];
        for (size_t i = 0; i < columns.size(); ++i)
            EXPECT_EQ(beamer.IsStemDown(int(i)), c.down[i]) << "column " << i << " at " << c.positions[i];
    }
}

// Three down-stemmed eighths whose middle note lies lower than the outer two: the middle stem
// is cut back to the beam, and as the cut passes its allowance the whole group grows by the
// excess. The inner stem ends on the beam line; the outer ones end a stem's width short of it,
// inside the beam.
TEST(StaffBeamer, InnerStemsEndOnTheBeamLine)
{
    AssertCapture faults;
    staffsong::Song song({{0x400, "Melody"}}, 1);
    KepRecordingDC dc {800, 600, 96};
    song.Layout(dc, 800, 600);
    const CRynStaffGraphics& graphics = song.drawer.GetGraphics();
    const StaffMetrics& m = graphics.GetMetrics();
    ASSERT_GT(m.space, 3);
    const std::vector<StaffColumn> columns {Eighths(3), Eighths(5), Eighths(3)};
    CRynStaffBeamer beamer(&graphics);
    beamer.Begin(2, 0x0404, kRes);
    for (size_t i = 0; i < columns.size(); ++i)
        beamer.AddColumn(&columns[i], 20 + 30 * int32_t(i), int32_t(i) * kRes / 2, kRes / 2);
    ASSERT_EQ(beamer.GetGroupCount(), 1);
    ASSERT_TRUE(beamer.IsStemDown(0));
    dc.Clear();
    CRynStaffDC staff;
    staff.BeginMagnify(&dc, nullptr, 0, 0, 1);
    beamer.Draw(staff, 0, 0, 0x000000);
    staff.EndMagnify();
    const std::vector<KepDrawCall> stems = dc.CallsOf("FillSolidRect");
    const std::vector<KepDrawCall> beams = dc.CallsOf("Polygon");
    ASSERT_EQ(stems.size(), 3u);
    ASSERT_EQ(beams.size(), 1u);
    // A flat beam drawn towards the heads from its line: its last corner lies on the line.
    const int32_t line = beams[0].args[7];
    const int32_t w = m.stemThickness;
    const int32_t outerEnd = MulDiv(3, m.space, 2) + m.stemLength;
    const int32_t excess = MulDiv(5, m.space, 2) - MulDiv(3, m.space, 2) - w - m.tripletHeight / 3;
    ASSERT_GE(excess, 1);
    EXPECT_EQ(stems[0].args[3], outerEnd + excess);
    EXPECT_EQ(line, outerEnd + excess + w);
    EXPECT_EQ(stems[1].args[3], line) << "the inner stem reaches the beam line";
    EXPECT_EQ(stems[2].args[3], outerEnd + excess);
    EXPECT_TRUE(faults.Empty());
}

} // namespace
