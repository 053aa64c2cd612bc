/*
 * Runs the active view zone's reports as print jobs and previews. The tutorials report is handled
 * here: OnBeginPrinting builds topics_ and cuts it into pages, OnPrint, GetPageCount and
 * GetReportTitle read from it, and OnEndPrinting drops it. Other report types go to the base class
 * for those steps. RunPrintJob and RunPreview each prepare a fresh printer from the application's
 * device mode and the stored page settings. While a preview is on screen, preview_ points to its
 * window so that changed options can reach it.
 */
#include "app/shell/ReportManager.h"

#include "app/product/ConfigManager.h"
#include "app/shell/KestrovaApp.h"
#include "app/shell/ReportPrinting.h"
#include "common/VrxProduct.h"
#include "common/VrxUtility.h"
#include "framework/app/KepAppPrinter.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepViewZone.h"
#include "framework/app/KepZoneReport.h"
#include "framework/preview/KepPreviewWindow.h"
#include "framework/preview/KepPrintPages.h"
#include "framework/printpages/KepReportModeDlg.h"
#include "framework/settings/KepPageSettings.h"
#include "framework/windows/KepPrintDialog.h"
#include "music/printpages/RynReportModeDlg.h"
#include "music/songedits/BarSpanChooser.h"
#include "framework/document/KepDocHost.h"
#include "music/tutorials/controls/KepTopicReport.h"
#include "music/views/KepTutorialsZone.h"
#include "music/views/RynSongZone.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <QPrinter>
#include <QTimer>

namespace {
// Marks the trace scopes of this code; the second number tells the functions apart.
constexpr uint16_t kFileId = 9220;
}  // namespace

