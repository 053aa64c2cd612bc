/*
 * Draws a segment across the cells of a grid that may break over several rows. DrawCells joins
 * neighbouring cells of one look into runs and describes each run in a context, which the kind's
 * preview and the fill mark then draw from. That context holds both the run's visible rectangle
 * and the rectangle the whole segment would fill in a single line, so positions computed from the
 * latter continue from run to run. The helpers at the top clip a preview, place events on the x
 * axis and supply fonts.
 */
#include <algorithm>

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/foundation/KepRectArray.h"
#include "music/events/RynCellPreview.h"
#include "platform/gdi/KepSysColors.h"

namespace {
constexpr uint16_t kFileId = 2040;

// Rows are told apart by the top edge alone, so cells of one row must share it; their heights may
// differ.
bool SameRow(const KepRect& a, const KepRect& b) {
    CVrxTraceScope trace(kFileId, 63);
    return a.top == b.top;
}

}  // namespace

// Saves the DC's state before narrowing the clip, and the destructor restores it, so the clip
// lasts as long as this object. The context's dc must not be null and must outlive it.
RynPreviewScope::RynPreviewScope(const RynCellRunContext& context)
    : m_dc(*context.dc), m_saved(context.dc->SaveDC()) {
    CVrxTraceScope trace(kFileId, 64);
    const KepRect& run = context.run;
    // A tenth of the run's height, held to 1..2 pixels.
    int32_t b = std::clamp(run.Height() / 10, 1, 2);
    m_clip = run;
    // The side margins apply only where the run meets the segment's own edge; at a border between
    // two runs the preview continues without a gap.
    if (run.left == context.segment.left) m_clip.left += b + 1;
    if (run.right == context.segment.right) m_clip.right -= b;
    m_clip.top += 1;
    m_clip.bottom -= 1;
    m_dc.IntersectClipRect(m_clip);
}

// Returning to the saved state also undoes whatever a preview selected into the DC in the
// meantime.
RynPreviewScope::~RynPreviewScope() {
    CVrxTraceScope trace(kFileId, 65);
    m_dc.RestoreDC(m_saved);
}

// Scales ticks to the width of the whole segment, not of the run, so an event cut by a run border
// lines up on both sides. With a width of 200, a length of 1920 and the segment's left at 0, an
// event at 480 lasting 480 covers 51..99, one pixel short at either end.
void RynEventExtent(const RynCellRunContext& context, int32_t length, int32_t tick, int32_t duration, int32_t& x1,
                    int32_t& x2) {
    CVrxTraceScope trace(kFileId, 66);
    const int32_t width = context.segment.Width();
    x1 = MulDiv(tick, width, length) + context.segment.left + 1;
    x2 = MulDiv(tick + duration, width, length) + context.segment.left - 1;
    // Very short events still get a width of one pixel.
    if (x2 - x1 < 1) x2 = x1 + 1;
}

KepLogFont RynLabelFont(const KepLogFont& base, int32_t height, int32_t weight) {
    CVrxTraceScope trace(kFileId, 67);
    KepLogFont font = base;
    font.height = height;
    // Width 0 lets GDI choose the character width that suits the new height, instead of keeping
    // the base font's.
    font.width = 0;
    font.weight = weight;
    return font;
}

// The returned reference is to one shared font: a later call with another height changes it for
// earlier callers too. It is assigned only when the wanted font differs.
const KepLogFont& RynSetFillMarkFont(int32_t height) {
    CVrxTraceScope trace(kFileId, 70);
    static KepLogFont font;
    const KepLogFont wanted = GetInterfaceLogFont(height, false);
    if (!(font == wanted))
        font = wanted;
    return font;
}

void CRynSegment::DrawPreview(const RynCellRunContext&) const {}

int32_t CRynSegment::MeasureLabel(const RynCellDrawRequest&) const {
    CVrxTraceScope trace(kFileId, 68);
    return 0;
}

std::string CRynSegment::GetLabel(const RynCellDrawRequest&) const {
    CVrxTraceScope trace(kFileId, 69);
    return {};
}

