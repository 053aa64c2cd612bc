#include "app/shell/KestrovaApp.h"

#include "app/product/ConfigManager.h"
#include "framework/printpages/KepReportModeDlg.h"
#include "music/printpages/RynReportModeDlg.h"
#include "music/songedits/BarSpanChooser.h"
#include "app/shell/PrintingSheet.h"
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

#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace {
constexpr int kCmdPrint = 57607;
constexpr int kCmdPrintPreview = 57609;
constexpr uint16_t kChordSheet = 5;
constexpr uint16_t kLyricSheet = 6;
constexpr uint16_t kStaffSheet = 7;
constexpr uint16_t kBlackKeysItem = 202;
constexpr uint16_t kItemPreviewFirst = 107;
constexpr uint16_t kItemShowOptions = 108;
constexpr uint32_t kSongReportFlags = CKepReportModeDlg::kPreviewAllowed | CKepReportModeDlg::kOptionsAllowed;
constexpr int32_t kKindChord = 1;
constexpr int32_t kKindLyric = 6;

std::vector<KepReportRow> SongReportRows()
{
    return {{kStaffSheet, "Staff Sheet", 9574}, {kLyricSheet, "Lyric Sheet", 9547}, {kChordSheet, "Chord Sheet", 9715}};
}
} // namespace

RynSheetSource CKestrovaApp::MakeSheetSource() const
{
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
    source.title = song->GetCredits().GetTitle();
    song->GetCredits().GetCreditLines(source.credits, true);
    source.songLineQuarters = song->GetSongSettings().lineLength;
    source.chordTrack = section->GetParts().GetFirstIdOfKind(kKindChord);
    source.lyricTrack = section->GetParts().GetFirstIdOfKind(kKindLyric);
    source.lockedFooters = song->IsProtected();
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
        if (const CKepGeneralSettings* general = store->GetGeneralSettings())
            source.blackKeys = uint16_t(general->GetItem(kBlackKeysItem));
    }
    return source;
}

bool CKestrovaApp::OnPrintCommand(int id)
{
    if (id != kCmdPrint && id != kCmdPrintPreview)
        return false;
    uint16_t key = 0;
    if (auto* tutorials = dynamic_cast<CKepTutorialsZone*>(GetActiveZone(key)); tutorials != nullptr) {
        if (id == kCmdPrintPreview)
            PreviewTutorials(*tutorials);
        return true;
    }
    CConfigManager* store = GetConfigManager();
    RynSheetSource source = MakeSheetSource();
    if (store == nullptr || source.section == nullptr)
        return true;
    // The song's reports in the order the song views offer them; a song zone offers a span
    // of bars of its section, starting from its selection.
    const CKepHiddenSettings* hidden = store->GetHiddenSettings();
    const bool previewFirst = hidden != nullptr && hidden->GetItem(kItemPreviewFirst) != 0;
    const bool showOptions = hidden != nullptr && hidden->GetItem(kItemShowOptions) != 0;
    std::unique_ptr<CKepReportModeDlg> mode;
    CRynReportModeDlg* spanMode = nullptr;
    if (const auto* zone = dynamic_cast<const CRynSongZone*>(GetActiveZone(key))) {
        RynBarSpanSetup span;
        zone->GetPlayRange(span);
        mode = std::make_unique<CRynReportModeDlg>(span, GetFrame());
        spanMode = static_cast<CRynReportModeDlg*>(mode.get());
    } else {
        mode = std::make_unique<CKepReportModeDlg>(GetFrame());
    }
    mode->Setup(SongReportRows(), id == kCmdPrint ? CKepReportModeDlg::kPrint : CKepReportModeDlg::kPreview, 0,
                kSongReportFlags, previewFirst, showOptions, nullptr);
    if (mode->DoModal() != 1)
        return true;
    if (mode->GetPreviewFirst() != previewFirst)
        store->SetHiddenItem(kItemPreviewFirst, mode->GetPreviewFirst() ? 1 : 0);
    if (mode->GetShowOptions() != showOptions)
        store->SetHiddenItem(kItemShowOptions, mode->GetShowOptions() ? 1 : 0);
    if (id == kCmdPrint && mode->GetPreviewFirst())
        id = kCmdPrintPreview;
    const bool optionsFirst = id == kCmdPrintPreview && mode->GetShowOptions();
    if (spanMode != nullptr) {
        source.firstBar = spanMode->GetSpanBound(true);
        source.lastBar = spanMode->GetSpanBound(false);
    }
    const uint16_t type = mode->GetReportType();
    // The options come up before the preview lays the report out; cancelling them still previews.
    if (optionsFirst)
        RunPrintingSheet(type, nullptr);
    const CKepPageSettings* page = store->GetPageSettings(type);
    const CKepFormatSettings* format = store->GetFormatSettings(type);
    const CRynFrameSettings* chords = store->GetFrameSettings();
    const CRynBriefSettings* lyrics = store->GetBriefSettings();
    const CRynStaffSettings* staff = store->GetStaffSettings();
    if (page == nullptr || format == nullptr || chords == nullptr || lyrics == nullptr || staff == nullptr)
        return true;
    std::string notice;
    if (CKepReportManager* reports = GetReportManager())
        reports->GetFooterNotice(notice);

    QPrinter printer(QPrinter::HighResolution);
    CKepAppPrinter::ApplyTo(GetPrinter().GetDevMode(), printer);
    printer.setPageOrientation(page->IsLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QString::fromStdString(source.title));
    CRynSheetReport report = type == kStaffSheet   ? CRynSheetReport(*page, *format, *staff)
                             : type == kLyricSheet ? CRynSheetReport(*page, *format, *lyrics)
                                                   : CRynSheetReport(*page, *format, *chords);
    if (id == kCmdPrint) {
        QPrintDialog dialog(&printer, GetFrame());
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        if (dialog.exec() == QDialog::Accepted)
            PrintSheet(printer, report, source, notice);
        return true;
    }
    // The staff sheet is laid out for the screen while previewed. Print in the preview
    // prints the same report, asking only for the printer.
    RynSheetSource previewed = source;
    previewed.gridKind = 1;
    CRynSheetReportSource shown(report, previewed, notice);
    if (!PreviewReport(printer, shown, GetFrame(), [this, type] { return RunPrintingSheet(type, nullptr); }))
        return true;
    QPrintDialog dialog(&printer, GetFrame());
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() == QDialog::Accepted)
        PrintSheet(printer, report, source, notice);
    return true;
}

