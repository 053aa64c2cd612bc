// The previews of the music zones' layouts: mixer, track, staff and network views.
#include "music/settings/RynLayoutSettings.h"

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepSampleDrawing.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"

#include <algorithm>

namespace {
// Shared with RynLayoutSettings.cpp, where the constructor traces as number 1. The functions here
// use 2 to 22, so no pair occurs twice.
constexpr uint16_t kFileId = 2202;
constexpr KepColor kBlack = 0x000000;
constexpr KepColor kBlank = KepRgb(255, 255, 255);
// LayoutMixerPanel indexes this with 0 to 3, so it must keep at least four entries.
constexpr KepColor kTrackColumns[] = {KepRgb(255, 255, 224), KepRgb(224, 224, 255), KepRgb(245, 220, 245),
                                      KepRgb(224, 255, 224)};
constexpr KepColor kSegmentArea = KepRgb(255, 255, 224);
constexpr KepColor kPageFrame = KepRgb(153, 51, 102);
constexpr KepColor kPage = KepRgb(245, 245, 224);

// Puts the background colour back after the fill, so that later drawing on the same context does
// not inherit the fill colour. Empty or reversed rectangles draw nothing, which lets callers pass
// the result of Inset unchecked.
void Fill(KepDC& dc, const KepRect& rect, KepColor color)
{
    CVrxTraceScope trace(kFileId, 3);
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const KepColor back = dc.GetBkColor();
    dc.FillSolidRect(rect, color);
    dc.SetBkColor(back);
}

// Rectangle outlines with the selected pen and fills with the selected brush, so both are swapped
// in and then restored. The right and bottom coordinates lie just outside the drawn box, which is
// why neighbouring boxes in the pictures overlap by one pixel to share an outline.
void Box(KepDC& dc, const KepRect& rect, KepColor fill)
{
    CVrxTraceScope trace(kFileId, 4);
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, kBlack});
    const KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(fill));
    dc.Rectangle(rect);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// LineTo leaves out the end point: a line from x 10 to x 20 covers 10 to 19.
void Line(KepDC& dc, KepColor color, int x1, int y1, int x2, int y2)
{
    CVrxTraceScope trace(kFileId, 5);
    const KepPen old = dc.SelectPen(KepPen{PS_SOLID, 1, color});
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectPen(old);
}

KepColor Element(const CKepDisplaySettings& display, uint16_t id)
{
    CVrxTraceScope trace(kFileId, 6);
    const KepColor color = display.GetColor(id);
    // 0xFFFFFFFF is the answer for an element without a colour; the button face replaces it, so
    // pens and brushes get a real colour.
    return color == 0xFFFFFFFF ? KepGetSysColor(COLOR_BTNFACE) : color;
}

// An area in a background element as the zone shows it: tiled with the element's image when it
// has one (it then keeps no colour), else filled with its colour; outlined in black.
void ElementBox(KepDC& dc, const KepRect& rect, const CKepDisplaySettings& display, uint16_t id)
{
    CVrxTraceScope trace(kFileId, 21);
    const CKepDisplayElement* element = display.GetElement(id);
    // A missing element takes the colour path too. Box makes its own test for an empty rectangle,
    // so the test below serves only the image path.
    if (element == nullptr || element->GetImage() == 0) {
        Box(dc, rect, Element(display, id));
        return;
    }
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    KepPaintElementBackground(dc, rect, element);
    const KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, kBlack});
    // The null brush keeps Rectangle from painting over the image just drawn; only the outline is
    // added, and it has to come after the image.
    const KepBrush oldBrush = dc.SelectBrush(KepBrush::Null());
    dc.Rectangle(rect);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// The same without the outline.
void ElementFill(KepDC& dc, const KepRect& rect, const CKepDisplaySettings& display, uint16_t id)
{
    CVrxTraceScope trace(kFileId, 22);
    if (rect.right > rect.left && rect.bottom > rect.top)
        KepPaintElementBackground(dc, rect, display.GetElement(id));
}

// A rectangle too small for the margin collapses to zero size instead of turning inside out. With
// a width of 4 and a margin of 3, the right edge is held at left + 3, and Fill and Box then skip
// it.
KepRect Inset(const KepRect& r, int by)
{
    CVrxTraceScope trace(kFileId, 7);
    return {r.left + by, r.top + by, std::max(r.left + by, r.right - by), std::max(r.top + by, r.bottom - by)};
}

