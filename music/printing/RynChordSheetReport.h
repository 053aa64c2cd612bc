#pragma once
#include "framework/reports/KepPageFooter.h"
#include "framework/reports/KepPageFrame.h"
#include "framework/reports/KepReportIndex.h"
#include "music/printing/RynFrameDrawer.h"

#include <ctime>
#include <string>
#include <vector>

class CKepFormatSettings;
class CKepPageSettings;
class CRynFrameSettings;
class CRynSection;

// What a sheet prints of a song: one section, its title and credits, which tracks.
struct RynSheetSource {
    const CRynSection* section = nullptr;
    std::string title;
    std::vector<std::string> credits;
    std::string copyright;
    int32_t songLineQuarters = 16;
    uint16_t chordTrack = 0;
    uint16_t lyricTrack = 0;
    bool lockedFooters = false; // a protected song prints its fixed footers
};

// The chord sheet as a printed report: pagination for a printer into the page list, and
// each page with the page frame, its lines and the footer.
class CRynChordSheetReport {
public:
    CRynChordSheetReport(const CKepPageSettings& page, const CKepFormatSettings& format,
                         const CRynFrameSettings& sheet);

    // Lays the sheet out for the printer; answers the page count (0 without a section).
    int Paginate(KepDC& dc, const KepPrinterMetrics& printer, const RynSheetSource& source,
                 const std::string& notice);
    int GetPageCount() const { return pages_.GetPageCount(); }
    // Page number from 1, in the printer's device units.
    void PrintPage(KepDC& dc, int pageNumber) const;
    void Reset();

    const PageFrame& GetFrame() const { return frame_; }
    const CRynFrameDrawer& GetDrawer() const { return drawer_; }
    // The moment printed by the date fields; now unless set.
    void SetMoment(std::time_t moment) { moment_ = moment; }

private:
    std::string FooterText(uint16_t code, int pageNumber) const;

    const CKepPageSettings& page_;
    const CKepFormatSettings& format_;
    const CRynFrameSettings& sheet_;
    RynSheetSource source_;
    std::string notice_;
    PageFrame frame_;
    CKepPageFooter footer_;
    CKepReportIndex pages_;
    CRynFrameDrawer drawer_;
    std::time_t moment_ = 0;
};
