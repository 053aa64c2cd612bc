#include "music/staff/RynStaffDC.h"

#include "music/events/RynCellDrawing.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {
constexpr uint16_t kFileId = 2260;

// The beam's corners within its bounding rectangle, rising to the right or not.
std::array<KepPoint, 4> CornersIn(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t t, bool rising)
{
    CVrxTraceScope trace(kFileId, 6);
    if (rising)
        return {KepPoint {left, bottom - t - 1}, KepPoint {right - 1, top}, KepPoint {right - 1, top + t},
                KepPoint {left, bottom - 1}};
    return {KepPoint {left, top}, KepPoint {right - 1, bottom - t - 1}, KepPoint {right - 1, bottom - 1},
            KepPoint {left, top + t}};
}
}  // namespace

CRynStaffDC::~CRynStaffDC() = default;

void CRynStaffDC::DrawLabel(std::string_view text, const KepRect& rect, int widthPercent)
{
    CVrxTraceScope trace(kFileId, 1);
    KepDC* target = GetTarget();
    if (target == nullptr) return;
    // Without magnification the signs are drawn as vector glyphs at any size.
    DrawAccidentalText(*target, text, rect, std::max(1, widthPercent), !IsMagnifying());
}

std::array<KepPoint, 4> CRynStaffDC::BeamCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness)
{
    CVrxTraceScope trace(kFileId, 2);
    const int32_t t = std::abs(thickness);
    int32_t top = std::min(y1, y2);
    int32_t bottom = std::max(y1, y2);
    if (thickness >= 1)
        bottom += t;
    else
        top -= t;
    return CornersIn(x1, x2, top, bottom, t, y2 < y1);
}

void CRynStaffDC::DrawBeam(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness)
{
    CVrxTraceScope trace(kFileId, 3);
    if (x2 - 1 <= x1) return;
    const std::array<KepPoint, 4> corners = BeamCorners(x1, y1, x2, y2, thickness);
    if (!IsMagnifying()) {
        Polygon(corners.data(), 4);
        return;
    }
    // Magnified, the beam is filled enlarged over what lies under it and averaged back, so its
    // slanted edges are smoothed like the other symbols.
    int32_t top = corners[0].y;
    int32_t bottom = corners[0].y;
    for (const KepPoint& corner : corners) {
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y + 1);
    }
    const KepRect area {x1, top, x2, bottom};
    KepRect enlarged;
    const int factor = PrepareArea(area, enlarged);
    if (factor == 0) return;
    const std::array<KepPoint, 4> large = CornersIn(enlarged.left, enlarged.right, enlarged.top, enlarged.bottom,
                                                    std::abs(thickness) * factor, y2 < y1);
    KepDC* work = GetWork();
    const int mode = work->SetPolyFillMode(WINDING);
    work->Polygon(large.data(), 4);
    work->SetPolyFillMode(mode);
    ReduceArea(area, enlarged);
}

void CRynStaffDC::FillRect(const KepRect& rect, KepColor color)
{
    CVrxTraceScope trace(kFileId, 4);
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    FillSolidRect(rect, color);
}

void CRynStaffDC::Polygon(const KepPoint* points, int count)
{
    CVrxTraceScope trace(kFileId, 5);
    KepDC* target = GetTarget();
    if (target == nullptr) return;
    // While magnifying, pens and brushes go to the work bitmap: the polygon, drawn straight on
    // the target, takes them from there.
    KepPen oldPen;
    KepBrush oldBrush;
    if (IsMagnifying()) {
        const KepPen pen = SelectPen(KepPen {});
        SelectPen(pen);
        const KepBrush brush = SelectBrush(KepBrush::Null());
        SelectBrush(brush);
        oldPen = target->SelectPen(pen);
        oldBrush = target->SelectBrush(brush);
    }
    const int mode = target->SetPolyFillMode(WINDING);
    target->Polygon(points, count);
    target->SetPolyFillMode(mode);
    if (IsMagnifying()) {
        target->SelectPen(oldPen);
        target->SelectBrush(oldBrush);
    }
}
