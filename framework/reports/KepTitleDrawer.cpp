/*
 * Lays out and draws a report's title pages: a banner with title, two optional item lines and a
 * picture, and a table of contents in columns. Setup must come first, since it derives from the
 * page area the sizes and fonts that both pagination and drawing use. PaginateTitle then adds page
 * records holding a range of entries and a banner flag, and DrawTitlePage later turns one record
 * into output. The row and gap counting in PaginateContents and DrawContents must agree, or
 * entries run past the bottom of the page.
 */
#include "framework/reports/KepTitleDrawer.h"

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepPrintScaling.h"
#include "framework/reports/KepReportIndex.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "framework/settings/KepTitleSettings.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepBitmap.h"
#include "platform/resources/KepResources.h"

#include <algorithm>

namespace {

constexpr uint16_t kFileId = 1126;
constexpr int32_t kNone = ReportPage::kNone;

std::string LoadText(uint32_t id, const char* fallback)
{
    CVrxTraceScope trace(kFileId, 6);
    std::string text = KepLoadString(id);
    return text.empty() ? fallback : text;
}

// The text at x with the alignment of a print element (-1 left, 0 centre, 1 right).
void TextAt(KepDC& dc, int32_t x, int32_t y, int16_t alignment, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 7);
    dc.SetTextAlign(KepTextAlignOf(alignment) | TA_TOP);
    dc.TextOut(x, y, text);
}

// The text as it fits in room: whole, or cut one Windows-1252 character (one byte) at a
// time, without the blanks before the cut, and followed by "...".
std::string FitText(KepDC& dc, const std::string& text, int32_t room)
{
    CVrxTraceScope trace(kFileId, 14);
    // Text that fits comes back unchanged, and DrawContents relies on that: it compares the result
    // with the original to decide whether leaders may be drawn.
    if (dc.GetTextExtent(text).cx <= room)
        return text;
    std::string kept = text;
    while (!kept.empty()) {
        kept.pop_back();
        // Blanks before the cut go as well, so "Annual report" shortened after the first word
        // gives "Annual..." and not "Annual ...".
        while (!kept.empty() && kept.back() == ' ')
            kept.pop_back();
        // When even one character with the dots is too wide, the loop empties the text and "..."
        // is returned although it may not fit. The caller's clip deals with that.
        if (dc.GetTextExtent(kept + "...").cx <= room)
            break;
    }
    return kept + "...";
}

} // namespace

CKepTitleDrawer::CKepTitleDrawer()
{
    CVrxTraceScope trace(kFileId, 8);
    Reset();
}

CKepTitleDrawer::~CKepTitleDrawer()
{
    CVrxTraceScope trace(kFileId, 13);
    Reset();
}

// The zeros also act as guards: with no row height PaginateContents adds no pages, and with no
// columns DrawContents draws nothing.
void CKepTitleDrawer::Reset()
{
    CVrxTraceScope trace(kFileId, 9);
    ready_ = false;
    unit_ = bannerHeight_ = titleHeight_ = subtitleHeight_ = gap_ = light_ = heavy_ = 0;
    headingHeight_ = rowFontHeight_ = columnWidth_ = rowHeight_ = columnGap_ = columnLine_ = 0;
    columns_ = 0;
    charsPerColumn_ = 0;
    titleFont_ = subtitleFont_ = headingFont_ = rowFont_ = boldRowFont_ = KepLogFont {};
}

