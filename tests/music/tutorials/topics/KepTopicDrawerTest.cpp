#include "AssertCapture.h"
#include "TopicFixture.h"

#include "music/tutorials/topics/KepTopicDrawer.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/gdi/KepRecordingDC.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Printing metrics keep the numbers small: no margins, and with a reference size of 600 by
// 1300 the line heights are 25 (body), 40 (title) and 22 (inset), the scale 1. Every
// character of the recording device context is 10 units wide.
struct Drawn {
    TopicFixture fixture;
    std::unique_ptr<CKepTopicManager> manager;
    CKepTopicDrawer drawer;
    KepRecordingDC dc;

    // Texts end in a line break, as every packed topic does.
    void Topic(const std::string& text, const std::string& entry = "Topic|101|0|0")
    {
        fixture.AddTopic("Cover|0|1|0", "\xA9" "Cover\r\n");
        fixture.AddTopic(entry, text + "\r\n");
    }
    void Build(bool insets = true, bool printing = true, int32_t width = 600, int32_t height = 1300)
    {
        manager = std::make_unique<CKepTopicManager>(fixture.Build());
        drawer.SetSource(manager.get(), insets, 0);
        KepLogFont font;
        font.width = 10;
        const KepLogFont fonts[3] = {font, font, font};
        const KepColor colours[3] = {0x000000, 0x800000, 0x008000};
        const int percents[3] = {100, 100, 100};
        drawer.SetupFonts(printing, width, height, fonts, colours, percents);
    }
    void Show(int32_t number, int32_t width)
    {
        drawer.SetTopic(number, false);
        drawer.Layout(dc, width);
    }
};

// Each line as kind, then "b" when it starts bold, then its runs joined by '|'.
std::vector<std::string> DescribeDrawer(const CKepTopicDrawer& drawer, bool withTitle = false)
{
    std::vector<std::string> out;
    for (const auto& line : drawer.GetLines()) {
        if (!withTitle && line->kind == 1)
            continue;
        std::string text = std::to_string(line->kind) + (line->boldStart ? "b" : "") + ":";
        for (size_t i = 0; i < line->runs.size(); ++i)
            text += (i > 0 ? "|" : "") + line->runs[i];
        out.push_back(text);
    }
    return out;
}
} // namespace

TEST(KepTopicDrawer, LineHeightsAndScaleFollowTheReferenceSize)
{
    CKepTopicDrawer drawer;
    const KepLogFont fonts[3];
    const KepColor colours[3] = {};
    const int percents[3] = {100, 100, 100};
    drawer.SetupFonts(false, 1920, 1080, fonts, colours, percents);
    EXPECT_EQ(drawer.GetLineUnit(), 22);
    EXPECT_EQ(drawer.GetTitleHeight(), 35);
    EXPECT_EQ(drawer.GetScale(), 2);
    // Small screens keep the minimum heights.
    drawer.SetupFonts(false, 640, 480, fonts, colours, percents);
    EXPECT_EQ(drawer.GetLineUnit(), 13);
    EXPECT_EQ(drawer.GetTitleHeight(), 16);
    EXPECT_EQ(drawer.GetScale(), 1);
}

TEST(KepTopicDrawer, BoldRunsAndStarEscapes)
{
    struct Row {
        const char* text;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"A *very* long", {"0:A |very| long"}},
        {"*Bold* start", {"0b:Bold| start"}},
        {"2**3", {"0:2*3"}},
        {"end*", {"0:end"}},
        {"**", {"0:*"}},
    };
    for (const Row& row : rows) {
        Drawn drawn;
        drawn.Topic(row.text);
        drawn.Build();
        drawn.Show(101, 600);
        // The text's last line is empty: the first blank line after text is laid out at once.
        std::vector<std::string> expected = row.lines;
        expected.push_back("0:");
        EXPECT_EQ(DescribeDrawer(drawn.drawer), expected) << row.text;
    }
}

