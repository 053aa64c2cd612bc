/*
 * Prints tutorials as a paged report with optional title pages, a banner and footers. Paginate
 * must come first: it computes the page frame, splits the text into page records and builds the
 * lists of title and body pages. PrintPage then draws one numbered page from those lists, title
 * pages before body pages. The screen's drawer supplies the source and current topic, while a
 * second drawer with print fonts does the layout. The static Print functions join both steps for a
 * printer, and PrintToPdf does so for a PDF file.
 */
#include "music/tutorials/controls/KepTopicReport.h"

#include "framework/preview/KepPrintPages.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "framework/settings/KepTitleSettings.h"
#include "framework/settings/KepTopicSettings.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepImageCodec.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/resources/KepResources.h"
#include "platform/vrtheory/KepTheoryImage.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1111;
constexpr uint16_t kHeadingElement = 102;
constexpr int kCharsPerColumn = 32;
// Print elements of the Tutorials report: text, title and inset, in the drawer's kind order.
constexpr uint16_t kElements[3] = {103, 102, 104};

// Title pages without a settings store: the report's name as the title, no item 1.
class CFallbackTitleSettings : public CKepTitleSettings {
    KEP_SETTINGS_CLASS(CFallbackTitleSettings)
public:
    std::string GetDefaultTitle() const override
    {
        CVrxTraceScope trace(kFileId, 4);
        const std::string name = KepLoadString(6276);
        return name.empty() ? "Tutorials" : name;
    }
    const char* GetShowItemLabel(bool first) const override {
        CVrxTraceScope trace(kFileId, 5);
        return first ? nullptr : "Program";
    }
    bool IsMatrixAvailable() const override {
        CVrxTraceScope trace(kFileId, 6);
        return false;
    }
};

CKepConfigManager* Store()
{
    CVrxTraceScope trace(kFileId, 7);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->GetSettingsStore() : nullptr;
}

// True only when the format has every listed element, so one missing id is enough to refuse.
bool HasElements(const CKepFormatSettings& format, std::initializer_list<uint16_t> ids)
{
    CVrxTraceScope trace(kFileId, 8);
    return std::all_of(ids.begin(), ids.end(), [&](uint16_t id) { return format.GetElement(id) != nullptr; });
}
} // namespace

// Replaces each missing settings pointer with a default object owned by the report. The rest of
// the class relies on this and dereferences page, format and title without checking.
CKepTopicReport::CKepTopicReport(const CKepTopicDrawer& screen, const KepTopicReportSettings& settings)
    : screen_(screen), settings_(settings)
{
    CVrxTraceScope trace(kFileId, 9);
    if (settings_.page == nullptr) {
        ownPage_ = std::make_unique<CKepPageSettings>();
        ownPage_->Init(kReportType, 0);
        settings_.page = ownPage_.get();
    }
    if (settings_.format == nullptr) {
        ownFormat_ = std::make_unique<CKepFormatSettings>();
        ownFormat_->Init(kReportType, 0);
        settings_.format = ownFormat_.get();
    }
    if (settings_.title == nullptr) {
        ownTitle_ = std::make_unique<CFallbackTitleSettings>();
        ownTitle_->Init(kReportType, 0);
        settings_.title = ownTitle_.get();
    }
}

CKepTopicReport::~CKepTopicReport() = default;

// The options are always replaced, but null pointers and an empty notice keep the earlier values,
// so the constructor's promise of non-null settings holds. Paginate has to run again afterwards,
// as the page lists were built from the old settings.
void CKepTopicReport::SetOptions(const KepTopicReportSettings& settings)
{
    CVrxTraceScope trace(kFileId, 10);
    settings_.options = settings.options;
    settings_.notice = settings.notice.empty() ? settings_.notice : settings.notice;
    if (settings.page != nullptr)
        settings_.page = settings.page;
    if (settings.format != nullptr)
        settings_.format = settings.format;
    if (settings.title != nullptr)
        settings_.title = settings.title;
}

