/*
 * Gives the levels of a built CRynDynamic their colours and draws the shape symbols. BuildColors
 * makes one colour per level, and GetPen, GetBrush and GetColor find it through the same
 * item-to-level map as GetValue. Clear, and so each Build, drops the colours, which means
 * BuildColors must run again afterwards. RynDrawDynamicItem paints one list row and takes its
 * symbol from RynDynamicGlyph.
 */
#include <algorithm>

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "music/theory/RynDynamic.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"

namespace {
// The id is the one RynDynamic.cpp uses; the trace numbers here start at 60, clear of those used
// there.
constexpr uint16_t kFileId = 2115;
}  // namespace

void CRynDynamic::BuildColors(uint32_t hueSaturation, int luminanceOffset) {
    CVrxTraceScope trace(kFileId, 60);
    if (!m_built) {
        AssertFail(435);
        return;
    }
    m_colors.clear();
    for (uint16_t level : m_levels) {
        // Build clamps levels to the maximum, so c runs from 0 to 192 and the plain luminance from
        // 216 down to 24. The test avoids dividing by a zero maximum.
        int32_t c = m_maximum == 0 ? 0 : MulDiv(192, level, m_maximum);
        // With an offset of 40, level 0 gives 256, which is held to 240, and the maximum level
        // gives 64.
        int32_t luminance = luminanceOffset == 0 ? 216 - c : std::clamp(luminanceOffset + 216 - c, 0, 240);
        m_colors.push_back(HlsToColor((hueSaturation & 0xFFFF) | (uint32_t(luminance) << 16)));
    }
}

KepColor CRynDynamic::GetColor(int item) const {
    CVrxTraceScope trace(kFileId, 65);
    // Unlike GetPen and GetBrush, this returns 0 for missing colours or a bad item without an
    // assert.
    if (m_colors.empty() || item < 0 || item >= int(m_map.size())) return 0;
    return m_colors[size_t(m_map[size_t(item)])];
}

KepPen CRynDynamic::GetPen(int item) const {
    CVrxTraceScope trace(kFileId, 61);
    if (m_colors.empty() || item < 0 || item >= int(m_map.size())) {
        AssertFail(508);
        return KepPen{};
    }
    return KepPen{PS_SOLID, 1, GetColor(item)};
}

KepBrush CRynDynamic::GetBrush(int item) const {
    CVrxTraceScope trace(kFileId, 62);
    if (m_colors.empty() || item < 0 || item >= int(m_map.size())) {
        AssertFail(519);
        return KepBrush{};
    }
    return KepBrush::Solid(GetColor(item));
}

int RynDynamicGlyph(std::vector<KepPoint>& points, int shape, const KepRect& r, bool outline) {
    CVrxTraceScope trace(kFileId, 63);
    const int32_t L = r.left, R = r.right, T = r.top, B = r.bottom;
    // y grows downward, so U is the upper quarter line and W the lower one: for a rectangle from 0
    // to 20, U is 5, M is 10 and W is 15.
    const int32_t M = (T + B) / 2, C = (L + R) / 2, q = (B - T) / 4, U = T + q, W = B - q;
    switch (shape) {
    case 0: points = outline ? std::vector<KepPoint>{{L, M}, {R, M}} : std::vector<KepPoint>{{L, U}, {R, U}, {R, B}, {L, B}}; break;
    case 1: points = outline ? std::vector<KepPoint>{{L, W}, {R, U}} : std::vector<KepPoint>{{L, M}, {R, T}, {R, B}, {L, B}}; break;
    case 2: points = outline ? std::vector<KepPoint>{{L, U}, {R, W}} : std::vector<KepPoint>{{L, T}, {R, M}, {R, B}, {L, B}}; break;
    case 3:
        points = outline ? std::vector<KepPoint>{{L, W}, {C, U}, {R, W}}
                         : std::vector<KepPoint>{{L, M}, {C, T}, {R, M}, {R, B}, {L, B}};
        break;
    case 4:
        points = outline ? std::vector<KepPoint>{{L, U}, {C, W}, {R, U}}
                         : std::vector<KepPoint>{{L, T}, {C, M}, {R, T}, {R, B}, {L, B}};
        break;
    case 5:
        points = outline ? std::vector<KepPoint>{{L, M}, {C, U}, {C, W}, {R, M}}
                         : std::vector<KepPoint>{{L, M}, {C, U}, {C, W}, {R, M}, {R, B}, {L, B}};
        break;
    default:
        AssertFail(254);
        // The empty list makes the result 0, by which RynDrawDynamicItem skips both symbol and
        // label.
        points.clear();
        break;
    }
    return int(points.size());
}

void RynDrawDynamicItem(const RynOwnerDrawItem& item, bool voices) {
    CVrxTraceScope trace(kFileId, 64);
    if (item.dc == nullptr) return;
    KepDC& dc = *item.dc;
    // The matching RestoreDC at the end undoes the pen, brush, text colour and background mode set
    // in between.
    int saved = dc.SaveDC();
    KepColor text = item.selected ? KepGetSysColor(COLOR_HIGHLIGHTTEXT) : dc.GetTextColor();
    KepColor back = item.selected ? KepGetSysColor(COLOR_HIGHLIGHT) : dc.GetBkColor();
    dc.FillSolidRect(item.rect, back);
    if (item.itemData != 0x80000000) {
        const int32_t h = item.rect.Height();
        // The symbol box is square: a row height of 20 gives a margin of 4 and a side of 12,
        // starting 10 in from the left.
        const int32_t d = h / 5;
        const int32_t side = h - 2 * d;
        const KepRect box{item.rect.left + h / 2, item.rect.top + d, item.rect.left + h / 2 + side, item.rect.bottom - d};
        std::vector<KepPoint> points;
        const int shape = int(item.itemData);
        if (RynDynamicGlyph(points, shape, box, voices) > 0) {
            if (voices) {
                dc.SelectPen(KepPen{PS_SOLID, std::max(1, h / 11), text});
                dc.Polyline(points);
            } else {
                dc.SelectPen(KepPen{PS_SOLID, 1, text});
                dc.SelectBrush(KepBrush::Solid(text));
                dc.Polygon(points);
            }
            dc.SetTextColor(text);
            dc.SetBkMode(TRANSPARENT);
            KepRect label{box.right + h / 2, item.rect.top, item.rect.right, item.rect.bottom};
            dc.DrawText(RynDynamicName(shape, voices), label, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        }
    }
    if (item.focused) dc.DrawFocusRect({item.rect.left + 1, item.rect.top + 1, item.rect.right - 1, item.rect.bottom - 1});
    dc.RestoreDC(saved);
}
