/*
 * Turns a note's bend values into a smooth curve made of cubic Bezier segments through the points
 * in m_x and m_y. One of three setters fills the points, either evenly spaced from packed bytes or
 * at the positions of a value array, and records the mode. The mode decides which readers work:
 * drawing curves hold scaled, flipped heights and serve the draw points and handles, the other two
 * hold bend values and serve GetValue. Both sides take their segment shapes from GetControlPoints,
 * so the drawn and the evaluated curve follow the same rule.
 */
#include "music/theory/RynPitchBend.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepValueArray.h"
#include "platform/core/HeldTo32.h"
#include "platform/core/MulDiv.h"

#include <cmath>

namespace {
constexpr uint16_t kFileId = 2114;
// The range is symmetric, so -8192 is raised to -8191 and a full bend down scales to the same
// distance as a full bend up.
constexpr int32_t kLimit = 8191;

int32_t Limit(int32_t value)
{
    CVrxTraceScope trace(kFileId, 15);
    return value < -kLimit ? -kLimit : value > kLimit ? kLimit : value;
}

struct Vec {
    double x, y;
};

Vec Mid(Vec a, Vec b)
{
    CVrxTraceScope trace(kFileId, 16);
    return { (a.x + b.x) / 2, (a.y + b.y) / 2 };
}

double Distance(Vec a, Vec b)
{
    CVrxTraceScope trace(kFileId, 17);
    return std::hypot(b.x - a.x, b.y - a.y);
}

// 2 * point - neighbour, held inside 32 bits for notes of any stored length.
int32_t Reflect(int32_t point, int32_t neighbour)
{
    CVrxTraceScope trace(kFileId, 18);
    int64_t value = 2 * int64_t(point) - neighbour;
    return int32_t(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

// The share of a in the sum: lengths 10 and 30 give 0.25.
double Weight(double a, double b)
{
    CVrxTraceScope trace(kFileId, 19);
    // Coinciding points give no direction; weigh both sides alike.
    return a + b > 0 ? a / (a + b) : 0.5;
}
} // namespace

// The cast to unsigned keeps the bit pattern, so -2 is stored as FF FE, and Build restores the
// sign with the opposite cast.
void RynPackBendValues(std::vector<uint8_t>& bytes, int count, const int16_t* values)
{
    CVrxTraceScope trace(kFileId, 1);
    for (int i = 0; i < count; ++i) {
        uint16_t value = values ? uint16_t(values[i]) : 0;
        bytes.push_back(uint8_t(value >> 8));
        bytes.push_back(uint8_t(value & 0xFF));
    }
}

void CRynPitchBend::Clear()
{
    CVrxTraceScope trace(kFileId, 2);
    m_mode = Empty;
    m_before = {};
    m_after = {};
    m_x.clear();
    m_y.clear();
}

void CRynPitchBend::SetForDrawing(int32_t width, int32_t height, int count, const uint8_t* packed)
{
    CVrxTraceScope trace(kFileId, 3);
    // The negative height flips the curve, since y grows downwards on screen: a value of 8191
    // lands at -height, 0 stays at 0.
    Build(width, -height, kLimit, count, packed);
    // Build leaves the points empty when it refuses its input, and the mode then stays Empty from
    // its Clear.
    if (!m_x.empty())
        m_mode = Drawing;
}

void CRynPitchBend::SetFromData(int32_t length, int count, const uint8_t* packed)
{
    CVrxTraceScope trace(kFileId, 4);
    // Multiplier and divisor 1 keep the values in bend units, and x runs in ticks from 0 to
    // length.
    Build(length, 1, 1, count, packed);
    if (!m_x.empty())
        m_mode = FromData;
}

// Copies the part of the curve between start and start + length, with x counted from start. For
// start 100, length 50 and a curve point at 120, the points lie at x 0, 20 and 50.
void CRynPitchBend::SetFromValueArray(const CKepValueArray& curve, int32_t start, int32_t length)
{
    CVrxTraceScope trace(kFileId, 5);
    Clear();
    // A curve needs two points: an empty span leaves one.
    if (length <= 0) {
        AssertFail(331);
        return;
    }
    // A span that runs past the largest position ends there; the last value holds beyond it.
    const int32_t end = HeldTo32(int64_t{start} + length);
    m_x.push_back(0);
    // The value in force at start opens the curve, whether or not a point lies exactly there.
    m_y.push_back(Limit(curve.GetValue(start)));
    if (start < end) {
        // Searching from start + 1 keeps a point at start from being added twice. The sum cannot
        // overflow, because start is below end here.
        for (int i = curve.FindPos(start + 1); i < curve.GetCount() && curve.GetPosAt(i) <= end; ++i) {
            m_x.push_back(int32_t(int64_t{curve.GetPosAt(i)} - start));
            m_y.push_back(Limit(curve.GetValueAt(i)));
        }
    }
    // Closes the curve at the full length unless a point already lies there, which also guarantees
    // the second point.
    if (m_x.back() < length) {
        m_x.push_back(length);
        m_y.push_back(Limit(curve.GetValue(end)));
    }
    m_mode = FromCurve;
    ComputeEndTangents();
}

// Spreads count values evenly over the width: five values over 480 get x 0, 120, 240, 360 and 480.
// Each value takes two bytes, so packed must hold at least 2 * count.
void CRynPitchBend::Build(int32_t width, int32_t multiplier, int32_t divisor, int count, const uint8_t* packed)
{
    CVrxTraceScope trace(kFileId, 6);
    Clear();
    if (count < 1 || packed == nullptr) {
        AssertFail(355);
        return;
    }
    for (int i = 0; i < count; ++i) {
        int32_t value = Limit(int16_t(uint16_t(packed[2 * i] << 8 | packed[2 * i + 1])));
        m_y.push_back(MulDiv(value, multiplier, divisor));
    }
    // A single value becomes a flat line; without the second point the division by n - 1 below
    // would be by zero.
    if (count == 1)
        m_y.push_back(m_y.front());
    int n = int(m_y.size());
    for (int i = 0; i < n; ++i)
        m_x.push_back(MulDiv(i, width, n - 1));
    ComputeEndTangents();
}

// Mirrors the second point through the first, and the last but one through the last. With x
// starting 0, 120, the point before the curve gets x -120.
void CRynPitchBend::ComputeEndTangents()
{
    CVrxTraceScope trace(kFileId, 7);
    int n = GetPointCount();
    if (n < 2) {
        AssertFail(331);
        return;
    }
    size_t last = size_t(n - 1);
    m_before = { Reflect(m_x[0], m_x[1]), Reflect(m_y[0], m_y[1]) };
    m_after = { Reflect(m_x[last], m_x[last - 1]), Reflect(m_y[last], m_y[last - 1]) };
}

RynBendPoint CRynPitchBend::PointAt(int index) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (index < 0)
        return m_before;
    if (index >= GetPointCount())
        return m_after;
    return { m_x[size_t(index)], m_y[size_t(index)] };
}

// Finds the two inner Bezier points of one segment from its ends and the neighbour on either side.
// A point on the line joining the midpoints of adjoining legs is placed by the leg lengths, and
// the control point leaves the curve point parallel to that line. Both segments meeting at a point
// use the same line, so the join has no corner apart from rounding. For level points at x -120, 0,
// 120 and 240, the midpoints are -60, 60 and 180, and the control points fall at 30 and 90.
void CRynPitchBend::GetControlPoints(int segment, RynBendPoint& first, RynBendPoint& second) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (segment < 0 || segment > GetPointCount() - 2) {
        AssertFail(405);
        first = second = {};
        return;
    }
    auto vec = [](RynBendPoint p) { return Vec { double(p.x), double(p.y) }; };
    Vec p1 = vec(PointAt(segment));
    Vec p2 = vec(PointAt(segment + 1));
    // The phantom ends again in double precision, exact however long the note is.
    Vec p0 = segment > 0 ? vec(PointAt(segment - 1)) : Vec { 2 * p1.x - p2.x, 2 * p1.y - p2.y };
    Vec p3 = segment + 2 < GetPointCount() ? vec(PointAt(segment + 2)) : Vec { 2 * p2.x - p1.x, 2 * p2.y - p1.y };
    Vec m1 = Mid(p0, p1), m2 = Mid(p1, p2), m3 = Mid(p2, p3);
    double l1 = Distance(p0, p1), l2 = Distance(p1, p2), l3 = Distance(p2, p3);
    double k1 = Weight(l1, l2), k2 = Weight(l2, l3);
    Vec b1 { m1.x + k1 * (m2.x - m1.x), m1.y + k1 * (m2.y - m1.y) };
    Vec b2 { m2.x + k2 * (m3.x - m2.x), m2.y + k2 * (m3.y - m2.y) };
    first = { int32_t(p1.x + 0.5 * (m2.x - b1.x)), int32_t(p1.y + 0.5 * (m2.y - b1.y)) };
    second = { int32_t(p2.x + 0.5 * (m2.x - b2.x)), int32_t(p2.y + 0.5 * (m2.y - b2.y)) };
}

