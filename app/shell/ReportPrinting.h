#pragma once
#include <functional>
#include <string>

class CKepPreviewWindow;
class CRynSheetReport;
class KepReportSource;
class QPrinter;
class QWidget;
struct RynSheetSource;

// Prints a sheet of a song on a printer, or into a PDF file when the printer's
// output is one. Only the printer's page range is printed when it has one. Answers the
// number of pages printed; 0 when there is nothing to print or the printer cannot start.
int PrintSheet(QPrinter& printer, CRynSheetReport& report, const RynSheetSource& source,
                    const std::string& notice);

// Shows the report's pages on the printer's paper in the print preview; true when the user
// chose Print there.
// Its Options button runs the options function, which answers whether options changed.
bool PreviewReport(QPrinter& printer, KepReportSource& report, QWidget* parent,
                   std::function<bool()> options = {});
// Sets the preview up for the report on the printer's paper; answers the page count.
int SetupPreview(CKepPreviewWindow& window, QPrinter& printer, KepReportSource& report);
// Lays the preview's report out again on the printer's paper as it now is, keeping the page
// shown where it can; answers the page count.
int ChangePreviewPaper(CKepPreviewWindow& window, QPrinter& printer);
