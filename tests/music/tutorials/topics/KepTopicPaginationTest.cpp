#include "TopicFixture.h"

#include "music/tutorials/topics/KepTopicDrawer.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "music/tutorials/topics/KepTopicPages.h"
#include "platform/gdi/KepRecordingDC.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Printing metrics: lines of 25 (body), 40 (title) and 22 (inset). A short topic lays out as
// its title (65 with the blank line after it), one text line and a final blank: 115 in all.
struct Printed {
    TopicFixture fixture;
    std::unique_ptr<CKepTopicManager> manager;
    CKepTopicDrawer drawer;
    KepRecordingDC dc;

    Printed()
    {
        fixture.AddTopic("Cover|0|1|0", "\xA9" "Cover\r\n");
        fixture.AddTopic("Tut A|100|1|1", "Intro\r\n");
        fixture.AddTopic("A1|101|0|0", "One\r\n");
        fixture.AddTopic("A2|102|0|0", "Two\r\n");
        fixture.AddTopic("Tut B|200|1|1", "Intro\r\n");
        fixture.AddTopic("B1|201|0|0", "One\r\n");
        fixture.AddTopic("Blanks|202|0|0", "A\r\nB\r\nC\r\n\r\n\r\nD\r\n");
        fixture.AddTopic("Box|203|0|0", "A\r\n>\r\n>Box\r\n>\r\nZ\r\n");
        manager = std::make_unique<CKepTopicManager>(fixture.Build());
        drawer.SetSource(manager.get(), true, 0);
        const KepLogFont fonts[3];
        const KepColor colours[3] = {};
        const int percents[3] = {100, 100, 100};
        drawer.SetupFonts(true, 600, 1300, fonts, colours, percents);
    }
    KepTopicPages Paginate(KepTopicPrintOptions options, int32_t topic, int32_t pageHeight, int32_t reserve = 0)
    {
        KepTopicPages pages;
        drawer.Paginate(dc, pages, options, topic, 0, 0, 600, pageHeight, true, 7, reserve);
        return pages;
    }
};

std::string DescribePage(const KepTopicPageRecord& page)
{
    return std::to_string(page.firstTopic) + "." + std::to_string(page.firstLine) + "-" + std::to_string(page.lastTopic)
         + "." + std::to_string(page.lastLine) + (page.firstPage ? " first" : "") + (page.oddPage ? " odd" : "");
}

std::vector<std::string> DescribePage(const KepTopicPages& pages)
{
    std::vector<std::string> out;
    for (const KepTopicPageRecord& page : pages.pages)
        out.push_back(DescribePage(page));
    return out;
}
} // namespace

TEST(KepTopicPagination, ScopesBreaksAndOddPages)
{
    struct Row {
        const char* what;
        KepTopicPrintOptions options;
        int32_t topic;
        int32_t height;
        std::vector<std::string> pages;
    };
    const Row rows[] = {
        {"one topic", {0, 0, 1}, 101, 400, {"101.0-101.2"}},
        {"its tutorial, topics sharing pages", {1, 0, 1}, 101, 400, {"100.0-101.2", "102.0-102.2"}},
        {"a tutorial from a topic of it", {1, 0, 1}, 201, 1000, {"200.0-203.6"}},
        {"all but the cover, a page before each tutorial", {2, 0, 1}, 101, 1000, {"100.0-102.2", "200.0-203.6"}},
        {"odd page before each tutorial", {2, 0, 2}, 101, 1000, {"100.0-102.2 odd", "200.0-203.6"}},
        {"a page for every topic", {1, 1, 1}, 101, 1000, {"100.0-100.2", "101.0-101.2", "102.0-102.2"}},
        // 400 - 115 - 80 leaves 205: room for one more. After the second only 10 would be left.
        {"less than a title and three lines left", {1, 0, 0}, 101, 400, {"100.0-101.2", "102.0-102.2"}},
    };
    for (const Row& row : rows) {
        Printed printed;
        EXPECT_EQ(DescribePage(printed.Paginate(row.options, row.topic, row.height)), row.pages) << row.what;
    }
}

TEST(KepTopicPagination, ContentsEntriesCarryTheirPageAndLevel)
{
    Printed printed;
    const KepTopicPages pages = printed.Paginate({2, 0, 1}, 101, 400);
    struct Row {
        int32_t page;
        const char* title;
        int32_t number;
        int level;
    };
    const Row rows[] = {{0, "Tut A", 100, 1}, {0, "A1", 101, 0}, {1, "A2", 102, 0}, {2, "Tut B", 200, 3},
                        {2, "B1", 201, 0},    {3, "Blanks", 202, 0}, {4, "Box", 203, 0}};
    ASSERT_EQ(pages.contents.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(pages.contents[i].page, rows[i].page) << i;
        EXPECT_EQ(pages.contents[i].title, rows[i].title) << i;
        EXPECT_EQ(pages.contents[i].number, rows[i].number) << i;
        EXPECT_EQ(pages.contents[i].level, rows[i].level) << i;
    }
    EXPECT_EQ(pages.pages[0].option, 7);
}

TEST(KepTopicPagination, LongTopicsContinueWithoutLeadingBlanksAndBoxesStayWhole)
{
    Printed printed;
    // Blanks: title 0, A 65, B 90, C 115, blank 140, blank 165, D 190, blank 215; 240 high.
    EXPECT_EQ(DescribePage(printed.Paginate({0, 0, 1}, 202, 180)), (std::vector<std::string>{"202.0-202.3", "202.6-202.7"}));
    // Box: title, A 65, box 90/112/134, Z 156, blank 181. At 160 the box does not fit after A.
    EXPECT_EQ(DescribePage(printed.Paginate({0, 0, 1}, 203, 160)), (std::vector<std::string>{"203.0-203.1", "203.2-203.6"}));
    // A box taller than a page is split rather than moved again and again.
    EXPECT_EQ(DescribePage(printed.Paginate({0, 0, 1}, 203, 70)),
              (std::vector<std::string>{"203.0-203.0", "203.1-203.1", "203.2-203.3", "203.4-203.4", "203.5-203.5"}));
    // A first line taller than the page still goes on it; the banner's reserve marks the first page.
    EXPECT_EQ(DescribePage(printed.Paginate({0, 0, 1}, 101, 50, 10)),
              (std::vector<std::string>{"101.0-101.0 first", "101.1-101.1"}));
}

TEST(KepTopicPagination, DrawPageDrawsEachTopicsLinesBelowTheLast)
{
    Printed printed;
    const KepTopicPages pages = printed.Paginate({1, 0, 1}, 101, 400);
    printed.dc.Clear();
    printed.drawer.DrawPage(printed.dc, pages.pages[0], {1, 0, 1}, 100, 50, 700, 450);
    std::vector<std::string> texts;
    for (const KepDrawCall& call : printed.dc.CallsOf("TextOut"))
        texts.push_back(call.text + "@" + std::to_string(call.args[0]) + "," + std::to_string(call.args[1]));
    // The second topic starts two title lines below the height the first one's lines drew (90).
    EXPECT_EQ(texts, (std::vector<std::string>{"Tut A@100,50", "Intro@100,115", "A1@100,220", "One@100,285"}));
}