// Takes a bar strip H / 15 high off the top or bottom of the area as the item says; the rest
// overlaps the strip by one pixel. The strip is empty for a hidden bar.
KepRect TakeStrip(KepRect& area, uint32_t place, int height)
{
    CVrxTraceScope trace(kFileId, 8);
    KepRect strip{};
    // With an area from 0 and a height of 26, the strip is 0 to 26 and the area then starts at 25.
    // Row 25 is the strip's lower outline and the area's upper one, so only one line shows between
    // them.
    if (place == kKepPlaceTop) {
        strip = {area.left, area.top, area.right, area.top + height};
        area.top += height - 1;
    } else if (place == kKepPlaceBottom) {
        strip = {area.left, area.bottom - height, area.right, area.bottom};
        area.bottom -= height - 1;
    }
    return strip;
}

// The transport strip: a row of outlined boxes inset by a quarter of the strip's height, the
// first six box-heights wide ending in a black block, the next five one and a half, the rest
// square, up to the strip's end.
void LayoutTransportStrip(KepDC& dc, const KepRect& r)
{
    CVrxTraceScope trace(kFileId, 9);
    // An empty strip is how TakeStrip reports a hidden bar.
    if (r.bottom <= r.top)
        return;
    Box(dc, r, KepGetSysColor(COLOR_BTNFACE));
    // A strip 26 high gives a margin q of 6 and boxes 14 high, with widths of 84 for the first, 21
    // for the next five and 14 for the rest.
    const int q = r.Height() / 4;
    const int h = r.Height() - 2 * q;
    if (h <= 0)
        return;
    int x = r.left + q;
    // The loop has no count and ends only when a box would pass the right margin. A positive h
    // guarantees that x advances on each pass.
    for (int index = 0;; ++index) {
        const int w = index == 0 ? 6 * h : index <= 5 ? h * 3 / 2 : h;
        if (x + w > r.right - q)
            break;
        const KepRect box{x, r.top + q, x + w, r.bottom - q};
        Box(dc, box, KepGetSysColor(COLOR_BTNFACE));
        if (index == 0)
            Fill(dc, {box.right - h, box.top, box.right, box.bottom}, kBlack);
        x += w + q;
    }
}

// A section header over the top of the area, up to the header's right; answers its bottom.
int LayoutSectionHeader(KepDC& dc, const KepRect& area, const CKepDisplaySettings& display, int headerRight)
{
    CVrxTraceScope trace(kFileId, 10);
    // The header takes a fifth of the area's height: 40 of 200. Its inner bar is then inset by 10,
    // and by at least one pixel in small pictures so that the outline stays visible.
    const KepRect header{area.left, area.top, headerRight, area.top + area.Height() * 2 / 10};
    Box(dc, header, Element(display, 228));
    Fill(dc, Inset(header, std::max(1, header.Height() / 4)), Element(display, 227));
    return header.bottom;
}

// Bands of tracks below the header with bar lines, from the rows' left to the area's right.
void LayoutTrackRows(KepDC& dc, const KepRect& area, int top, int rows, int bars, uint16_t scheme, int rowsLeft)
{
    CVrxTraceScope trace(kFileId, 16);
    static const CKepThemeXP theme;
    // Each row gets twice the band's height, so half a band is left free above and below it. With
    // 80 pixels and two rows the band is 20 high and the rows lie at 10 to 30 and 50 to 70. The
    // rows must be more than zero because of the division.
    const int bandHeight = std::max(1, (area.bottom - top) / (rows * 2));
    for (int row = 0; row < rows; ++row) {
        const int bandTop = top + bandHeight * (2 * row + 1) / 2 + row * bandHeight;
        // The lower limit matters when the band height was raised to 1 and the rows no longer fit.
        const KepRect band{rowsLeft, bandTop, area.right, std::min(area.bottom, bandTop + bandHeight)};
        Box(dc, band, KepGetSysColor(COLOR_WINDOW));
        // Only the inner bar lines are drawn, since the outline of the band already marks both
        // ends. They start and stop one pixel inside it so as not to break it.
        for (int bar = 1; bar < bars; ++bar) {
            const int x = band.left + band.Width() * bar / bars;
            Line(dc, theme.GetSchemeColor(33, scheme), x, band.top + 1, x, band.bottom - 1);
        }
    }
}

