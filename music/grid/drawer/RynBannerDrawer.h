#pragma once
#include "framework/drawing/KepCompressFonts.h"
#include "platform/gdi/KepDC.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepDisplaySettings;
class CKepFormatSettings;
class KepIconProvider;

// The framed strip that heads a song's sheets: the title in its upper band, the credit
// lines spread across its lower band and, on screen, up to two icons beside the title.
// Colours and fonts come from the display settings on screen and from the report's
// format settings on paper.
class CRynBannerDrawer {
public:
    enum Mode : uint16_t { kScreen = 0, kPrinted = 1 };
    static constexpr uint32_t kLeftIcon = 5427;
    static constexpr uint32_t kRightIcon = 9689;

    CRynBannerDrawer();
    virtual ~CRynBannerDrawer();
    CRynBannerDrawer(const CRynBannerDrawer&) = delete;
    CRynBannerDrawer& operator=(const CRynBannerDrawer&) = delete;

    void Reset();
    // Widths, colours and fonts for a banner of width by height; the display settings are
    // needed on screen, the format settings on paper (false, nothing laid out, without them).
    bool Layout(KepDC& dc, uint16_t mode, int32_t width, int32_t height, const CKepDisplaySettings* display,
                const CKepFormatSettings* format);
    // The banner with its top-left corner at (x, y); icons only on screen.
    void Draw(KepDC& dc, int32_t x, int32_t y, const std::string& title, bool leftIcon, bool rightIcon,
              const std::vector<std::string>& credits) const;
    // Where the left or right icon stands; empty on paper or before a layout.
    KepRect GetIconRect(int32_t x, int32_t y, bool right) const;
    void GetArea(int32_t x, int32_t y, KepRect& titleArea, KepRect& creditArea) const;
    void DrawFrame(KepDC& dc, int32_t x, int32_t y) const;

    // The icons are drawn through this provider; without one their room is kept empty.
    void SetIconProvider(KepIconProvider* icons) { icons_ = icons; }

    bool IsLaidOut() const { return laidOut_ != 0; }
    bool IsPrinted() const { return mode_ != kScreen; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    int32_t GetBorderWidth() const { return border_; }
    int32_t GetEdgeWidth() const { return edge_; }
    KepColor GetBackgroundColor() const { return background_; }

private:
    void DrawCredits(KepDC& dc, const KepRect& area, const std::vector<std::string>& credits) const;

    int32_t laidOut_ = 0;
    uint16_t mode_ = kScreen;
    int32_t width_ = 0;
    int32_t height_ = 0;
    KepColor background_ = 0xFFFFFFFF;
    KepColor frame_ = 0;
    KepColor light_ = 0;
    KepColor dark_ = 0;
    KepColor titleColor_ = 0;
    KepColor creditColor_ = 0;
    CKepCompressFonts* titleFonts_ = nullptr;
    CKepCompressFonts* creditFonts_ = nullptr;
    int32_t border_ = 0;
    int32_t edge_ = 0;
    KepIconProvider* icons_ = nullptr;
};
