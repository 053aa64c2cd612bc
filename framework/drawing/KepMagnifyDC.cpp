/*
 * Smooths ellipses and glyphs by oversampling: the target's pixels under a shape are copied
 * enlarged into a work bitmap, the shape is drawn over them at that scale, and each square block
 * is averaged back into one target pixel. BeginMagnify has to come first, because the drawing
 * calls go through the target it sets. PrepareArea and ReduceArea enclose the drawing of one shape
 * and hand it over through the work bitmap, which the next shape overwrites. Text, lines and solid
 * fills bypass this path.
 */
#include "framework/drawing/KepMagnifyDC.h"

#include <algorithm>

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepCompressFonts.h"
#include "framework/drawing/KepGlyph.h"

namespace {
constexpr uint16_t kFileId = 1054;
}  // namespace

// Ends an earlier magnification first, so calls may follow each other without EndMagnify. The
// target is kept even when the other arguments rule out magnifying; m_work then stays null, which
// is what the shape methods test to draw directly.
void CKepMagnifyDC::BeginMagnify(KepDC* target, KepBitmap* work, int32_t width, int32_t height, int maxFactor) {
    CVrxTraceScope trace(kFileId, 1);
    EndMagnify();
    m_target = target;
    if (target != nullptr && work != nullptr && (width != KEP_NONE_WIDTH || height != KEP_NONE_WIDTH) &&
        maxFactor > 1) {
        m_work = KepCreateBitmapDC(*work);
        m_bitmap = work;
        m_width = width;
        m_height = height;
        m_maxFactor = maxFactor;
    }
}

void CKepMagnifyDC::EndMagnify() {
    CVrxTraceScope trace(kFileId, 6);
    // The work surface goes before the pointer to the caller's bitmap it was created on; the
    // bitmap itself is not freed here.
    m_work.reset();
    m_bitmap = nullptr;
    m_averaged = KepBitmap();
    m_target = nullptr;
    m_width = KEP_NONE_WIDTH;
    m_height = KEP_NONE_WIDTH;
    m_maxFactor = 0;
}

KepPen CKepMagnifyDC::SelectPen(const KepPen& pen) {
    CVrxTraceScope trace(kFileId, 7);
    // While magnifying, the pen reaches only the work surface, where the outlines of shapes are
    // drawn, and the returned pen is the one selected there. Restore it through this method too,
    // not on the target.
    return m_work ? m_work->SelectPen(pen) : m_target->SelectPen(pen);
}

KepBrush CKepMagnifyDC::SelectBrush(const KepBrush& brush) {
    CVrxTraceScope trace(kFileId, 8);
    return m_work ? m_work->SelectBrush(brush) : m_target->SelectBrush(brush);
}

KepLogFont CKepMagnifyDC::SelectFont(const KepLogFont& font) {
    CVrxTraceScope trace(kFileId, 9);
    return m_target->SelectFont(font);
}
int CKepMagnifyDC::SetBkMode(int mode) {
    CVrxTraceScope trace(kFileId, 10);
    return m_target->SetBkMode(mode);
}
uint32_t CKepMagnifyDC::SetTextAlign(uint32_t align) {
    CVrxTraceScope trace(kFileId, 11);
    return m_target->SetTextAlign(align);
}
KepColor CKepMagnifyDC::SetTextColor(KepColor color) {
    CVrxTraceScope trace(kFileId, 12);
    return m_target->SetTextColor(color);
}
KepColor CKepMagnifyDC::SetBkColor(KepColor color) {
    CVrxTraceScope trace(kFileId, 13);
    return m_target->SetBkColor(color);
}
KepPoint CKepMagnifyDC::MoveTo(int32_t x, int32_t y) {
    CVrxTraceScope trace(kFileId, 14);
    return m_target->MoveTo(x, y);
}

void CKepMagnifyDC::LineToWithPen(int32_t x, int32_t y, const KepPen& pen) {
    CVrxTraceScope trace(kFileId, 15);
    // The pen is selected on the target itself, because SelectPen would send it to the work
    // surface while the line is drawn on the target.
    KepPen previous = m_target->SelectPen(pen);
    m_target->LineTo(x, y);
    m_target->SelectPen(previous);
}

void CKepMagnifyDC::FillSolidRect(const KepRect& rect, KepColor color) {
    CVrxTraceScope trace(kFileId, 16);
    m_target->FillSolidRect(rect, color);
}
KepSize CKepMagnifyDC::GetTextExtent(std::string_view text) const {
    CVrxTraceScope trace(kFileId, 17);
    return m_target->GetTextExtent(text);
}
void CKepMagnifyDC::TextOut(int32_t x, int32_t y, std::string_view text) {
    CVrxTraceScope trace(kFileId, 18);
    m_target->TextOut(x, y, text);
}
int CKepMagnifyDC::DrawText(std::string_view text, KepRect& rect, uint32_t format) {
    CVrxTraceScope trace(kFileId, 19);
    return m_target->DrawText(text, rect, format);
}

KepLogFont CKepMagnifyDC::SelectFittingFont(const CKepCompressFonts& fonts, int32_t width, std::string_view text) {
    CVrxTraceScope trace(kFileId, 20);
    return fonts.SelectFittingFont(*m_target, width, text);
}

int CKepMagnifyDC::GetFittingPercent(const CKepCompressFonts& fonts, int32_t width, std::string_view text) {
    CVrxTraceScope trace(kFileId, 21);
    return fonts.GetFittingPercent(*m_target, width, text);
}

