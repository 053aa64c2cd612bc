#include "FrameworkGroupTables.h"

#include "framework/reports/KepReportIndex.h"
#include "framework/reports/KepTitleDrawer.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepRecordingDC.h"

#include <gtest/gtest.h>

namespace {

// An 800 x 1100 page area: S = 1900, so E = 38, G = 61, light lines 2 and heavy 4. The
// recording device's characters are half their height wide: "0" at height 100 is 50, a
// column of 32 characters 1600, the gap 200; two columns are the first that give rows of
// at most 27 (S x 14 / 1000): rows 24 high, columns 376 wide, 47 apart.
constexpr KepRect kArea {0, 0, 800, 1100};
constexpr int32_t kHeading = 40;

struct Front {
    KepRecordingDC dc {1000, 1400, 100};
    CSampleTitleSettings title;
    CKepFormatSettings format;
    CKepPageSettings page;
    CKepTitleDrawer drawer;
    CKepReportIndex body;
    CKepReportIndex front;

    Front()
    {
        RegisterFrameworkGroupTables();
        title.Init(1, 0);
        format.Init(1, 0);
        page.Init(1, 0);
    }

    void AddEntries(int count, int gapAt = -1)
    {
        for (int i = 0; i < count; ++i) {
            body.AddEntry("Topic " + std::to_string(i + 1), nullptr, i == gapAt ? ReportEntry::kGapBefore : 0);
            body.AddPage(nullptr, i, nullptr, i, true, false, false);
        }
    }

    int Paginate()
    {
        drawer.Setup(dc, kArea, title, format, 102, kHeading, 32);
        front.Reset();
        drawer.PaginateTitle(dc, front, kArea, title, page, body);
        return front.GetPageCount();
    }
};

} // namespace

TEST(KepTitleDrawerTest, MeasuresFollowThePageArea)
{
    Front f;
    f.Paginate();
    EXPECT_EQ(f.drawer.GetLineUnit(), 38);
    // G + 5E/2 + one item line: this kind has no item 1, so it is never shown.
    EXPECT_EQ(f.drawer.GetBannerHeight(), 61 + 95 + 38);
    EXPECT_EQ(f.drawer.GetLightWidth(), 2);
    EXPECT_EQ(f.drawer.GetHeavyWidth(), 4);
    EXPECT_EQ(f.drawer.GetColumnCount(), 2);
    EXPECT_EQ(f.drawer.GetRowHeight(), 24);
    EXPECT_EQ(f.drawer.GetColumnWidth(), 376);
    EXPECT_EQ(f.drawer.GetColumnGap(), 47);

    // A fixed column count replaces the automatic one; a wide page takes more columns.
    f.title.contentsColumns = 5;
    f.Paginate();
    EXPECT_EQ(f.drawer.GetColumnCount(), 5);
    f.title.contentsColumns = 0;
    f.drawer.Setup(f.dc, {0, 0, 3000, 1100}, f.title, f.format, 102, kHeading, 32);
    EXPECT_GT(f.drawer.GetColumnCount(), 2);
}

