#include "app/shell/KestrovaApp.h"

#include "app/product/ConfigManager.h"
#include "app/shell/PrintingSheet.h"
#include "app/shell/ReportManager.h"
#include "app/shell/ReportPrinting.h"
#include "framework/settings/KepTopicSettings.h"
#include "music/printing/RynSheetReportSource.h"
#include "music/tutorials/controls/KepTopicReport.h"
#include "music/views/KepTutorialsZone.h"
#include "framework/app/KepAppPrinter.h"
#include "framework/app/KepFrame.h"
#include "framework/reports/KepReportManager.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepTitleSettings.h"
#include "framework/settings/KepHiddenSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynBriefSettings.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynFrameSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/notation/RynStaffSettings.h"
#include "music/settings/RynFormatSettings.h"
#include "music/views/RynSongZone.h"
#include "framework/settings/KepGeneralSettings.h"
#include "common/VrxTraceScope.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {
constexpr uint16_t kFileId = 9223;
}  // namespace

namespace {
constexpr int kCmdPrint = 57607;
constexpr int kCmdPrintPreview = 57609;
constexpr int kCmdPrintingOptions = 60706;
constexpr uint32_t kFlagPrinting = 103;
constexpr uint32_t kProtectPrint = 1024;
constexpr uint16_t kStaffSheet = 7;
constexpr uint16_t kBlackKeysItem = 202;
constexpr uint16_t kChordNamingItem = 203;
constexpr int32_t kKindChord = 1;
constexpr int32_t kKindLyric = 6;
} // namespace

RynSheetSource CKestrovaApp::MakeSheetSource() const
{
    CVrxTraceScope trace(kFileId, 37);
    RynSheetSource source;
    CRynSong* song = GetCurrentSong();
    if (song == nullptr || song->GetSections().GetCount() == 0)
        return source;
    // The section the active song zone shows; the first one from any other zone.
    const CRynSection* section = nullptr;
    uint16_t key = 0;
    if (const auto* zone = dynamic_cast<const CRynSongZone*>(GetActiveZone(key)))
        section = song->GetSections().FindSection(zone->GetCurrentSection());
    if (section == nullptr)
        section = song->GetSections().GetAt(0);
    source.section = section;
    source.songLineQuarters = song->GetSongSettings().lineLength;
    source.chordTrack = section->GetParts().GetFirstIdOfKind(kKindChord);
    source.lyricTrack = section->GetParts().GetFirstIdOfKind(kKindLyric);
    // The lyricist is named only when there are lyrics to print.
    const CRynCreditSettings& credits = song->GetCredits();
    // The sheets carry the song's caption, as the banners on screen do: an untitled song's name.
    GetSongCaption(&source.title, nullptr, nullptr);
    credits.GetCreditLines(source.credits, source.lyricTrack != 0);
    source.creditLine = credits.GetCreditSummary(false, source.lyricTrack != 0);
    source.copyright = credits.GetCreditSummary(true, source.lyricTrack != 0);
    // Locked credits fix the footers; other protections leave them to the user.
    source.lockedFooters = song->GetSongSettings().HasProtection(RYN_PROTECT_LOCK_CREDITS, true);
    source.songStaff = &song->GetStaffSettings();
    std::vector<uint16_t> trackIds;
    section->GetParts().GetIds(trackIds);
    if (CConfigManager* store = GetConfigManager()) {
        // One element per part, in the parts' order; a part the format does not know gets none.
        if (const auto* format = dynamic_cast<const CRynFormatSettings*>(store->GetFormatSettings(kStaffSheet))) {
            for (const uint16_t trackId : trackIds) {
                std::vector<uint16_t> element;
                format->GetStaffTrackElementIds({trackId}, element);
                source.partElements.push_back(element.empty() ? 0 : element.front());
            }
        }
        source.display = store->GetDisplaySettings();
        if (const CKepGeneralSettings* general = store->GetGeneralSettings()) {
            source.blackKeys = uint16_t(general->GetItem(kBlackKeysItem));
            source.chordNaming = uint16_t(general->GetItem(kChordNamingItem));
        }
    }
    return source;
}

bool CKestrovaApp::OnPrintCommand(int id)
{
    CVrxTraceScope trace(kFileId, 38);
    if (id != kCmdPrint && id != kCmdPrintPreview)
        return false;
    // Whatever the active zone lists: the song's sheets, the tutorials or the network page.
    // The report manager asks for the report, previews and prints it.
    CKepReportManager* reports = GetReportManager();
    if (reports == nullptr || !AllowsPrint())
        return true;
    if (!HasPrintableReport()) {
        reports->EndReport();
        return true;
    }
    uint16_t key = 0;
    if (dynamic_cast<CRynSongZone*>(GetActiveZone(key)) != nullptr && MakeSheetSource().section == nullptr) {
        reports->EndReport();
        return true;
    }
    if (id == kCmdPrint)
        reports->PrintReport();
    else
        reports->PreviewReport();
    return true;
}

void CKestrovaApp::OnFilePrint()
{
    CVrxTraceScope trace(kFileId, 53);
    OnPrintCommand(kCmdPrint);
}

void CKestrovaApp::OnFilePrintPreview()
{
    CVrxTraceScope trace(kFileId, 54);
    OnPrintCommand(kCmdPrintPreview);
}