// Puts swapped edges in order, since PrepareArea takes a negative width or height for an empty
// area and the shape would not be drawn.
KepRect CKepMagnifyDC::Normalized(const KepRect& rect) {
    CVrxTraceScope trace(kFileId, 22);
    return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
            std::max(rect.top, rect.bottom)};
}

int CKepMagnifyDC::PrepareArea(const KepRect& area, KepRect& enlarged) {
    CVrxTraceScope trace(kFileId, 2);
    const int32_t w = area.Width();
    const int32_t h = area.Height();
    enlarged = {};
    if (w <= 0 || h <= 0) return 0;
    const int32_t bitmapWidth = m_width == KEP_NONE_WIDTH ? 0 : m_width;
    const int32_t bitmapHeight = m_height == KEP_NONE_WIDTH ? 0 : m_height;
    // The largest whole factor at which the area still fits the bitmap. With a 400 by 200 bitmap
    // and a maximum of 8, an area of 120 by 20 gives min(8, 3, 10) = 3 and is enlarged to 360 by
    // 60. An area larger than the bitmap gives 0.
    int k = std::min({m_maxFactor, bitmapWidth / w, bitmapHeight / h});
    if (k <= 0) return 0;
    enlarged = {0, 0, w * k, h * k};
    // Plain pixel repetition without blending: each target pixel becomes a uniform block of k by
    // k, so blocks the shape does not touch average back to exactly their old colour.
    m_work->SetStretchBltMode(COLORONCOLOR);
    KepBitmap under = m_target->ReadPixels(area);
    m_work->StretchBlt(enlarged, under, {0, 0, w, h}, SRCCOPY);
    return k;
}

void CKepMagnifyDC::ReduceArea(const KepRect& area, const KepRect& enlarged) {
    CVrxTraceScope trace(kFileId, 3);
    const int32_t w = area.Width();
    const int32_t h = area.Height();
    const int32_t k = enlarged.Width() / w;
    if (k <= 0) return;
    // Each dimension grows on its own and keeps its larger old value, so a run of differing shapes
    // soon stops allocating. Only the top left w by h pixels are valid for this shape.
    if (w > m_averaged.Width() || h > m_averaged.Height())
        m_averaged = KepBitmap(std::max(w, m_averaged.Width()), std::max(h, m_averaged.Height()), 0);
    KepBitmap& averaged = m_averaged;
    const int32_t blocks = k * k;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t sums[3] = {0, 0, 0};
            for (int32_t dy = 0; dy < k; ++dy)
                for (int32_t dx = 0; dx < k; ++dx) {
                    KepColor color = m_bitmap->GetPixel(k * x + dx, k * y + dy);
                    sums[0] += KepRed(color);
                    sums[1] += KepGreen(color);
                    sums[2] += KepBlue(color);
                }
            // The average mixes shape and background by coverage: at k = 4, a block with 4 black
            // and 12 white pixels gives 3060 / 16 = 191 in each channel. The division rounds down.
            averaged.SetPixel(x, y, KepRgb(sums[0] / uint32_t(blocks), sums[1] / uint32_t(blocks), sums[2] / uint32_t(blocks)));
        }
    m_target->BitBlt(area.left, area.top, w, h, averaged, 0, 0, SRCCOPY);
}

void CKepMagnifyDC::Ellipse(const KepRect& rect) {
    CVrxTraceScope trace(kFileId, 4);
    m_lastFactor = 0;
    if (!m_work) {
        m_target->Ellipse(rect);
        return;
    }
    KepRect area = Normalized(rect);
    KepRect enlarged;
    int k = PrepareArea(area, enlarged);
    // An empty area or one too large for the work bitmap is skipped, not drawn unsmoothed; the
    // last factor stays 0.
    if (k == 0) return;
    m_lastFactor = k;
    m_work->Ellipse(enlarged);
    ReduceArea(area, enlarged);
}

void CKepMagnifyDC::DrawGlyphInRect(const CKepGlyph* glyph, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    CVrxTraceScope trace(kFileId, 5);
    m_lastFactor = 0;
    if (glyph == nullptr) return;
    if (!m_work) {
        glyph->DrawInRect(*m_target, {left, top, right, bottom});
        return;
    }
    KepRect area = Normalized({left, top, right, bottom});
    // One target pixel of margin on each side takes in glyph edges that spill over the rectangle.
    // The glyph is later inset by k, which is that same pixel enlarged: for 10 to 20 at k = 4 the
    // area is 9 to 21, enlarged 0 to 48, and the glyph fills 4 to 44.
    area = {area.left - 1, area.top - 1, area.right + 1, area.bottom + 1};
    KepRect enlarged;
    int k = PrepareArea(area, enlarged);
    if (k == 0) return;
    m_lastFactor = k;
    glyph->DrawInRect(*m_work, {enlarged.left + k, enlarged.top + k, enlarged.right - k, enlarged.bottom - k});
    ReduceArea(area, enlarged);
}

void CKepMagnifyDC::DrawGlyph(const CKepGlyph* glyph, int32_t x, int32_t y, int32_t width, int32_t height) {
    CVrxTraceScope trace(kFileId, 23);
    if (glyph == nullptr) return;
    if (!m_work) {
        glyph->Draw(*m_target, x, y, width, height);
        return;
    }
    // The scaled bounds turn position and size into a rectangle, so both glyph calls share one
    // magnified path.
    KepRect bounds = glyph->GetScaledBounds(x, y, width, height);
    DrawGlyphInRect(glyph, bounds.left, bounds.top, bounds.right, bounds.bottom);
}