// Everything is rederived from the area, the settings and the device's font measurements, so a
// change in any of these needs a new Setup before paginating or drawing again.
void CKepTitleDrawer::Setup(KepDC& dc, const KepRect& area, const CKepTitleSettings& title,
                            const CKepFormatSettings& format, uint16_t headingElement, int32_t headingHeight,
                            int charsPerColumn)
{
    CVrxTraceScope trace(kFileId, 1);
    Reset();
    ready_ = true;
    const int32_t width = std::max<int32_t>(1, area.right - area.left);
    const int32_t s = width + (area.bottom - area.top);
    // Sizes follow the sum of width and height, so turning the paper keeps them. An area of 2000
    // by 3000 gives s = 5000, a unit of 100, a gap of 160, and line widths of 5 and 10.
    unit_ = MulDiv(s, 20, 1000);
    // Two and a half units hold the title, and each item line shown adds one: with a unit of 100
    // and both items, the banner is 450 high.
    bannerHeight_ = MulDiv(unit_, 5, 2) + (title.showItem1 ? unit_ : 0) + (title.showItem2 ? unit_ : 0);
    titleHeight_ = format.ScaleHeight(kTitleElement, unit_, 50);
    subtitleHeight_ = MulDiv(titleHeight_, 2, 3);
    gap_ = MulDiv(s, 32, 1000);
    light_ = std::max<int32_t>(1, MulDiv(s, 10, 10000));
    heavy_ = std::max<int32_t>(1, MulDiv(s, 20, 10000));
    headingHeight_ = headingHeight;
    charsPerColumn_ = std::max(1, charsPerColumn);

    // A character of the rows' font at height 100 sets the columns' proportions.
    const int32_t f = std::max<int32_t>(1, format.MeasureText(kRowElement, 100, "0", dc));
    // Column and gap widths are first worked out for text of height 100, then scaled together to
    // the real width. The gap is four characters wide.
    const int32_t w = charsPerColumn_ * f;
    const int32_t gapUnit = 4 * f;
    int m = title.contentsColumns;
    if (m <= 0) {
        const int32_t largest = MulDiv(s, 14, 1000);
        // Takes the fewest columns whose rows are no higher than 1.4 percent of s. With s = 5000
        // the limit is 70; for width 2000, w = 1000 and gapUnit = 200, one column gives 200, two
        // give 91 and three give 59, so three are used. If none qualifies, the loop stops at 64.
        for (m = 1; m < 64; ++m)
            if (MulDiv(100, width, m * w + (m - 1) * gapUnit) <= largest)
                break;
    }
    columns_ = m;
    // n is the unscaled width of all columns and gaps. In the example above it is 3400, so columns
    // become 588 and gaps 118 wide, and three columns with two gaps fill the 2000 exactly.
    const int32_t n = m * w + (m - 1) * gapUnit;
    columnWidth_ = MulDiv(w, width, n);
    rowHeight_ = std::max<int32_t>(1, MulDiv(100, width, n));
    columnGap_ = MulDiv(gapUnit, width, n);
    columnLine_ = std::max<int32_t>(1, MulDiv(s, 10, 10000));
    rowFontHeight_ = format.ScaleHeight(kRowElement, rowHeight_, 50);

    titleFont_ = format.GetFont(kTitleElement);
    titleFont_.height = titleHeight_;
    subtitleFont_ = format.GetFont(kTitleElement);
    subtitleFont_.height = subtitleHeight_;
    headingFont_ = format.GetFont(headingElement);
    headingFont_.height = headingHeight_;
    rowFont_ = format.GetFont(kRowElement);
    rowFont_.height = rowFontHeight_;
    // Copied after the height is set, so bold and plain rows differ only in weight and share one
    // baseline layout.
    boldRowFont_ = rowFont_;
    boldRowFont_.weight = FW_BOLD;
}

// Banner pages come before contents pages. The body must already be paginated, because its entries
// supply the contents, and a body without entries gets no contents at all.
void CKepTitleDrawer::PaginateTitle(KepDC& dc, CKepReportIndex& titlePages, const KepRect& area,
                                    const CKepTitleSettings& title, const CKepPageSettings& page,
                                    const CKepReportIndex& bodyPages) const
{
    CVrxTraceScope trace(kFileId, 10);
    const bool bannerFooter = page.footer && !title.hideBannerFooter;
    // Banner style 2 takes a page of its own in any case, style 1 only when a break is asked for.
    // Otherwise style 1 is placed on the first contents page.
    if (title.banner == 2 || (title.banner == 1 && title.bannerBreak != 0)) {
        titlePages.AddPage(nullptr, kNone, nullptr, kNone, bannerFooter, true, false);
        // This page has neither entries nor banner, so DrawTitlePage leaves it empty and whatever
        // follows starts one page later.
        if (title.bannerBreak == 2)
            titlePages.AddPage(nullptr, kNone, nullptr, kNone, bannerFooter, false, false);
    }
    if (bodyPages.GetEntryCount() > 0 && title.contents != 0)
        PaginateContents(dc, titlePages, area, title, bodyPages, page.footer && !title.hideContentsFooter);
}