namespace {
constexpr uint32_t kFooterNotice = 26639;

// The stored orientation is set after the device mode, so it wins over whatever the device mode
// left on the printer. Without a store, or without page settings for the type, the device mode's
// orientation stays.
void PreparePrinter(CKestrovaApp& app, QPrinter& printer, const CKepConfigManager* store, uint16_t type,
                    const std::string& title)
{
    CVrxTraceScope trace(kFileId, 1);
    CKepAppPrinter::ApplyTo(app.GetPrinter().GetDevMode(), printer);
    if (const CKepPageSettings* page = store != nullptr ? store->GetPageSettings(type) : nullptr)
        printer.setPageOrientation(page->IsLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The job's name, and the file name a PDF is offered under: the title as it is spelled,
    // without the blanks a title cut at its limit can end in.
    printer.setDocName(QString::fromStdString(Cp1252ToUtf8(title)).trimmed());
}
} // namespace

CReportManager::CReportManager(CKepConfigManager* settings)
    : CRynReportManager(settings)
{
}

CReportManager::~CReportManager() = default;

// Null when there is no application or the active zone is of another kind, so callers test the
// result before use.
CKepTutorialsZone* CReportManager::TutorialsZone()
{
    CVrxTraceScope trace(kFileId, 2);
    CKestrovaApp* app = App();
    uint16_t key = 0;
    return app != nullptr ? dynamic_cast<CKepTutorialsZone*>(app->GetActiveZone(key)) : nullptr;
}

// The base runs the dialog first, because the report type read below is the one chosen there. When
// it answers false, neither the printer nor the print scope is touched.
bool CReportManager::RunModeDialog(int mode, CKepReportModeChoice* dialog)
{
    CVrxTraceScope trace(kFileId, 3);
    if (!CRynReportManager::RunModeDialog(mode, dialog))
        return false;
    // The printer turns to the chosen report's page orientation: the options' Page Setup and
    // the print set-up then show the paper as this report prints it.
    int count = 0;
    uint16_t flags = 0;
    CKepConfigManager* store = GetSettings();
    // ZoneReports fills flags within this condition, so the test of kPrintsItself has to come
    // after it. Reports of a zone that prints by itself leave the printer's orientation alone.
    if (CKestrovaApp* app = App(); app != nullptr && store != nullptr && ZoneReports(count, flags) != nullptr
                                   && (flags & KepReportTypeTable::kPrintsItself) == 0)
        app->SetPrintOrientation(store->IsLandscape(GetActiveReportType()));
    if (GetActiveReportType() == CKepTopicReport::kReportType) {
        if (CKepTutorialsZone* zone = TutorialsZone(); zone != nullptr && zone->GetTopicDrawer() != nullptr)
            zone->SyncPrintScope();
    }
    return true;
}

int CReportManager::OnBeginPrinting(KepDC& dc, const KepPrinterMetrics& printer, bool preview)
{
    CVrxTraceScope trace(kFileId, 4);
    if (GetActiveReportType() != CKepTopicReport::kReportType)
        return CRynReportManager::OnBeginPrinting(dc, printer, preview);
    // The zone's print options and the stored settings as they are now: the preview lays
    // the report out again after the options change.
    topics_.reset();
    CKepTutorialsZone* zone = TutorialsZone();
    // Zero pages; topics_ is already empty, so a later OnPrint of this report type draws nothing.
    if (zone == nullptr || zone->GetTopicDrawer() == nullptr)
        return 0;
    KepTopicReportSettings settings = CKepTopicReport::CurrentSettings(zone->GetPrintOptions());
    // The notice is filled in before the report is built, since the constructor is where the
    // report receives its settings.
    GetFooterNotice(settings.notice);
    topics_ = std::make_unique<CKepTopicReport>(*zone->GetTopicDrawer(), settings);
    // Cutting every tutorial into pages takes a while: the wait cursor shows meanwhile.
    CKepDocHost* host = KepGetDocHost();
    // The host may be missing. The same pointer is tested again after the layout, so each begun
    // wait cursor is also ended.
    if (host != nullptr)
        host->BeginWaitCursor();
    const int pages = topics_->Paginate(dc, printer);
    if (host != nullptr)
        host->EndWaitCursor();
    return pages;
}

void CReportManager::OnPrint(KepDC& dc, int pageNumber)
{
    CVrxTraceScope trace(kFileId, 5);
    if (GetActiveReportType() != CKepTopicReport::kReportType)
        CRynReportManager::OnPrint(dc, pageNumber);
    else if (topics_)
        topics_->DrawPage(dc, pageNumber);
}

void CReportManager::OnEndPrinting(bool continuing)
{
    CVrxTraceScope trace(kFileId, 6);
    topics_.reset();
    CRynReportManager::OnEndPrinting(continuing);
}

// Goes by topics_ and not by the active report type: the tutorials count is given only while a
// layout exists, otherwise the base class answers.
int CReportManager::GetPageCount() const
{
    CVrxTraceScope trace(kFileId, 7);
    return topics_ ? topics_->GetPageCount() : CRynReportManager::GetPageCount();
}

// A finished layout gives its own title. RunPrintJob and RunPreview also ask while the printer is
// still being prepared, when there may be no layout yet.
std::string CReportManager::GetReportTitle() const
{
    CVrxTraceScope trace(kFileId, 8);
    if (GetActiveReportType() != CKepTopicReport::kReportType)
        return CRynReportManager::GetReportTitle();
    if (topics_)
        return topics_->GetReportTitle();
    // Before the layout (the print job's name): the title of what the zone shows now.
    CKepTutorialsZone* zone = TutorialsZone();
    if (zone == nullptr || zone->GetTopicDrawer() == nullptr)
        return {};
    // This report is a temporary: it is never cut into pages and is gone once it has given its
    // title.
    return CKepTopicReport(*zone->GetTopicDrawer(), CKepTopicReport::CurrentSettings(zone->GetPrintOptions()))
        .GetReportTitle();
}

void CReportManager::GetFooterNotice(std::string& text)
{
    CVrxTraceScope trace(kFileId, 9);
    text = VrxExpandPlaceholders(KepLoadString(kFooterNotice), VrxGetProductCode(), VrxGetBuildWord());
}

// The cast passes a null application on as null and also gives null for an application of another
// class, so one null test covers both cases.
CKestrovaApp* CReportManager::App()
{
    CVrxTraceScope trace(kFileId, 10);
    return dynamic_cast<CKestrovaApp*>(KepGetApp());
}

// The table is emptied first, so an answer of false leaves no rows or flags from an earlier zone.
// The rows keep the order of the zone's own list.
bool CReportManager::GetReportTypeTable(KepReportTypeTable& table) const
{
    CVrxTraceScope trace(kFileId, 11);
    table = {};
    int count = 0;
    uint16_t flags = 0;
    const KepZoneReport* reports = ZoneReports(count, flags);
    if (reports == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
        table.rows.push_back({reports[i].kind, reports[i].nameId, reports[i].iconId, ""});
    table.flags = flags;
    return true;
}

// Each null answer comes with count and flags at 0, so a caller may read them without testing the
// pointer first.
const KepZoneReport* CReportManager::ZoneReports(int& count, uint16_t& flags)
{
    CVrxTraceScope trace(kFileId, 12);
    count = 0;
    flags = 0;
    CKestrovaApp* app = App();
    uint16_t key = 0;
    CKepViewZone* zone = app != nullptr ? app->GetActiveZone(key) : nullptr;
    if (zone == nullptr)
        return nullptr;
    // The cast relies on the zone handing out an array of KepZoneReport with count entries;
    // GetReportTypeTable walks it by that count.
    const auto* reports = static_cast<const KepZoneReport*>(zone->GetReportInfo(count, flags));
    // The song's sheets need a song to print.
    if (reports == nullptr || count <= 0 || (dynamic_cast<CRynSongZone*>(zone) != nullptr && app->GetCurrentSong() == nullptr)) {
        // GetReportInfo may have filled both already, for instance for a song zone with no song
        // open, so they are cleared again.
        count = 0;
        flags = 0;
        return nullptr;
    }
    return reports;
}

// Any mode other than print or preview opens the page set-up. The showOptions flag matters for the
// preview alone.
void CReportManager::RunZoneReport(int mode, bool showOptions)
{
    CVrxTraceScope trace(kFileId, 13);
    CKestrovaApp* app = App();
    uint16_t key = 0;
    CKepViewZone* zone = app != nullptr ? app->GetActiveZone(key) : nullptr;
    if (zone == nullptr)
        return;
    if (mode == kModePrint)
        zone->Print();
    else if (mode == kModePreview)
        zone->PrintPreview(showOptions ? 1 : 0);
    else
        zone->PageSetup();
}

// A dialog is returned in every case: without an application it has no parent window, and outside
// a song zone it is the plain one without bars.
std::unique_ptr<CKepReportModeChoice> CReportManager::CreateModeDialog()
{
    CVrxTraceScope trace(kFileId, 14);
    CKestrovaApp* app = App();
    if (app == nullptr)
        return std::make_unique<CKepReportModeDlg>();
    // A song zone offers a span of bars of its section, starting from its selection.
    uint16_t key = 0;
    if (const auto* zone = dynamic_cast<const CRynSongZone*>(app->GetActiveZone(key))) {
        RynBarSpanSetup span;
        zone->GetPlayRange(span);
        return std::make_unique<CRynReportModeDlg>(span, app->GetFrame());
    }
    return std::make_unique<CKepReportModeDlg>(app->GetFrame());
}

void CReportManager::PostCommand(int id)
{
    CVrxTraceScope trace(kFileId, 15);
    if (CKestrovaApp* app = App())
        app->PostAppCommand(id, true);
}

// The source is overwritten before it is tested, so after an answer of false it holds a null
// section and not the caller's former value.
bool CReportManager::GetSheetSource(RynSheetSource& source) const
{
    CVrxTraceScope trace(kFileId, 16);
    const CKestrovaApp* app = App();
    if (app == nullptr)
        return false;
    source = app->MakeSheetSource();
    return source.section != nullptr;
}

// True only when at least one page was printed; a cancelled dialog and a job without pages both
// answer false.
bool CReportManager::RunPrintJob()
{
    CVrxTraceScope trace(kFileId, 17);
    CKestrovaApp* app = App();
    if (app == nullptr)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(*app, printer, GetSettings(), GetActiveReportType(), GetReportTitle());
    // The dialog works on the printer just prepared, and the same printer then goes to
    // KepPrintPages, so what the user sets on it there holds for the job.
    CKepPrintDialog dialog(false, CKepPrintDialog::kPrinting, &printer, app->GetFrame());
    if (dialog.DoModal() != 1)
        return false;
    return KepPrintPages(
               printer, [this](KepDC& dc, const KepPrinterMetrics& metrics) { return Paginate(dc, metrics); },
               [this](KepDC& dc, int page) { DrawPage(dc, page); }) > 0;
}

// Answers whether the user chose Print and prints nothing itself. The zero-delay timer fires only
// once exec runs its event loop, so the options open over a preview already on screen.
bool CReportManager::RunPreview()
{
    CVrxTraceScope trace(kFileId, 18);
    CKestrovaApp* app = App();
    if (app == nullptr)
        return false;
    // Declared before the window, as the rebuild handler holds references to both: the window is
    // destroyed first, while its printer still exists.
    QPrinter printer(QPrinter::HighResolution);
    const uint16_t type = GetActiveReportType();
    PreparePrinter(*app, printer, GetSettings(), type, GetReportTitle());
    CKepPreviewWindow window(app->GetFrame());
    // Looked up once, when the preview opens, and null for other report types; the options handler
    // passes this same pointer each time.
    CKepTutorialsZone* tutorials = type == CKepTopicReport::kReportType ? TutorialsZone() : nullptr;
    window.SetOptionsHandler([app, type, tutorials] { return app->RunPrintingSheet(type, tutorials); });
    // Another paper or orientation chosen in the options: the pages take the new shape.
    window.SetRebuildHandler([this, app, type, &printer, &window] {
        // The printer is prepared again from the settings as they now stand; only then does the
        // preview read its paper. Laying out first would keep the old orientation.
        PreparePrinter(*app, printer, GetSettings(), type, GetReportTitle());
        return ChangePreviewPaper(window, printer) > 0;
    });
    SetupPreview(window, printer, *this);
    window.SetPreviewPages(app->GetPreviewPages());
    // The options sheet opens over the preview when the user asked for it.
    if (IsShowOptions())
        QTimer::singleShot(0, &window, [&window] { window.Command(CKepPreviewWindow::kCmdOptions); });
    // The window lives on the stack, so the pointer is set just for the time of exec and cleared
    // right after. Otherwise OnSettingsChanged would call into a destroyed window.
    preview_ = &window;
    const bool print = window.exec() == CKepPreviewWindow::kPrint;
    preview_ = nullptr;
    // The count is kept once the user has chosen one; until then it stays unset.
    if (window.HasChosenPages())
        app->SetPreviewPages(uint32_t(window.View().IsTwoPages() ? 2 : 1));
    return print;
}

// Without an open preview the answer is false; with one, it is the preview's own answer.
bool CReportManager::OnSettingsChanged(int id)
{
    CVrxTraceScope trace(kFileId, 19);
    return preview_ != nullptr && preview_->OnSettingsChanged(id);
}
