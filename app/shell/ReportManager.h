#pragma once
#include "music/printing/RynReportManager.h"

class CKepPreviewWindow;
class CKepTopicReport;
class CKepTutorialsZone;
class CKestrovaApp;
struct KepZoneReport;

// The program's report manager: the notice in the footer of every printed page, the tutorials
// report of the Tutorials zone, and what the program gives the reports: the open song's sheets,
// the report mode dialog, the printer with its print dialog and the print preview.
class CReportManager : public CRynReportManager {
public:
    explicit CReportManager(CKepConfigManager* settings);
    ~CReportManager() override;

    // The Tutorials report starts from the scope of the topic on screen.
    bool RunModeDialog(int mode, CKepReportModeChoice* dialog) override;
    int OnBeginPrinting(KepDC& dc, const KepPrinterMetrics& printer, bool preview) override;
    void OnPrint(KepDC& dc, int pageNumber) override;
    void OnEndPrinting(bool continuing) override;
    int GetPageCount() const override;
    std::string GetReportTitle() const override;

    // The copyright line of the program's maker: the year, the maker's name and web address.
    void GetFooterNotice(std::string& text) override;

protected:
    // The active view zone's reports (the song's sheets only while a song is open).
    bool GetReportTypeTable(KepReportTypeTable& table) const override;
    // A zone that prints by itself (the network page) previews, prints and sets up its page.
    void RunZoneReport(int mode, bool showOptions) override;
    // From a song zone the dialog also asks for the span of bars.
    std::unique_ptr<CKepReportModeChoice> CreateModeDialog() override;
    void PostCommand(int id) override;
    bool RunPrintJob() override;
    bool RunPreview() override;
    bool GetSheetSource(RynSheetSource& source) const override;

public:
    // The active zone's report list and flags; null with count 0 when it has none.
    static const KepZoneReport* ZoneReports(int& count, uint16_t& flags);
    // Printing options changed (0xD001, 0xD002): the open preview follows; true when one is open.
    bool OnSettingsChanged(int id);

private:
    static CKestrovaApp* App();
    static CKepTutorialsZone* TutorialsZone();

    std::unique_ptr<CKepTopicReport> topics_;
    CKepPreviewWindow* preview_ = nullptr;
};
