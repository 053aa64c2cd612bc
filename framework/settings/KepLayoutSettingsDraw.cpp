/*
 * Draws small previews of a screen layout from the stored items and the display colours. The
 * tutorials preview splits its rectangle into a list and a page, takes a strip off the list for
 * the bar, then paints list, page and bar in that order. The bar and transport previews share one
 * button routine and differ only in button lengths. Drawing goes through helpers that restore the
 * pen, brush or background colour they change.
 */
#include <algorithm>

#include "common/VrxTraceScope.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepLayoutSettings.h"
#include "framework/settings/KepSampleDrawing.h"
#include "platform/gdi/KepSysColors.h"

namespace {
// The same id as in KepLayoutSettings.cpp, so the trace numbers of the two files must not overlap.
constexpr uint16_t kFileId = 1098;
constexpr KepColor kBlack = 0x000000;

void Box(KepDC& dc, const KepRect& rect, KepColor fill) {
    CVrxTraceScope trace(kFileId, 71);
    KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, kBlack});
    KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(fill));
    dc.Rectangle(rect);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// The background colour is saved and put back so that the fill leaves no trace in the caller's
// later drawing.
void Fill(KepDC& dc, const KepRect& rect, KepColor color) {
    CVrxTraceScope trace(kFileId, 72);
    KepColor bk = dc.GetBkColor();
    dc.FillSolidRect(rect, color);
    dc.SetBkColor(bk);
}

// Buttons along a bar: squares of the bar's thickness (twice as long when wide), shrunk by
// a quarter of it, a quarter apart; on the transport bar the 2nd, 4th and 6th are long.
void Buttons(KepDC& dc, const KepRect& r, bool wide, bool transport) {
    CVrxTraceScope trace(kFileId, 73);
    const bool horizontal = r.Width() >= r.Height();
    const int32_t shorter = std::min(r.Width(), r.Height());
    // For a bar of 200 x 20 at the origin h is 5 and the thickness 10; buttons run from 6 to 16,
    // 21 to 31 and so on, short of 195. Wide ones are 2 * 20 - 10 = 30 long.
    const int32_t h = shorter / 4;
    const int32_t thickness = shorter - 2 * h;
    const int32_t farEnd = (horizontal ? r.right : r.bottom) - h;
    int32_t start = (horizontal ? r.left : r.top) + h + 1;
    for (int index = 0;; ++index) {
        int32_t length = (horizontal && wide ? 2 * shorter : shorter) - 2 * h;
        // A long button is chosen only if it fits before the far end; otherwise an ordinary one is
        // tried in its place.
        const bool longButton = transport && (index == 1 || index == 3 || index == 5) && start + 3 * thickness < farEnd;
        if (longButton) length = 3 * thickness;
        const int32_t end = start + length;
        // The loop's only exit. Refusing a length of zero also guarantees that start advances on
        // each pass.
        if (end >= farEnd || length <= 0) break;
        KepRect button = horizontal ? KepRect{start, r.top + h, end, r.bottom - h} : KepRect{r.left + h, start, r.right - h, end};
        Box(dc, button, KepGetSysColor(COLOR_BTNFACE));
        // Blackens the last two thirds: 20 of 30 pixels in the example above.
        if (longButton) Fill(dc, {button.right - thickness * 2 / 3, button.top, button.right, button.bottom}, kBlack);
        start = end + h;
    }
}

}  // namespace

bool CKepLayoutSettings::DrawSample(KepDC& dc, const KepRect& rect, uint16_t screenGroup, uint32_t,
                                   uint16_t, uint16_t, const CKepDisplaySettings& display) const {
    CVrxTraceScope trace(kFileId, 74);
    if (screenGroup != 101) return false;
    DrawTutorialsSample(dc, rect, display);
    return true;
}

void CKepLayoutSettings::DrawTutorialsSample(KepDC& dc, const KepRect& r, const CKepDisplaySettings& display) const {
    CVrxTraceScope trace(kFileId, 60);
    const KepColor listBack = display.GetColor(102);
    const KepColor titleColor = display.GetColor(103);
    const KepColor pageText = display.GetColor(105);
    // Item 10101 is the page's share of the width in percent: 70 of a 200 pixel wide sample gives
    // 140. The three items read here must be in the registered order, or GetItem asserts and
    // returns 0.
    const int32_t pageWidth = r.Width() * int32_t(GetItem(10101)) / 100;
    KepRect list, page;
    if (GetItem(10100) == kKepPlaceLeft) {
        // List and page overlap by one pixel so that their outlines coincide: with 200 and 140 the
        // list ends at 61 and the page begins at 60. The bar below overlaps the list in the same
        // way.
        list = {r.left, r.top, r.right - pageWidth + 1, r.bottom};
        page = {r.right - pageWidth, r.top, r.right, r.bottom};
    } else {
        page = {r.left, r.top, r.left + pageWidth, r.bottom};
        list = {r.left + pageWidth - 1, r.top, r.right, r.bottom};
    }
    KepRect bar{};
    const uint32_t barPlace = GetItem(10102);
    if (barPlace != kKepPlaceHide) {
        const int32_t barHeight = r.Height() / 15;
        if (barPlace == kKepPlaceTop) {
            bar = {list.left, list.top, list.right, list.top + barHeight};
            list.top += barHeight - 1;
        } else {
            bar = {list.left, list.bottom - barHeight, list.right, list.bottom};
            list.bottom -= barHeight - 1;
        }
    }
    Box(dc, list, listBack);
    const int32_t d = list.Width() / 10;
    const int32_t middle = (list.top + list.bottom) / 2;
    // Title stripes fill only the upper half. The test of d is needed because a list under 10
    // pixels wide gives a step of 0, which would never end the loop.
    for (int32_t top = list.top + 2 * d; d > 0 && top + d < middle; top += 2 * d)
        Fill(dc, {list.left + d, top, list.right - d, top + d}, titleColor);

    KepPaintElementBackground(dc, page, display.GetElement(104));
    KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, kBlack});
    // A null brush outlines the page without covering the background just painted.
    KepBrush oldBrush = dc.SelectBrush(KepBrush::Null());
    dc.Rectangle(page);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    const int32_t e = page.Width() / 15;
    Fill(dc, {page.left + e, page.top + e, page.left + page.Width() * 2 / 3 - e, page.top + 2 * e}, titleColor);
    const int32_t lineHeight = page.Width() / 45;
    const int32_t limit = page.top + page.Height() * 3 / 4;
    int line = 0;
    // Each sixth line is left out, which makes gaps like those between paragraphs, and the lowest
    // quarter of the page stays empty. As above, a step of 0 must not enter the loop.
    for (int32_t top = page.top + 3 * e; e > 0 && top + lineHeight <= limit; top += e, ++line)
        if (line % 6 != 5) Fill(dc, {page.left + e, top, page.right - e, top + lineHeight}, pageText);

    // Drawn last, so the bar's own outline lies over the edge it shares with the list.
    if (barPlace != kKepPlaceHide) DrawBarSample(dc, bar, false);
}

void CKepLayoutSettings::DrawBarSample(KepDC& dc, const KepRect& rect, bool wideButtons) {
    CVrxTraceScope trace(kFileId, 75);
    Box(dc, rect, KepGetSysColor(COLOR_BTNFACE));
    Buttons(dc, rect, wideButtons, false);
}

void CKepLayoutSettings::DrawTransportSample(KepDC& dc, const KepRect& rect) {
    CVrxTraceScope trace(kFileId, 76);
    Box(dc, rect, KepGetSysColor(COLOR_BTNFACE));
    Buttons(dc, rect, false, true);
}
