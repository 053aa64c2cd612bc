#pragma once
#include <string>

class CRynSheetReport;
class QPrinter;
struct RynSheetSource;

// Prints a sheet of a song on a printer, or into a PDF file when the printer's
// output is one. Only the printer's page range is printed when it has one. Answers the
// number of pages printed; 0 when there is nothing to print or the printer cannot start.
int PrintSheet(QPrinter& printer, CRynSheetReport& report, const RynSheetSource& source,
                    const std::string& notice);