// The header's bottom becomes the rows' top. The header's right and the rows' left are separate
// arguments because the track picture shortens the one and indents the other, while the mixer
// picture uses the full width for both.
void SongArea(KepDC& dc, const KepRect& area, const CKepDisplaySettings& display, int rows, int bars, uint16_t scheme,
              int headerRight, int rowsLeft)
{
    CVrxTraceScope trace(kFileId, 17);
    const int top = LayoutSectionHeader(dc, area, display, headerRight);
    LayoutTrackRows(dc, area, top, rows, bars, scheme, rowsLeft);
}

void LayoutStaffLines(KepDC& dc, const KepRect& block, const CKepDisplaySettings& display, int bars)
{
    CVrxTraceScope trace(kFileId, 11);
    ElementFill(dc, block, display, 213);
    const KepColor lines = Element(display, 212);
    // The upper staff is counted down from the block's top and the lower one up from its bottom.
    // In a block 21 high they take rows 0 to 8 and 12 to 20, every second row; a much lower block
    // would make them run into each other.
    for (int i = 0; i < 5; ++i) {
        Line(dc, lines, block.left, block.top + 2 * i, block.right, block.top + 2 * i);
        Line(dc, lines, block.left, block.bottom - 1 - 2 * i, block.right, block.bottom - 1 - 2 * i);
    }
    for (int bar = 0; bar <= bars; ++bar) {
        // The last bar line would fall on block.right, just outside the block, so it is pulled in
        // by one pixel. The bars must not be zero.
        const int x = std::min(block.right - 1, block.left + block.Width() * bar / bars);
        Line(dc, lines, x, block.top, x, block.bottom);
    }
}

// The mixer panel: a band in the button-face colour and four track columns above or below it.
void LayoutMixerPanel(KepDC& dc, const KepRect& panel, const CKepDisplaySettings& display, bool columnsAbove)
{
    CVrxTraceScope trace(kFileId, 18);
    ElementBox(dc, panel, display, 109);
    const KepRect inner = Inset(panel, 3);
    // Of an inner height of 100 the band takes 40 and the columns 60, on the side that
    // columnsAbove names.
    const int band = inner.Height() * 2 / 5;
    const KepRect bandRect = columnsAbove ? KepRect{inner.left, inner.bottom - band, inner.right, inner.bottom}
                                          : KepRect{inner.left, inner.top, inner.right, inner.top + band};
    Box(dc, bandRect, KepGetSysColor(COLOR_BTNFACE));
    const KepRect columns = columnsAbove ? KepRect{inner.left, inner.top, inner.right, bandRect.top}
                                         : KepRect{inner.left, bandRect.bottom, inner.right, inner.bottom};
    // Each edge is computed from the full width, so rounding does not add up: a width of 102 gives
    // edges at 0, 25, 51, 76 and 102. The extra pixel lets a column share its outline with the
    // next.
    for (int i = 0; i < 4; ++i)
        Box(dc, {columns.left + columns.Width() * i / 4, columns.top, columns.left + columns.Width() * (i + 1) / 4 + 1,
                 columns.bottom},
            kTrackColumns[i]);
}

// A grid of the segment editor: a line every four pixels.
void LayoutGridLines(KepDC& dc, const KepRect& grid, const CKepDisplaySettings& display)
{
    CVrxTraceScope trace(kFileId, 19);
    Box(dc, grid, KepGetSysColor(COLOR_WINDOW));
    for (int y = grid.top + 4; y < grid.bottom; y += 4)
        Line(dc, Element(display, 202), grid.left + 1, y, grid.right - 1, y);
}

