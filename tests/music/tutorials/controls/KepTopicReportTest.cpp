#include "GoldenImage.h"
#include "ShippedTopics.h"

#include "FrameworkGroupTables.h"

#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "music/tutorials/controls/KepTopicReport.h"
#include "platform/gdi/KepRecordingDC.h"
#include "music/tutorials/topics/KepTopicDrawer.h"
#include "music/tutorials/topics/KepTopicManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// The screen's drawer on a topic, as the Tutorials zone holds it.
struct Screen {
    CKepTopicDrawer drawer;
    explicit Screen(int32_t number)
    {
        RegisterFrameworkGroupTables(); // the report's print elements, as the program registers them
        drawer.SetSource(&ShippedTopics(), true, 2);
        drawer.SetTopic(number, true);
    }
};

// A report of the shipped tutorials laid out on A4 at 150 dots per inch by a recording device.
struct Laid {
    Screen screen;
    CKepPageSettings page;
    CKepFormatSettings format;
    CSampleTitleSettings title;
    KepRecordingDC dc {1240, 1754, 150};
    KepTopicReportSettings settings;

    Laid(int32_t number, KepTopicPrintOptions options) : screen(number)
    {
        page.Init(1, 0);
        format.Init(1, 0);
        title.Init(1, 0);
        settings.options = options;
        settings.page = &page;
        settings.format = &format;
        settings.title = &title;
    }

    std::unique_ptr<CKepTopicReport> Paginate()
    {
        auto report = std::make_unique<CKepTopicReport>(screen.drawer, settings);
        report->SetMoment(1700000000);
        report->Paginate(dc, {1240, 1754, 150, 150});
        return report;
    }

    // The texts page n draws.
    std::vector<std::string> Texts(CKepTopicReport& report, int n)
    {
        dc.Clear();
        report.PrintPage(dc, n);
        std::vector<std::string> texts;
        for (const KepDrawCall& call : dc.Calls())
            if (!call.text.empty())
                texts.push_back(call.text);
        return texts;
    }
};

bool Has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

int CountPdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    int pages = 0;
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1)) {
        if (bytes.mid(at, 12) != "/Type /Pages")
            ++pages;
    }
    return pages;
}
} // namespace

TEST(KepTopicReport, ScopeFollowsTheTopicOnScreen)
{
    EXPECT_EQ(CKepTopicReport::ScopeFor(Screen(0).drawer), 2);
    EXPECT_EQ(CKepTopicReport::ScopeFor(Screen(300).drawer), 1);
    EXPECT_EQ(CKepTopicReport::ScopeFor(Screen(304).drawer), 0);
}

TEST(KepTopicReport, PrintsTopicsAndTutorialsToPdfWithOddPageBreaks)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString one = folder.filePath("topic.pdf");
    const int topicPages = CKepTopicReport::PrintToPdf(one.toStdString(), Screen(304).drawer, {0, 0, 1});
    EXPECT_GE(topicPages, 1);
    EXPECT_EQ(CountPdfPages(one), topicPages);

    const QString tutorial = folder.filePath("tutorial.pdf");
    const int tutorialPages = CKepTopicReport::PrintToPdf(tutorial.toStdString(), Screen(300).drawer, {1, 1, 1});
    EXPECT_GT(tutorialPages, topicPages);
    EXPECT_EQ(CountPdfPages(tutorial), tutorialPages);

    // All tutorials with a new page for each topic: at least one page a topic, and with odd
    // breaks before each tutorial every tutorial starts on an odd page (so more pages).
    const QString all = folder.filePath("all.pdf");
    const int allPages = CKepTopicReport::PrintToPdf(all.toStdString(), Screen(0).drawer, {2, 1, 1});
    EXPECT_GE(allPages, ShippedTopics().GetTopicCount() - 1);
    const QString odd = folder.filePath("odd.pdf");
    const int oddPages = CKepTopicReport::PrintToPdf(odd.toStdString(), Screen(0).drawer, {2, 1, 2});
    EXPECT_GE(oddPages, allPages);
    EXPECT_EQ(CountPdfPages(odd), oddPages);
}