TEST(KepTitleDrawerTest, FrontMatterPagesByBannerAndContentsChoices)
{
    struct Case {
        uint16_t banner, bannerBreak, contents, contentsBreak;
        int entries;
        int pages;
        bool firstHasBanner;
        const char* what;
    } cases[] = {
        {1, 0, 0, 1, 10, 0, false, "a header banner without break and contents heads the body instead"},
        {1, 0, 1, 1, 10, 1, true, "a header banner heads the contents"},
        {1, 1, 1, 1, 10, 2, true, "a header banner breaking to the next page has its own page"},
        {1, 2, 1, 1, 10, 3, true, "an odd-page break adds a blank page, the contents start on page 3"},
        {2, 0, 1, 1, 10, 2, true, "a full banner page"},
        {2, 0, 1, 2, 10, 2, true, "an even count of front pages needs no closing blank page"},
        {0, 0, 1, 2, 10, 2, false, "one contents page and an odd-page break: a blank page closes"},
        {0, 0, 1, 1, 0, 0, false, "no entries: no contents"},
        {0, 0, 2, 1, 10, 0, false, "the matrix form lays out nothing"},
        {1, 0, 1, 1, 100, 2, true, "68 rows below banner and heading, then 90 a page"},
    };
    for (const Case& c : cases) {
        Front f;
        f.title.banner = c.banner;
        f.title.bannerBreak = c.bannerBreak;
        f.title.contents = c.contents;
        f.title.contentsBreak = c.contentsBreak;
        f.AddEntries(c.entries);
        ASSERT_EQ(f.Paginate(), c.pages) << c.what;
        if (c.pages > 0) {
            EXPECT_EQ(f.front.GetPage(0).banner != 0, c.firstHasBanner) << c.what;
        }
        // Every entry is on exactly one contents page, in order.
        int next = 0;
        for (int p = 0; p < c.pages; ++p) {
            const ReportPage& page = f.front.GetPage(p);
            if (page.firstItem == ReportPage::kNone)
                continue;
            EXPECT_EQ(page.firstItem, next) << c.what;
            next = page.lastItem + 1;
        }
        EXPECT_EQ(next, c.contents == 1 ? c.entries : 0) << c.what;
    }
}

TEST(KepTitleDrawerTest, AHeaderBannerHeadsTheFirstContentsPageAfterItsOwnPage)
{
    for (const uint16_t bannerBreak : {1, 2}) {
        Front f;
        f.title.banner = 1;
        f.title.bannerBreak = bannerBreak;
        f.title.contents = 1;
        f.AddEntries(100);
        const int pages = f.Paginate();
        const int contents = bannerBreak == 1 ? 1 : 2;
        ASSERT_GT(pages, contents + 1) << bannerBreak;
        EXPECT_NE(f.front.GetPage(contents).banner, 0) << bannerBreak;
        EXPECT_EQ(f.front.GetPage(contents + 1).banner, 0) << bannerBreak;
        EXPECT_EQ(f.front.GetPage(contents).lastItem, 67) << "68 rows below banner and heading";
    }
}

TEST(KepTitleDrawerTest, AnEntryWithItsBlankRowMovesToTheNextPageTogether)
{
    Front f;
    f.title.banner = 1;
    // The first page has 68 rows: (1100 - 2 x 40 - 194) / 24 in each of two columns. The
    // 68th row would be the blank row of entry 67.
    f.AddEntries(70, 67);
    ASSERT_EQ(f.Paginate(), 2);
    EXPECT_EQ(f.front.GetPage(0).lastItem, 66);
    EXPECT_EQ(f.front.GetPage(1).firstItem, 67);
}

TEST(KepTitleDrawerTest, ContentsRowsCarryPrintedPageNumbersAndLeaders)
{
    for (const uint16_t leaders : {1, 2, 3}) {
        Front f;
        f.title.banner = 0;
        f.title.leaders = leaders;
        f.AddEntries(3, 2);
        ASSERT_EQ(f.Paginate(), 1);
        f.drawer.DrawTitlePage(f.dc, f.front.GetPage(0), kArea, f.title, f.format, 102, f.body, 4, "Title", nullptr,
                               "", "");
        std::vector<std::string> texts;
        for (const KepDrawCall& call : f.dc.CallsOf("TextOut"))
            texts.push_back(call.text + "@" + std::to_string(call.args[0]) + "," + std::to_string(call.args[1]));
        // Heading centred; rows at the row pitch; the third entry after its blank row.
        const std::vector<std::string> expected {"Table of Contents@400,0", "5@376,80", "Topic 1@0,80",
                                                 "6@376,104", "Topic 2@0,104", "7@799,104", "Topic 3@423,104"};
        EXPECT_EQ(texts, expected) << "leaders " << leaders;
        const std::vector<KepDrawCall> lines = f.dc.CallsOf("Line");
        ASSERT_FALSE(lines.empty()) << "leaders " << leaders;
        // Dots take a pen twice as wide as dashes and solid lines; a solid leader is one line a row.
        EXPECT_EQ(lines.front().pen.width, leaders == 1 ? 3 : 1);
        if (leaders == 3) {
            EXPECT_EQ(lines.size(), 3u);
        }
        if (leaders == 1) {
            EXPECT_EQ(lines.front().args[2], lines.front().args[0]);
        } // a dot is a stroke of no length
        EXPECT_EQ(f.dc.CallsOf("FillRect").size(), 1u); // the line between the two columns
    }
}