// The staff view's area below its bars: a header and a two-staff block with three bars.
void LayoutStaffArea(KepDC& dc, const KepRect& area, const CKepDisplaySettings& display)
{
    CVrxTraceScope trace(kFileId, 20);
    ElementBox(dc, area, display, 213);
    // For an area 200 high the margin is 20, which leaves 160 inside; the header takes 32 and the
    // gap below it 21.
    const KepRect inside = Inset(area, area.Height() / 10);
    const int header = inside.Height() * 2 / 10;
    Fill(dc, {inside.left, inside.top, inside.right, inside.top + header}, Element(display, 228));
    const int top = inside.top + header + header * 2 / 3;
    // 21 rows are what LayoutStaffLines needs for two staves with a gap between them; a small
    // picture cuts the block off at the bottom.
    LayoutStaffLines(dc, {inside.left, top, inside.right, std::min(inside.bottom, top + 21)}, display, 3);
}

// The area is passed by value because TakeStrip shrinks it. The strip has to be taken first, since
// the panel and the song area divide what remains.
void MixerPicture(const CRynLayoutSettings& s, KepDC& dc, KepRect area, const CKepDisplaySettings& display,
                  uint16_t scheme, int strip)
{
    CVrxTraceScope trace(kFileId, 12);
    LayoutTransportStrip(dc, TakeStrip(area, s.GetItem(20100), strip));
    // Item 20102 is a percentage: 20 of a width of 300 makes a panel 60 wide.
    const int width = MulDiv(area.Width(), static_cast<int>(s.GetItem(20102)), 100);
    KepRect panel = area;
    KepRect song = area;
    if (s.GetItem(20101) == kKepPlaceLeft) {
        panel.right = area.left + width;
        // One column belongs to both parts, so their outlines fall together whichever side the
        // panel is on.
        song.left = panel.right - 1;
    } else {
        panel.left = area.right - width;
        song.right = panel.left + 1;
    }
    LayoutMixerPanel(dc, panel, display, s.GetItem(20103) == kKepPlaceTop);
    ElementBox(dc, song, display, 210);
    const KepRect inside = Inset(song, song.Height() / 10);
    SongArea(dc, inside, display, 2, 4, scheme, inside.right, inside.left);
}

// Divides the height between the song area and the part called rest, after the transport strip is
// taken off. The marked item decides what fills the rest: the panel for 20204 and 20205, otherwise
// the segment area.
void TrackPicture(const CRynLayoutSettings& s, KepDC& dc, KepRect area, const CKepDisplaySettings& display,
                  uint16_t markedItem, uint16_t scheme, int strip)
{
    CVrxTraceScope trace(kFileId, 13);
    LayoutTransportStrip(dc, TakeStrip(area, s.GetItem(20200), strip));
    // With item 20202 at 35, a height of 200 gives the song area 70 rows; the rest overlaps it by
    // one.
    const int height = MulDiv(area.Height(), static_cast<int>(s.GetItem(20202)), 100);
    KepRect song = area;
    KepRect rest = area;
    if (s.GetItem(20201) == kKepPlaceTop) {
        song.bottom = area.top + height;
        rest.top = song.bottom - 1;
    } else {
        song.top = area.bottom - height;
        rest.bottom = song.top + 1;
    }
    const bool panelShown = markedItem == 20204 || markedItem == 20205;
    // Beside the panel the page stays blank: the segment area is not pictured then. The song
    // area, drawn next, keeps the row it shares with it.
    if (panelShown)
        Fill(dc, rest, kBlank);
    ElementBox(dc, song, display, 210);
    const KepRect inside = Inset(song, song.Height() / 4);
    // The header ends halfway across and the rows start an eighth in, so the rows reach beyond the
    // header on the right.
    SongArea(dc, inside, display, 2, 2, scheme, inside.left + inside.Width() / 2, inside.left + inside.Width() / 8);
    if (panelShown) {
        // This percentage applies to the width of the rest; what the panel leaves free keeps the
        // blank fill from above.
        const int width = MulDiv(rest.Width(), static_cast<int>(s.GetItem(20205)), 100);
        KepRect panel = rest;
        if (s.GetItem(20204) == kKepPlaceLeft)
            panel.right = rest.left + width;
        else
            panel.left = rest.right - width;
        ElementBox(dc, panel, display, 109);
        const KepRect inner = Inset(panel, 3);
        // In an inner height of 100 the band takes 0 to 20, the staves 25 to 46 and the grid 50 to
        // 100.
        Box(dc, {inner.left, inner.top, inner.right, inner.top + inner.Height() / 5}, KepGetSysColor(COLOR_BTNFACE));
        LayoutStaffLines(dc, {inner.left, inner.top + inner.Height() / 4, inner.right, inner.top + inner.Height() / 4 + 21},
                   display, 2);
        LayoutGridLines(dc, {inner.left, inner.top + inner.Height() / 2, inner.right, inner.bottom}, display);
        // The segment area below covers the same rectangle and would paint over the panel.
        return;
    }
    Box(dc, rest, kSegmentArea);
    for (int y = rest.top + 3; y < rest.bottom - 1; y += 3)
        Line(dc, KepGetSysColor(COLOR_BTNSHADOW), rest.left + 1, y, rest.right - 1, y);
    for (int i = 1; i <= 2; ++i) {
        // Two lines cut the area into thirds: at 100 and 200 for a width of 300.
        const int x = rest.left + rest.Width() * i / 3;
        Line(dc, kBlack, x, rest.top, x, rest.bottom);
    }
}