// Uses the share a / b of the segment directly as the Bezier parameter, without solving for x. b
// must not be zero; GetValue only calls this for a tick strictly between two points.
int32_t CRynPitchBend::EvalSegment(int segment, int32_t a, int32_t b) const
{
    CVrxTraceScope trace(kFileId, 10);
    RynBendPoint c1, c2;
    GetControlPoints(segment, c1, c2);
    double t = double(a) / double(b);
    // The cubic Bezier by repeated interpolation, which keeps a flat segment exactly flat.
    auto lerp = [t](double from, double to) { return from + (to - from) * t; };
    double p0 = PointAt(segment).y, p1 = c1.y, p2 = c2.y, p3 = PointAt(segment + 1).y;
    double q0 = lerp(p0, p1), q1 = lerp(p1, p2), q2 = lerp(p2, p3);
    double r0 = lerp(q0, q1), r1 = lerp(q1, q2);
    return int32_t(lerp(r0, r1));
}

// Outside the curve the first or last value holds. Drawing curves are refused because their y
// values are no longer bend values.
int32_t CRynPitchBend::GetValue(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (m_mode == Drawing || m_x.empty()) {
        AssertFail(185);
        return 0;
    }
    if (tick < 0)
        return m_y.front();
    if (tick >= m_x.back())
        return m_y.back();
    int i = GetPointCount() - 1;
    // Searching back from the end makes the last of several points at one tick win.
    while (i > 0 && m_x[size_t(i)] > tick)
        --i;
    if (m_x[size_t(i)] == tick)
        return m_y[size_t(i)];
    // A smoothed segment can swing past its end points, so the result is limited again.
    return Limit(EvalSegment(i, tick - m_x[size_t(i)], m_x[size_t(i + 1)] - m_x[size_t(i)]));
}

