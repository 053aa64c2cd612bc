/*
 * Pins the text form in which the recording context logs drawing calls, and the fixed font metrics
 * that make its layouts repeatable. Setters and MoveTo add no entry of their own; their effect
 * shows in the state printed with the next drawing call. Other tests can therefore compare
 * drawings as strings, and a change to this format or to the 8 x 16 letter cell alters what they
 * expect.
 */
#include <gtest/gtest.h>

#include "platform/gdi/KepRecordingDC.h"

namespace {

TEST(RecordingDCTest, RecordsEachCallWithTheStateItDrewWith) {
    KepRecordingDC dc;
    dc.SelectPen({PS_SOLID, 1, 0x000080});
    dc.SelectBrush(KepBrush::Solid(0x00FF00));
    dc.MoveTo(0, 0);
    dc.LineTo(10, 0);
    dc.Rectangle({1, 2, 3, 4});
    dc.FillSolidRect({0, 0, 5, 5}, 0x123456);
    dc.Draw3dRect({0, 0, 8, 8}, 0xFFFFFF, 0x808080);
    dc.SetTextColor(0x0000FF);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    dc.TextOut(5, 6, "Cm7");
    KepRect box{0, 0, 40, 16};
    dc.DrawText("Am", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The flags are printed as combined numbers: TA_CENTER 0x06 with TA_BASELINE 0x18 is 0x1E, and
    // DT_CENTER 0x01, DT_VCENTER 0x04 and DT_SINGLELINE 0x20 make 0x25.
    std::vector<std::string> expected = {
        "Line(0,0,10,0) pen=0x000080",
        "Rectangle(1,2,3,4) pen=0x000080 brush=0x00FF00",
        "FillSolidRect(0,0,5,5) 0x123456",
        "Draw3dRect(0,0,8,8) 0xFFFFFF 0x808080",
        "TextOut(5,6) \"Cm7\" align=0x1E color=0x0000FF bk=transparent",
        "DrawText(0,0,40,16) \"Am\" fmt=0x25 color=0x0000FF bk=transparent",
    };
    EXPECT_EQ(dc.Lines(), expected);
    EXPECT_EQ(dc.CallsOf("TextOut").size(), 1u);
}

TEST(RecordingDCTest, PathsAndGlyphOutlinesAreRecordedAsOneCall) {
    KepRecordingDC dc;
    dc.SelectPen({PS_NULL, 1, 0});
    dc.SelectBrush(KepBrush::Solid(0));
    dc.BeginPath();
    dc.MoveTo(1, 1);
    KepPoint curve[] = {{2, 0}, {3, 0}, {4, 1}};
    dc.PolyBezierTo(curve, 3);
    dc.EndPath();
    dc.StrokeAndFillPath();
    ASSERT_EQ(dc.Calls().size(), 1u);
    // The path's start from MoveTo is listed first, then the two control points and the end of the
    // curve.
    EXPECT_EQ(dc.Lines()[0], "StrokeAndFillPath(1,1,2,0,3,0,4,1) pen=null brush=0x000000");
}

TEST(RecordingDCTest, FontsHaveFixedMetrics) {
    KepRecordingDC dc;
    EXPECT_EQ(dc.GetTextExtent("abc"), (KepSize{24, 16}));
    KepLogFont font;
    font.height = -10;
    font.width = 3;
    dc.SelectFont(font);
    // Four letters of width 3 give 12, and the height -10 counts as 10, split into 8 above the
    // baseline and 2 below.
    EXPECT_EQ(dc.GetTextExtent("abcd"), (KepSize{12, 10}));
    KepTextMetrics metrics = dc.GetTextMetrics();
    EXPECT_EQ(metrics.tmAscent, 8);
    EXPECT_EQ(metrics.tmDescent, 2);
}

struct CalcCase {
    const char* text;
    uint32_t format;
    int32_t width;
    KepRect expected;
    int height;
};

TEST(RecordingDCTest, DrawTextCalcRectMeasuresLinesPrefixesAndBreaks) {
    // A single & marks a prefix and takes no width, && measures as one letter, and DT_NOPREFIX
    // counts the & itself: 4, 3 and 5 letters of 8 units. "one two three" needs 104 units, more
    // than 64, so it breaks into two lines. Empty text still has the height of one line.
    const CalcCase cases[] = {
        {"abc", DT_SINGLELINE | DT_CALCRECT, 100, {0, 0, 24, 16}, 16},
        {"&File", DT_SINGLELINE | DT_CALCRECT, 100, {0, 0, 32, 16}, 16},
        {"&File", DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX, 100, {0, 0, 40, 16}, 16},
        {"a&&b", DT_SINGLELINE | DT_CALCRECT, 100, {0, 0, 24, 16}, 16},
        {"one\ntwo three", DT_CALCRECT, 100, {0, 0, 72, 32}, 32},
        {"one two three", DT_WORDBREAK | DT_CALCRECT, 64, {0, 0, 64, 32}, 32},
        {"", DT_SINGLELINE | DT_CALCRECT, 100, {0, 0, 0, 16}, 16},
    };
    for (const CalcCase& c : cases) {
        KepRecordingDC dc;
        // DT_CALCRECT overwrites this rectangle with the measured one, so the height of 50 does
        // not survive.
        KepRect rect{0, 0, c.width, 50};
        EXPECT_EQ(dc.DrawText(c.text, rect, c.format), c.height) << c.text;
        EXPECT_EQ(rect, c.expected) << c.text;
    }
}

TEST(RecordingDCTest, SetAndGetPixelUseItsSurface) {
    KepRecordingDC dc(10, 10);
    EXPECT_EQ(dc.GetPixel(3, 3), 0xFFFFFFu);
    dc.SetPixel(3, 3, 0x0000FF);
    EXPECT_EQ(dc.GetPixel(3, 3), 0x0000FFu);
    // Column 30 is outside the 10 x 10 surface, which yields the invalid colour.
    EXPECT_EQ(dc.GetPixel(30, 3), KepBitmap::kInvalidColor);
}

}  // namespace
