#include "app/shell/ReportPrinting.h"

#include "framework/preview/KepPreviewWindow.h"
#include "framework/reports/KepReportSource.h"
#include "music/printing/RynSheetReport.h"
#include "platform/gdi/KepPainterDC.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

int PrintSheet(QPrinter& printer, CRynSheetReport& report, const RynSheetSource& source,
                    const std::string& notice)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    KepPainterDC dc(painter);
    const int resolution = printer.resolution();
    const QRect area = printer.pageLayout().paintRectPixels(resolution);
    const KepPrinterMetrics metrics {area.width(), area.height(), resolution, resolution};
    const int count = report.Paginate(dc, metrics, source, notice);
    int first = 1;
    int last = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    int printed = 0;
    for (int page = first; page <= last; ++page) {
        if (printed > 0 && !printer.newPage())
            break;
        painter.save();
        report.PrintPage(dc, page);
        painter.restore();
        ++printed;
    }
    painter.end();
    report.Reset();
    return printed;
}

int SetupPreview(CKepPreviewWindow& window, QPrinter& printer, KepReportSource& report)
{
    const int resolution = printer.resolution();
    CKepPreviewView::Paper paper;
    paper.full = printer.pageLayout().fullRectPixels(resolution);
    paper.printable = printer.pageLayout().paintRectPixels(resolution);
    paper.resolution = resolution;
    return window.View().SetReport(&report, paper);
}

bool PreviewReport(QPrinter& printer, KepReportSource& report, QWidget* parent, std::function<bool()> options)
{
    CKepPreviewWindow window(parent);
    if (options)
        window.SetOptionsHandler(std::move(options));
    SetupPreview(window, printer, report);
    return window.exec() == CKepPreviewWindow::kPrint;
}
