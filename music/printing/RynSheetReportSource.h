/*
 * Adapts a CRynSheetReport to the KepReportSource interface by keeping the song data and notice
 * that Paginate hands to the report on each call. Page count, drawing and note are forwarded to
 * the same report, so they reflect its latest pagination.
 */
#pragma once
#include "framework/reports/KepReportSource.h"
#include "music/printing/RynSheetReport.h"

#include <string>
#include <utility>

// A sheet of a song as the print preview and the printing loop see a report.
class CRynSheetReportSource : public KepReportSource {
public:
    CRynSheetReportSource(CRynSheetReport& report, RynSheetSource source, std::string notice)
        : report_(report), source_(std::move(source)), notice_(std::move(notice))
    {
    }

    int Paginate(KepDC& dc, const KepPrinterMetrics& printer) override
    {
        return report_.Paginate(dc, printer, source_, notice_);
    }
    int GetPageCount() const override { return report_.GetPageCount(); }
    void DrawPage(KepDC& dc, int pageNumber) override { report_.PrintPage(dc, pageNumber); }
    std::string GetReportNote() const override { return report_.GetReportNote(); }
    std::string GetReportTitle() const override { return source_.title; }

private:
    // Held by reference: the report must outlive this object.
    CRynSheetReport& report_;
    // Owned here, but its section, songStaff and display are plain pointers whose objects must
    // stay alive.
    RynSheetSource source_;
    std::string notice_;
};
