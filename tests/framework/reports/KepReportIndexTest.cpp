/*
 * Checks the page and entry lists of a report, above all the blank pages inserted so that a page
 * can start on an odd side. Pages and entries are added in printing order, then
 * InsertOddPageBreaks walks the flagged pages once, and the tests read the result back. Its bool
 * says that the pages before this index shift the count by one. An inserted page is known by its
 * first item being kNone.
 */
#include "framework/reports/KepReportIndex.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

namespace {

// Pages as letters: 'o' a page wanting the next page odd, 'p' a plain page; after the
// breaks, 'b' marks an inserted blank page.
void Fill(CKepReportIndex& index, const std::string& pages)
{
    // Items are numbered from 0, so a filled page never has kNone as its first item unless a
    // negative or huge count were used; Shape relies on that to tell the blanks apart.
    for (size_t i = 0; i < pages.size(); ++i)
        index.AddPage(nullptr, int32_t(i), nullptr, int32_t(i), true, i == 0, pages[i] == 'o');
}

std::string Shape(const CKepReportIndex& index)
{
    std::string shape;
    for (int i = 0; i < index.GetPageCount(); ++i) {
        const ReportPage& page = index.GetPage(i);
        // The breaks use up the flag: once they are inserted, no page may still ask for an odd
        // successor, whether it was flagged before or is a blank.
        EXPECT_EQ(page.nextPageOdd, 0);
        shape += page.firstItem == ReportPage::kNone ? 'b' : 'p';
    }
    return shape;
}

} // namespace

TEST(KepReportIndexTest, EmptyIndexHasNoPagesAndNothingToBreak)
{
    CKepReportIndex index;
    EXPECT_EQ(index.GetPageCount(), 0);
    EXPECT_FALSE(index.HasOddPageCount());
    // Both parities are tried, since neither may add a blank page to a list without pages.
    index.InsertOddPageBreaks(false);
    index.InsertOddPageBreaks(true);
    EXPECT_EQ(index.GetPageCount(), 0);
}

TEST(KepReportIndexTest, PagesKeepTheirFieldsInOrder)
{
    CKepReportIndex index;
    int topic = 0;
    index.AddPage(&topic, 3, nullptr, 7, true, false, true);
    ASSERT_EQ(index.GetPageCount(), 1);
    EXPECT_TRUE(index.HasOddPageCount());
    const ReportPage& page = index.GetPage(0);
    EXPECT_EQ(page.startObject, &topic);
    EXPECT_EQ(page.firstItem, 3);
    EXPECT_EQ(page.endObject, nullptr);
    EXPECT_EQ(page.lastItem, 7);
    EXPECT_EQ(page.showFooter, 1);
    EXPECT_EQ(page.banner, 0);
    EXPECT_EQ(page.nextPageOdd, 1);
}

TEST(KepReportIndexTest, OddPageBreaksFollowTheParityRule)
{
    // Traced for "oop" with parity true: the first page is physical page 2, so page 3 follows and
    // no blank is needed. The second is page 3 and would be followed by 4, so a blank goes in and
    // the third page lands on 5, giving "ppbp".
    struct Case {
        const char* pages;
        bool parity;
        const char* expected;
    } cases[] = {
        {"op", false, "pbp"},      // page 1 flagged: page 2 would be even
        {"op", true, "pp"},        // one page printed before: page 2 is already odd
        {"po", false, "pp"},       // the flagged page falls on physical page 2
        {"po", true, "ppb"},
        {"ppo", false, "pppb"},    // a flagged last page still gets its blank
        {"oo", false, "pbpb"},     // the second is judged at its shifted place
        {"oop", true, "ppbp"},
        {"pppp", false, "pppp"},
    };
    for (const Case& c : cases) {
        CKepReportIndex index;
        Fill(index, c.pages);
        index.InsertOddPageBreaks(c.parity);
        EXPECT_EQ(Shape(index), c.expected) << c.pages << " parity " << c.parity;
    }
}

TEST(KepReportIndexTest, BlankPagesMoveLaterEntriesAndCopyTheFooterFlag)
{
    CKepReportIndex index;
    index.AddEntry("Intro", nullptr, ReportEntry::kBold); // before any page: page 0
    index.AddPage(nullptr, 0, nullptr, 0, false, true, true);
    // An entry takes the index of the page added next: one page exists here, so this entry starts
    // with page 1.
    index.AddEntry("Verse", nullptr, 0);
    index.AddPage(nullptr, 1, nullptr, 1, true, false, true);
    index.AddEntry("Chorus", nullptr, ReportEntry::kGapBefore);
    index.AddPage(nullptr, 2, nullptr, 2, true, false, false);
    // The first page is physical page 1 and gets a blank after it; the second moves to page 3 and
    // gets one too. The old indices 0, 1 and 2 become 0, 2 and 4, and the entries must move with
    // them.
    index.InsertOddPageBreaks(false);

    ASSERT_EQ(index.GetPageCount(), 5);
    const ReportPage& blank = index.GetPage(1);
    EXPECT_EQ(blank.firstItem, ReportPage::kNone);
    EXPECT_EQ(blank.lastItem, ReportPage::kNone);
    // The blank takes the footer flag of the page before it, 0 here and 1 for the blank at index
    // 3, but not that page's banner.
    EXPECT_EQ(blank.showFooter, 0);
    EXPECT_EQ(blank.banner, 0);
    EXPECT_EQ(index.GetPage(3).showFooter, 1);
    EXPECT_EQ(index.GetEntry(0).pageIndex, 0);
    EXPECT_EQ(index.GetEntry(1).pageIndex, 2);
    EXPECT_EQ(index.GetEntry(2).pageIndex, 4);
    EXPECT_EQ(index.GetEntry(2).flags, ReportEntry::kGapBefore);
}

TEST(KepReportIndexTest, LookupsOutsideTheListsFailTheirChecks)
{
    CKepReportIndex index;
    index.AddPage(nullptr, 0, nullptr, 0, true, false, false);
    // While this object lives, failed checks are collected, so the lookups go on and return a
    // stand-by element that reads as blank: kNone for a page, an empty text for an entry.
    AssertCapture faults;
    EXPECT_EQ(index.GetPage(1).firstItem, ReportPage::kNone);
    EXPECT_EQ(index.GetPage(-1).firstItem, ReportPage::kNone);
    EXPECT_TRUE(index.GetEntry(0).text.empty());
    ASSERT_EQ(faults.Count(), 3u);
    EXPECT_EQ(faults.Faults()[0].substr(0, 5), "A187@");
    EXPECT_EQ(faults.Faults()[2].substr(0, 5), "A208@");
    index.Reset();
    EXPECT_EQ(index.GetPageCount(), 0);
}
