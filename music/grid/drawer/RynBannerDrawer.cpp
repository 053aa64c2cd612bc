/*
 * Paints a framed banner whose upper 66 percent holds a title and whose lower part holds one or
 * more credits. Layout has to succeed before Draw shows anything: it picks colours, fonts and
 * border widths for the screen or for print and stores them in the object. Draw then takes only a
 * position and the texts, so one layout can serve several positions. The frame, the title and the
 * credits get their places from the same GetArea calculation, which keeps the dividing line
 * between the two texts. Reset drops the fonts and returns the object to the state where Draw does
 * nothing.
 */
#include "music/grid/drawer/RynBannerDrawer.h"
#include "platform/gdi/KepSavedDC.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepIconProvider.h"
#include "framework/foundation/KepRectArray.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepFormatSettings.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {

constexpr uint16_t kFileId = 3137;
constexpr int kFontSteps = 9;
// DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in a title
// or credit as plain text.
constexpr uint32_t kTextFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;

// The display element's font, or that of the element it takes its face from.
KepLogFont DisplayFont(const CKepDisplaySettings& display, uint16_t id)
{
    CVrxTraceScope trace(kFileId, 4);
    const CKepDisplayElement* own = display.GetElement(id);
    if (own == nullptr)
        return {};
    const KepDisplayElementDef* def = CKepDisplaySettings::GetElementDef(id);
    // The source is followed one step only, and only if the element has no face of its own. If the
    // source element is missing, the element's own font stays in use.
    if (def != nullptr && (def->kindAndFields & kKepElementFace) == 0 && def->fontSource != 0 && def->fontSource < 0xFFFE)
        if (const CKepDisplayElement* other = display.GetElement(def->fontSource))
            own = other;
    return CKepDisplaySettings::GetElementLogFont(*own);
}

KepRect Shrink(KepRect r, int32_t by) {
    CVrxTraceScope trace(kFileId, 5);
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}


} // namespace

// Both font sets must exist before Reset runs, because it calls DeleteFonts on each; the
// destructor keeps the reverse order.
CRynBannerDrawer::CRynBannerDrawer()
    : titleFonts_(new CKepCompressFonts(kFontSteps)), creditFonts_(new CKepCompressFonts(kFontSteps))
{
    CVrxTraceScope trace(kFileId, 6);
    Reset();
}

CRynBannerDrawer::~CRynBannerDrawer()
{
    CVrxTraceScope trace(kFileId, 7);
    Reset();
    delete titleFonts_;
    delete creditFonts_;
}

void CRynBannerDrawer::Reset()
{
    CVrxTraceScope trace(kFileId, 8);
    laidOut_ = 0;
    mode_ = kScreen;
    width_ = 0;
    height_ = 0;
    const KepColor black = GetStandardColor(0);
    frame_ = light_ = dark_ = titleColor_ = creditColor_ = black;
    titleFonts_->DeleteFonts();
    creditFonts_->DeleteFonts();
    border_ = 0;
    edge_ = 0;
}

bool CRynBannerDrawer::Layout(KepDC& dc, uint16_t mode, int32_t width, int32_t height,
                              const CKepDisplaySettings* display, const CKepFormatSettings* format)
{
    CVrxTraceScope trace(kFileId, 1);
    // Old fonts and colours go first, so a call that fails below leaves the banner not laid out
    // and Draw paints nothing.
    if (laidOut_ != 0)
        Reset();
    // Print reads only the format settings and the screen only the display settings; the pointer
    // that is not needed may be null.
    const bool printed = mode != kScreen;
    if (!printed && display == nullptr) {
        AssertFail(126);
        return false;
    }
    if (printed && format == nullptr) {
        AssertFail(113);
        return false;
    }
    mode_ = mode;
    width_ = std::max<int32_t>(0, width);
    height_ = std::max<int32_t>(0, height);
    // The border is at least 2 and the edge about a fifth of it. A screen height of 100 gives
    // border 5 and edge 1; a border of 3 or 4 also gets edge 1, while a border of 2 has none.
    border_ = std::max<int32_t>(2, height_ / (printed ? 20 : 17));
    edge_ = border_ / 5;
    if (edge_ == 0 && border_ >= 3)
        edge_ = 1;

    KepLogFont titleFont;
    KepLogFont creditFont;
    int titlePercent = 70;
    int creditPercent = 70;
    if (printed) {
        // DrawFrame takes this value as a sign to skip the fill, so a printed banner keeps what
        // lies beneath it.
        background_ = 0xFFFFFFFF;
        frame_ = format->GetColor(228, true);
        titleColor_ = format->GetColor(226, true);
        titleFont = format->GetFont(226);
        creditColor_ = format->GetColor(227, true);
        creditFont = format->GetFont(227);
        titlePercent = format->ScaleHeight(226, 70, 40);
        creditPercent = format->ScaleHeight(227, 55, 40);
        light_ = dark_ = frame_;
    } else {
        background_ = display->GetColor(209);
        frame_ = display->GetColor(228);
        titleColor_ = display->GetColor(227);
        titleFont = DisplayFont(*display, 227);
        creditColor_ = display->GetColor(205);
        creditFont = DisplayFont(*display, 205);
        const CKepDisplayElement* frameElement = display->GetElement(228);
        if (frameElement != nullptr && frameElement->Is3D()) {
            const uint32_t hls = ColorToHls(frame_);
            light_ = HlsToColor(AdjustHls(hls, -50, 50));
            dark_ = HlsToColor(AdjustHls(hls, 0, -30));
        } else {
            // With all three colours equal, the edges merge into one flat frame.
            light_ = dark_ = frame_;
        }
    }
    const int32_t upper = MulDiv(height_, 66, 100);
    const int32_t lower = MulDiv(height_, 34, 100);
    // Each font height is a share of its own part. For a screen height of 1000 the title gets 70
    // percent of 660, or 462, and the credits 70 percent of 340, or 238. The floor of 1 keeps tiny
    // banners from asking for height 0.
    titleFonts_->CreateFonts(dc, titleFont, std::max<int32_t>(1, MulDiv(upper, titlePercent, 100)));
    creditFonts_->CreateFonts(dc, creditFont, std::max<int32_t>(1, MulDiv(lower, creditPercent, 100)));
    laidOut_ = 1;
    return true;
}

