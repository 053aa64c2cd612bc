#pragma once
#include "framework/reports/KepPrintTemplate.h"
#include "framework/reports/KepReportModeChoice.h"
#include "framework/reports/KepReportSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CKepArchive;
class CKepConfigManager;

// The items of a template list as the report mode dialog shows them: " name" per template,
// and the item to select.
struct KepTemplateList {
    std::vector<std::string> items;
    int selected = -1;
};

// The reports of the program: it asks which report to produce, keeps that report active from
// the mode dialog through the preview and the options into printing, lays it out and draws its
// pages for the printer or the preview (as a report source), draws the page footers and keeps
// the printing templates. It works on the application's settings store, which holds the
// reports' print settings. Windows, printers and the active zone are the application's: it
// supplies them by overriding the hooks at the end.
class CKepReportManager : public KepReportSource {
public:
    enum Mode { kModePrint = 1, kModePreview = 2, kModeOptions = 3 };
    static constexpr int kCmdPrintPreview = 57609;

    explicit CKepReportManager(CKepConfigManager* settings);
    virtual ~CKepReportManager();
    CKepReportManager(const CKepReportManager&) = delete;
    CKepReportManager& operator=(const CKepReportManager&) = delete;

    // The notice printed in every page footer; none at this level.
    virtual void GetFooterNotice(std::string& text);
    void GetNoticeText(std::string& text) { GetFooterNotice(text); }
    CKepConfigManager* GetSettings() const { return settings_; }

    // The report chosen in the mode dialog stays active until EndReport.
    void BeginReport(uint16_t type, bool previewFirst, bool showOptions);
    int EndReport();
    uint16_t GetActiveReportType() const { return active_ ? type_ : 0; }
    bool IsPreviewFirst() const { return active_ && previewFirst_; }
    bool IsShowOptions() const { return active_ && showOptions_; }
    bool IsPreviewing() const { return previewing_; }

    // The commands: Print, Print Preview and Printing Options (true when the application
    // should now open the options sheet for the active report, and end the report after it
    // unless a preview is open).
    void PrintReport();
    void PreviewReport();
    bool PrepareOptions();
    // Asks for the report (dialog null: the manager's own); false when there is none to
    // choose or the user cancelled.
    virtual bool RunModeDialog(int mode, CKepReportModeChoice* dialog);

    // The active report as the printing loop and the preview drive it.
    int Paginate(KepDC& dc, const KepPrinterMetrics& printer) override;
    int GetPageCount() const override;
    void DrawPage(KepDC& dc, int pageNumber) override;
    std::string GetReportNote() const override;
    std::string GetReportTitle() const override;
    // Lays the active report out; answers its page count. This level has no report of its
    // own to lay out (the tutorials print through their zone).
    virtual int OnBeginPrinting(KepDC& dc, const KepPrinterMetrics& printer, bool preview);
    virtual void OnPrint(KepDC& dc, int pageNumber);
    // Drops the layout; ends the report unless printing goes on from the preview.
    virtual void OnEndPrinting(bool continuing);
    void OnEndPrintPreview();

    // The settings groups of a type's printing template, in file order; none for a type
    // without templates. This level knows the tutorials.
    virtual std::vector<KepTemplateGroup> GetTemplateGroups(uint16_t type) const;
    // Lists the templates of the type in the templates folder; true when the current name is
    // among them and selected, else "(custom settings)" heads the list and is selected.
    bool FillTemplateList(KepTemplateList& list, uint16_t type, std::string_view current) const;
    // The same, for the type's current template.
    bool UpdateTemplateList(KepTemplateList& list, uint16_t type) const;
    // Asks for a file and writes the type's options into it; true when it was written and
    // became the type's current template.
    bool SaveTemplate(uint16_t type);
    // Reads the named template of the templates folder into the type's settings, all or
    // nothing; true when it was taken. Offers to save custom options first.
    bool LoadTemplate(uint16_t type, const std::string& name);
    // The save file dialog for a template; false when the user cancelled.
    virtual bool AskTemplatePath(std::string& path);
    // Both show their own messages on failure. A written file takes its name only when all
    // of it was written.
    bool WriteTemplateFile(const std::string& path, CKepArchive& archive);
    bool ReadTemplateFile(CKepArchive& archive, const std::string& path);
    std::string GetTemplateFolder() const;
    // The file of the templates folder that a listed name (the program's text) stands for.
    std::string TemplatePath(const std::string& name) const;

protected:
    // The active zone's reports; none at this level.
    virtual bool GetReportTypeTable(KepReportTypeTable& table) const;
    // The plain report mode dialog; none at this level, which has no windows.
    virtual std::unique_ptr<CKepReportModeChoice> CreateModeDialog();
    // Posts a command to the main window.
    virtual void PostCommand(int id);
    // Print dialog and printing loop over this manager's pages; false when cancelled.
    virtual bool RunPrintJob();
    // The preview of this manager's pages; true when the user chose Print in it.
    virtual bool RunPreview();
    // A zone that prints by itself does the command's work (mode as RunModeDialog's).
    virtual void RunZoneReport(int mode, bool showOptions);

private:
    CKepConfigManager* settings_;
    bool active_ = false;
    uint16_t type_ = 0;
    bool previewFirst_ = false;
    bool showOptions_ = false;
    bool previewing_ = false;
    bool printsItself_ = false;
};
