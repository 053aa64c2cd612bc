#include "music/theory/RynPitchBend.h"

#include "AssertCapture.h"
#include "framework/foundation/KepValueArray.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Packed(std::initializer_list<int16_t> values)
{
    std::vector<int16_t> list(values);
    std::vector<uint8_t> bytes;
    RynPackBendValues(bytes, int(list.size()), list.data());
    return bytes;
}

TEST(RynPitchBendTest, PackedValues)
{
    EXPECT_EQ(Packed({ 1, -1 }), (std::vector<uint8_t> { 0x00, 0x01, 0xFF, 0xFF }));
    std::vector<uint8_t> zeros { 7 };
    RynPackBendValues(zeros, 2, nullptr);
    EXPECT_EQ(zeros, (std::vector<uint8_t> { 7, 0, 0, 0, 0 }));
    // Reading limits every value to -8191..8191.
    std::vector<uint8_t> extremes { 0x80, 0x00, 0x7F, 0xFF };
    CRynPitchBend bend;
    bend.SetFromData(100, 2, extremes.data());
    EXPECT_EQ(bend.GetValue(0), -8191);
    EXPECT_EQ(bend.GetValue(100), 8191);
}

TEST(RynPitchBendTest, ValuesAlongANote)
{
    std::vector<uint8_t> flat = Packed({ 4096 });
    CRynPitchBend bend;
    bend.SetFromData(480, 1, flat.data());
    EXPECT_EQ(bend.GetPointCount(), 2);
    for (int32_t tick : { -5, 0, 100, 479, 480, 1000 })
        EXPECT_EQ(bend.GetValue(tick), 4096) << tick;

    std::vector<uint8_t> rise = Packed({ 0, 8191 });
    bend.SetFromData(480, 2, rise.data());
    struct Case {
        int32_t tick, value;
    };
    const Case cases[] = { { 0, 0 }, { 120, 1855 }, { 240, 4095 }, { 480, 8191 }, { 600, 8191 }, { -1, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(bend.GetValue(c.tick), c.value) << c.tick;

    // The longest note a file can hold still gives the same curve, scaled.
    bend.SetFromData(INT32_MAX, 2, rise.data());
    EXPECT_EQ(bend.GetValue(0), 0);
    EXPECT_EQ(bend.GetValue(INT32_MAX / 2), 4095);
    EXPECT_EQ(bend.GetValue(INT32_MAX), 8191);

    // Three values: the middle point is met exactly.
    std::vector<uint8_t> peak = Packed({ 0, 8000, 0 });
    bend.SetFromData(400, 3, peak.data());
    EXPECT_EQ(bend.GetValue(200), 8000);
    EXPECT_GT(bend.GetValue(100), 0);
    EXPECT_LE(bend.GetValue(150), 8191);
}

TEST(RynPitchBendTest, DrawingPoints)
{
    std::vector<uint8_t> rise = Packed({ 0, 8191 });
    CRynPitchBend bend;
    bend.SetForDrawing(480, 8191, 2, rise.data());
    ASSERT_EQ(bend.GetDrawPointCount(), 4);
    std::vector<RynBendPoint> points;
    bend.GetDrawPoints(points, 10, 20, 4);
    // Positive bends point up on screen; control points at a quarter and three quarters.
    const std::vector<RynBendPoint> expected { { 10, 20 }, { 130, 20 - 2047 }, { 370, 20 - 6143 }, { 490, 20 - 8191 } };
    EXPECT_EQ(points, expected);
    std::vector<uint8_t> extremes = Packed({ 8191, -8191 });
    bend.SetForDrawing(100, 100, 2, extremes.data());
    KepRect rect;
    bend.GetHandleRect(rect, 0, 5, 5, 3);
    EXPECT_EQ(rect, (KepRect { 2, -98, 8, -92 }));
    bend.GetHandleRect(rect, 1, 0, 0, 2);
    EXPECT_EQ(rect, (KepRect { 98, 98, 102, 102 }));

    AssertCapture capture;
    bend.GetValue(0);
    bend.GetDrawPoints(points, 0, 0, 3);
    bend.GetHandleRect(rect, 2, 0, 0, 2);
    bend.SetFromData(480, 2, rise.data());
    bend.GetDrawPointCount();
    bend.SetFromData(480, 0, rise.data());
    bend.SetFromValueArray(CKepValueArray(), 0, 0);
    const char* faults[] = { "A185@", "A277@", "A245@", "A258@", "A355@", "A331@" };
    ASSERT_EQ(capture.Count(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(capture.Faults()[i].substr(0, 5), faults[i]);
}

TEST(RynPitchBendTest, FromAValueCurve)
{
    CKepValueArray curve;
    curve.SetPoint(0, 100);
    curve.SetPoint(50, 9000);
    curve.SetPoint(100, -2000);
    curve.SetPoint(300, 500);
    CRynPitchBend bend;
    bend.SetFromValueArray(curve, 40, 100);
    // x 0 (value at 40), 10 (at 50), 60 (at 100), and 100 (value in force at 140).
    EXPECT_EQ(bend.GetPointCount(), 4);
    EXPECT_EQ(bend.GetValue(0), 100);
    EXPECT_EQ(bend.GetValue(10), 8191);
    EXPECT_EQ(bend.GetValue(60), -2000);
    EXPECT_EQ(bend.GetValue(100), -2000);
    // No point inside the span: a flat curve at the value in force at the start.
    bend.SetFromValueArray(curve, 120, 50);
    EXPECT_EQ(bend.GetPointCount(), 2);
    EXPECT_EQ(bend.GetValue(25), -2000);

    // A span that runs past the largest position takes the points up to it and holds the last value.
    CKepValueArray far;
    far.SetPoint(INT32_MAX - 10, 300);
    far.SetPoint(INT32_MAX, 600);
    bend.SetFromValueArray(far, INT32_MAX - 20, INT32_MAX);
    ASSERT_EQ(bend.GetPointCount(), 4);
    EXPECT_EQ(bend.GetValue(0), 0);
    EXPECT_EQ(bend.GetValue(10), 300);
    EXPECT_EQ(bend.GetValue(20), 600);
    EXPECT_EQ(bend.GetValue(INT32_MAX), 600);
    bend.SetFromValueArray(far, INT32_MAX, 5);
    ASSERT_EQ(bend.GetPointCount(), 2);
    EXPECT_EQ(bend.GetValue(5), 600);
}

} // namespace