void CRynSegment::DrawCells(const RynCellDrawRequest& request) const {
    CVrxTraceScope trace(kFileId, 60);
    // Having nothing to draw on or no cells is a quiet return, while a cell range outside the
    // array is reported as a fault.
    if (request.dc == nullptr || request.cells == nullptr || request.cells->GetCount() == 0) return;
    KepDC& dc = *request.dc;
    const CKepRectArray& cells = *request.cells;
    const int count = cells.GetCount();
    if (request.firstCell < 0 || request.firstCell >= count || request.lastCell < request.firstCell ||
        request.lastCell >= count) {
        AssertFail(610);
        return;
    }
    const KepColor innerSeparator = BlendColors(request.separatorColor, GetStandardColor(15), 65);
    const KepColor highlight = KepGetSysColor(COLOR_HIGHLIGHT);
    const KepColor highlightText = KepGetSysColor(COLOR_HIGHLIGHTTEXT);
    const int32_t total = cells.GetTotalWidth();
    // One and a half cell heights, the same width to which DrawFillMark clips the mark.
    const int32_t markLimit = MulDiv(cells.GetAt(0).Height(), 3, 2);
    int32_t before = 0;
    // The width of all cells ahead of the current run, counted as if every cell stood in one line.
    for (int i = 0; i < request.firstCell; ++i) before += cells.GetAt(i).Width();
    // Taken from the cell ahead of the first one drawn, so a partial redraw still notices that its
    // first run begins a new row.
    KepRect previousRun = request.firstCell > 0 ? cells.GetAt(request.firstCell - 1) : KepRect{};
    const bool hasRange = request.rangeFirst != KEP_NONE && request.rangeLast != KEP_NONE;
    auto stateOf = [&](int cell) {
        // The cursor cell is tested first, so it keeps its own look inside a selected range and
        // always forms its own run.
        if (cell == request.cursorCell) return 2;
        if (hasRange && request.rangeFirst <= cell && cell <= request.rangeLast) return 1;
        return 0;
    };

    int cell = request.firstCell;
    while (cell <= request.lastCell) {
        // One run: the same state and the same row.
        const int state = stateOf(cell);
        int last = cell;
        while (last < request.lastCell && last + 1 < count && stateOf(last + 1) == state &&
               SameRow(cells.GetAt(last + 1), cells.GetAt(cell)))
            ++last;
        KepRect run = cells.GetAt(cell);
        run.right = cells.GetAt(last).right;
        for (int i = cell; i <= last; ++i) {
            run.top = std::min(run.top, cells.GetAt(i).top);
            run.bottom = std::max(run.bottom, cells.GetAt(i).bottom);
        }

        RynCellRunContext context;
        context.dc = &dc;
        context.run = run;
        // Shifts the whole segment so that this run shows its own part. With four cells of 100 in
        // two rows starting at x = 0, the second row has before = 200, and its segment rectangle
        // goes from -200 to 200.
        context.segment = {run.left - before, run.top, run.left - before + total, run.bottom};
        context.separatorWidth = request.separatorWidth;
        context.content = request.content;
        context.font = request.font;
        context.partSetting = request.partSetting;
        context.namingA = request.namingA;
        context.namingB = request.namingB;
        context.namingC = request.namingC;
        context.formulas = request.formulas;
        switch (state) {
        case 1:
            // Cells in the range swap text and background colours; the cursor cell takes the
            // system's highlight colours instead.
            context.ownColor = request.backColor;
            context.backColor = request.textColor;
            context.repeatColor = GetStandardColor(7);
            break;
        case 2:
            context.ownColor = highlightText;
            context.backColor = highlight;
            context.repeatColor = GetStandardColor(7);
            break;
        default:
            context.ownColor = request.textColor;
            context.backColor = request.backColor;
            context.repeatColor = GetStandardColor(8);
            break;
        }

        // The order matters: the background would cover anything drawn earlier, and the mark,
        // separators and focus frame have to lie on top of the preview.
        FillCellBackground(dc, run, context.backColor, request.shaded);
        DrawPreview(context);
        // The mark can spread over several narrow runs, so each run starting within its width
        // draws its part. With cells 20 high the limit is 30, and runs starting at 0 and 16 both
        // draw it.
        if ((GetFillMode() == kFillRepeat || GetFillMode() == kFillAutostyle) && before < markLimit)
            DrawFillMark(context);

        bool leftBar = false;
        if (request.separators) {
            KepColor bk = dc.GetBkColor();
            // A bar on the left marks a row that continues the one above. For the segment's first
            // cell previousRun is empty and no bar is drawn.
            if (!KepRegion::IsEmptyRect(previousRun) && !SameRow(previousRun, run)) {
                dc.FillSolidRect({run.left, run.top, run.left + request.separatorWidth, run.bottom}, innerSeparator);
                leftBar = true;
            }
            if (last + 1 >= count || !SameRow(cells.GetAt(last + 1), run))
                dc.FillSolidRect({run.right - request.separatorWidth, run.top, run.right, run.bottom}, innerSeparator);
            dc.SetBkColor(bk);
        }

        if (state == 2 && request.focus) {
            // With the null brush Rectangle draws just the border and leaves the preview inside
            // visible.
            KepBrush oldBrush = dc.SelectBrush(KepBrush::Null());
            KepRect frame{run.left + (leftBar || cell == 0 ? 1 : 0), run.top, run.right - request.focusInset,
                          run.bottom};
            // A solid line in the highlight colour goes under an alternating one in its text
            // colour, so the frame shows two contrasting colours on any content.
            KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, highlight});
            dc.Rectangle(frame);
            dc.SelectPen(KepPen{PS_ALTERNATE, 1, highlightText});
            dc.Rectangle(frame);
            dc.SelectPen(oldPen);
            dc.SelectBrush(oldBrush);
        }

        previousRun = run;
        before += run.Width();
        cell = last + 1;
    }

    // The segment's outer edges come last, in the full separator colour, and overwrite the inner
    // colour the loop put at the right end of the last cell. They are drawn only if the first or
    // last cell belongs to the request.
    if (request.separators) {
        KepColor bk = dc.GetBkColor();
        if (request.firstCell == 0) {
            const KepRect& first = cells.GetAt(0);
            dc.FillSolidRect({first.left, first.top, first.left + request.separatorWidth, first.bottom},
                             request.separatorColor);
        }
        if (request.lastCell == count - 1) {
            const KepRect& lastRect = cells.GetAt(count - 1);
            dc.FillSolidRect({lastRect.right - request.separatorWidth, lastRect.top, lastRect.right, lastRect.bottom},
                             request.separatorColor);
        }
        dc.SetBkColor(bk);
    }
}