// Suggests the scope that fits what is on screen. The cover is tested first, so it gives 2
// whatever IsTutorialHeading says.
uint16_t CKepTopicReport::ScopeFor(const CKepTopicDrawer& screen)
{
    CVrxTraceScope trace(kFileId, 11);
    if (screen.IsCoverTopic())
        return 2;
    return screen.IsTutorialHeading() ? 1 : 0;
}

// Without a settings store the three pointers are not filled in here, and the report's constructor
// supplies defaults for those that are null.
KepTopicReportSettings CKepTopicReport::CurrentSettings(const KepTopicPrintOptions& options)
{
    CVrxTraceScope trace(kFileId, 12);
    KepTopicReportSettings settings;
    settings.options = options;
    if (CKepConfigManager* store = Store()) {
        settings.page = store->GetPageSettings(kReportType);
        settings.format = store->GetFormatSettings(kReportType);
        settings.title = store->GetTitleSettings(kReportType);
    }
    return settings;
}

// Fills fonts, colours and height percentages in kElements order for the printing drawer. A
// missing element keeps the colour and 100 percent set here and gets a serif face.
void CKepTopicReport::SetupFonts(int32_t width, int32_t height)
{
    CVrxTraceScope trace(kFileId, 13);
    KepLogFont fonts[3];
    KepColor colours[3] = {0x000000, 0x000000, 0x404040};
    int percents[3] = {100, 100, 100};
    const CKepFormatSettings& format = *settings_.format;
    for (int k = 0; k < 3; ++k) {
        if (format.GetElement(kElements[k]) != nullptr) {
            fonts[k] = format.GetFont(kElements[k]);
            colours[k] = format.GetColor(kElements[k], true);
            percents[k] = format.ScaleHeight(kElements[k], 100, 50);
        } else {
            fonts[k].faceName = "DejaVu Serif";
        }
    }
    drawer_.SetupFonts(true, width, height, fonts, colours, percents);
}

// The title follows the scope and is used in title pages, banner and footers. It is empty when
// there is no manager or no topic.
std::string CKepTopicReport::GetReportTitle() const
{
    CVrxTraceScope trace(kFileId, 14);
    const CKepTopicManager* manager = screen_.GetManager();
    if (manager == nullptr || !screen_.IsTopicSet())
        return {};
    switch (settings_.options.scope) {
    case 0:
        // The topic's own title; the drawer's topic title is its tutorial's.
        return screen_.GetTitleText();
    case 1: {
        std::string title;
        // Goes back to the start of the tutorial that holds the current topic and formats that
        // title with the screen's numbering. If no start is found or formatting fails, the
        // drawer's own topic title serves.
        const int32_t start = manager->GetRangeStart(screen_.GetTopicNumber(), 1, false);
        if (start == KEP_NONE || !manager->FormatTopicTitle(title, manager->GetTopicNumber(start),
                                                            screen_.GetNumbering()))
            return screen_.GetTopicTitle();
        return title;
    }
    default:
        return settings_.title->GetTitle();
    }
}

void CKepTopicReport::LoadTitlePicture()
{
    CVrxTraceScope trace(kFileId, 15);
    // The library's first picture heads the title page.
    picture_ = KepBitmap();
    const void* instance = screen_.GetResourceInstance();
    const int32_t id = screen_.GetFirstImageResourceId();
    KepTheoryImage image;
    std::string_view bytes;
    // The conditions run in order, each needing the one before. bytes is only a view and is
    // decoded while image still exists. After a failure the picture is emptied again, so a
    // half-filled one is never drawn and PrintPage passes null.
    if (instance == nullptr || id <= 0 || !image.Open(instance)
        || !image.Find(KepTheoryImage::kTypeBitmap, static_cast<uint32_t>(id), bytes) || !KepDecodeImage(bytes, picture_))
        picture_ = KepBitmap();
}

