#pragma once
#include "framework/drawing/KepCompressFonts.h"
#include "framework/reports/KepPageFrame.h"

#include <ctime>
#include <string>

class CKepFormatSettings;
class KepDC;

// Footer field codes of the page settings' three positions.
enum KepFooterField : uint16_t {
    kFooterNone = 0,
    kFooterTitle = 101,
    kFooterPageNumbers = 102,
    kFooterDate = 103,
    kFooterDateTime = 104,
    kFooterCredits = 201,
    kFooterCopyright = 202,
};

// The text of a footer field that every report knows: the title, "Page n of m", the date,
// or the date and time of the moment given. Other codes give an empty text.
std::string KepFormatFooterField(uint16_t code, const std::string& title, int page, int pageCount,
                                 std::time_t now);

// The footer under each page: up to three texts in a band above the page's bottom, in
// narrower fonts when they do not fit, a line above them and the notice line below.
class CKepPageFooter {
public:
    CKepPageFooter() : fonts_(9) {}

    // Fonts for the device, from the footer element's font at the frame's footer height.
    void CreateFonts(KepDC& dc, const PageFrame& frame, const CKepFormatSettings& format, bool notice);
    // The texts are drawn as they stand: an "&" in a song's title is printed, not taken as
    // a mnemonic.
    void Draw(KepDC& dc, const PageFrame& frame, const CKepPageSettings& page, const CKepFormatSettings& format,
              int pageNumber, const std::string texts[3], bool showFooter, const std::string& notice) const;

    // The band the footer texts stand in on the page of that number.
    static KepRect GetBand(const PageFrame& frame, int pageNumber);

private:
    CKepCompressFonts fonts_;
    KepLogFont notice_ {};
    bool hasNotice_ = false;
};