TEST(KepTopicDrawer, WordWrapAtSeveralWidths)
{
    struct Row {
        int32_t width;
        std::vector<std::string> lines;
    };
    // 10 units a character; words keep their trailing blank and break after a hyphen. The
    // text's final line break adds a blank line.
    const Row rows[] = {
        {1000, {"0:The quick brown fox jumps half-way", "0:"}},
        {200, {"0:The quick brown fox ", "0:jumps half-way", "0:"}},
        {100, {"0:The quick ", "0:brown fox ", "0:jumps ", "0:half-way", "0:"}},
        // "quick " overflows only by its blank at 90 and stays; a word wider than the line stays.
        {90, {"0:The quick ", "0:brown fox ", "0:jumps ", "0:half-way", "0:"}},
        {30, {"0:The ", "0:quick ", "0:brown ", "0:fox ", "0:jumps ", "0:half-", "0:way", "0:"}},
    };
    for (const Row& row : rows) {
        Drawn drawn;
        drawn.Topic("The quick brown fox jumps half-way");
        drawn.Build();
        drawn.Show(101, row.width);
        EXPECT_EQ(DescribeDrawer(drawn.drawer), row.lines) << row.width;
        // The title line and the blank line every title brings, then the text.
        EXPECT_EQ(drawn.drawer.GetExtent().cy, 40 + 25 + 25 * static_cast<int32_t>(row.lines.size())) << row.width;
    }
}

TEST(KepTopicDrawer, BlankLinesAndInsets)
{
    struct Row {
        const char* text;
        bool insets;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"One\r\n\r\n\r\n\r\nTwo", true, {"0:One", "0:", "0:", "0:", "0:Two", "0:"}},
        {"One\r\n\r\n\r\n", true, {"0:One", "0:"}},
        {">\r\n>Note\r\n>\r\nAfter", true, {"2:", "2:Note", "2:", "0:After", "0:"}},
        {"One\r\n\r\n\r\n>Note\r\n\r\n\r\nTwo", false, {"0:One", "0:", "0:Two", "0:"}},
        {">Note\r\n\r\nTwo", false, {"0:Two", "0:"}},
    };
    for (const Row& row : rows) {
        Drawn drawn;
        drawn.Topic(row.text);
        drawn.Build(row.insets);
        drawn.Show(101, 600);
        EXPECT_EQ(DescribeDrawer(drawn.drawer), row.lines) << row.text;
    }
}

TEST(KepTopicDrawer, InsetBoxEdgesRunThroughTheMiddleOfItsFirstAndLastLines)
{
    Drawn drawn;
    drawn.Topic(">\r\n>Note\r\n>");
    drawn.Build();
    drawn.Show(101, 600);
    drawn.dc.Clear();
    drawn.drawer.DrawLines(drawn.dc, 0, 0, 600, 1000, 0, 0, 0, 10, false);
    // Title 40 + blank 25; box lines of 22 at y 65, 87, 109; indent 15% of 600 = 90, edge 90 - 11.
    std::vector<std::string> lines;
    for (const KepDrawCall& call : drawn.dc.CallsOf("Line"))
        lines.push_back(std::to_string(call.args[0]) + "," + std::to_string(call.args[1]) + "-" + std::to_string(call.args[2])
                        + "," + std::to_string(call.args[3]));
    const std::vector<std::string> expected{"79,87-79,76",  "79,76-521,76",  "521,76-521,87",  // top, through line 1
                                            "79,87-79,109", "521,87-521,109",                  // sides of line 2
                                            "79,109-79,120", "79,120-521,120", "521,120-521,108"};  // bottom
    EXPECT_EQ(lines, expected);
    const auto texts = drawn.dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, "Note");
    EXPECT_EQ(texts[1].args[0], 90);
    EXPECT_EQ(texts[1].textColor, 0x008000u);
}

