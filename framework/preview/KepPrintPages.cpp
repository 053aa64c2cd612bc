/*
 * Prints a report as one job on a single painter: it is paginated against the printer's own
 * metrics first, and the page count found bounds the range that is then drawn page by page.
 */
#include "framework/preview/KepPrintPages.h"

#include "platform/gdi/KepPainterDC.h"
#include "common/VrxTraceScope.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1124;
}  // namespace

int KepPrintPages(QPrinter& printer, const std::function<int(KepDC&, const KepPrinterMetrics&)>& paginate,
                  const std::function<void(KepDC&, int)>& drawPage)
{
    CVrxTraceScope trace(kFileId, 1);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    KepPainterDC dc(painter);
    const int resolution = printer.resolution();
    const QRect area = printer.pageLayout().paintRectPixels(resolution);
    const int count = paginate(dc, {area.width(), area.height(), resolution, resolution});
    int first = 1;
    int last = count;
    // An end page of 0 runs to the last page. With 10 pages, a range of 3 to 20 prints 3 to 10 and
    // answers 8.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    int printed = 0;
    for (int page = first; page <= last; ++page) {
        // Called between pages only, so that no blank sheet follows the last one.
        if (printed > 0 && !printer.newPage())
            break;
        painter.save();
        drawPage(dc, page);
        painter.restore();
        ++printed;
    }
    painter.end();
    return printed;
}
