/*
 * Runs Qt's print dialog on the caller's printer object, which also carries the user's choices
 * back, and reduces the outcome to 1 or 2.
 */
#include "framework/windows/KepPrintDialog.h"

#include "common/VrxTraceScope.h"
#include "platform/ui/VrxApp.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {
constexpr uint16_t kFileId = 1066;
} // namespace

CKepPrintDialog::CKepPrintDialog(bool printSetupOnly, uint32_t flags, QPrinter* printer, QWidget* parent)
    : setupOnly_(printSetupOnly)
    , flags_(flags)
    , printer_(printer)
    , parent_(parent)
{
}

int CKepPrintDialog::DoModal()
{
    CVrxTraceScope trace(kFileId, 1);
    // Without a printer the caller gets the same answer as for a cancelled dialog.
    if (printer_ == nullptr)
        return 2;
    // Always all pages and no page range, whatever the last print used.
    printer_->setPrintRange(QPrinter::AllPages);
    printer_->setFromTo(0, 0);
    QPrintDialog dialog(printer_, parent_);
    dialog.setFont(VrxGetAppFont(false, false));
    if (!title_.isEmpty())
        dialog.setWindowTitle(title_);
    // kPrinterSetup contains both flag bits and so drops both choices; kPrinting contains only
    // 0x4, which keeps the page range unless setupOnly_ is set.
    if (setupOnly_ || (flags_ & kNoPageNumbers) != 0)
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if ((flags_ & kNoSelection) != 0)
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}
