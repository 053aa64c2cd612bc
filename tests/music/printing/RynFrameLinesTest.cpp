#include "music/printing/RynFrameLines.h"

#include <gtest/gtest.h>

namespace {

// Bars as eighth counts; a negative count marks a labelled bar.
std::vector<RynFrameBar> Bars(std::initializer_list<int> eighths)
{
    std::vector<RynFrameBar> bars;
    for (int e : eighths)
        bars.push_back(RynFrameBar {e < 0 ? -e : e, e < 0});
    return bars;
}

std::string StartBars(const std::vector<RynFrameLine>& lines)
{
    std::string text;
    for (const RynFrameLine& line : lines)
        text += std::to_string(line.startBar) + (line.sectionFlag ? "*" : "") + " ";
    return text;
}

RynFrameMeasures Measures(int lineEighths, uint16_t divider)
{
    RynFrameMeasures m;
    m.lineEighths = lineEighths;
    m.eighthWidth = 10;
    m.rowHeight = 13;
    m.lineSpacing = 5;
    m.sectionDivider = divider;
    return m;
}

} // namespace

TEST(RynFrameLinesTest, BarsFillLinesOfTheirLength)
{
    struct Case {
        std::vector<RynFrameBar> bars;
        int pickups;
        int first, last;
        int lineEighths;
        uint16_t divider;
        const char* starts;
    } cases[] = {
        {Bars({8, 8, 8, 8, 8, 8, 8, 8, 8}), 0, 0, 8, 32, 0, "0 4 8 "},   // four 4/4 bars a line
        {Bars({8, 8, 8, 8, 8, 8}), 0, 2, 4, 32, 0, "2 "},                // a range of bars
        {Bars({8, 8, 8}), 0, 2, 7, 32, 0, "0 "},                         // outside: the whole section
        {Bars({8, 8, -8, 8, 8}), 0, 0, 4, 32, 1, "0 2* "},               // a labelled bar starts a line
        {Bars({8, 8, -8, 8, 8}), 0, 0, 4, 32, 0, "0 4 "},                // ... unless labels do not divide
        {Bars({-8, 8, 8}), 0, 0, 2, 32, 1, "0 "},                        // the first line never carries the flag
        {Bars({8, 18, 8}), 0, 0, 2, 16, 0, "0 1 2 "},                    // a 9/4 bar stands alone
        {Bars({4, 8, 8, 8, 8, 8}), 1, 0, 5, 32, 0, "0 1 5 "},            // the pickup bar has its own line
    };
    for (const Case& c : cases) {
        std::vector<RynFrameLine> lines;
        RynLayoutFrameLines(c.bars, c.pickups, c.first, c.last, Measures(c.lineEighths, c.divider), lines);
        EXPECT_EQ(StartBars(lines), c.starts) << c.starts;
    }
}

TEST(RynFrameLinesTest, LinesStandBelowTheBannerWithTheirGaps)
{
    std::vector<RynFrameLine> lines;
    // R = 13, L = 5: lines at 6R, then 3R + L further, with 2L more before a section line.
    const int32_t total =
        RynLayoutFrameLines(Bars({8, 8, 8, 8, 8, -8}), 0, 0, 5, Measures(32, 2), lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rect, (KepRect {0, 78, 320, 117}));
    EXPECT_EQ(lines[1].rect, (KepRect {0, 122, 80, 161}));
    EXPECT_EQ(lines[2].rect, (KepRect {0, 176, 80, 215}));
    EXPECT_EQ(total, 215);

    // Pickup bars end at the line's right edge; the next line follows after R.
    RynLayoutFrameLines(Bars({4, 2, 8}), 2, 0, 2, Measures(32, 0), lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rect, (KepRect {260, 78, 320, 117}));
    EXPECT_EQ(lines[1].rect.top, 78 + 39 + 13);
    // A bar longer than the line reaches past the right edge.
    RynLayoutFrameLines(Bars({18}), 0, 0, 0, Measures(16, 0), lines);
    EXPECT_EQ(lines[0].rect.right, 180);
}

TEST(RynFrameLinesTest, PagesBreakWhereTheNextLineDoesNotFit)
{
    const auto lines = [](std::initializer_list<std::pair<int32_t, int32_t>> spans) {
        std::vector<RynFrameLine> result;
        for (auto [bottom, flag] : spans)
            result.push_back(RynFrameLine {0, flag, KepRect {0, bottom - 30, 100, bottom}});
        return result;
    };
    using Pages = std::vector<std::pair<int, int>>;
    struct Case {
        std::vector<RynFrameLine> lines;
        int32_t height;
        uint16_t divider;
        Pages pages;
    } cases[] = {
        {lines({{100, 0}, {140, 0}, {180, 0}}), 200, 0, Pages {{0, 2}}},
        {lines({{100, 0}, {140, 0}, {180, 0}}), 150, 0, Pages {{0, 1}, {2, 2}}},
        {lines({{100, 0}, {140, 0}, {180, 1}}), 500, 3, Pages {{0, 1}, {2, 2}}}, // sections break pages
        {lines({{100, 0}, {140, 0}, {180, 1}}), 500, 2, Pages {{0, 2}}},
        {lines({{300, 0}, {340, 0}}), 200, 0, Pages {{0, -1}, {0, 1}}},          // the banner alone
    };
    for (const Case& c : cases) {
        Pages pages;
        RynPaginateFrameLines(c.lines, 10, c.height, c.divider, pages);
        EXPECT_EQ(pages, c.pages) << c.height << " " << c.divider;
    }
}