// Returns the total number of pages, or 0 when there is no source or topic. Results of an earlier
// run are cleared first, so it can be called again for another printer.
int CKepTopicReport::Paginate(KepDC& dc, const KepPrinterMetrics& printer)
{
    CVrxTraceScope trace(kFileId, 2);
    titlePages_.Reset();
    bodyPages_.Reset();
    topicPages_ = KepTopicPages {};
    titleDrawer_.Reset();
    if (!screen_.HasSource() || !screen_.IsTopicSet())
        return 0;
    const CKepPageSettings& page = *settings_.page;
    const CKepFormatSettings& format = *settings_.format;
    const CKepTitleSettings& title = *settings_.title;
    const bool notice = !settings_.notice.empty();
    KepComputePageFrame(frame_, page, format, printer, notice);
    // PrintPage tests for the same element before drawing the footer, so the footer is never drawn
    // without its fonts.
    if (format.GetElement(kFooterTitle) != nullptr)
        footer_.CreateFonts(dc, frame_, format, notice);
    // The text is laid out to the size of the odd page's area; PrintPage later places each page in
    // the area for its own number.
    const KepPageRect& odd = frame_.odd;
    const KepRect area {odd.left, odd.top, odd.right, odd.bottom};
    // The printing drawer takes its source from the screen but has its own fonts, set before its
    // title height is passed to the title drawer below.
    drawer_.Attach(screen_);
    SetupFonts(area.right - area.left, area.bottom - area.top);

    // All tutorials have front matter: a banner heading the first page, or title pages.
    const bool allTutorials = settings_.options.scope == 2;
    // If one of these elements is missing, the report has neither banner nor title pages and
    // starts with the text.
    const bool frontMatter = allTutorials && HasElements(format, {kHeadingElement, 105, 106, 107, 108});
    if (frontMatter)
        titleDrawer_.Setup(dc, area, title, format, kHeadingElement, drawer_.GetTitleHeight(), kCharsPerColumn);
    const bool bannerHeads = frontMatter && title.IsBannerInline(true);
    // Space kept free at the top of the first page. PrintPage moves the text down by the same
    // banner height; if the two differed, the text would overrun the bottom or leave a gap.
    const int32_t reserve = bannerHeads ? titleDrawer_.GetBannerHeight() : 0;

    drawer_.Paginate(dc, topicPages_, settings_.options, screen_.GetTopicNumber(), 0, 0, area.right - area.left,
                     area.bottom - area.top, true, page.footer ? 1 : 0, reserve);
    size_t entry = 0;
    for (size_t i = 0; i < topicPages_.pages.size(); ++i) {
        // Adds each contents entry just before the page it falls on. For entries on pages 0, 0 and
        // 2, the first round adds two, the second none and the third one. entry only moves
        // forward, so the contents must be in page order: an entry for a later page holds back
        // those behind it.
        for (; entry < topicPages_.contents.size() && topicPages_.contents[entry].page <= int32_t(i); ++entry) {
            const KepTopicContentsEntry& e = topicPages_.contents[entry];
            // Level 1 is bold, level 3 is bold with a gap before it, and other levels are plain.
            const int32_t flags = e.level == 1 ? ReportEntry::kBold
                                  : e.level == 3 ? (ReportEntry::kBold | ReportEntry::kGapBefore)
                                                 : 0;
            bodyPages_.AddEntry(e.title, nullptr, flags);
        }
        const KepTopicPageRecord& record = topicPages_.pages[i];
        // The body page keeps a pointer to the record, which PrintPage casts back.
        // topicPages_.pages must therefore not change until printing is over.
        bodyPages_.AddPage(&record, record.firstLine, &record, record.lastLine, page.footer, i == 0 && bannerHeads,
                           record.oddPage);
    }
    // Title pages are built after the body because they work from bodyPages_, whose entries and
    // pages must be complete by then.
    if (frontMatter && !bannerHeads)
        titleDrawer_.PaginateTitle(dc, titlePages_, area, title, page, bodyPages_);
    // Needs the final number of title pages, since that decides whether a body page lands on an
    // odd or an even number: after 3 title pages the first body page is number 4.
    bodyPages_.InsertOddPageBreaks(titlePages_.HasOddPageCount());
    if (titlePages_.GetPageCount() > 0)
        LoadTitlePicture();
    return GetPageCount();
}

