#pragma once
#include "framework/reports/KepPageFooter.h"
#include "framework/reports/KepPageFrame.h"
#include "framework/reports/KepReportIndex.h"
#include "framework/settings/KepPageSettings.h"
#include "music/printing/RynBriefDrawer.h"
#include "music/printing/RynFrameDrawer.h"
#include "music/notation/RynStaffSettings.h"
#include "music/staff/RynStaffDrawer.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class CKepDisplaySettings;
class CKepFormatSettings;
class CKepPageSettings;
class CRynBriefSettings;
class CRynFrameSettings;
class CRynSection;
class CRynStaffSettings;

// What a sheet prints of a song: one section, its title and credits, which tracks.
struct RynSheetSource {
    const CRynSection* section = nullptr;
    std::string title;
    // The banner's lines; the footer's credit line (composer, and lyricist with lyrics) and
    // rights line.
    std::vector<std::string> credits;
    std::string creditLine;
    std::string copyright;
    int32_t songLineQuarters = 16;
    uint16_t chordTrack = 0;
    uint16_t lyricTrack = 0;
    bool lockedFooters = false; // a protected song prints its fixed footers
    // The bars to print; KEP_NONE (INT32_MIN) for the whole section.
    int32_t firstBar = INT32_MIN;
    int32_t lastBar = INT32_MIN;
    // The staff sheet: the song's own staff settings (used when the sheet asks for them),
    // one print element per part of the section, the display settings, general item 202
    // (black keys spelled flat) and the grid kind (1 preview, 2 printer).
    const CRynStaffSettings* songStaff = nullptr;
    std::vector<uint16_t> partElements;
    const CKepDisplaySettings* display = nullptr;
    uint16_t blackKeys = 0;
    uint16_t chordNaming = 3; // general item 203, the slash basses of the chord and lyric sheets
    uint16_t gridKind = 2;
};

// The chord sheet (report 5), the lyric sheet (report 6) or the staff sheet (report 7) as a printed report: pagination
// for a printer into the page list, and each page with the page frame, its lines or rows
// and the footer.
class CRynSheetReport {
public:
    static constexpr uint16_t kChordSheet = 5;
    static constexpr uint16_t kLyricSheet = 6;
    static constexpr uint16_t kStaffSheet = 7;

    CRynSheetReport(const CKepPageSettings& page, const CKepFormatSettings& format, const CRynFrameSettings& chords);
    CRynSheetReport(const CKepPageSettings& page, const CKepFormatSettings& format, const CRynBriefSettings& lyrics);
    // The staff sheet prints with the sheet's own staff settings (the printout group).
    CRynSheetReport(const CKepPageSettings& page, const CKepFormatSettings& format, const CRynStaffSettings& staff);
    uint16_t GetReportType() const { return type_; }

    // Lays the sheet out for the printer; answers the page count (0 without a section).
    int Paginate(KepDC& dc, const KepPrinterMetrics& printer, const RynSheetSource& source,
                 const std::string& notice);
    int GetPageCount() const { return pages_.GetPageCount(); }
    const ReportPage& GetPageRecord(int index) const { return pages_.GetPage(index); }
    // Page number from 1, in the printer's device units.
    void PrintPage(KepDC& dc, int pageNumber) const;
    void Reset();

    const PageFrame& GetFrame() const { return frame_; }
    const CRynFrameDrawer& GetChordDrawer() const { return drawer_; }
    const CRynBriefDrawer& GetLyricDrawer() const { return brief_; }
    const CRynStaffDrawer& GetStaffDrawer() const { return staffDrawer_; }
    // The staff sheet's status note: ignored and octaved events; empty for the others.
    std::string GetReportNote() const;
    // The moment printed by the date fields; now unless set.
    void SetMoment(std::time_t moment) { moment_ = moment; }

private:
    std::string FooterText(uint16_t code, int pageNumber) const;
    void PaginateStaff(KepDC& dc, const KepRect& content);
    const CRynStaffSettings& StaffInForce() const;
    const CRynStaffSettings& StaffParts();
    // The page settings the sheet prints with: a protected song's fixed footer is always on.
    const CKepPageSettings& Page() const { return lockedPage_ ? *lockedPage_ : page_; }

    const CKepPageSettings& page_;
    std::unique_ptr<CKepPageSettings> lockedPage_;
    const CKepFormatSettings& format_;
    const CRynFrameSettings* sheet_ = nullptr;
    const CRynBriefSettings* lyrics_ = nullptr;
    const CRynStaffSettings* staff_ = nullptr;
    uint16_t type_ = kChordSheet;
    RynSheetSource source_;
    std::string notice_;
    PageFrame frame_;
    CKepPageFooter footer_;
    CKepReportIndex pages_;
    CRynFrameDrawer drawer_;
    CRynBriefDrawer brief_;
    CRynStaffDrawer staffDrawer_;
    std::vector<StaffPage> staffPages_;
    std::unique_ptr<CRynStaffSettings> songParts_;
    std::time_t moment_ = 0;
};
