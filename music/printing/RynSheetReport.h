#pragma once
#include "framework/reports/KepPageFooter.h"
#include "framework/reports/KepPageFrame.h"
#include "framework/reports/KepReportIndex.h"
#include "music/printing/RynBriefDrawer.h"
#include "music/printing/RynFrameDrawer.h"

#include <ctime>
#include <string>
#include <vector>

class CKepFormatSettings;
class CKepPageSettings;
class CRynBriefSettings;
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

// The chord sheet (report 5) or the lyric sheet (report 6) as a printed report: pagination
// for a printer into the page list, and each page with the page frame, its lines or rows
// and the footer.
class CRynSheetReport {
public:
    static constexpr uint16_t kChordSheet = 5;
    static constexpr uint16_t kLyricSheet = 6;

    CRynSheetReport(const CKepPageSettings& page, const CKepFormatSettings& format, const CRynFrameSettings& chords);
    CRynSheetReport(const CKepPageSettings& page, const CKepFormatSettings& format, const CRynBriefSettings& lyrics);
    uint16_t GetReportType() const { return type_; }

    // Lays the sheet out for the printer; answers the page count (0 without a section).
    int Paginate(KepDC& dc, const KepPrinterMetrics& printer, const RynSheetSource& source,
                 const std::string& notice);
    int GetPageCount() const { return pages_.GetPageCount(); }
    // Page number from 1, in the printer's device units.
    void PrintPage(KepDC& dc, int pageNumber) const;
    void Reset();

    const PageFrame& GetFrame() const { return frame_; }
    const CRynFrameDrawer& GetChordDrawer() const { return drawer_; }
    const CRynBriefDrawer& GetLyricDrawer() const { return brief_; }
    // The moment printed by the date fields; now unless set.
    void SetMoment(std::time_t moment) { moment_ = moment; }

private:
    std::string FooterText(uint16_t code, int pageNumber) const;

    const CKepPageSettings& page_;
    const CKepFormatSettings& format_;
    const CRynFrameSettings* sheet_ = nullptr;
    const CRynBriefSettings* lyrics_ = nullptr;
    uint16_t type_ = kChordSheet;
    RynSheetSource source_;
    std::string notice_;
    PageFrame frame_;
    CKepPageFooter footer_;
    CKepReportIndex pages_;
    CRynFrameDrawer drawer_;
    CRynBriefDrawer brief_;
    std::time_t moment_ = 0;
};
