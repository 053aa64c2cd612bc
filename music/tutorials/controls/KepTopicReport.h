#pragma once
#include "music/tutorials/topics/KepTopicPages.h"

#include <string>

class CKepTopicDrawer;
class QPrinter;

// The Tutorials report printed straight onto a printer or a PDF file: the screen drawer's
// topic, its tutorial or all tutorials, cut into pages with the chosen breaks, blank pages
// inserted so that an odd-page break starts an odd page. Fonts and colours come from the
// Tutorials report's print elements.
class CKepTopicReport {
public:
    // The scope the report takes from the topic on screen: all tutorials from the cover,
    // the tutorial from its heading, else the topic.
    static uint16_t ScopeFor(const CKepTopicDrawer& screen);

    // Prints onto the printer, whose page and resolution the caller has set; answers the
    // number of pages printed (0 when there was nothing to print or the printer failed).
    static int Print(QPrinter& printer, const CKepTopicDrawer& screen, const KepTopicPrintOptions& options);
    // The same into a PDF file of the given paper size, in portrait.
    static int PrintToPdf(const std::string& path, const CKepTopicDrawer& screen, const KepTopicPrintOptions& options);
};