void CKepTitleDrawer::PaginateContents(KepDC&, CKepReportIndex& titlePages, const KepRect& area,
                                       const CKepTitleSettings& title, const CKepReportIndex& entries,
                                       bool showFooter) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (title.contents != 1 || rowHeight_ <= 0)
        return;
    // A header banner heads the first contents page, also after a page of its own.
    const bool bannerFirst = title.banner == 1;
    const int count = entries.GetEntryCount();
    int next = 0;
    bool firstPage = true;
    while (next < count) {
        int32_t available = area.bottom - area.top;
        if (firstPage) {
            // These deductions reserve the room DrawTitlePage uses above the rows on the first
            // page: two heading heights, and the banner where there is one. Changing one side
            // means changing the other.
            available -= 2 * headingHeight_;
            if (bannerFirst)
                available -= gap_ + bannerHeight_;
        }
        // n counts row slots over all columns. A later page 3000 high with rows of 59 and three
        // columns has 50 rows each, so 150 slots; max keeps an area smaller than the heading from
        // giving a negative count.
        int n = std::max(0, available / rowHeight_) * columns_;
        const int first = next;
        while (next < count && n > 0) {
            // An entry with a gap before it needs two slots. If the gap takes the last one, the
            // entry moves to the next page, where its gap is counted again, just as DrawContents
            // leaves it blank again.
            if ((entries.GetEntry(next).flags & ReportEntry::kGapBefore) != 0 && --n == 0)
                break;
            ++next;
            --n;
        }
        if (next == first)
            ++next; // a page too small for any row still takes one entry, so pagination ends
        // The range is inclusive, so the last entry taken is next - 1. The banner flag is set on
        // the first page only.
        titlePages.AddPage(nullptr, first, nullptr, next - 1, showFooter, firstPage && bannerFirst, false);
        firstPage = false;
    }
    // Three title pages get a fourth, empty one, so that the total comes out even.
    if (titlePages.HasOddPageCount() && title.contentsBreak == 2)
        titlePages.AddPage(nullptr, kNone, nullptr, kNone, showFooter, false, false);
}

void CKepTitleDrawer::DrawTitlePage(KepDC& dc, const ReportPage& page, const KepRect& area,
                                    const CKepTitleSettings& title, const CKepFormatSettings& format,
                                    uint16_t headingElement, const CKepReportIndex& entries, int pageOffset,
                                    const std::string& titleText, const KepBitmap* picture, const std::string& item1,
                                    const std::string& item2) const
{
    CVrxTraceScope trace(kFileId, 3);
    const int saved = dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    int32_t y = area.top;
    // The banner flag and the entry range are independent: a page may have either, both or
    // neither, and y moves down only for what was drawn.
    if (page.banner != 0) {
        DrawBanner(dc, {area.left, y, area.right, area.bottom}, title, format, titleText, picture, item1, item2);
        y += GetBannerHeight();
    }
    if (page.firstItem != kNone && page.lastItem >= page.firstItem) {
        // Entry 0 marks the first contents page, the only one with the heading, matching the room
        // PaginateContents reserved there.
        if (page.firstItem == 0) {
            const KepLogFont previous = dc.SelectFont(headingFont_);
            dc.SetTextColor(format.GetColor(headingElement, true));
            TextAt(dc, (area.left + area.right) / 2, y, 0, LoadText(6175, "Table of Contents"));
            dc.SelectFont(previous);
            y += 2 * headingHeight_;
        }
        DrawContents(dc, page, area.left, y, area.right, area.bottom, title, format, entries, pageOffset);
    }
    dc.RestoreDC(saved);
}