// A moment_ of 0 stands for the current time; another value fixes the time shown. The page count
// includes the title pages.
std::string CKepTopicReport::FooterText(uint16_t code, int pageNumber) const
{
    CVrxTraceScope trace(kFileId, 16);
    return KepFormatFooterField(code, GetReportTitle(), pageNumber, GetPageCount(),
                                moment_ != 0 ? moment_ : std::time(nullptr));
}

// Draws one page, counted from 1; numbers outside the report draw nothing.
void CKepTopicReport::PrintPage(KepDC& dc, int pageNumber)
{
    CVrxTraceScope trace(kFileId, 3);
    if (pageNumber < 1 || pageNumber > GetPageCount())
        return;
    const KepPageRect& frameArea = frame_.AreaOf(pageNumber);
    KepRect area {frameArea.left, frameArea.top, frameArea.right, frameArea.bottom};
    const int titleCount = titlePages_.GetPageCount();
    const CKepTitleSettings& title = *settings_.title;
    const CKepFormatSettings& format = *settings_.format;
    const ReportPage& page =
        pageNumber <= titleCount ? titlePages_.GetPage(pageNumber - 1) : bodyPages_.GetPage(pageNumber - titleCount - 1);
    if (pageNumber <= titleCount) {
        titleDrawer_.DrawTitlePage(dc, page, area, title, format, kHeadingElement, bodyPages_, titleCount,
                                   GetReportTitle(), picture_.IsEmpty() ? nullptr : &picture_, "",
                                   settings_.productName);
    } else {
        if (page.banner != 0) {
            titleDrawer_.DrawBanner(dc, area, title, format, GetReportTitle(), nullptr, "", settings_.productName);
            area.top += titleDrawer_.GetBannerHeight();
        }
        // A page without a record gets no text, but still goes on to the footer step below.
        if (page.startObject != nullptr && page.startObject != ReportPage::kNoObject) {
            const auto* record = static_cast<const KepTopicPageRecord*>(page.startObject);
            drawer_.DrawPage(dc, *record, settings_.options, area.left, area.top, area.right, area.bottom);
        }
    }
    if (format.GetElement(kFooterTitle) == nullptr)
        return;
    const CKepPageSettings& setup = *settings_.page;
    const std::string texts[3] = {
        FooterText(setup.GetFooter(false, true, false), pageNumber),
        FooterText(setup.GetFooter(false, false, false), pageNumber),
        FooterText(setup.GetFooter(false, false, true), pageNumber),
    };
    footer_.Draw(dc, frame_, setup, format, pageNumber, texts, page.showFooter != 0, settings_.notice);
}

// Pagination is handed over as a callback because it needs the printer's metrics and device
// context, which are only known once printing is set up. The report is used by reference and keeps
// its page lists after the call.
int CKepTopicReport::Print(QPrinter& printer, CKepTopicReport& report)
{
    CVrxTraceScope trace(kFileId, 1);
    return KepPrintPages(
        printer, [&](KepDC& dc, const KepPrinterMetrics& metrics) { return report.Paginate(dc, metrics); },
        [&](KepDC& dc, int page) { report.PrintPage(dc, page); });
}

// Prints with the stored settings through a report that lives only for this call.
int CKepTopicReport::Print(QPrinter& printer, const CKepTopicDrawer& screen, const KepTopicPrintOptions& options)
{
    CVrxTraceScope trace(kFileId, 17);
    CKepTopicReport report(screen, CurrentSettings(options));
    return Print(printer, report);
}

int CKepTopicReport::PrintToPdf(const std::string& path, CKepTopicReport& report)
{
    CVrxTraceScope trace(kFileId, 18);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    // The margins given to Qt are zero, because the report's own page frame decides where text and
    // footer go; margins here would be added to it.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
    printer.setCreator(QStringLiteral("Kestrova"));
    printer.setDocName(QStringLiteral("Tutorials"));
    return Print(printer, report);
}

// Like the Print overload for a screen, but writes an A4 PDF to the path.
int CKepTopicReport::PrintToPdf(const std::string& path, const CKepTopicDrawer& screen,
                                const KepTopicPrintOptions& options)
{
    CVrxTraceScope trace(kFileId, 19);
    CKepTopicReport report(screen, CurrentSettings(options));
    return PrintToPdf(path, report);
}
