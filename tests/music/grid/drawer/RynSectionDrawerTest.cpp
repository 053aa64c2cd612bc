#include <gtest/gtest.h>

#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"
#include "music/settings/RynFormatSettings.h"
#include "tests/music/grid/drawer/GridFixture.h"
#include "tests/support/AssertCapture.h"

#include <string>
#include <vector>

namespace {

using gridtest::LaidOutGrid;

constexpr int32_t kEighth = 72;  // ticks at 144 per quarter

// 4/4, 4/4, 3/4, 3/4, 3/4, 4/4, 4/4: eight eighths per line of 32 break after bar 3.
void MakeMixedMeters(LaidOutGrid& grid) { grid.song.section->InsertBars(2, 3, 0x0304); }

std::vector<int32_t> Rect(const KepRect& r) { return {r.left, r.top, r.right, r.bottom}; }
std::vector<int32_t> Range(const RynCellRange& r) { return {r.firstPosition, r.firstTrack, r.lastPosition, r.lastTrack}; }

TEST(SectionDrawerLayout, WrapsSplitsAndCentresAsTheBoxAllows)
{
    // 800 wide with 40 margins: 22 units an eighth, 704 of grid, 48 of centring, rows of 20.
    struct Case {
        const char* name;
        bool mixed;
        int32_t height;
        bool singleLine;
        int32_t pickups;
        bool wrapped;
        int32_t rowHeight;
        std::vector<int32_t> lineFirstBars;
        std::vector<std::vector<int32_t>> bars;  // bar index, then its rectangle
        int32_t totalWidth;
        int32_t totalHeight;
    };
    const std::vector<Case> cases = {
        {"one line of 4/4", false, 600, false, 0, true, 20, {0}, {{0, 48, 40, 224, 140}, {3, 576, 40, 752, 140}}, 800,
         180},
        {"mixed meters break before the bar that overflows", true, 600, false, 0, true, 20, {0, 4},
         {{3, 532, 40, 664, 140}, {4, 48, 180, 180, 280}, {6, 356, 180, 532, 280}}, 800, 320},
        // Without a banner the line's 32 eighths fit beside the six rows of track labels: 18 units an eighth.
        {"forced single line, centred", false, 600, true, 0, false, 20, {0},
         {{0, 168, 250, 312, 350}, {3, 600, 250, 744, 350}}, 792, 600},
        {"too low to wrap: rows shrink", false, 150, false, 0, false, 18, {0}, {{0, 156, 30, 300, 120}}, 780, 150},
        {"a pickup stands alone, flush right", false, 600, false, 1, true, 20, {0, 1},
         {{0, 576, 40, 752, 140}, {1, 48, 180, 224, 280}}, 800, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaidOutGrid grid(4, c.pickups);
        if (c.mixed)
            MakeMixedMeters(grid);
        grid.Layout(800, c.height, c.singleLine);
        EXPECT_EQ(grid.drawer.IsMultiLine(), c.wrapped);
        EXPECT_EQ(grid.drawer.GetRowHeight(), c.rowHeight);
        std::vector<int32_t> firsts;
        for (int line = 0; line < grid.drawer.GetLineCount(); ++line)
            firsts.push_back(grid.drawer.GetLineBar(line, true));
        EXPECT_EQ(firsts, c.lineFirstBars);
        for (const std::vector<int32_t>& bar : c.bars)
            EXPECT_EQ(Rect(grid.drawer.GetBarRect(bar[0], 1)), std::vector<int32_t>(bar.begin() + 1, bar.end()))
                << "bar " << bar[0];
        EXPECT_EQ(grid.drawer.GetExtent().cx, c.totalWidth);
        EXPECT_EQ(grid.drawer.GetExtent().cy, c.totalHeight);
    }
}

TEST(SectionDrawerLayout, BannerMovesTheGridDown)
{
    LaidOutGrid grid;
    grid.Layout(800, 600, false, true);
    EXPECT_EQ(Rect(grid.drawer.GetBannerRect()), (std::vector<int32_t> {48, 40, 752, 128}));
    EXPECT_EQ(grid.drawer.GetBarRect(0, 1).top, 40 + 88 + 44);
}

TEST(SectionDrawerLayout, NewLineMarkerOnALineStartAddsNoEmptyLine)
{
    LaidOutGrid grid(8);
    CRynSegmentEvent factory;
    grid.song.section->SetBarControl(4, RYN_SEG_SECTION_MARKER, factory.MakeSectionMarker(0, 0, 1, "Chorus"));
    grid.song.section->SetBarControl(2, RYN_SEG_SECTION_MARKER, factory.MakeSectionMarker(0, 0, 1, "Bridge"));
    grid.Layout(800, 600);
    ASSERT_EQ(grid.drawer.GetLineCount(), 3);
    EXPECT_EQ(grid.drawer.GetLineBar(0, true), 0);
    EXPECT_EQ(grid.drawer.GetLineBar(1, true), 2);
    EXPECT_EQ(grid.drawer.GetLineBar(2, true), 4);
}

TEST(SectionDrawerHitTest, PointsFindCellsHeadersAndRowStrips)
{
    LaidOutGrid grid;
    MakeMixedMeters(grid);
    grid.Layout(800, 600);
    struct Case {
        int32_t x;
        int32_t y;
        bool hit;
        RynCell cell;
    };
    const std::vector<Case> cases = {
        {60, 130, true, {3, 0, 0}},                   // drums, first bar
        {60, 50, true, {-1, 0, 0}},                   // header row of bar 0
        {40, 70, true, {0, KEP_NONE, KEP_NONE}},      // row-select strip of the chords
        {40, 210, false, kRynNoneCell},               // no strip on the second line
        {700, 70, false, kRynNoneCell},               // right of the first line's last bar
        {200, 210, true, {0, 5, 5}},                  // chords on the second line
        {60, 30, false, kRynNoneCell},                // marker row: no cell
    };
    for (const Case& c : cases) {
        RynCell cell;
        EXPECT_EQ(grid.drawer.HitTestCell(cell, c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(cell, c.cell) << c.x << "," << c.y;
    }
    EXPECT_EQ(grid.drawer.TickAtPoint(48 + 44, 100), 2 * kEighth);
    EXPECT_EQ(grid.drawer.GetTickX(28 * kEighth, 200), 48);    // start of the second line
    EXPECT_EQ(grid.drawer.GetTickX(28 * kEighth, 100), 664);   // the same tick seen from the line above
}

TEST(SectionDrawerNavigate, MovesWrapAcrossLinesAtTheSameOffset)
{
    LaidOutGrid grid;
    MakeMixedMeters(grid);
    grid.Layout(800, 600);
    const CRynSection& section = *grid.song.section;
    auto cellAtBar = [&](int track, int bar) { return section.CellAtBar(track, bar, false); };
    // Down from the last track of line 0 goes to the first track of line 1, shifted by the
    // line's start: bar 3 starts 22 eighths in, so bar 6 (22 eighths into line 1).
    EXPECT_EQ(grid.drawer.GetVerticalNeighbour(cellAtBar(3, 3), true), cellAtBar(0, 6));
    // Up from bar 6 (14 eighths into line 1) lands 14 eighths into line 0: bar 1.
    EXPECT_EQ(grid.drawer.GetVerticalNeighbour(cellAtBar(0, 6), false), cellAtBar(3, 1));
    EXPECT_EQ(grid.drawer.GetVerticalNeighbour(cellAtBar(0, 0), false), kRynNoneCell);
    EXPECT_EQ(grid.drawer.GetVerticalNeighbour(cellAtBar(3, 5), true), kRynNoneCell);
    EXPECT_EQ(grid.drawer.GetVerticalNeighbour(cellAtBar(1, 2), true), cellAtBar(2, 2));
    EXPECT_EQ(grid.drawer.GetLineNeighbour(cellAtBar(0, 0), true), cellAtBar(0, 4));
    EXPECT_EQ(grid.drawer.GetLineNeighbour(cellAtBar(0, 4), true), kRynNoneCell);
    EXPECT_EQ(grid.drawer.GetLineEdgeCell(0, 1, true), cellAtBar(0, 6));
    EXPECT_EQ(grid.drawer.GetLineEdgeCell(0, 0, false), cellAtBar(0, 0));

    // Single line: no wrapping from the last track.
    grid.Layout(800, 600, true);
    EXPECT_EQ(grid.drawer.GetVerticalNeighbour(cellAtBar(3, 3), true), kRynNoneCell);
}

TEST(SectionDrawerNavigate, SpanRangesOfHeadersTracksAndBlocks)
{
    LaidOutGrid grid;
    MakeMixedMeters(grid);
    grid.Layout(800, 600);
    const CRynSection& section = *grid.song.section;
    const int32_t length = 50 * kEighth;
    EXPECT_EQ(Range(grid.drawer.GetCellSpanRange({-1, 3, 3}, {-1, 1, 1})), (std::vector<int32_t> {8 * kEighth, 0, 28 * kEighth, 3}));
    EXPECT_EQ(Range(grid.drawer.GetCellSpanRange({2, KEP_NONE, KEP_NONE}, {0, 0, 0})), (std::vector<int32_t> {0, 0, length, 2}));
    EXPECT_EQ(Range(grid.drawer.GetCellSpanRange(section.CellAtBar(0, 1, false), section.CellAtBar(3, 2, false))), (std::vector<int32_t> {8 * kEighth, 0, 22 * kEighth, 3}));
    // A range over a line break has no one rectangle.
    EXPECT_TRUE(gridrect::IsEmpty(grid.drawer.GetRangeRect({20 * kEighth, 0, 30 * kEighth, 1})));
    EXPECT_EQ(Rect(grid.drawer.GetRangeRect({8 * kEighth, 0, 16 * kEighth, 1})),
              (std::vector<int32_t> {224, 60, 401, 100}));
    // Track -1 covers the marker row and the header row of the bars.
    EXPECT_EQ(Rect(grid.drawer.GetRangeRect({8 * kEighth, -1, 16 * kEighth, -1})),
              (std::vector<int32_t> {224, 20, 401, 60}));
    EXPECT_EQ(Rect(grid.drawer.GetRangeRect({8 * kEighth, -1, 16 * kEighth, 1})),
              (std::vector<int32_t> {224, 20, 401, 100}));
    EXPECT_EQ(grid.drawer.GetRangeRect({8 * kEighth, -1, 16 * kEighth, -1}).top,
              grid.drawer.GetHeaderBandRect(1).top);
}

std::vector<std::string> DrawnTexts(const KepRecordingDC& dc)
{
    std::vector<std::string> texts;
    for (const KepDrawCall& call : dc.CallsOf("DrawText"))
        texts.push_back(call.text);
    return texts;
}

TEST(SectionDrawerPaint, BannerIsDrawnInItsRectangleLessTheScroll)
{
    LaidOutGrid grid;
    grid.Layout(800, 600, false, true);
    // The icons stand in the banner's top corners.
    const KepRect left = grid.drawer.GetBannerIconRect(false);
    const KepRect right = grid.drawer.GetBannerIconRect(true);
    EXPECT_TRUE(gridrect::Contains(grid.drawer.GetBannerRect(), left.left, left.top));
    EXPECT_TRUE(gridrect::Contains(grid.drawer.GetBannerRect(), right.right - 1, right.top));
    EXPECT_LT(left.right, right.left);
    grid.dc.Clear();
    grid.drawer.DrawBanner(grid.dc, 8, 10, "Blue Bossa", false, false, {"Words", "Music"});
    const std::vector<KepDrawCall> fills = grid.dc.CallsOf("FillSolidRect");
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front().args, (std::vector<int32_t> {40, 30, 744, 118}));
    EXPECT_EQ(DrawnTexts(grid.dc), (std::vector<std::string> {"Blue Bossa", "Words", "Music"}));

    // Without the banner nothing is drawn and there are no icons.
    grid.Layout(800, 600, false, false);
    grid.dc.Clear();
    grid.drawer.DrawBanner(grid.dc, 0, 0, "Blue Bossa", true, true, {"Words"});
    EXPECT_TRUE(grid.dc.Calls().empty());
    EXPECT_TRUE(gridrect::IsEmpty(grid.drawer.GetBannerIconRect(false)));
}

TEST(SectionDrawerPaint, HeadersShowBarNumbersMetersTempoAndMarkers)
{
    LaidOutGrid grid;
    MakeMixedMeters(grid);
    CRynSegmentEvent factory;
    CRynSection& section = *grid.song.section;
    section.SetBarControl(1, RYN_SEG_TEMPO_CHANGE, factory.MakeTempoChange(1, 1000000, 500000));
    section.SetBarControl(4, RYN_SEG_SECTION_MARKER, factory.MakeSectionMarker(2, 0, 0, "Verse & <b>Chorus</b>"));
    grid.Layout(800, 600);
    grid.dc.Clear();
    grid.drawer.DrawBarHeaders(grid.dc, 0, 0, 0, 6, false, 0xC000);
    // Bar 1 ramps to half the tempo: no start value, the end value at the right.
    // Bars 2 and 5 change the meter; bar 4's marker has substyle B and a label.
    const std::vector<std::string> expected = {"1", "2", "T", "60", "3", "3", "4", "4",
                                               "5", "B", "Verse & <b>Chorus</b>", "6", "4", "4", "7"};
    EXPECT_EQ(DrawnTexts(grid.dc), expected);
    for (const KepDrawCall& call : grid.dc.CallsOf("DrawText"))
        EXPECT_NE(call.flags & DT_NOPREFIX, 0u) << call.text;
    // The ramp's line falls to the right, at most one row in all.
    const std::vector<KepDrawCall> lines = grid.dc.CallsOf("Line");
    ASSERT_FALSE(lines.empty());
    const std::vector<int32_t>& ramp = lines.front().args;
    EXPECT_GT(ramp[3], ramp[1]);
    EXPECT_LE(ramp[3] - ramp[1], grid.drawer.GetRowHeight());
}

// The grid's fonts are those of its own elements: on paper each takes the font of the print
// element standing for it; an element that is no font of the grid is a misuse.
TEST(SectionDrawerPaint, ElementFontsComeFromTheGridsElementsOrTheirPrintCounterparts)
{
    LaidOutGrid grid;
    grid.Layout(800, 600);
    EXPECT_EQ(grid.drawer.GetElementFont(225).faceName, grid.display.GetElement(225)->GetFace());
    {
        AssertCapture checks;
        EXPECT_EQ(grid.drawer.GetElementFont(210).faceName, "");
        ASSERT_EQ(checks.Count(), 1u);
        EXPECT_EQ(checks.Faults()[0].rfind("A2144@", 0), 0u);
    }

    CRynFormatSettings registering;
    CKepFormatSettings::ResetOrderForTest();
    static constexpr uint16_t kOrder[] = {201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211};
    static constexpr uint32_t kMasks[] = {0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40};
    CKepFormatSettings::RegisterElementOrder(int(std::size(kOrder)), kOrder, kMasks,
                                             "Frame|Numbers|Titles|Time|Key|Volume|Tempo|Substyle|Marker|Mute|Mismatch",
                                             "||||||||||");
    CRynFormatSettings format;
    format.Init(7, 0);
    format.GetElement(202)->SetFace("Numbers Face");
    format.GetElement(209)->SetFace("Marker Face");
    format.GetElement(211)->SetFace("Mismatch Face");
    grid.drawer.Layout(grid.dc, CRynSectionDrawer::kPrinter, grid.song.section.get(), grid.Elements(202),
                       grid.Elements(202), 0, 0, 800, 600, 40, 40, false, false, 32, 100, false, 0, nullptr, &format);
    EXPECT_EQ(grid.drawer.GetElementFont(211).faceName, "Numbers Face") << "bar numbers print in element 202";
    EXPECT_EQ(grid.drawer.GetElementFont(225).faceName, "Marker Face");
    CKepFormatSettings::ResetOrderForTest();
}

TEST(SectionDrawerPaint, TrackLabelsShowShortNamesWhenWrappedAndLongOnOneLine)
{
    LaidOutGrid grid;
    grid.Layout(800, 600);
    grid.dc.Clear();
    grid.drawer.DrawTrackLabels(grid.dc, {0, 0, 800, 600}, 0, 0);
    std::vector<std::string> texts = DrawnTexts(grid.dc);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
              (std::vector<std::string> {"Cho", "Rhy", "Mel", "Dru"}));
    grid.Layout(800, 600, true);
    grid.dc.Clear();
    grid.drawer.DrawTrackLabels(grid.dc, {0, 0, 800, 600}, 0, 0);
    texts = DrawnTexts(grid.dc);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
              (std::vector<std::string> {"Chords", "Rhythm", "Melody", "Drums"}));
}

TEST(SectionDrawerPaint, OnlyVisibleBarsArePainted)
{
    LaidOutGrid grid(64);
    grid.Layout(800, 600, true);
    int first = 0;
    int last = 0;
    // Bars 144 units wide from 168 on: 1760 to 2560 meets bars 11 to 16.
    ASSERT_TRUE(grid.drawer.GetVisibleBars({0, 0, 800, 600}, 176 * 10, 0, first, last));
    EXPECT_EQ(first, 11);
    EXPECT_EQ(last, 16);
    EXPECT_FALSE(grid.drawer.GetVisibleBars({0, 0, 800, 200}, 0, 0, first, last));
}

} // namespace