// Splits the banner into text areas that leave one border free on each side of the split. At 0,0
// with width 1000, height 100 and border 5, the split is at 66, the title area is 30,10 to 970,61
// and the credit area 34,71 to 966,90.
void CRynBannerDrawer::GetArea(int32_t x, int32_t y, KepRect& titleArea, KepRect& creditArea) const
{
    CVrxTraceScope trace(kFileId, 9);
    const int32_t b = border_;
    const int32_t split = y + MulDiv(height_, 66, 100);
    titleArea = {x + 6 * b, y + 2 * b, x + width_ - 6 * b, split - b};
    const int32_t band = y + height_ - split;
    creditArea = {x + band, split + b, x + width_ - band, y + height_ - 2 * b};
}

void CRynBannerDrawer::DrawFrame(KepDC& dc, int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 2);
    KepRect r {x, y, x + width_, y + height_};
    if (background_ != 0xFFFFFFFF)
        dc.FillSolidRect(r, background_);
    const int32_t e = edge_;
    const int32_t b = border_;
    // The three rings add up to exactly one border: for border 5 and edge 1 they are 1, 3 and 1
    // wide. Each ring is drawn inside the one before, and the innermost swaps the light and dark
    // colours.
    if (e > 0) {
        ::DrawFrame(dc, r, e, light_, dark_);
        r = Shrink(r, e);
    }
    if (b - 2 * e > 0) {
        ::DrawFrame(dc, r, b - 2 * e, frame_, frame_);
        r = Shrink(r, b - 2 * e);
    }
    if (e > 0) {
        ::DrawFrame(dc, r, e, dark_, light_);
        r = Shrink(r, e);
    }
    KepRect titleArea;
    KepRect creditArea;
    GetArea(x, y, titleArea, creditArea);
    // The divider sits midway between the text areas. With border 5 and edge 1 its middle strip is
    // 1 high, between two edge lines; with border 3 it is 0 and only the edge lines remain.
    const int32_t d = (b + 1) / 2 - 2 * e;
    const int32_t m = (titleArea.bottom + creditArea.top) / 2 - d / 2;
    if (e > 0)
        dc.FillSolidRect({r.left, m - e, r.right, m}, light_);
    if (d > 0)
        dc.FillSolidRect({r.left, m, r.right, m + d}, frame_);
    if (e > 0)
        dc.FillSolidRect({r.left, m + d, r.right, m + d + e}, dark_);
}

// Centres an icon in a square as high as the title part, at the left or right end. Height 100
// gives a square of 66, inset by 13 to 40, which takes the 32 icon at 17 to 49. Printed or not
// laid out banners get an empty rectangle.
KepRect CRynBannerDrawer::GetIconRect(int32_t x, int32_t y, bool right) const
{
    CVrxTraceScope trace(kFileId, 10);
    if (mode_ != kScreen || laidOut_ == 0 || height_ <= 0)
        return {};
    const int32_t c = MulDiv(height_, 66, 100);
    KepRect square = right ? KepRect {x + width_ - c, y, x + width_, y + c} : KepRect {x, y, x + c, y + c};
    int32_t inset = c / 5;
    // Narrow banners move the icon outwards by half the inset, which leaves more room for the
    // title.
    if (width_ < 6 * height_) {
        inset = c / 4;
        const int32_t shift = right ? inset / 2 : -(inset / 2);
        square.left += shift;
        square.right += shift;
    }
    square = Shrink(square, inset);
    const int32_t side = std::min(square.Width(), square.Height());
    int32_t size = 16;
    // Sizes run from large to small so the first that fits is the largest; 16 is used even if the
    // square is smaller.
    for (int32_t candidate : {48, 32, 24}) {
        if (candidate <= side) {
            size = candidate;
            break;
        }
    }
    const int32_t left = square.left + (square.Width() - size) / 2;
    const int32_t top = square.top + (square.Height() - size) / 2;
    return {left, top, left + size, top + size};
}

