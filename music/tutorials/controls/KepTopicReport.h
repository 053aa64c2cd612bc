#pragma once
#include "framework/reports/KepPageFooter.h"
#include "framework/reports/KepPageFrame.h"
#include "framework/reports/KepReportIndex.h"
#include "framework/reports/KepReportSource.h"
#include "framework/reports/KepTitleDrawer.h"
#include "music/tutorials/topics/KepTopicDrawer.h"
#include "music/tutorials/topics/KepTopicPages.h"
#include "platform/gdi/KepBitmap.h"

#include <ctime>
#include <memory>
#include <string>

class CKepFormatSettings;
class CKepPageSettings;
class CKepTitleSettings;
class QPrinter;

// What the Tutorials report prints with: the scope and breaks, the page set-up, the print
// elements, the title pages (null: the program's settings store, or defaults without one),
// the notice under each page and the program's name for the title page.
struct KepTopicReportSettings {
    KepTopicPrintOptions options;
    const CKepPageSettings* page = nullptr;
    const CKepFormatSettings* format = nullptr;
    const CKepTitleSettings* title = nullptr;
    std::string notice;
    std::string productName = "Kestrova";
};

// The Tutorials report: the screen drawer's topic, its tutorial or all tutorials, cut into
// pages with the chosen breaks, with a banner and a table of contents when all tutorials
// print, page frames and footers, and blank pages so that an odd-page break starts an odd
// physical page. Printed page n is title page n - 1 while there are title pages, then the
// body pages.
class CKepTopicReport : public KepReportSource {
public:
    static constexpr uint16_t kReportType = 1;

    CKepTopicReport(const CKepTopicDrawer& screen, const KepTopicReportSettings& settings);
    ~CKepTopicReport() override;
    CKepTopicReport(const CKepTopicReport&) = delete;
    CKepTopicReport& operator=(const CKepTopicReport&) = delete;

    // The scope the report takes from the topic on screen: all tutorials from the cover,
    // the tutorial from its heading, else the topic.
    static uint16_t ScopeFor(const CKepTopicDrawer& screen);

    // Lays the report out for the printer; answers the page count.
    int Paginate(KepDC& dc, const KepPrinterMetrics& printer) override;
    int GetPageCount() const override { return titlePages_.GetPageCount() + bodyPages_.GetPageCount(); }
    const CKepReportIndex& GetTitlePages() const { return titlePages_; }
    const CKepReportIndex& GetBodyPages() const { return bodyPages_; }
    const PageFrame& GetFrame() const { return frame_; }
    // Page number from 1, in the printer's device units.
    void PrintPage(KepDC& dc, int pageNumber);
    void DrawPage(KepDC& dc, int pageNumber) override { PrintPage(dc, pageNumber); }
    // The current topic's title, its tutorial's, or the title pages' title for all tutorials.
    std::string GetReportTitle() const override;
    // New settings (from the printing options) for the next layout; null groups keep theirs.
    void SetOptions(const KepTopicReportSettings& settings);
    // The moment printed by the date fields; now unless set.
    void SetMoment(std::time_t moment) { moment_ = moment; }

    // The settings of the program's store (defaults without one) with these options.
    static KepTopicReportSettings CurrentSettings(const KepTopicPrintOptions& options);
    // Prints every page, or the printer's page range, onto the printer, whose page and
    // resolution the caller has set; answers the number of pages printed (0 when there was
    // nothing to print or the printer failed).
    static int Print(QPrinter& printer, CKepTopicReport& report);
    static int Print(QPrinter& printer, const CKepTopicDrawer& screen, const KepTopicPrintOptions& options);
    // The same into a PDF file of A4 paper, in portrait.
    static int PrintToPdf(const std::string& path, const CKepTopicDrawer& screen, const KepTopicPrintOptions& options);
    static int PrintToPdf(const std::string& path, CKepTopicReport& report);

private:
    void SetupFonts(int32_t width, int32_t height);
    void LoadTitlePicture();
    std::string FooterText(uint16_t code, int pageNumber) const;

    const CKepTopicDrawer& screen_;
    KepTopicReportSettings settings_;
    std::unique_ptr<CKepPageSettings> ownPage_;
    std::unique_ptr<CKepFormatSettings> ownFormat_;
    std::unique_ptr<CKepTitleSettings> ownTitle_;
    CKepTopicDrawer drawer_;
    CKepTitleDrawer titleDrawer_;
    KepTopicPages topicPages_;
    CKepReportIndex titlePages_;
    CKepReportIndex bodyPages_;
    PageFrame frame_;
    CKepPageFooter footer_;
    KepBitmap picture_;
    std::time_t moment_ = 0;
};
