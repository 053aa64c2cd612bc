#pragma once
#include "framework/settings/KepPageSettings.h"
#include "platform/gdi/KepDC.h"

#include <functional>

class QPrinter;

// Lays a report out for the printer's printable area, then prints the pages the print dialog's
// range asks for, one page each. Answers how many pages were printed (0 when the printer
// cannot start).
int KepPrintPages(QPrinter& printer, const std::function<int(KepDC&, const KepPrinterMetrics&)>& paginate,
                  const std::function<void(KepDC&, int)>& drawPage);