TEST(KepTopicDrawer, PicturesAtTheMarginCentredAndOnTheCover)
{
    Drawn drawn;
    drawn.fixture.AddTopic("Cover|0|1|0", "\xA9" "Staff\r\n");
    drawn.fixture.AddTopic("Left|101|0|0", "@Staff\r\nText\r\n");
    drawn.fixture.AddTopic("Centre|102|0|0", "\xA9" "Staff\r\n");
    drawn.fixture.AddTopic("Missing|103|0|0", "@Nowhere\r\nStill readable\r\n");
    drawn.fixture.AddTopic("Broken|104|0|0", "@Torn\r\nStill readable\r\n");
    drawn.fixture.AddImage("Staff|4,5,12|20,5,13", TopicFixture::Png(40, 20));
    drawn.fixture.AddImage("Torn|4,5,12", "not a picture");
    drawn.fixture.AddResource(2, 6000, TopicFixture::Png(8, 8));
    drawn.Build(true, false, 801, 579);  // screen: scale 1, margin 3% of the width

    drawn.Show(101, 400);
    ASSERT_EQ(drawn.drawer.GetPictures().size(), 1u);
    const KepTopicPicture& left = *drawn.drawer.GetPictures()[0];
    EXPECT_EQ(left.x, 12);
    EXPECT_EQ(left.hotSpots, (std::vector<uint32_t>{5u << 16 | 4u, 5u << 16 | 20u}));
    EXPECT_EQ(left.sounds, (std::vector<uint32_t>{12, 13}));
    uint16_t sound = 0;
    // Marker 8 x 8 at (12 + 4, y + 5): the right and bottom edges are outside.
    EXPECT_TRUE(drawn.drawer.HitTest(16, left.y + 5, sound));
    EXPECT_EQ(sound, 12);
    EXPECT_TRUE(drawn.drawer.HitTest(32 + 7, left.y + 12, sound));
    EXPECT_EQ(sound, 13);
    EXPECT_FALSE(drawn.drawer.HitTest(24, left.y + 5, sound));
    EXPECT_FALSE(drawn.drawer.HitTest(16, left.y + 13, sound));

    drawn.Show(102, 400);
    ASSERT_EQ(drawn.drawer.GetPictures().size(), 1u);
    EXPECT_EQ(drawn.drawer.GetPictures()[0]->x, -1);
    drawn.drawer.PaintScreen(drawn.dc, 0, 0, 400, 300, 0, 0, false);
    EXPECT_EQ(drawn.drawer.GetPictures()[0]->drawnX, 180);
    EXPECT_TRUE(drawn.drawer.HitTest(184, drawn.drawer.GetPictures()[0]->y + 5, sound));

    // The cover: the picture alone, its final empty line removed, centred both ways.
    drawn.Show(0, 400);
    EXPECT_EQ(drawn.drawer.GetLines().size(), 1u);
    EXPECT_EQ(drawn.drawer.GetPictures()[0]->y, -1);
    EXPECT_EQ(drawn.drawer.GetExtent(), (KepSize{40, 20}));
    drawn.dc.Clear();
    drawn.drawer.PaintScreen(drawn.dc, 0, 0, 400, 300, 0, 0, false);
    const auto blits = drawn.dc.CallsOf("StretchBlt");
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].args[0], 180);
    EXPECT_EQ(blits[0].args[1], 140);

    // A picture the library does not list (check 963), or lists without a bitmap (the
    // library's check 548, then 970), is reported and leaves the rest of the topic readable.
    using Checks = std::vector<std::string>;
    for (const auto& [number, checks] : {std::pair{103, Checks{"A963@"}}, std::pair{104, Checks{"A548@", "A970@"}}}) {
        AssertCapture faults;
        drawn.Show(number, 400);
        ASSERT_EQ(faults.Count(), checks.size()) << number;
        for (size_t i = 0; i < checks.size(); ++i)
            EXPECT_EQ(faults.Faults()[i].rfind(checks[i], 0), 0u) << faults.Faults()[i];
        EXPECT_EQ(drawn.drawer.GetLines()[1]->picture, -1);
        EXPECT_EQ(DescribeDrawer(drawn.drawer)[1], "0:Still readable");
    }
}

TEST(KepTopicDrawer, TheReadersPlaceSurvivesARelayout)
{
    Drawn drawn;
    drawn.Topic("aaaa bbbb cccc dddd eeee ffff gggg hhhh\r\n\r\nSecond paragraph here");
    drawn.Build();
    drawn.Show(101, 100);
    // Lines at width 100: title (40), blank (25), then two words a line from y 65.
    const int32_t place = drawn.drawer.GetLinePos(65 + 2 * 25 + 3);  // inside "eeee ffff"
    EXPECT_EQ(place, 6 + 20);  // after the title "Topic" and its line end
    drawn.drawer.Layout(drawn.dc, 200);
    // At width 200 four words a line: "eeee" opens the second line of the paragraph.
    EXPECT_EQ(drawn.drawer.GetLineY(place), 65 + 25);
    drawn.drawer.Layout(drawn.dc, 100);
    EXPECT_EQ(drawn.drawer.GetLineY(place), 65 + 2 * 25);
    // Inside the last line there is no later line: the place becomes the top of the page.
    const int32_t last = drawn.drawer.GetLinePos(drawn.drawer.GetExtent().cy);
    EXPECT_EQ(drawn.drawer.GetLineY(last), 0);
}
