/*
 * Turns the page set-up and printer metrics into the measures that the pages of a report share,
 * scaling them from one page size so that the footer grows with paper and resolution.
 */
#include "framework/reports/KepPageFrame.h"

#include "framework/settings/KepFormatSettings.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1119;
}  // namespace

namespace {
constexpr uint16_t kFooterElement = 101;
} // namespace

int32_t KepPageSizeMeasure(const KepPageRect& paper, const KepPageRect& odd)
{
    CVrxTraceScope trace(kFileId, 1);
    // Adding in 64 bits keeps four large extents from overflowing; an area of 1900 x 2800 on paper
    // of 2100 x 2970 gives 9770 / 2 = 4885.
    const int64_t sum = int64_t(odd.right - odd.left) + (odd.bottom - odd.top) + (paper.right - paper.left) +
                        (paper.bottom - paper.top);
    return int32_t(sum / 2);
}

void KepComputePageFrame(PageFrame& frame, const CKepPageSettings& page, const CKepFormatSettings& format,
                         const KepPrinterMetrics& printer, bool notice)
{
    CVrxTraceScope trace(kFileId, 2);
    KepPageRect paper {};
    page.GetPageRects(paper, frame.odd, frame.even, printer);
    const int32_t u = KepPageSizeMeasure(paper, frame.odd);
    frame.footerGap = page.footer ? MulDiv(u, 8, 1000) : 0;
    // At least one device unit, or the line's room would round to nothing on a coarse device.
    frame.lineWidth = page.footer ? std::max(1, MulDiv(u, 15, 10000)) : 0;
    frame.noticeHeight = notice ? MulDiv(u, 1, 120) : 0;
    frame.lineGap = (page.footer || notice) ? MulDiv(u, 1, 80) : 0;
    // Saved before the room is taken off, because the footer is placed upwards from here.
    frame.footerBase = frame.odd.bottom;
    // With u 12000 and both footer and notice on, this is 100 + 96 + 150 + 18 = 364; with both off
    // it is 0.
    const int32_t room = frame.noticeHeight + frame.footerGap + frame.lineGap + frame.lineWidth;
    frame.odd.bottom -= room;
    frame.even.bottom -= room;
    frame.spacing = MulDiv(u, 32, 1000);
    frame.fontHeight = format.ScaleHeight(kFooterElement, frame.footerGap, 50);
}
