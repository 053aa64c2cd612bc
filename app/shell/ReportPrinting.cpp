/*
 * Joins a report to a printer, for printing or for the preview. PrintSheet gives KepPrintPages one
 * callback that lays the sheet out and one that draws a page. The preview functions hand the
 * window the report and the paper read from the printer at that moment, so a printer changed later
 * has to be passed to ChangePreviewPaper.
 */
#include "app/shell/ReportPrinting.h"

#include "framework/preview/KepPreviewWindow.h"
#include "framework/preview/KepPrintPages.h"
#include "framework/reports/KepReportSource.h"
#include "music/printing/RynSheetReport.h"
#include "platform/gdi/KepPainterDC.h"
#include "common/VrxTraceScope.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace {
constexpr uint16_t kFileId = 9224;
}  // namespace

int PrintSheet(QPrinter& printer, CRynSheetReport& report, const RynSheetSource& source,
                    const std::string& notice)
{
    CVrxTraceScope trace(kFileId, 1);
    const int printed = KepPrintPages(
        printer, [&](KepDC& dc, const KepPrinterMetrics& metrics) { return report.Paginate(dc, metrics, source, notice); },
        [&](KepDC& dc, int page) { report.PrintPage(dc, page); });
    // The layout is dropped even when nothing was printed.
    report.Reset();
    return printed;
}

namespace {

CKepPreviewView::Paper PaperOf(QPrinter& printer)
{
    CVrxTraceScope trace(kFileId, 2);
    // One resolution serves both rectangles, so they share a scale: at 600 dots per inch, 8.5 by
    // 11 inch paper is 5100 by 6600 pixels.
    const int resolution = printer.resolution();
    CKepPreviewView::Paper paper;
    paper.full = printer.pageLayout().fullRectPixels(resolution);
    paper.printable = printer.pageLayout().paintRectPixels(resolution);
    paper.resolution = resolution;
    return paper;
}

} // namespace

int SetupPreview(CKepPreviewWindow& window, QPrinter& printer, KepReportSource& report)
{
    CVrxTraceScope trace(kFileId, 3);
    return window.View().SetReport(&report, PaperOf(printer));
}

int ChangePreviewPaper(CKepPreviewWindow& window, QPrinter& printer)
{
    CVrxTraceScope trace(kFileId, 4);
    return window.View().SetPaper(PaperOf(printer));
}

bool PreviewReport(QPrinter& printer, KepReportSource& report, QWidget* parent, std::function<bool()> options)
{
    CVrxTraceScope trace(kFileId, 5);
    CKepPreviewWindow window(parent);
    // An empty function is not installed.
    if (options)
        window.SetOptionsHandler(std::move(options));
    SetupPreview(window, printer, report);
    return window.exec() == CKepPreviewWindow::kPrint;
}
