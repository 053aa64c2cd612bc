/*
 * Takes a report from the user's choice to its end. RunModeDialog asks and calls BeginReport,
 * which marks the report active; while it is active, PrintReport, PreviewReport and PrepareOptions
 * go on without asking, until EndReport clears the state. Paginate and DrawPage pass the work to
 * OnBeginPrinting and OnPrint. The hooks as defined here do nothing or answer false, null, zero or
 * empty, so with them alone RunModeDialog starts no report.
 */
#include "framework/reports/KepReportManager.h"

#include "common/VrxTrace.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepHiddenSettings.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 9241;
}  // namespace

namespace {
constexpr uint16_t kItemPreviewFirst = 107;
constexpr uint16_t kItemShowOptions = 108;
constexpr uint16_t kCheckInactive = 1325;
constexpr uint16_t kCheckNoSettings = 168;
constexpr uint16_t kCheckCannotPaginate = 1365;
constexpr uint16_t kTutorials = 1;
} // namespace

CKepReportManager::CKepReportManager(CKepConfigManager* settings)
    : settings_(settings)
{
    CVrxTraceScope trace(kFileId, 32);
    // Every report reads its options from the settings store.
    if (settings_ == nullptr)
        AssertFail(kCheckNoSettings);
}

CKepReportManager::~CKepReportManager() = default;

void CKepReportManager::GetFooterNotice(std::string& text)
{
    CVrxTraceScope trace(kFileId, 4);
    text.clear();
}

// The order and names are those of the sections in the template file: KepApplyTemplate compares
// them by position, so changing either makes it refuse templates saved before. Other types get an
// empty list, for which templates can be neither written nor applied.
std::vector<KepTemplateGroup> CKepReportManager::GetTemplateGroups(uint16_t type) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (type == 1)
        return {{151, "Topic"}, {154, "Format"}, {153, "Page"}, {152, "Title"}};
    return {};
}

void CKepReportManager::BeginReport(uint16_t type, bool previewFirst, bool showOptions)
{
    CVrxTraceScope trace(kFileId, 6);
    type_ = type;
    previewFirst_ = previewFirst;
    showOptions_ = showOptions;
    active_ = true;
}

// Leaves previewing_ alone; PreviewReport and OnEndPrintPreview clear that themselves.
int CKepReportManager::EndReport()
{
    CVrxTraceScope trace(kFileId, 7);
    active_ = false;
    type_ = 0;
    previewFirst_ = false;
    showOptions_ = false;
    printsItself_ = false;
    return 0;
}

// Lets the user choose a report and starts it. False means that nothing was started: no report
// types, no preview allowed in preview mode, no dialog, or the user cancelled. A dialog passed in
// stays the caller's, while one created here lives until the method returns.
bool CKepReportManager::RunModeDialog(int mode, CKepReportModeChoice* dialog)
{
    CVrxTraceScope trace(kFileId, 8);
    const CKepHiddenSettings* hidden = settings_ != nullptr ? settings_->GetHiddenSettings() : nullptr;
    // Without hidden settings both switches start on.
    const bool storedPreview = hidden == nullptr || hidden->GetItem(kItemPreviewFirst) != 0;
    const bool storedOptions = hidden == nullptr || hidden->GetItem(kItemShowOptions) != 0;
    KepReportTypeTable table;
    if (!GetReportTypeTable(table) || table.rows.empty())
        return false;
    if (mode == kModePreview && (table.flags & KepReportTypeTable::kAllowsPreview) == 0)
        return false;
    std::unique_ptr<CKepReportModeChoice> own;
    if (dialog == nullptr) {
        own = CreateModeDialog();
        dialog = own.get();
    }
    if (dialog == nullptr)
        return false;
    dialog->SetupChoice(table, mode, 0, storedPreview, storedOptions, this);
    if (!dialog->RunChoice())
        return false;
    const uint16_t type = dialog->GetChosenType();
    // For a zone that prints itself the switches still apply to this report but are not stored.
    const bool printsItself = (table.flags & KepReportTypeTable::kPrintsItself) != 0;
    const bool chosenPreview = dialog->GetPreviewFirst();
    bool previewFirst = chosenPreview;
    bool showOptions = dialog->GetShowOptions();
    // Print Preview shows its first switch and Printing Options its second fixed on: that is
    // not the user's choice, and the one stored stays for Print.
    if (!printsItself && settings_ != nullptr) {
        if (previewFirst != storedPreview && mode != kModePreview)
            settings_->SetHiddenItem(kItemPreviewFirst, previewFirst ? 1 : 0);
        if (showOptions != storedOptions && mode != kModeOptions)
            settings_->SetHiddenItem(kItemShowOptions, showOptions ? 1 : 0);
    }
    // Narrowed only after storing, so a view that allows no preview does not wipe out the user's
    // stored wish.
    previewFirst = previewFirst && (table.flags & KepReportTypeTable::kAllowsPreview) != 0;
    // The options flag counts only when preview was chosen: without kAllowsOptions, both switches
    // on give no options, but preview off and options on keeps them. The test uses the switch as
    // chosen, not previewFirst, which the line above may have turned off.
    showOptions = showOptions && (!chosenPreview || (table.flags & KepReportTypeTable::kAllowsOptions) != 0);
    BeginReport(type, previewFirst, showOptions);
    // BeginReport does not take this flag, so it is set here, before a caller branches on it;
    // EndReport clears it.
    printsItself_ = printsItself;
    return true;
}