bool CKestrovaApp::AllowsPrint()
{
    CVrxTraceScope trace(kFileId, 39);
    uint16_t key = 0;
    CRynSong* song = GetCurrentSong();
    if (dynamic_cast<CRynSongZone*>(GetActiveZone(key)) == nullptr || song == nullptr)
        return true;
    return song->CheckEditAllowed(kProtectPrint, true);
}

bool CKestrovaApp::HasPrintableReport() const
{
    CVrxTraceScope trace(kFileId, 40);
    int count = 0;
    uint16_t flags = 0;
    return CReportManager::ZoneReports(count, flags) != nullptr;
}

void CKestrovaApp::OnUpdatePrintCommand(int id, bool& enabled) const
{
    CVrxTraceScope trace(kFileId, 41);
    if (id != kCmdPrint && id != kCmdPrintPreview && id != kCmdPrintingOptions)
        return;
    int count = 0;
    uint16_t flags = 0;
    const bool reports = CReportManager::ZoneReports(count, flags) != nullptr;
    if (id == kCmdPrint)
        enabled = reports;
    else if (id == kCmdPrintPreview)
        enabled = reports && (flags & 1) != 0;
    else if (id == kCmdPrintingOptions)
        enabled = reports && printingSheet_ == nullptr && !IsMutexEngaged(kFlagPrinting);
}

void CKestrovaApp::RunPrintingOptions()
{
    CVrxTraceScope trace(kFileId, 42);
    CConfigManager* store = GetConfigManager();
    CKepReportManager* reports = GetReportManager();
    if (printingSheet_ != nullptr) {
        AssertFail(1082);
        return;
    }
    // One printing sheet at a time across the program's windows. Unlike a desktop without a
    // default printer elsewhere, ours always has a destination, a PDF file, so the options never
    // answer "The Printing Options are not available" (6304): they open with or without one.
    if (store == nullptr || reports == nullptr || IsMutexEngaged(kFlagPrinting)
        || !HasPrintableReport() || !reports->PrepareOptions())
        return;
    uint16_t key = 0;
    auto* tutorials = dynamic_cast<CKepTutorialsZone*>(GetActiveZone(key));
    const uint16_t type = reports->GetActiveReportType();
    const bool previewPosted = reports->IsPreviewFirst() && !reports->IsPreviewing();
    if (type != 0)
        RunPrintingSheet(type, type == 1 ? tutorials : nullptr);
    // A preview keeps its report; so does one about to open.
    if (!reports->IsPreviewing() && !previewPosted)
        reports->EndReport();
}

bool CKestrovaApp::RunPrintingSheet(uint16_t type, CKepTutorialsZone* tutorials)
{
    CVrxTraceScope trace(kFileId, 43);
    CConfigManager* store = GetConfigManager();
    if (printingSheet_ != nullptr) {
        AssertFail(1082);
        return false;
    }
    // Another window showing its printing sheet keeps this one closed, also from the preview.
    if (store == nullptr || IsMutexEngaged(kFlagPrinting))
        return false;
    const CRynSong* song = GetCurrentSong();
    const bool creditsLocked = song != nullptr && song->GetSongSettings().HasProtection(RYN_PROTECT_LOCK_CREDITS, true);
    CPrintingSheet sheet(type, *store, creditsLocked,
                         tutorials != nullptr ? tutorials->GetTopicDrawer() : nullptr,
                         song != nullptr ? &song->GetSongSettings() : nullptr, GetFrame());
    printingSheet_ = &sheet;
    SetMutexEngaged(kFlagPrinting, true);
    const int result = RunSheet(sheet);
    SetMutexEngaged(kFlagPrinting, false);
    printingSheet_ = nullptr;
    return result == 1;
}

bool CKestrovaApp::ApplyPrintingCopy(int id)
{
    CVrxTraceScope trace(kFileId, 44);
    CConfigManager* store = GetConfigManager();
    if (printingSheet_ == nullptr || store == nullptr)
        return false;
    const uint16_t type = printingSheet_->GetReportType();
    // Every applied printing page lays an open preview out again at once (Apply, then Cancel,
    // keeps what was applied); another paper or orientation makes the report anew.
    int notice = 0xD002;
    switch (id) {
    case 0xC001:
        if (const CKepFormatSettings* format = printingSheet_->GetFormatCopy())
            store->SetFormatSettings(type, *format);
        break;
    case 0xC002:
        if (const CKepPageSettings* page = printingSheet_->GetPageCopy())
            store->SetPageSettings(type, *page);
        if (printingSheet_->IsPrinterChanged())
            notice = 0xD001;
        break;
    case 0xC003:
        if (const CKepTitleSettings* title = printingSheet_->GetTitleCopy())
            store->SetTitleSettings(type, *title);
        break;
    case 0xC004:
        if (const CKepTopicSettings* topics = printingSheet_->GetTopicCopy())
            store->SetTopicSettings(*topics);
        break;
    case 0xC105:
        if (const CRynFrameSettings* frame = printingSheet_->GetFrameCopy())
            store->SetFrameSettings(*frame);
        break;
    case 0xC106:
        if (const CRynBriefSettings* brief = printingSheet_->GetBriefCopy())
            store->SetBriefSettings(*brief);
        break;
    case 0xC107:
        if (const CRynStaffSettings* staff = printingSheet_->GetStaffCopy())
            store->SetStaffSettings(*staff);
        break;
    default:
        return false;
    }
    PostAppCommand(notice, false);
    return true;
}