// A title too long for its column ends in "..." and stays a leader gap clear of its page
// number; a title that fits is drawn whole.
TEST(KepTitleDrawerTest, ALongTitleEndsBeforeItsPageNumber)
{
    Front f;
    f.title.banner = 0;
    const std::vector<std::string> titles {"Short", "Chords and their inversions across the whole keyboard",
                                           "Voicings                                         spread wide",
                                           "Degrees" + std::string(60, '\xB0')};
    for (size_t i = 0; i < titles.size(); ++i) {
        f.body.AddEntry(titles[i], nullptr, 0);
        f.body.AddPage(nullptr, static_cast<int>(i), nullptr, static_cast<int>(i), true, false, false);
    }
    ASSERT_EQ(f.Paginate(), 1);
    f.drawer.DrawTitlePage(f.dc, f.front.GetPage(0), kArea, f.title, f.format, 102, f.body, 0, "Title", nullptr, "",
                           "");
    const std::vector<KepDrawCall> texts = f.dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 1 + 2 * titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        const KepDrawCall& number = texts[1 + 2 * i];
        const KepDrawCall& title = texts[2 + 2 * i];
        f.dc.SelectFont(title.font);
        const int32_t numberStart = number.args[0] - f.dc.GetTextExtent(number.text).cx;
        const int32_t gap = MulDiv(title.font.height, 2, 10);
        EXPECT_LE(title.args[0] + f.dc.GetTextExtent(title.text).cx, numberStart - gap) << title.text;
        if (i == 0) {
            EXPECT_EQ(title.text, titles[i]);
            continue;
        }
        ASSERT_GT(title.text.size(), 3u);
        const std::string kept = title.text.substr(0, title.text.size() - 3);
        EXPECT_EQ(title.text.substr(kept.size()), "...");
        EXPECT_EQ(titles[i].rfind(kept, 0), 0u) << title.text;
        EXPECT_NE(kept.back(), ' ') << title.text;
        // Cut one character at a time: a Windows-1252 letter such as the degree sign is one
        // byte, so one more character would not have fitted.
        if (titles[i][kept.size()] != ' ')
            EXPECT_GT(f.dc.GetTextExtent(titles[i].substr(0, kept.size() + 1) + "...").cx,
                      numberStart - gap - title.args[0])
                << title.text;
    }
}

TEST(KepTitleDrawerTest, BannerFramesAndTextsFollowTheBorderAndItemChoices)
{
    struct Case {
        uint16_t border;
        size_t frames;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}};
    for (const Case& c : cases) {
        Front f;
        f.title.bannerBorder = c.border;
        f.title.showItem1 = false;
        f.Paginate();
        f.drawer.DrawBanner(f.dc, kArea, f.title, f.format, "Rock & Roll %s", nullptr, "one", "two");
        std::vector<std::string> texts;
        for (const KepDrawCall& call : f.dc.CallsOf("TextOut"))
            texts.push_back(call.text);
        EXPECT_EQ(texts, (std::vector<std::string> {"Rock & Roll %s", "two"})) << c.border;
        // Frames are drawn as filled edges: four a frame.
        EXPECT_EQ(f.dc.CallsOf("FillSolidRect").size() + f.dc.CallsOf("FillRect").size(), 4 * c.frames) << c.border;
    }
}
