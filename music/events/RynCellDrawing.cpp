/*
 * Supplies a fixed list of zoom percentages with its command numbers, and small drawing helpers
 * for grid cells. A command becomes a list index and the index a percentage; other lookups go the
 * opposite way. An index or command out of range asserts and falls back to 100 %. The drawing
 * helpers work on the caller's DC, and nothing changes between calls.
 */
#include "music/events/RynCellDrawing.h"

#include <algorithm>

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"

namespace {
constexpr uint16_t kFileId = 2336;
constexpr int32_t kZoomSteps[13] = {25, 32, 40, 50, 63, 80, 100, 125, 160, 200, 250, 320, 400};
// Each direction takes 13 consecutive numbers, one per zoom step: 59842 to 59854 here and 59858 to
// 59870 below. A longer list must not let the first block reach the second.
constexpr uint32_t kHorizontalZoom = 59842;
constexpr uint32_t kVerticalZoom = 59858;
}  // namespace

const int32_t* GetZoomSteps(int& count) {
    CVrxTraceScope trace(kFileId, 4);
    count = 13;
    return kZoomSteps;
}

int32_t GetZoomStep(int index) {
    CVrxTraceScope trace(kFileId, 1);
    if (index < 0 || index > 12) {
        AssertFail(100);
        return 100;
    }
    return kZoomSteps[index];
}

// Without exact, the answer is the largest step not above the percentage: 90 gives index 5 (80 %).
// Below 25 nothing matches and index 0 remains.
int FindZoomStep(int32_t percent, bool exact) {
    CVrxTraceScope trace(kFileId, 5);
    if (exact) {
        for (int i = 0; i < 13; ++i)
            if (kZoomSteps[i] == percent) return i;
        return KEP_NONE;
    }
    if (percent >= 400) return 12;
    int found = 0;
    for (int i = 0; i < 13; ++i)
        if (kZoomSteps[i] <= percent) found = i;
    return found;
}

int32_t NextZoomStep(int32_t percent, bool larger) {
    CVrxTraceScope trace(kFileId, 9);
    for (int i = 0; i < 13; ++i) {
        // Walking upward for larger and downward for smaller makes the first hit the nearest step:
        // from 90 that is 100 or 80.
        const int32_t step = kZoomSteps[larger ? i : 12 - i];
        if (larger ? step > percent : step < percent)
            return step;
    }
    return KEP_NONE;
}

uint32_t GetZoomCommand(int index, bool horizontal) {
    CVrxTraceScope trace(kFileId, 2);
    if (index < 0 || index > 12) {
        AssertFail(101);
        index = 6;
    }
    return (horizontal ? kHorizontalZoom : kVerticalZoom) + uint32_t(index);
}

int ZoomCommandToIndex(uint32_t command, bool horizontal) {
    CVrxTraceScope trace(kFileId, 3);
    uint32_t base = horizontal ? kHorizontalZoom : kVerticalZoom;
    if (command < base || command > base + 12) {
        AssertFail(102);
        return 6;
    }
    return int(command - base);
}

void FillCellBackground(KepDC& dc, const KepRect& rect, KepColor color, bool shaded) {
    CVrxTraceScope trace(kFileId, 6);
    if (!shaded) {
        // The background colour is put back after the fill, so later text output of the caller is
        // not affected.
        KepColor bk = dc.GetBkColor();
        dc.FillSolidRect(rect, color);
        dc.SetBkColor(bk);
        return;
    }
    KepColorArray colors;
    MakeGradient(colors, rect.Height(), BlendColors(color, GetStandardColor(15), 20), color,
                 BlendColors(color, GetStandardColor(0), 12));
    DrawGradient(dc, rect, &colors, 0, true);
}

void DrawNoteIcon(KepDC& dc, const KepRect& rect, KepColor color) {
    CVrxTraceScope trace(kFileId, 7);
    // At height 20 the head is 10 wide and 8 high, ends 2 units inside the right edge, and the
    // stem runs from the top to the middle of the head.
    int32_t h = rect.Height();
    int32_t headWidth = h / 2;
    int32_t headHeight = MulDiv(h / 2, 4, 5);
    int32_t right = rect.right - std::min(h / 6, 2);
    KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, color});
    KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(color));
    dc.Ellipse({right - headWidth, rect.bottom - headHeight, right, rect.bottom});
    dc.MoveTo(right - 1, rect.top);
    dc.LineTo(right - 1, rect.bottom - headHeight / 2);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void DrawAccidentalText(KepDC& dc, std::string_view text, const KepRect& place, int scale, bool large) {
    CVrxTraceScope trace(kFileId, 8);
    // Large text takes the vector signs at the scale; text of ordinary size the small
    // pictures of the signs, which stay crisp at a few pixels.
    static const uint16_t kGlyphs[] = {8962, 8965};
    static const uint16_t kIcons[] = {9691, 9690};
    if (large || dc.GetTextMetrics().tmHeight > 70)
        DrawTextWithGlyphs(dc, text, place, "b#", kGlyphs, scale);
    else
        DrawTextWithIcons(dc, text, place, "b#", kIcons);
}