TEST(KepTopicReport, FirstPageOfATutorialMatchesItsPicture)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the printed page cannot be turned into a picture";
    QTemporaryDir folder;
    const QString pdf = folder.filePath("tutorial.pdf");
    ASSERT_GT(CKepTopicReport::PrintToPdf(pdf.toStdString(), Screen(200).drawer, {1, 0, 1}), 0);
    QProcess render;
    render.start(pdftoppm, {"-r", "40", "-f", "1", "-l", "1", "-singlefile", "-png", pdf, folder.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(30000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage page(folder.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // Font rasterising differs a little between machines: a share of the text's edge pixels may differ.
    EXPECT_TRUE(MatchesGolden(page.convertToFormat(QImage::Format_RGB32), "tutorials_report_page1", 40, 1500));
}

TEST(KepTopicReport, AllTutorialsOpenWithABannerAndContentsListingEveryTopicAtItsPrintedPage)
{
    Laid laid(0, {2, 1, 1});
    std::unique_ptr<CKepTopicReport> report = laid.Paginate();
    const CKepReportIndex& front = report->GetTitlePages();
    const CKepReportIndex& body = report->GetBodyPages();
    const int titlePages = front.GetPageCount();
    ASSERT_GE(titlePages, 1);
    EXPECT_EQ(front.GetPage(0).banner, 1); // the header banner heads the contents
    EXPECT_EQ(report->GetPageCount(), titlePages + body.GetPageCount());
    EXPECT_EQ(body.GetEntryCount(), ShippedTopics().GetTopicCount() - 1); // every topic but the cover

    const std::vector<std::string> first = laid.Texts(*report, 1);
    EXPECT_TRUE(Has(first, "Table of Contents"));
    EXPECT_TRUE(Has(first, "Sample Title")); // the banner's title
    const ReportEntry& entry = body.GetEntry(0);
    EXPECT_TRUE(Has(first, entry.text));
    EXPECT_TRUE(Has(first, std::to_string(titlePages + entry.pageIndex + 1)));
    // Tutorial headings are bold, with an empty row before them when entries precede them.
    int headings = 0;
    for (int i = 0; i < body.GetEntryCount(); ++i) {
        const int32_t flags = body.GetEntry(i).flags;
        if ((flags & ReportEntry::kBold) == 0) {
            EXPECT_EQ(flags, 0) << body.GetEntry(i).text;
            continue;
        }
        EXPECT_EQ((flags & ReportEntry::kGapBefore) != 0, i > 0) << body.GetEntry(i).text;
        ++headings;
    }
    EXPECT_GE(headings, 8);
    // The page an entry names shows that topic.
    const std::vector<std::string> shown = laid.Texts(*report, titlePages + body.GetEntry(3).pageIndex + 1);
    EXPECT_TRUE(Has(shown, body.GetEntry(3).text));
}

// With the picture banner the title page shows the library's first picture, the tutorials' cover,
// whole and at its own proportions.
TEST(KepTopicReport, ThePictureBannerShowsTheLibrarysTitlePicture)
{
    Laid laid(0, {2, 1, 1});
    laid.title.banner = 2;
    const CKepTopicDrawer& drawer = laid.screen.drawer;
    ASSERT_NE(drawer.GetResourceInstance(), nullptr);
    ASSERT_EQ(drawer.GetFirstImageResourceId(), ShippedTopics().GetImageResourceId(0));
    KepBitmap cover;
    KepSize size;
    ASSERT_TRUE(ShippedTopics().LoadImageBitmap(cover, size, "cover"));
    std::unique_ptr<CKepTopicReport> report = laid.Paginate();
    ASSERT_GE(report->GetTitlePages().GetPageCount(), 1);
    laid.dc.Clear();
    report->PrintPage(laid.dc, 1);
    int pictures = 0;
    for (const KepDrawCall& call : laid.dc.Calls()) {
        if (call.op != "StretchBlt")
            continue;
        ++pictures;
        ASSERT_GE(call.args.size(), 8u);
        EXPECT_EQ(call.args[6] - call.args[4], size.cx);
        EXPECT_EQ(call.args[7] - call.args[5], size.cy);
    }
    EXPECT_EQ(pictures, 1);
    // A drawer without a source has no title picture to give.
    const CKepTopicDrawer none;
    EXPECT_EQ(none.GetResourceInstance(), nullptr);
    EXPECT_EQ(none.GetFirstImageResourceId(), 0);
}

TEST(KepTopicReport, TutorialsAfterAnOddPageBreakStartOnOddPhysicalPages)
{
    struct Case {
        uint16_t banner, bannerBreak, contents;
        const char* what;
    } cases[] = {
        {1, 0, 0, "banner heading the first page, no title pages"},
        {1, 0, 1, "banner and contents"},
        {1, 1, 1, "banner page, then contents"},
        {2, 2, 1, "full banner page and its blank page, then contents"},
    };
    for (const Case& c : cases) {
        Laid laid(0, {2, 0, 2});
        laid.title.banner = c.banner;
        laid.title.bannerBreak = c.bannerBreak;
        laid.title.contents = c.contents;
        std::unique_ptr<CKepTopicReport> report = laid.Paginate();
        const CKepReportIndex& body = report->GetBodyPages();
        const int titlePages = report->GetTitlePages().GetPageCount();
        EXPECT_EQ(titlePages == 0, c.contents == 0) << c.what;
        EXPECT_EQ(body.GetPage(0).banner != 0, c.contents == 0) << c.what;
        int tutorials = 0;
        for (int i = 1; i < body.GetEntryCount(); ++i) {
            const ReportEntry& entry = body.GetEntry(i);
            if ((entry.flags & ReportEntry::kBold) == 0)
                continue;
            ++tutorials;
            EXPECT_EQ((titlePages + entry.pageIndex + 1) % 2, 1) << c.what << ": " << entry.text;
        }
        EXPECT_GE(tutorials, 7) << c.what;
    }
}

TEST(KepTopicReport, BodyPagesCarryTheFooterAndTitlePagesHideIt)
{
    Laid laid(0, {2, 1, 2});
    std::unique_ptr<CKepTopicReport> report = laid.Paginate();
    const int count = report->GetPageCount();
    const int titlePages = report->GetTitlePages().GetPageCount();
    ASSERT_GT(count, titlePages);
    for (int n = 1; n <= count; ++n) {
        const std::string footer = "Page " + std::to_string(n) + " of " + std::to_string(count);
        EXPECT_EQ(Has(laid.Texts(*report, n), footer), n > titlePages) << "page " << n;
    }
    // A topic report has no front matter; its title is the topic's own, not its tutorial's.
    Laid topic(304, {0, 0, 1});
    std::unique_ptr<CKepTopicReport> single = topic.Paginate();
    EXPECT_EQ(single->GetTitlePages().GetPageCount(), 0);
    ASSERT_NE(topic.screen.drawer.GetTitleText(), topic.screen.drawer.GetTopicTitle());
    EXPECT_EQ(single->GetReportTitle(), topic.screen.drawer.GetTitleText());
    EXPECT_TRUE(Has(topic.Texts(*single, 1), single->GetReportTitle())); // the footer's title field
    // The same topic printed with its tutorial carries the tutorial's title.
    Laid tutorial(304, {1, 0, 1});
    EXPECT_EQ(tutorial.Paginate()->GetReportTitle(), topic.screen.drawer.GetTopicTitle());
}
