/*
 * Routes report types 5 to 7 to a CRynSheetReport and leaves the others to the base class. The
 * mode dialog stores a bar span, which the start of printing copies into the song's source before
 * it builds and paginates the sheet. Pages are then drawn from that same sheet until the end of
 * printing discards it, so the calls must come in that order.
 */
#include "music/printing/RynReportManager.h"

#include "framework/document/KepDocHost.h"
#include "music/printing/RynReportSpanChoice.h"
#include "music/settings/RynConfigManager.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2277;
}  // namespace

CRynReportManager::CRynReportManager(CKepConfigManager* settings)
    : CKepReportManager(settings)
{
}

CRynReportManager::~CRynReportManager() = default;

std::vector<KepTemplateGroup> CRynReportManager::GetTemplateGroups(uint16_t type) const
{
    CVrxTraceScope trace(kFileId, 1);
    switch (type) {
    case 5: return {{251, "Frame"}, {253, "Format"}, {252, "Page"}};
    case 6: return {{261, "Brief"}, {263, "Format"}, {262, "Page"}};
    case 7: return {{271, "Staff"}, {273, "Format"}, {272, "Page"}};
    default: return CKepReportManager::GetTemplateGroups(type);
    }
}

bool CRynReportManager::RunModeDialog(int mode, CKepReportModeChoice* dialog)
{
    CVrxTraceScope trace(kFileId, 2);
    // Owns a dialog created here until the function returns, because the span is still read from
    // it after it has run.
    std::unique_ptr<CKepReportModeChoice> own;
    if (dialog == nullptr) {
        own = CreateModeDialog();
        dialog = own.get();
    }
    const bool chosen = dialog != nullptr && CKepReportManager::RunModeDialog(mode, dialog);
    // The span interface is separate from the dialog's base class, so it is found at run time; a
    // dialog without it, or none, gives null.
    const auto* span = dynamic_cast<const CRynReportSpanChoice*>(dialog);
    // A cancelled dialog also clears the span left by an earlier one.
    firstBar_ = chosen && span != nullptr ? span->GetSpanBound(true) : INT_MIN;
    lastBar_ = chosen && span != nullptr ? span->GetSpanBound(false) : INT_MIN;
    return chosen;
}

bool CRynReportManager::GetSheetSource(RynSheetSource&) const
{
    CVrxTraceScope trace(kFileId, 3);
    // At this level there is no song, so sheets get zero pages and an empty title unless a derived
    // class overrides this.
    return false;
}

int CRynReportManager::OnBeginPrinting(KepDC& dc, const KepPrinterMetrics& printer, bool preview)
{
    CVrxTraceScope trace(kFileId, 4);
    const uint16_t type = GetActiveReportType();
    if (!IsSheet(type))
        return CKepReportManager::OnBeginPrinting(dc, printer, preview);
    // Dropped before the early returns, so that a failed start cannot leave the previous sheet to
    // be printed.
    sheet_.reset();
    const auto* store = dynamic_cast<const CRynConfigManager*>(GetSettings());
    RynSheetSource source;
    if (store == nullptr || !GetSheetSource(source))
        return 0;
    const CKepPageSettings* page = store->GetPageSettings(type);
    const CKepFormatSettings* format = store->GetFormatSettings(type);
    if (page == nullptr || format == nullptr)
        return 0;
    // The overload picked by the settings type fixes which sheet is built. If the settings for the
    // type are missing, no sheet is made and the count is 0.
    if (type == CRynSheetReport::kChordSheet && store->GetFrameSettings() != nullptr)
        sheet_ = std::make_unique<CRynSheetReport>(*page, *format, *store->GetFrameSettings());
    else if (type == CRynSheetReport::kLyricSheet && store->GetBriefSettings() != nullptr)
        sheet_ = std::make_unique<CRynSheetReport>(*page, *format, *store->GetBriefSettings());
    else if (type == CRynSheetReport::kStaffSheet && store->GetStaffSettings() != nullptr)
        sheet_ = std::make_unique<CRynSheetReport>(*page, *format, *store->GetStaffSettings());
    if (!sheet_)
        return 0;
    source.gridKind = preview ? 1 : 2;
    // One set bound is enough to replace the span that came with the source.
    if (firstBar_ != INT_MIN || lastBar_ != INT_MIN) {
        source.firstBar = firstBar_;
        source.lastBar = lastBar_;
    }
    // Laying a sheet out compiles its tracks and takes a while: the wait cursor shows meanwhile.
    CKepDocHost* host = KepGetDocHost();
    if (host != nullptr)
        host->BeginWaitCursor();
    // A song's sheets carry no notice line: the page keeps that room for the music.
    const int pages = sheet_->Paginate(dc, printer, source, std::string());
    if (host != nullptr)
        host->EndWaitCursor();
    return pages;
}

void CRynReportManager::OnPrint(KepDC& dc, int pageNumber)
{
    CVrxTraceScope trace(kFileId, 5);
    if (!IsSheet(GetActiveReportType())) {
        CKepReportManager::OnPrint(dc, pageNumber);
        return;
    }
    if (sheet_)
        sheet_->PrintPage(dc, pageNumber);
}

void CRynReportManager::OnEndPrinting(bool continuing)
{
    CVrxTraceScope trace(kFileId, 6);
    sheet_.reset();
    CKepReportManager::OnEndPrinting(continuing);
}

int CRynReportManager::GetPageCount() const
{
    CVrxTraceScope trace(kFileId, 7);
    // The sheet's existence decides here, not the active type, so the base class answers again
    // once printing has ended.
    return sheet_ ? sheet_->GetPageCount() : CKepReportManager::GetPageCount();
}

std::string CRynReportManager::GetReportNote() const
{
    CVrxTraceScope trace(kFileId, 8);
    return sheet_ && GetActiveReportType() == CRynSheetReport::kStaffSheet ? sheet_->GetReportNote() : std::string();
}

std::string CRynReportManager::GetReportTitle() const
{
    CVrxTraceScope trace(kFileId, 9);
    if (!IsSheet(GetActiveReportType()))
        return CKepReportManager::GetReportTitle();
    // Asks for the source afresh, so the title is available before any layout.
    RynSheetSource source;
    return GetSheetSource(source) ? source.title : std::string();
}
