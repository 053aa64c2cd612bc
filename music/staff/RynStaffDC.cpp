#include "music/staff/RynStaffDC.h"

#include "music/events/RynCellDrawing.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {
constexpr uint16_t kFileId = 2260;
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
    if (y2 < y1)
        return {KepPoint {x1, bottom - t - 1}, KepPoint {x2 - 1, top}, KepPoint {x2 - 1, top + t},
                KepPoint {x1, bottom - 1}};
    return {KepPoint {x1, top}, KepPoint {x2 - 1, bottom - t - 1}, KepPoint {x2 - 1, bottom - 1},
            KepPoint {x1, top + t}};
}

void CRynStaffDC::DrawBeam(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness)
{
    CVrxTraceScope trace(kFileId, 3);
    if (x2 - 1 <= x1) return;
    const std::array<KepPoint, 4> corners = BeamCorners(x1, y1, x2, y2, thickness);
    Polygon(corners.data(), 4);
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
