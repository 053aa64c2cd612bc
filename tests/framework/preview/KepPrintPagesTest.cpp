/*
 * Checks which pages KepPrintPages prints and what it passes to its two callbacks. Each case
 * prints a five-page report to a PDF in a temporary folder through PrintFiveOf, then compares the
 * recorded page numbers, the returned count and the metrics.
 */
#include "framework/preview/KepPrintPages.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct PrintRun {
    int printed = 0;
    std::vector<int> pages;
    KepPrinterMetrics metrics{};
};

// The layout callback answers with the page count, 5, and the page callback notes every number it
// is asked to draw. Both write into the local run, so they must have finished before it is
// returned.
PrintRun PrintFiveOf(QPrinter& printer)
{
    PrintRun run;
    run.printed = KepPrintPages(
        printer,
        [&](KepDC&, const KepPrinterMetrics& metrics) {
            run.metrics = metrics;
            return 5;
        },
        [&](KepDC&, int page) { run.pages.push_back(page); });
    return run;
}

TEST(KepPrintPages, PrintsEveryPageOrTheDialogsRangeWithinTheReport)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        bool range;
        int from;
        int to;
        std::vector<int> pages;
    } cases[] = {
        {false, 0, 0, {1, 2, 3, 4, 5}},
        {true, 2, 3, {2, 3}},
        {true, 4, 9, {4, 5}},   // a range past the end stops at the last page
        {true, 7, 9, {}},       // a range wholly past the end prints nothing
    };
    for (const auto& c : cases) {
        // A new printer for each case keeps the range set by one case out of the next.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath("pages.pdf"));
        if (c.range) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        const PrintRun run = PrintFiveOf(printer);
        EXPECT_EQ(run.pages, c.pages) << c.from << "-" << c.to;
        EXPECT_EQ(run.printed, int(c.pages.size()));
        // The layout gets the printable area in the printer's own dots.
        EXPECT_EQ(run.metrics.pixelsPerInchX, printer.resolution());
        EXPECT_GT(run.metrics.printableWidth, 0);
    }
}

} // namespace
