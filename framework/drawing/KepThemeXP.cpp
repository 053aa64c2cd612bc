/*
 * Paints control faces, frames and separators in one of three looks: the system's visual style,
 * the colours of a nonzero scheme, or classic edges in system colours. The public methods ask
 * IsAppThemed and pass the answer to their Themed counterparts, which decide for each rectangle. A
 * theme call that reports failure falls through to the classic drawing, so a missing theme part
 * still yields a frame. Methods that change the pen or background colour put the old one back
 * before returning.
 */
#include "framework/drawing/KepThemeXP.h"

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/gdi/KepVisualStyle.h"

namespace {
constexpr uint16_t kFileId = 1093;

KepRect Grown(const KepRect& r, int32_t by) {
    CVrxTraceScope trace(kFileId, 25);
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// Leaves its pen selected, so callers save the old pen before the first line and restore it after
// the last. LineTo does not paint the end point itself.
void Line(KepDC& dc, KepColor color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    CVrxTraceScope trace(kFileId, 26);
    dc.SelectPen(KepPen{PS_SOLID, 1, color});
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}
}  // namespace

bool CKepThemeXP::IsAppThemed() const {
    CVrxTraceScope trace(kFileId, 27);
    return KepIsAppThemed();
}

KepColor CKepThemeXP::GetSchemeColor(uint16_t element, uint16_t scheme) const {
    CVrxTraceScope trace(kFileId, 28);
    // Without an active visual style, each scheme is read as scheme 0. This asks the system
    // itself, so the themed flag passed to the drawing methods does not affect which colours they
    // get.
    return GetSchemeElementColor(element, IsAppThemed() ? scheme : 0);
}

KepColor CKepThemeXP::GetGroupTextColor() const {
    CVrxTraceScope trace(kFileId, 29);
    KepColor color = KepGetSysColor(COLOR_BTNTEXT);
    KepColor themed = 0;
    // The system colour stands unless the theme supplies one; the separate variable keeps a failed
    // lookup from disturbing it.
    if (IsAppThemed() && KepGetThemeColor("BUTTON", 4, 1, 3803, themed)) color = themed;
    return color;
}

KepColor CKepThemeXP::GetReadOnlyFillColor() const {
    CVrxTraceScope trace(kFileId, 30);
    KepColor color = KepGetSysColor(COLOR_BTNFACE);
    KepColor themed = 0;
    if (IsAppThemed() && KepGetThemeColor("EDIT", 1, 6, 3802, themed)) color = themed;
    return color;
}

void CKepThemeXP::DrawTrackChannel(KepDC& dc, const KepRect& rect, uint16_t scheme) const {
    CVrxTraceScope trace(kFileId, 10);
    if (IsAppThemed() && KepDrawThemeBackground(dc, "TRACKBAR", 1, 1, rect)) {
        // The tint works on pixels already drawn, so it must follow the theme background. Scheme 0
        // keeps the theme's own colours.
        if (scheme != 0) TintRect(dc, rect, ColorToHls(GetSchemeColor(32, scheme)));
        return;
    }
    DrawSunkenFrame(dc, rect);
}

void CKepThemeXP::DrawToolButtonFace(KepDC& dc, const KepRect& rect, bool raised, bool checked, bool hot, bool enabled,
                                     uint16_t scheme) const {
    CVrxTraceScope trace(kFileId, 31);
    DrawToolButtonFaceThemed(dc, IsAppThemed(), rect, raised, checked, hot, enabled, scheme);
}

void CKepThemeXP::DrawToolButtonFaceThemed(KepDC& dc, bool themed, const KepRect& rect, bool raised, bool checked,
                                           bool hot, bool enabled, uint16_t scheme) const {
    CVrxTraceScope trace(kFileId, 11);
    // A flat button that is neither checked nor under the pointer has no face, and the background
    // stays untouched.
    if (!raised && !checked && !hot) return;
    if (themed && raised) {
        // A checked button ignores the hot and disabled states here; for an unchecked one,
        // disabled takes precedence over hot.
        bool drawn = checked ? KepDrawThemeBackground(dc, "TOOLBAR", 1, 5, rect)
                             : KepDrawThemeBackground(dc, "BUTTON", 1, !enabled ? 4 : hot ? 2 : 1, rect);
        if (drawn) {
            // A hot button is left untinted, so the theme's own highlight remains visible. If
            // nothing was drawn, control goes on to the classic face below.
            if (scheme != 0 && !hot) TintRect(dc, rect, ColorToHls(GetSchemeColor(32, scheme)));
            return;
        }
    } else if (themed) {
        // Flat themed buttons are painted from scheme colours. The outer ring marks checked and
        // the inner ring marks hot, so a button that is both gets a border two pixels thick. In
        // the fill, disabled takes precedence over checked.
        KepColor border = enabled ? GetSchemeColor(12, scheme) : GetSchemeColor(4, scheme);
        KepColor fill = !enabled ? GetSchemeColor(5, scheme) : checked ? GetSchemeColor(14, scheme) : GetSchemeColor(13, scheme);
        KepColor bk = dc.GetBkColor();
        if (checked) dc.Draw3dRect(rect, border, border);
        KepRect inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
        dc.FillSolidRect(inner, fill);
        if (hot) dc.Draw3dRect(inner, border, border);
        dc.SetBkColor(bk);
        return;
    }
    // Saved and restored around the fills and edges, so text the caller draws afterwards keeps its
    // background colour.
    KepColor bk = dc.GetBkColor();
    if (checked) {
        dc.FillSolidRect(rect, LightenColor(KepGetSysColor(COLOR_BTNFACE)));
        dc.Draw3dRect(rect, KepGetSysColor(COLOR_BTNSHADOW), KepGetSysColor(COLOR_BTNHIGHLIGHT));
    } else if (raised) {
        // Two nested edges give the raised look its depth: the outer pair of colours on the
        // rectangle, the second pair one pixel inside. A merely hot button below gets a single
        // edge.
        dc.Draw3dRect(rect, KepGetSysColor(COLOR_3DLIGHT), KepGetSysColor(COLOR_3DDKSHADOW));
        dc.Draw3dRect({rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, KepGetSysColor(COLOR_BTNHIGHLIGHT),
                      KepGetSysColor(COLOR_BTNSHADOW));
    } else {
        dc.Draw3dRect(rect, KepGetSysColor(COLOR_BTNHIGHLIGHT), KepGetSysColor(COLOR_BTNSHADOW));
    }
    dc.SetBkColor(bk);
}

void CKepThemeXP::DrawPanelFrames(KepDC& dc, uint16_t scheme, const std::vector<KepRect>& rects,
                                  int32_t themedInflation, int32_t classicInflation) const {
    CVrxTraceScope trace(kFileId, 32);
    DrawPanelFramesThemed(dc, IsAppThemed(), scheme, rects, themedInflation, classicInflation);
}

void CKepThemeXP::DrawPanelFramesThemed(KepDC& dc, bool themed, uint16_t scheme, const std::vector<KepRect>& rects,
                                        int32_t themedInflation, int32_t classicInflation) const {
    CVrxTraceScope trace(kFileId, 12);
    KepColor bk = dc.GetBkColor();
    for (const KepRect& rect : rects) {
        // A nonzero scheme takes precedence over the theme and always uses one pixel of growth;
        // the two inflation values apply only to scheme 0, one to the theme's frame and the other
        // to the sunken one.
        if (scheme != 0) {
            KepColor edge = GetSchemeColor(4, scheme);
            dc.Draw3dRect(Grown(rect, 1), edge, edge);
        } else if (!(themed && KepDrawThemeBackground(dc, "EDIT", 1, 6, Grown(rect, themedInflation)))) {
            DrawSunkenFrame(dc, Grown(rect, classicInflation));
        }
    }
    dc.SetBkColor(bk);
}

void CKepThemeXP::DrawEditFrames(KepDC& dc, uint16_t scheme, const std::vector<KepRect>& rects,
                                 int32_t themedInflation) const {
    CVrxTraceScope trace(kFileId, 33);
    DrawEditFramesThemed(dc, IsAppThemed(), scheme, rects, themedInflation);
}

void CKepThemeXP::DrawEditFramesThemed(KepDC& dc, bool themed, uint16_t scheme, const std::vector<KepRect>& rects,
                                       int32_t themedInflation) const {
    CVrxTraceScope trace(kFileId, 13);
    KepColor bk = dc.GetBkColor();
    for (const KepRect& rect : rects) {
        if (scheme != 0) {
            KepColor dark = GetSchemeColor(4, scheme);
            KepColor light = GetSchemeColor(5, scheme);
            // Both rings lie outside the rectangle, so the edit's contents are not overdrawn: for
            // 10 to 50 the dark ring spans 8 to 52 and the light one 9 to 51.
            dc.Draw3dRect(Grown(rect, 2), dark, dark);
            dc.Draw3dRect(Grown(rect, 1), light, light);
        } else if (!(themed && KepDrawThemeBackground(dc, "EDIT", 1, 1, Grown(rect, themedInflation)))) {
            // Receives the rectangle without inflation, unlike the themed frame.
            DrawEditBorder(dc, rect);
        }
    }
    dc.SetBkColor(bk);
}

void CKepThemeXP::DrawGroupFrames(KepDC& dc, uint16_t scheme, const std::vector<KepRect>& rects,
                                  int32_t inflation) const {
    CVrxTraceScope trace(kFileId, 34);
    DrawGroupFramesThemed(dc, IsAppThemed(), scheme, rects, inflation);
}

void CKepThemeXP::DrawGroupFramesThemed(KepDC& dc, bool themed, uint16_t scheme, const std::vector<KepRect>& rects,
                                        int32_t inflation) const {
    CVrxTraceScope trace(kFileId, 14);
    const KepColor a = GetSchemeColor(27, scheme);
    const KepColor c = GetSchemeColor(2, scheme);
    for (const KepRect& rect : rects) {
        // The hand-drawn frame needs both a scheme and a theme. Scheme 0 tries the theme's group
        // box, and what remains, including a failed theme call, gets a sunken frame on the
        // rectangle without inflation.
        if (scheme != 0 && themed) {
            KepRect r = Grown(rect, inflation);
            KepPen previous = dc.GetPen();
            const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;
            // Colour c runs outside and a inside along the top, left and right; at the bottom they
            // change places. The lines start and stop short of the corners, leaving the outermost
            // corner pixels unpainted for a rounded look.
            Line(dc, a, L + 2, T + 1, R - 2, T + 1);
            Line(dc, a, R - 2, T + 2, R - 2, B - 3);
            Line(dc, a, L + 1, T + 2, L + 1, B - 3);
            Line(dc, a, L + 2, B - 1, R - 2, B - 1);
            Line(dc, c, L + 2, T, R - 2, T);
            Line(dc, c, R - 1, T + 2, R - 1, B - 3);
            Line(dc, c, L, T + 2, L, B - 3);
            Line(dc, c, L + 2, B - 2, R - 2, B - 2);
            // These pixels fill the gaps between the lines. As LineTo omits its end point, the
            // vertical lines stop at B - 4, and the rows B - 3 and B - 2 are closed here; changing
            // a line's end means changing its pixels too.
            dc.SetPixel(L + 1, T + 1, c);
            dc.SetPixel(L, B - 3, a);
            dc.SetPixel(L + 1, B - 2, a);
            dc.SetPixel(L + 1, B - 3, c);
            dc.SetPixel(R - 2, T + 1, c);
            dc.SetPixel(R - 1, B - 3, a);
            dc.SetPixel(R - 2, B - 2, a);
            dc.SetPixel(R - 2, B - 3, c);
            dc.SelectPen(previous);
        } else if (scheme == 0 && themed && KepDrawThemeBackground(dc, "BUTTON", 4, 1, Grown(rect, inflation))) {
            continue;
        } else {
            DrawSunkenFrame(dc, rect);
        }
    }
}

void CKepThemeXP::DrawSeparator(KepDC& dc, int32_t left, int32_t right, int32_t y) const {
    CVrxTraceScope trace(kFileId, 35);
    KepPen previous = dc.GetPen();
    if (IsAppThemed()) {
        // The themed separator takes one row, the classic one two, y and y + 1; the pixel at right
        // is not painted in either.
        Line(dc, KepGetSysColor(COLOR_BTNSHADOW), left, y, right, y);
    } else {
        // An etched edge along the top: shadow, then highlight below it.
        Line(dc, KepGetSysColor(COLOR_BTNSHADOW), left, y, right, y);
        Line(dc, KepGetSysColor(COLOR_BTNHIGHLIGHT), left, y + 1, right, y + 1);
    }
    dc.SelectPen(previous);
}