void CKepReportManager::PrintReport()
{
    CVrxTraceScope trace(kFileId, 9);
    if (!active_) {
        if (!RunModeDialog(kModePrint, nullptr))
            return;
        // The report stays active behind the posted command, so PreviewReport finds it running and
        // does not ask again. The test stands inside the inactive branch, so a later call for the
        // same active report prints instead of posting another preview.
        if (previewFirst_) {
            PostCommand(kCmdPrintPreview);
            return;
        }
    }
    // A zone's own report does not pass through OnEndPrinting, so it has to be ended here.
    if (printsItself_) {
        RunZoneReport(kModePrint, showOptions_);
        EndReport();
        return;
    }
    RunPrintJob();
    OnEndPrinting(false);
}

void CKepReportManager::PreviewReport()
{
    CVrxTraceScope trace(kFileId, 10);
    if (!active_ && !RunModeDialog(kModePreview, nullptr))
        return;
    if (printsItself_) {
        RunZoneReport(kModePreview, showOptions_);
        EndReport();
        return;
    }
    // Paginate hands this on to OnBeginPrinting, so it must be set before the preview lays out
    // pages.
    previewing_ = true;
    const bool print = RunPreview();
    // Print in the preview prints the same report without asking for it again.
    if (print) {
        // Cleared before the job so that its pagination counts as printing. OnEndPrinting(true)
        // closes the preview's pass but keeps the type and switches active for the job; the second
        // call, with false, ends the report.
        previewing_ = false;
        OnEndPrinting(true);
        RunPrintJob();
        OnEndPrinting(false);
        return;
    }
    OnEndPrintPreview();
}

void CKepReportManager::OnEndPrintPreview()
{
    CVrxTraceScope trace(kFileId, 11);
    previewing_ = false;
    OnEndPrinting(false);
}

// After a plain true the report is still active, so a following PrintReport or PreviewReport uses
// the choice made here. A zone that prints itself has already run and ended, hence false.
bool CKepReportManager::PrepareOptions()
{
    CVrxTraceScope trace(kFileId, 12);
    if (!active_) {
        if (!RunModeDialog(kModeOptions, nullptr))
            return false;
        if (previewFirst_) {
            PostCommand(kCmdPrintPreview);
            return !showOptions_;
        }
    }
    if (printsItself_) {
        RunZoneReport(kModeOptions, showOptions_);
        EndReport();
        return false;
    }
    return true;
}

int CKepReportManager::Paginate(KepDC& dc, const KepPrinterMetrics& printer)
{
    CVrxTraceScope trace(kFileId, 13);
    // Without an active report there is no type to lay out, so the check fails and the answer is
    // zero pages.
    if (!active_) {
        AssertFail(kCheckInactive);
        return 0;
    }
    return OnBeginPrinting(dc, printer, previewing_);
}

int CKepReportManager::GetPageCount() const
{
    CVrxTraceScope trace(kFileId, 14);
    return 0;
}

void CKepReportManager::DrawPage(KepDC& dc, int pageNumber)
{
    CVrxTraceScope trace(kFileId, 15);
    OnPrint(dc, pageNumber);
}

std::string CKepReportManager::GetReportNote() const
{
    CVrxTraceScope trace(kFileId, 16);
    return {};
}

std::string CKepReportManager::GetReportTitle() const
{
    CVrxTraceScope trace(kFileId, 17);
    return {};
}

int CKepReportManager::OnBeginPrinting(KepDC&, const KepPrinterMetrics&, bool)
{
    CVrxTraceScope trace(kFileId, 18);
    // The layers above lay out their own reports; only the tutorials may reach this level.
    if (GetActiveReportType() != kTutorials)
        AssertFail(kCheckCannotPaginate);
    return 0;
}

void CKepReportManager::OnPrint(KepDC&, int)
{
}

// Passing true keeps the report active for another pass, as when printing follows a preview.
void CKepReportManager::OnEndPrinting(bool continuing)
{
    CVrxTraceScope trace(kFileId, 19);
    if (!continuing)
        EndReport();
}

// Empties the table and answers false, which stops RunModeDialog before a dialog is created.
bool CKepReportManager::GetReportTypeTable(KepReportTypeTable& table) const
{
    CVrxTraceScope trace(kFileId, 20);
    table = {};
    return false;
}

std::unique_ptr<CKepReportModeChoice> CKepReportManager::CreateModeDialog()
{
    CVrxTraceScope trace(kFileId, 21);
    return nullptr;
}

void CKepReportManager::PostCommand(int)
{
}

bool CKepReportManager::RunPrintJob()
{
    CVrxTraceScope trace(kFileId, 22);
    return false;
}

bool CKepReportManager::RunPreview()
{
    CVrxTraceScope trace(kFileId, 23);
    return false;
}

void CKepReportManager::RunZoneReport(int, bool)
{
}
