/*
 * Keeps one set of printer settings and translates between it and Qt's printer objects. The
 * settings in mode_ are the only lasting state, and they are created by the first method that
 * needs them, so the methods can be called in any order. Printing, measuring and the set-up dialog
 * each make a QPrinter of their own and configure it from the settings with ApplyTo. Data flows
 * back through FromPrinter in two cases: on first use, and when the user accepts the dialog.
 */
#include "framework/app/KepAppPrinter.h"

#include "common/VrxTraceScope.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/VrxApp.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <array>
#include <cmath>

namespace {

constexpr uint16_t kFileId = 9268;
constexpr int16_t kPortrait = 1;
constexpr int16_t kLandscape = 2;
// Marks paper that has no number in the table below; its size is then carried by the width and
// length fields.
constexpr int16_t kUserPaper = 256;
constexpr int16_t kAutoSource = 7;

// The classic paper size numbers of the common page sizes.
constexpr std::array<std::pair<QPageSize::PageSizeId, int16_t>, 10> kPaperNumbers{{{QPageSize::Letter, 1},
    {QPageSize::Tabloid, 3}, {QPageSize::Ledger, 4}, {QPageSize::Legal, 5}, {QPageSize::Executive, 7},
    {QPageSize::A3, 8}, {QPageSize::A4, 9}, {QPageSize::A5, 11}, {QPageSize::B4, 12}, {QPageSize::B5, 13}}};

// A printer's job with its own painter: the printer must outlive the painter that draws on it.
struct PrinterHolder {
    explicit PrinterHolder(std::unique_ptr<QPrinter> job) : printer(std::move(job)) {}
    std::unique_ptr<QPrinter> printer;
};

// The order of the bases matters. PrinterHolder is constructed first, so printer is set when
// KepPainterDC receives it, and destroyed last, so the painter finishes on a live printer.
// Swapping the two would break both.
class PrinterDC : private PrinterHolder, public KepPainterDC {
public:
    explicit PrinterDC(std::unique_ptr<QPrinter> job) : PrinterHolder(std::move(job)), KepPainterDC(*printer) {}
};

} // namespace

CKepAppPrinter::CKepAppPrinter() = default;
CKepAppPrinter::~CKepAppPrinter() = default;

KepDevMode CKepAppPrinter::FromPrinter(const QPrinter& printer)
{
    CVrxTraceScope trace(kFileId, 3);
    KepDevMode mode;
    mode.printerName = printer.printerName().toStdString();
    mode.fields = KepDevMode::kOrientation | KepDevMode::kPaperSize | KepDevMode::kDefaultSource;
    const QPageLayout layout = printer.pageLayout();
    mode.orientation = layout.orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
    mode.defaultSource = kAutoSource;
    const QPageSize size = layout.pageSize();
    // Assumed until the table has a match: A4 becomes 9, while a size missing from the table stays
    // at 256 and gets its measurements below.
    mode.paperSize = kUserPaper;
    for (const auto& [id, number] : kPaperNumbers) {
        if (size.id() == id)
            mode.paperSize = number;
    }
    if (mode.paperSize == kUserPaper) {
        const QSizeF millimetres = size.size(QPageSize::Millimeter);
        // Millimetres become tenths, rounded because converted sizes are seldom exact: 209.97 mm
        // gives 2099.7 and is stored as 2100, where a plain cast would give 2099. An int16_t holds
        // up to 3276.7 mm.
        mode.paperWidth = static_cast<int16_t>(std::lround(millimetres.width() * 10));
        mode.paperLength = static_cast<int16_t>(std::lround(millimetres.height() * 10));
        mode.fields |= KepDevMode::kPaperLength | KepDevMode::kPaperWidth;
    }
    return mode;
}

