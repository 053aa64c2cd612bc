#pragma once
#include "framework/settings/KepPageSettings.h"

#include <cstdint>

class CKepFormatSettings;

// The frame shared by every page of a report, in device units: the content areas of odd
// and even pages (already shortened by the footer's room) and the footer's measures.
struct PageFrame {
    KepPageRect odd {};
    KepPageRect even {};
    int32_t spacing = 0;    // unit of the drawers' gaps
    int32_t footerGap = 0;  // A
    int32_t lineGap = 0;    // D
    int32_t lineWidth = 0;  // B, the line above the footer
    int32_t fontHeight = 0; // F
    int32_t noticeHeight = 0; // C
    int32_t footerBase = 0;   // H, the odd page's printable bottom before the footer's room

    const KepPageRect& AreaOf(int pageNumber) const { return (pageNumber & 1) != 0 ? odd : even; }
};

// The page's size measure U: half the sum of the odd area's and the paper's width and height.
int32_t KepPageSizeMeasure(const KepPageRect& paper, const KepPageRect& odd);

// Fills the frame for the printer from the page set-up; the notice line takes room only
// when there is a notice to print. The format settings give the footer's font size step.
void KepComputePageFrame(PageFrame& frame, const CKepPageSettings& page, const CKepFormatSettings& format,
                         const KepPrinterMetrics& printer, bool notice);
