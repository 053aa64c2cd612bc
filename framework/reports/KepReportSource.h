#pragma once
#include "framework/settings/KepPageSettings.h"
#include "platform/gdi/KepDC.h"

#include <string>

// A report as the printing loop and the print preview see it: laid out for a device of
// given metrics, then drawn page by page in that device's units.
class KepReportSource {
public:
    virtual ~KepReportSource() = default;
    // Answers the page count.
    virtual int Paginate(KepDC& dc, const KepPrinterMetrics& printer) = 0;
    virtual int GetPageCount() const = 0;
    // Page number from 1.
    virtual void DrawPage(KepDC& dc, int pageNumber) = 0;
    // The report's extra status text and its title; empty when it has none.
    virtual std::string GetReportNote() const { return {}; }
    virtual std::string GetReportTitle() const { return {}; }
};