// Changes only what the settings mark as set; the rest of the printer stays as it was. An empty
// printer name keeps the printer already selected.
void CKepAppPrinter::ApplyTo(const KepDevMode& mode, QPrinter& printer)
{
    CVrxTraceScope trace(kFileId, 4);
    if (!mode.printerName.empty())
        printer.setPrinterName(QString::fromStdString(mode.printerName));
    if ((mode.fields & KepDevMode::kOrientation) != 0)
        printer.setPageOrientation(mode.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // A number that is not in the table leaves the page size alone. Custom paper, or settings
    // without the paper size flag, go to the second branch, which needs both measurements flagged
    // and above zero.
    if ((mode.fields & KepDevMode::kPaperSize) != 0 && mode.paperSize != kUserPaper) {
        for (const auto& [id, number] : kPaperNumbers) {
            if (number == mode.paperSize)
                printer.setPageSize(QPageSize(id));
        }
    } else if ((mode.fields & (KepDevMode::kPaperLength | KepDevMode::kPaperWidth))
        == (KepDevMode::kPaperLength | KepDevMode::kPaperWidth) && mode.paperWidth > 0 && mode.paperLength > 0) {
        // Back from tenths to millimetres: 2100 by 2970 becomes 210.0 by 297.0. Dividing by 10.0
        // rather than 10 keeps the last digit.
        printer.setPageSize(QPageSize(QSizeF(mode.paperWidth / 10.0, mode.paperLength / 10.0), QPageSize::Millimeter));
    }
}

// The returned reference is to the live settings, so writing through it changes later print jobs.
// It is valid until SetDevMode puts a new object in place.
KepDevMode& CKepAppPrinter::GetDevMode()
{
    CVrxTraceScope trace(kFileId, 5);
    if (!mode_) {
        QPrinter printer;
        const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
        if (!defaultPrinter.isNull())
            printer.setPrinterName(defaultPrinter.printerName());
        mode_ = std::make_unique<KepDevMode>(FromPrinter(printer));
    }
    return *mode_;
}

void CKepAppPrinter::SetDevMode(const KepDevMode& mode)
{
    CVrxTraceScope trace(kFileId, 6);
    mode_ = std::make_unique<KepDevMode>(mode);
}

void CKepAppPrinter::SetPrintOrientation(bool landscape)
{
    CVrxTraceScope trace(kFileId, 7);
    KepDevMode& mode = GetDevMode();
    // The flag has to be set with the value, since ApplyTo, IsLandscape and GetPaperSettings
    // ignore an orientation that is not flagged.
    mode.fields |= KepDevMode::kOrientation;
    mode.orientation = landscape ? kLandscape : kPortrait;
}

bool CKepAppPrinter::IsLandscape()
{
    CVrxTraceScope trace(kFileId, 8);
    const KepDevMode& mode = GetDevMode();
    return (mode.fields & KepDevMode::kOrientation) != 0 && mode.orientation == kLandscape;
}

void CKepAppPrinter::GetPaperSettings(int16_t& orientation, int16_t& paperSize, int16_t& paperBin,
    int16_t& paperLength, int16_t& paperWidth)
{
    CVrxTraceScope trace(kFileId, 9);
    const KepDevMode& mode = GetDevMode();
    // For settings read from an A4 portrait printer this gives orientation 1, size 9 and bin 7,
    // with length and width 0 because their flags are set for custom paper only.
    const auto field = [&mode](uint32_t flag, int16_t value) { return (mode.fields & flag) != 0 ? value : int16_t(0); };
    orientation = field(KepDevMode::kOrientation, mode.orientation);
    paperSize = field(KepDevMode::kPaperSize, mode.paperSize);
    paperBin = field(KepDevMode::kDefaultSource, mode.defaultSource);
    paperLength = field(KepDevMode::kPaperLength, mode.paperLength);
    paperWidth = field(KepDevMode::kPaperWidth, mode.paperWidth);
}

std::unique_ptr<KepDC> CKepAppPrinter::CreatePrinterDC()
{
    CVrxTraceScope trace(kFileId, 1);
    // Asked separately because QPrinter can fall back to PDF output when there is no printer, and
    // would then still count as valid.
    if (QPrinterInfo::availablePrinters().isEmpty())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    ApplyTo(GetDevMode(), *printer);
    // Tested after ApplyTo, which selects the printer by its stored name; that printer may no
    // longer be installed.
    if (!printer->isValid())
        return nullptr;
    return std::make_unique<PrinterDC>(std::move(printer));
}

bool CKepAppPrinter::GetPrintableArea(int& width, int& height, int& pixelsPerInchX, int& pixelsPerInchY)
{
    CVrxTraceScope trace(kFileId, 10);
    QPrinter printer(QPrinter::HighResolution);
    ApplyTo(GetDevMode(), printer);
    if (!printer.isValid())
        return false;
    const int resolution = printer.resolution();
    // The area inside the page margins, in pixels at the printer's resolution: 7.5 inches of
    // printable width at 600 dots per inch is 4500. One resolution serves both directions.
    const QRect area = printer.pageLayout().paintRectPixels(resolution);
    width = area.width();
    height = area.height();
    pixelsPerInchX = resolution;
    pixelsPerInchY = resolution;
    // The outputs are already written when this returns false for an empty area, whereas an
    // invalid printer leaves them untouched.
    return width > 0 && height > 0 && resolution > 0;
}

bool CKepAppPrinter::ShowPrintSetup(QWidget* parent)
{
    CVrxTraceScope trace(kFileId, 2);
    QPrinter printer;
    ApplyTo(GetDevMode(), printer);
    QPageSetupDialog dialog(&printer, parent);
    // The set-up dialog speaks in the program's small interface font, as the print dialog does.
    dialog.setFont(VrxGetAppFont(false, false));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog worked on a local printer, so cancelling needs no undo. Accepting replaces the
    // settings as a whole, not field by field.
    SetDevMode(FromPrinter(printer));
    return true;
}