// Draws the mark at the segment's start, clipped to the current run. Pens, brushes, font and clip
// are selected freely, since RestoreDC at the end puts them all back.
void CRynSegment::DrawFillMark(const RynCellRunContext& context) const {
    CVrxTraceScope trace(kFileId, 61);
    if (GetFillMode() != kFillRepeat && GetFillMode() != kFillAutostyle) {
        AssertFail(611);
        return;
    }
    KepDC& dc = *context.dc;
    const KepRect& run = context.run;
    const int32_t height = run.Height();
    int saved = dc.SaveDC();
    dc.IntersectClipRect({run.left, run.top, std::min(run.right, run.left + MulDiv(height, 3, 2)), run.bottom});
    const int32_t m = height / 10;
    // A square inset by a tenth of the height and moved right by the same amount: for a height of
    // 20 it covers 4..20 across and 2..18 down from the segment's corner.
    KepRect square{context.segment.left + m + m, context.segment.top + m, context.segment.left + height - m + m,
                   context.segment.top + height - m};

    if (GetFillMode() == kFillAutostyle) {
        // The mark is the program's own sign: it keeps the interface font whatever font the
        // cells' texts are set in.
        dc.SelectFont(RynSetFillMarkFont(MulDiv(height, 19, 20)));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_CENTER | TA_TOP);
        const int32_t x = (square.left + square.right) / 2;
        const int32_t y = square.top - 2 * m;
        // The sign is first drawn in the background colour, one pixel off in four directions,
        // which leaves an outline that sets it apart from the preview beneath.
        const KepPoint offsets[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
        dc.SetTextColor(context.backColor);
        for (const KepPoint& offset : offsets) dc.TextOut(x + offset.x, y + offset.y, "@");
        dc.SetTextColor(context.ownColor);
        dc.TextOut(x, y, "@");
    } else {
        const int32_t squareHeight = square.Height();
        const int32_t q = squareHeight / 7;
        const int32_t shift = squareHeight / 14;
        KepRect mark{square.left + q + shift, square.top + q, square.right - q + shift, square.bottom - q - 1};
        const int32_t s = mark.bottom - mark.top;
        // The slash is made of parallel lines at offsets e..f-1, the outer two in the background
        // colour as an outline. The lines between them number one for s up to 12, two up to 25 and
        // three above.
        int32_t e = s <= 12 ? -1 : -2;
        int32_t f = s > 25 ? 3 : 2;
        const KepPen backPen{PS_SOLID, 1, context.backColor};
        const KepPen ownPen{PS_SOLID, 1, context.ownColor};
        for (int32_t i = e; i < f; ++i) {
            dc.SelectPen(i == e || i == f - 1 ? backPen : ownPen);
            dc.MoveTo(mark.left + i, mark.bottom);
            dc.LineTo(mark.right + i, mark.top - 1);
        }
        dc.SelectPen(backPen);
        // Short strokes close the outline at the slash's upper and lower ends.
        dc.MoveTo(mark.right + e, mark.top - 1);
        dc.LineTo(mark.right + f - 1, mark.top - 1);
        dc.MoveTo(mark.left + e, mark.bottom + 1);
        dc.LineTo(mark.left + f - 1, mark.bottom + 1);
        // Dot size grows with the mark but is at least 3 pixels: s = 11 gives 4. At 3 pixels the
        // dots are drawn as rectangles instead of ellipses. The background pen is still selected,
        // so they are outlined like the slash.
        const int32_t g = std::max(3, MulDiv(s, 20, 100) + 2);
        dc.SelectBrush(KepBrush::Solid(context.ownColor));
        const KepRect dots[2] = {{mark.left - 1, mark.top, mark.left + g - 1, mark.top + g},
                                 {mark.right - g + 1, mark.bottom - g + 1, mark.right + 1, mark.bottom + 1}};
        for (const KepRect& dot : dots) {
            if (g > 3)
                dc.Ellipse(dot);
            else
                dc.Rectangle(dot);
        }
    }
    dc.RestoreDC(saved);
}