int CRynPitchBend::GetDrawPointCount() const
{
    CVrxTraceScope trace(kFileId, 12);
    if (m_mode != Drawing) {
        AssertFail(258);
        return 0;
    }
    // Each segment takes its start and two control points, and one end point closes the last: 5
    // points have 4 segments and need 13.
    return 3 * GetPointCount() - 2;
}

void CRynPitchBend::GetDrawPoints(std::vector<RynBendPoint>& points, int32_t xOffset, int32_t yOffset, int count) const
{
    CVrxTraceScope trace(kFileId, 13);
    points.clear();
    if (m_mode != Drawing) {
        AssertFail(276);
        return;
    }
    // The caller must pass the number GetDrawPointCount gives; any other count leaves the list
    // empty.
    if (count != 3 * GetPointCount() - 2) {
        AssertFail(277);
        return;
    }
    auto moved = [xOffset, yOffset](RynBendPoint p) { return RynBendPoint { p.x + xOffset, p.y + yOffset }; };
    for (int i = 0; i + 1 < GetPointCount(); ++i) {
        RynBendPoint c1, c2;
        GetControlPoints(i, c1, c2);
        points.push_back(moved(PointAt(i)));
        points.push_back(moved(c1));
        points.push_back(moved(c2));
    }
    points.push_back(moved(PointAt(GetPointCount() - 1)));
}

void CRynPitchBend::GetHandleRect(KepRect& rect, int index, int32_t xOffset, int32_t yOffset, int32_t halfSize) const
{
    CVrxTraceScope trace(kFileId, 14);
    if (m_mode != Drawing || index < 0 || index >= GetPointCount()) {
        AssertFail(245);
        rect = {};
        return;
    }
    // The handle is a square of side 2 * halfSize centred on the curve point.
    RynBendPoint p = PointAt(index);
    rect = { p.x + xOffset - halfSize, p.y + yOffset - halfSize, p.x + xOffset + halfSize, p.y + yOffset + halfSize };
}
