#include "app/shell/KestrovaApp.h"

#include "app/product/ConfigManager.h"
#include "app/shell/ReportPrinting.h"
#include "framework/app/KepAppPrinter.h"
#include "framework/app/KepFrame.h"
#include "framework/reports/KepReportManager.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynFrameSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
constexpr int kCmdPrint = 57607;
constexpr int kCmdPrintPreview = 57609;
constexpr uint16_t kChordSheet = 5;
constexpr int32_t kKindChord = 1;
constexpr int32_t kKindLyric = 6;
} // namespace

RynSheetSource CKestrovaApp::MakeSheetSource() const
{
    RynSheetSource source;
    CRynSong* song = GetCurrentSong();
    if (song == nullptr || song->GetSections().GetCount() == 0)
        return source;
    // The sheet prints the song's first section: the zones do not report a current one yet.
    const CRynSection* section = song->GetSections().GetAt(0);
    source.section = section;
    source.title = song->GetCredits().GetTitle();
    song->GetCredits().GetCreditLines(source.credits, true);
    source.songLineQuarters = song->GetSongSettings().lineLength;
    source.chordTrack = section->GetParts().GetFirstIdOfKind(kKindChord);
    source.lyricTrack = section->GetParts().GetFirstIdOfKind(kKindLyric);
    source.lockedFooters = song->IsProtected();
    return source;
}

bool CKestrovaApp::OnPrintCommand(int id)
{
    if (id != kCmdPrint && id != kCmdPrintPreview)
        return false;
    CConfigManager* store = GetConfigManager();
    const RynSheetSource source = MakeSheetSource();
    if (store == nullptr || source.section == nullptr)
        return true;
    const CKepPageSettings* page = store->GetPageSettings(kChordSheet);
    const CKepFormatSettings* format = store->GetFormatSettings(kChordSheet);
    const CRynFrameSettings* sheet = store->GetFrameSettings();
    if (page == nullptr || format == nullptr || sheet == nullptr)
        return true;
    std::string notice;
    if (CKepReportManager* reports = GetReportManager())
        reports->GetFooterNotice(notice);

    QPrinter printer(QPrinter::HighResolution);
    CKepAppPrinter::ApplyTo(GetPrinter().GetDevMode(), printer);
    printer.setPageOrientation(page->IsLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QString::fromStdString(source.title));
    CRynChordSheetReport report(*page, *format, *sheet);
    if (id == kCmdPrint) {
        QPrintDialog dialog(&printer, GetFrame());
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        if (dialog.exec() == QDialog::Accepted)
            PrintChordSheet(printer, report, source, notice);
        return true;
    }
    QPrintPreviewDialog preview(&printer, GetFrame());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) { PrintChordSheet(*target, report, source, notice); });
    preview.exec();
    return true;
}
