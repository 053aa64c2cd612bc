#pragma once
#include "platform/core/KepRect.h"

#include <cstdint>
#include <vector>

class CKepValueArray;

struct RynBendPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const RynBendPoint&) const = default;
};

// Appends count bend values to a byte array, each high byte first; without values, zeros.
void RynPackBendValues(std::vector<uint8_t>& bytes, int count, const int16_t* values);

// A smooth curve through a note's bend values: values at any tick for rendering, and the
// control points of a poly-Bezier for drawing the curve and its handles.
class CRynPitchBend {
public:
    enum Mode { Empty = 0, Drawing = 1, FromData = 2, FromCurve = 3 };

    CRynPitchBend() = default;

    void Clear();
    void SetForDrawing(int32_t width, int32_t height, int count, const uint8_t* packed);
    void SetFromData(int32_t length, int count, const uint8_t* packed);
    void SetFromValueArray(const CKepValueArray& curve, int32_t start, int32_t length);

    int GetMode() const { return m_mode; }
    int GetPointCount() const { return int(m_x.size()); }
    int32_t GetValue(int32_t tick) const;
    int GetDrawPointCount() const;
    void GetDrawPoints(std::vector<RynBendPoint>& points, int32_t xOffset, int32_t yOffset, int count) const;
    void GetHandleRect(KepRect& rect, int index, int32_t xOffset, int32_t yOffset, int32_t halfSize) const;

private:
    void Build(int32_t width, int32_t multiplier, int32_t divisor, int count, const uint8_t* packed);
    void ComputeEndTangents();
    void GetControlPoints(int segment, RynBendPoint& first, RynBendPoint& second) const;
    int32_t EvalSegment(int segment, int32_t a, int32_t b) const;
    RynBendPoint PointAt(int index) const;

    int m_mode = Empty;
    RynBendPoint m_before;
    std::vector<int32_t> m_x;
    std::vector<int32_t> m_y;
    RynBendPoint m_after;
};
