#include "music/tutorials/controls/KepTopicReport.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/devices/KepInstanceGateway.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepFormatSettings.h"
#include "music/tutorials/topics/KepTopicDrawer.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"

#include <QPageLayout>
#include <QPrinter>

namespace {
constexpr uint16_t kFileId = 1111;
constexpr uint16_t kTutorialsReport = 1;
// Print elements of the Tutorials report: text, title and inset, in the drawer's kind order.
constexpr uint16_t kElements[3] = {103, 102, 104};

void SetupPrintFonts(CKepTopicDrawer& drawer, int32_t width, int32_t height)
{
    KepLogFont fonts[3];
    KepColor colours[3] = {0x000000, 0x000000, 0x404040};
    int percents[3] = {100, 100, 100};
    CKepApp* app = KepGetApp();
    CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    const CKepFormatSettings* format = store != nullptr ? store->GetFormatSettings(kTutorialsReport) : nullptr;
    for (int k = 0; k < 3; ++k) {
        if (format != nullptr && format->GetElement(kElements[k]) != nullptr) {
            fonts[k] = format->GetFont(kElements[k]);
            colours[k] = format->GetColor(kElements[k], true);
            percents[k] = format->ScaleHeight(kElements[k], 100, 50);
        } else {
            fonts[k].faceName = "DejaVu Serif";
        }
    }
    drawer.SetupFonts(true, width, height, fonts, colours, percents);
}
} // namespace

uint16_t CKepTopicReport::ScopeFor(const CKepTopicDrawer& screen)
{
    if (screen.IsCoverTopic())
        return 2;
    return screen.IsTutorialHeading() ? 1 : 0;
}

int CKepTopicReport::Print(QPrinter& printer, const CKepTopicDrawer& screen, const KepTopicPrintOptions& options)
{
    CVrxTraceScope trace(kFileId, 1);
    if (!screen.HasSource() || !screen.IsTopicSet())
        return 0;
    KepPainterDC dc(printer);
    if (!dc.Painter().isActive())
        return 0;
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    const int32_t width = area.width();
    const int32_t height = area.height();
    CKepTopicDrawer drawer;
    drawer.Attach(screen);
    SetupPrintFonts(drawer, width, height);
    KepTopicPages pages;
    drawer.Paginate(dc, pages, options, screen.GetTopicNumber(), 0, 0, width, height, true, 0, 0);
    int printed = 0;
    for (size_t i = 0; i < pages.pages.size(); ++i) {
        if (printed > 0 && !printer.newPage())
            return 0;
        drawer.DrawPage(dc, pages.pages[i], options, 0, 0, width, height);
        ++printed;
        // After an odd-page break the next page starts on an odd page: a blank page between.
        if (pages.pages[i].oddPage && i + 1 < pages.pages.size() && printed % 2 == 1) {
            if (!printer.newPage())
                return 0;
            ++printed;
        }
    }
    return printed;
}

int CKepTopicReport::PrintToPdf(const std::string& path, const CKepTopicDrawer& screen,
                                const KepTopicPrintOptions& options)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
    printer.setCreator(QStringLiteral("Kestrova"));
    printer.setDocName(QStringLiteral("Tutorials"));
    return Print(printer, screen, options);
}
