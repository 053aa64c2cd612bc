#pragma once
#include "platform/gdi/KepDC.h"

#include <cstdint>
#include <string>

class CKepFormatSettings;
class CKepPageSettings;
class CKepReportIndex;
class CKepTitleSettings;
class KepBitmap;
struct ReportPage;

// The front matter of a report: the banner (a framed block with the title and up to two
// item lines, a picture on a full banner page), the banner page and a table of contents in
// columns with page numbers and leaders. Metrics are set up once per pagination from the
// page area; what shows comes from the title settings, the look from print elements 105
// (banner border), 106 (banner title), 107 (column lines), 108 (rows) and a heading element.
class CKepTitleDrawer {
public:
    static constexpr uint16_t kBorderElement = 105;
    static constexpr uint16_t kTitleElement = 106;
    static constexpr uint16_t kColumnLineElement = 107;
    static constexpr uint16_t kRowElement = 108;

    CKepTitleDrawer();
    virtual ~CKepTitleDrawer();
    CKepTitleDrawer(const CKepTitleDrawer&) = delete;
    CKepTitleDrawer& operator=(const CKepTitleDrawer&) = delete;

    virtual void Reset();
    virtual void Setup(KepDC& dc, const KepRect& area, const CKepTitleSettings& title,
                       const CKepFormatSettings& format, uint16_t headingElement, int32_t headingHeight,
                       int charsPerColumn);
    bool IsReady() const { return ready_; }
    // The room a banner takes at the top of a page.
    int32_t GetBannerHeight() const { return gap_ + bannerHeight_; }

    // Adds the banner page (and its blank page) and the contents pages of the body's entries.
    void PaginateTitle(KepDC& dc, CKepReportIndex& titlePages, const KepRect& area, const CKepTitleSettings& title,
                       const CKepPageSettings& page, const CKepReportIndex& bodyPages) const;
    virtual void PaginateContents(KepDC& dc, CKepReportIndex& titlePages, const KepRect& area,
                                  const CKepTitleSettings& title, const CKepReportIndex& entries,
                                  bool showFooter) const;

    void DrawTitlePage(KepDC& dc, const ReportPage& page, const KepRect& area, const CKepTitleSettings& title,
                       const CKepFormatSettings& format, uint16_t headingElement, const CKepReportIndex& entries,
                       int pageOffset, const std::string& titleText, const KepBitmap* picture,
                       const std::string& item1, const std::string& item2) const;
    void DrawBanner(KepDC& dc, const KepRect& area, const CKepTitleSettings& title, const CKepFormatSettings& format,
                    const std::string& titleText, const KepBitmap* picture, const std::string& item1,
                    const std::string& item2) const;
    virtual void DrawContents(KepDC& dc, const ReportPage& page, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, const CKepTitleSettings& title, const CKepFormatSettings& format,
                              const CKepReportIndex& entries, int pageOffset) const;
    void DrawPicture(KepDC& dc, const KepRect& area, const KepBitmap& picture) const;

    // Measures, for tests and for the callers' layout.
    int32_t GetLineUnit() const { return unit_; }
    int32_t GetRowHeight() const { return rowHeight_; }
    int32_t GetRowFontHeight() const { return rowFontHeight_; }
    int GetColumnCount() const { return columns_; }
    int32_t GetColumnWidth() const { return columnWidth_; }
    int32_t GetColumnGap() const { return columnGap_; }
    int32_t GetLightWidth() const { return light_; }
    int32_t GetHeavyWidth() const { return heavy_; }

private:
    void DrawLeaders(KepDC& dc, const CKepTitleSettings& title, int32_t from, int32_t to, int32_t y) const;

    bool ready_ = false;
    int32_t unit_ = 0;         // E
    int32_t bannerHeight_ = 0;
    int32_t titleHeight_ = 0;  // T
    int32_t subtitleHeight_ = 0;
    int32_t gap_ = 0;          // G
    int32_t light_ = 0;
    int32_t heavy_ = 0;
    int32_t headingHeight_ = 0;
    int32_t rowFontHeight_ = 0; // R
    int columns_ = 0;
    int32_t columnWidth_ = 0;
    int32_t rowHeight_ = 0;
    int32_t columnGap_ = 0;
    int32_t columnLine_ = 0;
    int charsPerColumn_ = 0;
    KepLogFont titleFont_;
    KepLogFont subtitleFont_;
    KepLogFont headingFont_;
    KepLogFont rowFont_;
    KepLogFont boldRowFont_;
};