void CKepTitleDrawer::DrawBanner(KepDC& dc, const KepRect& area, const CKepTitleSettings& title,
                                 const CKepFormatSettings& format, const std::string& titleText,
                                 const KepBitmap* picture, const std::string& item1, const std::string& item2) const
{
    CVrxTraceScope trace(kFileId, 4);
    const int saved = dc.SaveDC();
    KepRect rect = area;
    // Style 1 is a strip at the top of the area; other styles fill the whole area passed in.
    if (title.banner == 1)
        rect.bottom = rect.top + bannerHeight_;
    // Taken before the borders shrink the rectangle, so the title's offset does not depend on the
    // border style.
    const int32_t bannerHeight = rect.bottom - rect.top;
    const int32_t spacing = (light_ + heavy_) / 2;
    if (title.bannerBorder != 0) {
        const KepColor colour = format.GetColor(kBorderElement, true);
        const uint16_t border = title.bannerBorder;
        // Borders 1 and 2 are a single light or heavy line, 3 is two light ones, 4 is heavy
        // outside and light inside, and 5 is the reverse. After each frame the rectangle shrinks
        // by the line and the spacing, so the inner frame and the text stay clear of it.
        const int32_t outer = border == 2 || border == 4 ? heavy_ : light_;
        DrawFrame(dc, rect, outer, colour, KepColor(0xFFFFFFFF));
        rect = {rect.left + outer + spacing, rect.top + outer + spacing, rect.right - outer - spacing,
                rect.bottom - outer - spacing};
        if (border >= 3) {
            const int32_t inner = border == 5 ? heavy_ : light_;
            DrawFrame(dc, rect, inner, colour, KepColor(0xFFFFFFFF));
            rect = {rect.left + inner + spacing, rect.top + inner + spacing, rect.right - inner - spacing,
                    rect.bottom - inner - spacing};
        }
    }
    // The extra margin at both sides keeps left or right aligned text from touching the border.
    rect.left += heavy_;
    rect.right -= heavy_;

    const CKepPrintElement* element = format.GetElement(kTitleElement);
    const int16_t alignment = element != nullptr ? element->GetAlignment() : 0;
    const int32_t x = KepAnchorX(alignment, rect.left, rect.right);
    dc.SetTextColor(format.GetColor(kTitleElement, true));
    dc.SetBkMode(TRANSPARENT);
    // With a unit of 100 the strip's title starts 67 below the top, while on a full page 3000 high
    // it starts at 600.
    const int32_t offset = title.banner == 1 ? MulDiv(unit_, 4, 6) : MulDiv(bannerHeight, 1, 5);
    KepLogFont previous = dc.SelectFont(titleFont_);
    TextAt(dc, x, rect.top + offset, alignment, titleText);
    dc.SelectFont(subtitleFont_);
    int32_t y = rect.top + offset + MulDiv(unit_, 3, 2);
    if (title.showItem1) {
        TextAt(dc, x, y, alignment, item1);
        y += unit_;
    }
    if (title.showItem2) {
        TextAt(dc, x, y, alignment, item2);
        y += unit_;
    }
    dc.SelectFont(previous);
    // y now lies below the last item line shown, so the picture takes the rest of the page. The
    // strip has no room for one.
    if (title.banner == 2 && picture != nullptr)
        DrawPicture(dc, {area.left, y, area.right, area.bottom}, *picture);
    dc.RestoreDC(saved);
}

void CKepTitleDrawer::DrawPicture(KepDC& dc, const KepRect& area, const KepBitmap& picture) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (picture.Width() <= 0 || picture.Height() <= 0)
        return;
    const int32_t dx = (area.right - area.left) / 6;
    const int32_t dy = (area.bottom - area.top) / 6;
    const KepRect target {area.left + dx, area.top - dy, area.right - dx, area.bottom + dy};
    // Scaling by a whole factor keeps every picture pixel the same size. A 200 by 200 picture in a
    // 600 by 500 target gets min(3, 2) = 2 and is drawn 400 by 400, centred; one larger than the
    // target gives 0 and is not drawn.
    const int32_t k = std::min((target.right - target.left) / picture.Width(),
                               (target.bottom - target.top) / picture.Height());
    if (k <= 0)
        return;
    const int32_t w = k * picture.Width();
    const int32_t h = k * picture.Height();
    const int32_t left = (target.left + target.right - w) / 2;
    const int32_t top = (target.top + target.bottom - h) / 2;
    // In GDI the text colour stands for the zero bits when a monochrome bitmap is copied to a
    // colour device, so black is set for the copy and the old colour put back afterwards.
    const KepColor previous = dc.SetTextColor(0);
    dc.StretchBlt({left, top, left + w, top + h}, picture, {0, 0, picture.Width(), picture.Height()}, SRCCOPY);
    dc.SetTextColor(previous);
}

void CKepTitleDrawer::DrawLeaders(KepDC& dc, const CKepTitleSettings& title, int32_t from, int32_t to,
                                  int32_t y) const
{
    CVrxTraceScope trace(kFileId, 12);
    // The spacing follows the row height, and the minimum of 1 keeps the loops below advancing
    // when rows are tiny.
    const int32_t step = std::max<int32_t>(1, rowHeight_ / 3);
    switch (title.leaders) {
    case 1:
        // A stroke of no length: the wide pen's round end makes the dot, the same on every device.
        for (int32_t x = from; x <= to; x += step) {
            dc.MoveTo(x, y);
            dc.LineTo(x, y);
        }
        break;
    case 2:
        // A dash and the blank after it are one step each; the last dash is cut at the end so it
        // cannot run into the page number.
        for (int32_t x = from; x < to; x += 2 * step) {
            dc.MoveTo(x, y);
            dc.LineTo(std::min(x + step, to), y);
        }
        break;
    case 3:
        dc.MoveTo(from, y);
        dc.LineTo(to, y);
        break;
    default:
        break;
    }
}