void StaffPicture(const CRynLayoutSettings& s, KepDC& dc, KepRect area, const CKepDisplaySettings& display, int strip)
{
    CVrxTraceScope trace(kFileId, 14);
    LayoutTransportStrip(dc, TakeStrip(area, s.GetItem(20300), strip));
    // Taken from what the transport strip left. With both at the top and strips 26 high, the
    // transport strip covers 0 to 26 and this bar 25 to 51.
    const KepRect bar = TakeStrip(area, s.GetItem(20301), strip);
    if (bar.bottom > bar.top)
        CKepLayoutSettings::DrawBarSample(dc, bar, false);
    LayoutStaffArea(dc, area, display);
}

void NetworkPicture(const CRynLayoutSettings& s, KepDC& dc, KepRect area, int strip)
{
    CVrxTraceScope trace(kFileId, 15);
    const KepRect bar = TakeStrip(area, s.GetItem(20400), strip);
    if (bar.bottom > bar.top)
        CKepLayoutSettings::DrawBarSample(dc, bar, false);
    Box(dc, area, BlendColors(KepGetSysColor(COLOR_BTNFACE), KepGetSysColor(COLOR_BTNSHADOW), 45));
    // The page is left with half the width and three tenths of the height: 200 by 60 in an area of
    // 400 by 200.
    const int dx = area.Width() / 4;
    const int dy = area.Height() * 7 / 20;
    const KepRect page{area.left + dx, area.top + dy, area.right - dx, area.bottom - dy};
    Fill(dc, page, kPageFrame);
    // The page colour goes over the frame colour and leaves it showing one pixel wide, two at the
    // top.
    const KepRect inner{page.left + 1, page.top + 2, page.right - 1, page.bottom - 1};
    Fill(dc, inner, kPage);
    const int w = inner.Width() / 5;
    const int h = inner.Height() / 5;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            // With an inner page of 100 by 50, w is 20 and h is 10: the blocks start at 10 and 60
            // across and at 5 and 25 down, each 40 by 10.
            const int left = inner.left + w / 2 + column * (2 * w + w / 2);
            const int top = inner.top + h / 2 + row * 2 * h;
            Fill(dc, {left, top, left + 2 * w, top + h}, kBlack);
        }
    }
}
} // namespace

bool CRynLayoutSettings::DrawSample(KepDC& dc, const KepRect& rect, uint16_t screenGroup, uint32_t variant,
                                    uint16_t markedItem, uint16_t scheme, const CKepDisplaySettings& display) const
{
    CVrxTraceScope trace(kFileId, 2);
    // The base is asked first, and a true from it ends the call. The pictures below do not use the
    // variant; it matters only to the base.
    if (CKepLayoutSettings::DrawSample(dc, rect, screenGroup, variant, markedItem, scheme, display))
        return true;
    // Measured on the full rectangle before anything is cut off, so both bars of the staff picture
    // get the same height.
    const int strip = rect.Height() / 15;
    switch (screenGroup) {
    case 201:
        MixerPicture(*this, dc, rect, display, scheme, strip);
        return true;
    case 202:
        TrackPicture(*this, dc, rect, display, markedItem, scheme, strip);
        return true;
    case 203:
        StaffPicture(*this, dc, rect, display, strip);
        return true;
    case 204:
        NetworkPicture(*this, dc, rect, strip);
        return true;
    default:
        return false;
    }
}
