#include "GoldenImage.h"
#include "ShippedTopics.h"

#include "music/tutorials/controls/KepTopicReport.h"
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
        drawer.SetSource(&ShippedTopics(), true, 2);
        drawer.SetTopic(number, true);
    }
};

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