void CKestrovaApp::PreviewTutorials(CKepTutorialsZone& zone)
{
    const CKepTopicDrawer* screen = zone.GetTopicDrawer();
    if (screen == nullptr)
        return;
    KepTopicReportSettings settings = CKepTopicReport::CurrentSettings(zone.GetPrintOptions());
    if (CKepReportManager* reports = GetReportManager())
        reports->GetFooterNotice(settings.notice);
    CKepTopicReport report(*screen, settings);
    QPrinter printer(QPrinter::HighResolution);
    CKepAppPrinter::ApplyTo(GetPrinter().GetDevMode(), printer);
    if (settings.page != nullptr)
        printer.setPageOrientation(settings.page->IsLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    const auto options = [this, &zone, &report] {
        if (!RunPrintingSheet(CKepTopicReport::kReportType, &zone))
            return false;
        report.SetOptions(CKepTopicReport::CurrentSettings(zone.GetPrintOptions()));
        return true;
    };
    if (!PreviewReport(printer, report, GetFrame(), options))
        return;
    QPrintDialog dialog(&printer, GetFrame());
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() == QDialog::Accepted)
        CKepTopicReport::Print(printer, report);
}

bool CKestrovaApp::HasPrintableReport() const
{
    uint16_t key = 0;
    return GetCurrentSong() != nullptr || dynamic_cast<CKepTutorialsZone*>(GetActiveZone(key)) != nullptr;
}

void CKestrovaApp::RunPrintingOptions()
{
    CConfigManager* store = GetConfigManager();
    if (store == nullptr || printingSheet_ != nullptr)
        return;
    uint16_t key = 0;
    auto* tutorials = dynamic_cast<CKepTutorialsZone*>(GetActiveZone(key));
    uint16_t type = 1;
    if (tutorials == nullptr) {
        if (GetCurrentSong() == nullptr)
            return;
        CKepReportModeDlg mode(GetFrame());
        // The options open at once here: previewing first is not offered from this command.
        mode.Setup(SongReportRows(), CKepReportModeDlg::kOptions, 0, CKepReportModeDlg::kOptionsAllowed, false, true,
                   nullptr);
        if (mode.DoModal() != 1)
            return;
        type = mode.GetReportType();
    }
    RunPrintingSheet(type, tutorials);
}

bool CKestrovaApp::RunPrintingSheet(uint16_t type, CKepTutorialsZone* tutorials)
{
    CConfigManager* store = GetConfigManager();
    if (store == nullptr || printingSheet_ != nullptr)
        return false;
    const CRynSong* song = GetCurrentSong();
    CPrintingSheet sheet(type, *store, song != nullptr && song->IsProtected(),
                         tutorials != nullptr ? tutorials->GetTopicDrawer() : nullptr,
                         song != nullptr ? &song->GetSongSettings() : nullptr, GetFrame());
    printingSheet_ = &sheet;
    const int result = RunSheet(sheet);
    printingSheet_ = nullptr;
    return result == 1;
}

bool CKestrovaApp::ApplyPrintingCopy(int id)
{
    CConfigManager* store = GetConfigManager();
    if (printingSheet_ == nullptr || store == nullptr)
        return false;
    if (id == 0xC002) {
        if (const CKepPageSettings* page = printingSheet_->GetPageCopy())
            store->SetPageSettings(printingSheet_->GetReportType(), *page);
        return true;
    }
    if (id == 0xC003) {
        if (const CKepTitleSettings* title = printingSheet_->GetTitleCopy())
            store->SetTitleSettings(printingSheet_->GetReportType(), *title);
        return true;
    }
    if (id == 0xC001) {
        if (const CKepFormatSettings* format = printingSheet_->GetFormatCopy())
            store->SetFormatSettings(printingSheet_->GetReportType(), *format);
        return true;
    }
    if (id == 0xC107) {
        if (const CRynStaffSettings* staff = printingSheet_->GetStaffCopy())
            store->SetStaffSettings(*staff);
        return true;
    }
    if (id == 0xC105) {
        if (const CRynFrameSettings* frame = printingSheet_->GetFrameCopy())
            store->SetFrameSettings(*frame);
        return true;
    }
    if (id == 0xC106) {
        if (const CRynBriefSettings* brief = printingSheet_->GetBriefCopy())
            store->SetBriefSettings(*brief);
        return true;
    }
    if (id == 0xC004) {
        if (const CKepTopicSettings* topics = printingSheet_->GetTopicCopy())
            store->SetTopicSettings(*topics);
        return true;
    }
    return false;
}