void CKepTitleDrawer::DrawContents(KepDC& dc, const ReportPage& page, int32_t left, int32_t top, int32_t,
                                   int32_t, const CKepTitleSettings& title, const CKepFormatSettings& format,
                                   const CKepReportIndex& entries, int pageOffset) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (page.firstItem < 0 || page.lastItem < page.firstItem || columns_ <= 0)
        return;
    // Limits the range to entries that exist, in case the page record reaches beyond the index.
    const int last = std::min(page.lastItem, entries.GetEntryCount() - 1);
    int rowsInUse = 0;
    for (int i = page.firstItem; i <= last; ++i)
        rowsInUse += (entries.GetEntry(i).flags & ReportEntry::kGapBefore) != 0 ? 2 : 1;
    if (rowsInUse == 0)
        return;
    // Rounds up, so entries spread evenly over the columns instead of filling the first ones to
    // the page bottom: 7 slots in 3 columns give 3 rows each. The slots then always suffice, and
    // no column past the last is started.
    const int rowsPerColumn = (rowsInUse - 1) / columns_ + 1;
    const int32_t leaderGap = MulDiv(rowFontHeight_, 2, 10);
    const int saved = dc.SaveDC();
    const KepColor rowColour = format.GetColor(kRowElement, true);
    // Dots need a thicker pen than lines: at a row font height of 100 the pen is 12 wide for dots
    // and 6 otherwise.
    dc.SelectPen(KepPen {PS_SOLID,
                         std::max<int32_t>(1, MulDiv(rowFontHeight_, title.leaders == 1 ? 12 : 6, 100)), rowColour});
    dc.SetTextColor(rowColour);
    dc.SetBkMode(TRANSPARENT);
    const KepBrush lineBrush = KepBrush::Solid(format.GetColor(kColumnLineElement, true));

    int entry = page.firstItem;
    // Kept outside both loops because a gap may fall on a column's last slot. The entry then heads
    // the next column without leaving a second gap.
    bool gapTaken = false;
    for (int j = 0; entry <= last; ++j) {
        const int32_t x = left + j * (columnWidth_ + columnGap_);
        for (int k = 0; k < rowsPerColumn && entry <= last; ++k) {
            const ReportEntry& e = entries.GetEntry(entry);
            if ((e.flags & ReportEntry::kGapBefore) != 0 && !gapTaken) {
                gapTaken = true;
                continue;
            }
            gapTaken = false;
            const int32_t textTop = top + k * rowHeight_ + (rowHeight_ - rowFontHeight_) / 2;
            dc.SelectFont((e.flags & ReportEntry::kBold) != 0 ? boldRowFont_ : rowFont_);
            // Page indexes count from 0, and pageOffset shifts them: index 4 with an offset of 2
            // is printed as 7.
            const std::string number = std::to_string(e.pageIndex + pageOffset + 1);
            TextAt(dc, x + columnWidth_, textTop, 1, number);
            const int32_t numberStart = x + columnWidth_ - dc.GetTextExtent(number).cx;
            // A title longer than its column ends in an ellipsis a leader gap before its page
            // number, without leaders; the clip keeps even a first character wider than the
            // room off the number.
            const int32_t textRoom = std::max<int32_t>(0, numberStart - leaderGap - x);
            const std::string shown = FitText(dc, e.text, textRoom);
            const int clipped = dc.SaveDC();
            dc.IntersectClipRect({x, top + k * rowHeight_, x + textRoom, top + (k + 1) * rowHeight_});
            TextAt(dc, x, textTop, -1, shown);
            dc.RestoreDC(clipped);
            const int32_t textEnd = x + std::min(textRoom, dc.GetTextExtent(shown).cx);
            // Leaders appear only behind an uncut title, and only when something remains after a
            // gap on either side.
            if (shown == e.text && textEnd + leaderGap < numberStart - leaderGap)
                DrawLeaders(dc, title, textEnd + leaderGap, numberStart - leaderGap,
                            top + (k + 1) * rowHeight_ - leaderGap);
            ++entry;
        }
        if (j > 0 && title.linesBetween) {
            // The line is centred in the gap to the left of column j, so the first column has
            // none. It runs the full height of the rows even when the last column is shorter.
            const int32_t centre = left + j * (columnWidth_ + columnGap_) - columnGap_ / 2;
            dc.FillRect({centre - columnLine_ / 2, top, centre - columnLine_ / 2 + columnLine_,
                         top + rowsPerColumn * rowHeight_},
                        lineBrush);
        }
    }
    dc.RestoreDC(saved);
}