void CRynBannerDrawer::Draw(KepDC& dc, int32_t x, int32_t y, const std::string& title, bool leftIcon, bool rightIcon,
                            const std::vector<std::string>& credits) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (laidOut_ == 0 || width_ <= 0 || height_ <= 0)
        return;
    KepSavedDC saved(dc);
    DrawFrame(dc, x, y);
    KepRect titleArea;
    KepRect creditArea;
    GetArea(x, y, titleArea, creditArea);
    if (mode_ == kScreen && (leftIcon || rightIcon)) {
        if (icons_ != nullptr) {
            if (leftIcon)
                icons_->DrawIcon(dc, kLeftIcon, GetIconRect(x, y, false), 1, 0);
            if (rightIcon)
                icons_->DrawIcon(dc, kRightIcon, GetIconRect(x, y, true), 1, 0);
        }
        // An icon costs the title a strip as wide as the title area is high. With one icon, both
        // sides give up that strip if the title still fits at its full font, which keeps it
        // centred on the banner. In an area 940 by 51 this holds up to a text width of 838; a
        // longer title loses only the icon's side.
        const int32_t room = titleArea.Height();
        bool bothSides = leftIcon && rightIcon;
        if (!bothSides) {
            const KepLogFont* widest = titleFonts_->GetFont();
            int32_t measured = 0;
            if (widest != nullptr) {
                const KepLogFont previous = dc.SelectFont(*widest);
                measured = dc.GetTextExtent(title).cx;
                dc.SelectFont(previous);
            }
            bothSides = measured <= titleArea.Width() - 2 * room;
        }
        if (bothSides || leftIcon)
            titleArea.left += room;
        if (bothSides || rightIcon)
            titleArea.right -= room;
    }
    dc.SetBkMode(TRANSPARENT);
    if (!title.empty() && titleFonts_->GetCount() > 0) {
        dc.SetTextColor(titleColor_);
        // The fitting font must be chosen after the area has been narrowed for icons.
        titleFonts_->SelectFittingFont(dc, titleArea.Width(), title);
        dc.DrawText(title, titleArea, kTextFlags);
    }
    if (!credits.empty())
        DrawCredits(dc, creditArea, credits);
}

void CRynBannerDrawer::DrawCredits(KepDC& dc, const KepRect& area, const std::vector<std::string>& credits) const
{
    CVrxTraceScope trace(kFileId, 11);
    const KepLogFont* font = creditFonts_->GetFont();
    if (font == nullptr)
        return;
    dc.SelectFont(*font);
    dc.SetTextColor(creditColor_);
    const int lines = int(credits.size());
    std::vector<int32_t> widths;
    auto measure = [&] {
        widths.clear();
        int32_t sum = 0;
        for (const std::string& line : credits) {
            widths.push_back(dc.GetTextExtent(line).cx);
            sum += widths.back();
        }
        return sum;
    };
    // Neighbouring credits are kept one and a half area heights apart. With height 20 the gap is
    // 30, so three credits of 740 in total need 800; an area of 600 then asks for a font at 75
    // percent.
    const int32_t gap = MulDiv(area.Height(), 150, 100);
    // The lines need their gaps as well: the font narrows until both fit.
    const int32_t needed = measure() + gap * (lines - 1);
    if (needed > 0 && area.Width() < needed) {
        if (const KepLogFont* narrower = creditFonts_->GetFontForPercent(MulDiv(area.Width(), 100, needed))) {
            dc.SelectFont(*narrower);
            // The positions below use these widths, so they must be taken again with the narrower
            // font.
            measure();
        }
    }
    // A single credit is centred here; the loop below would put it at the left edge.
    if (lines == 1) {
        KepRect box = area;
        dc.DrawText(credits.front(), box, kTextFlags);
        return;
    }
    CKepRectArray rects;
    // The first credit starts at the left edge, the last ends at the right edge, and the others
    // are centred on evenly spaced points. In an area from 0 to 600, the middle one of three, 100
    // wide, starts at 250.
    for (int i = 0; i < lines; ++i) {
        const int32_t w = widths[size_t(i)];
        int32_t left = 0;
        if (i == 0)
            left = area.left;
        else if (i == lines - 1)
            left = area.right - w;
        else
            left = area.left + MulDiv(area.Width(), i, lines - 1) - w / 2;
        rects.Add({left, area.top, left + w, area.bottom});
    }
    rects.FitLine(area.left, area.right, gap, 0, true, false);
    for (int i = 0; i < lines; ++i)
        {
        // Rectangles were added in credit order, so the same index pairs each one with its text.
        KepRect box = rects.GetAt(i);
        dc.DrawText(credits[size_t(i)], box, kTextFlags);
    }
}
