#pragma once
#include "framework/drawing/KepMagnifyDC.h"

#include <array>

#include <string_view>

// The surface staff notation is painted through: a magnifying context that also draws
// chord and scale labels (with sharp and flat signs) and beams.
class CRynStaffDC : public CKepMagnifyDC {
public:
    CRynStaffDC() = default;
    ~CRynStaffDC() override;

    void DrawLabel(std::string_view text, const KepRect& rect, int widthPercent);
    // A parallelogram with vertical sides at x1 and x2 - 1, |thickness| high, below the
    // edge from (x1, y1) to (x2 - 1, y2) for a positive thickness, above it otherwise.
    void DrawBeam(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness);
    // The corners DrawBeam fills, in its order.
    static std::array<KepPoint, 4> BeamCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness);
    void FillRect(const KepRect& rect, KepColor color);
    void Polygon(const KepPoint* points, int count);
};
