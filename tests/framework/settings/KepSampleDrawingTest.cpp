/*
 * Draws the samples of the display, layout and format settings into a recording device context and
 * compares the recorded calls with expected positions, fonts and colours, so no screen is
 * involved. The fixture registers the group tables, then initialises the display and layout
 * settings that the tests share with the recorder. Results are read by operation name through
 * CallsOf, or in drawing order through Calls. Calls pile up in the recorder, so a test clears it
 * before it checks a second drawing.
 */
#include "FrameworkGroupTables.h"

#include "framework/drawing/KepDrawing.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepLayoutSettings.h"
#include "framework/settings/KepSampleDrawing.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/gdi/KepSysColors.h"

#include <gtest/gtest.h>

namespace {

class KepSampleDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkGroupTables();
        display.Init(0, 0);
        layout.Init(0, 0);
    }
    CKepDisplaySettings display;
    CKepLayoutSettings layout;
    KepRecordingDC dc;
};

TEST_F(KepSampleDrawingTest, InterfaceFontSampleAtHalfTheHeight) {
    ASSERT_TRUE(display.DrawSample(dc, {0, 0, 200, 40}, 101, 0, display.GetElement(101), display.GetElement(102)));
    std::vector<KepDrawCall> texts = dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, CKepDisplaySettings::GetElementSample(101));
    EXPECT_EQ(texts[0].font.height, 20);
    // The program's own interface face, which may differ from the desktop's.
    const std::string face = GetInterfaceLogFont(0, false).faceName;
    // If both faces were the same, the next check would pass even for a sample drawn in the
    // desktop's face.
    ASSERT_NE(face, KepSystemUiFace()) << "the test needs two different faces";
    EXPECT_EQ(texts[0].font.faceName, face);
    EXPECT_EQ(texts[0].font.weight, FW_NORMAL);
    // Colours hold blue in the high byte and red in the low one, so 0x800000 is a dark blue.
    EXPECT_EQ(texts[0].textColor, 0x800000u);
    // The order matters: a fill that came after the text would cover it.
    EXPECT_EQ(dc.Calls()[0].op, "FillSolidRect") << "the background first";
    EXPECT_EQ(dc.Calls()[0].color, 0xFFEAEAu);
}

TEST_F(KepSampleDrawingTest, FixedFontSampleUsesTheDesktopsFixedFontAsItStands) {
    // A text element without a face of its own that borrows the fixed font (as the music
    // layer's log text does): neither scaled to the rectangle nor styled.
    static constexpr KepDisplayElementDef kFixedText = { 140, 0x10000008, 0, 0x123456, 0, 0, 0xFFFE, 0 };
    // The definition is static, so it stays valid after this test ends, however the registration
    // holds it.
    CKepDisplaySettings::RegisterElementDefs(1, &kFixedText);
    CKepDisplayElement element(140);
    element.SetFromDef(kFixedText);
    // The last argument, 0xFFFFFFFF, leaves the element's own colour in force: the text comes out
    // in 0x123456. Scaling would show too, since half of this rectangle's height is 40.
    display.DrawElementText(dc, {0, 0, 200, 80}, element, 100, 2 | 4, false, 0xFFFFFFFF);
    std::vector<KepDrawCall> texts = dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    const KepLogFont fixed = KepSystemFixedLogFont();
    // Two empty names would also compare equal, so the face must be known to exist first.
    EXPECT_FALSE(fixed.faceName.empty());
    EXPECT_EQ(texts[0].font.faceName, fixed.faceName);
    EXPECT_EQ(texts[0].font.height, fixed.height) << "not half of the rectangle";
    EXPECT_EQ(texts[0].font.weight, fixed.weight) << "no style flags";
    EXPECT_EQ(texts[0].textColor, 0x123456u);
}

TEST_F(KepSampleDrawingTest, InsetSampleIsFramedAndOtherIdsDrawOnlyTheBackground) {
    ASSERT_TRUE(display.DrawSample(dc, {0, 0, 200, 40}, 107, 0, display.GetElement(107), nullptr));
    ASSERT_EQ(dc.CallsOf("Rectangle").size(), 1u);
    KepDrawCall text = dc.CallsOf("TextOut")[0];
    std::vector<int32_t> frame = dc.CallsOf("Rectangle")[0].args;
    // The frame is measured from the text, not from the rectangle: it starts 8 units left of the
    // text and 3 above it.
    EXPECT_EQ(frame[0], text.args[0] - 8);
    EXPECT_EQ(frame[1], text.args[1] - 3);
    EXPECT_EQ(dc.CallsOf("Rectangle")[0].pen.color, 0x800080u);
    dc.Clear();
    // A false result does not mean that nothing was drawn: the background fill is still recorded,
    // as the one call.
    EXPECT_FALSE(display.DrawSample(dc, {0, 0, 200, 40}, 110, 0, display.GetElement(101), nullptr));
    ASSERT_EQ(dc.Calls().size(), 1u);
    EXPECT_EQ(dc.Calls()[0].color, KepGetSysColor(COLOR_WINDOW));
}

TEST_F(KepSampleDrawingTest, ABackgroundWithAKnownImageIsTiledWithItAndOtherwiseFilled) {
    // Works on a copy, so that changing the image leaves the element in the display settings as it
    // was.
    CKepDisplayElement element = *display.GetElement(104);
    element.SetImage(1002); // a background of the image library
    KepPaintElementBackground(dc, {0, 0, 2000, 30}, &element);
    EXPECT_FALSE(dc.CallsOf("StretchBlt").empty()) << "tiled";
    // The tiles take the place of the colour fill; they are not laid over it.
    EXPECT_TRUE(dc.CallsOf("FillSolidRect").empty());
    dc.Clear();
    element.SetImage(65000);
    KepPaintElementBackground(dc, {0, 0, 200, 30}, &element);
    EXPECT_TRUE(dc.CallsOf("StretchBlt").empty());
    ASSERT_EQ(dc.CallsOf("FillSolidRect").size(), 1u) << "an unknown picture falls back to the colour";
    EXPECT_EQ(dc.CallsOf("FillSolidRect")[0].color, element.GetColor());
}

TEST_F(KepSampleDrawingTest, TutorialsPreviewWithAndWithoutItsBar) {
    ASSERT_TRUE(layout.DrawSample(dc, {0, 0, 300, 150}, 101, 0, 0, 0, display));
    const size_t withBar = dc.Calls().size();
    // The list sits left: 30 percent of 300, overlapping the page by one unit.
    EXPECT_EQ(dc.CallsOf("Rectangle")[0].args, (std::vector<int32_t>{0, 0, 91, 141}));
    dc.Clear();
    // Without the bar the list's bottom edge moves from 141 to the full 150, so the bar costs it 9
    // units.
    layout.SetItem(10102, kKepPlaceHide);
    layout.DrawSample(dc, {0, 0, 300, 150}, 101, 0, 0, 0, display);
    EXPECT_EQ(dc.CallsOf("Rectangle")[0].args, (std::vector<int32_t>{0, 0, 91, 150})) << "the list keeps the full height";
    EXPECT_LT(dc.Calls().size(), withBar);
    EXPECT_FALSE(layout.DrawSample(dc, {0, 0, 300, 150}, 201, 0, 0, 0, display));
}

TEST_F(KepSampleDrawingTest, TransportBarHasLongButtonsWithBlackEnds) {
    CKepLayoutSettings::DrawTransportSample(dc, {0, 0, 200, 20});
    std::vector<KepDrawCall> buttons = dc.CallsOf("Rectangle");
    ASSERT_GE(buttons.size(), 5u);
    // Rectangle 0 is not a button, so the first button is at index 1. A 20 unit square loses 5 on
    // each side, which gives 5 to 15, and the shift makes that 6 to 16 across.
    EXPECT_EQ(buttons[1].args, (std::vector<int32_t>{6, 5, 16, 15})) << "a square shrunk by a quarter, one unit along";
    EXPECT_EQ(buttons[2].args[2] - buttons[2].args[0], 30) << "the second is three times as long as high";
    EXPECT_EQ(dc.CallsOf("FillSolidRect").size(), 3u);
}

TEST_F(KepSampleDrawingTest, FormatSamplesOfTheTutorialsReport) {
    CKepFormatSettings format;
    format.Init(1, 0);
    ASSERT_TRUE(format.DrawSample(dc, {0, 0, 300, 60}, 105));
    std::vector<KepDrawCall> texts = dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Banner") << "element 105 has no face: element 106's text in its frame";
    EXPECT_EQ(texts[0].font.height, 20);
    ASSERT_EQ(dc.CallsOf("Rectangle").size(), 1u);
    EXPECT_EQ(dc.CallsOf("Rectangle")[0].pen.color, 0x800080u);
    EXPECT_EQ(dc.Calls()[0].op, "FillSolidRect");
    EXPECT_EQ(dc.Calls()[0].color, 0xFFFFFFu) << "no background field: white";
    dc.Clear();
    format.SetColorPrinting(false);
    format.DrawSample(dc, {0, 0, 300, 60}, 102);
    EXPECT_EQ(dc.CallsOf("TextOut")[0].textColor, 0u) << "colour printing off prints black";
    // 140 percent of the 20 units that element 105's sample got in a rectangle of the same size:
    // 28.
    EXPECT_EQ(dc.CallsOf("TextOut")[0].font.height, 28) << "140 percent";
    EXPECT_FALSE(format.DrawSample(dc, {0, 0, 300, 60}, 109));
    // The two samples above left calls in the recorder, and the check for an empty record needs a
    // fresh start.
    dc.Clear();
    CKepFormatSettings::DrawLine(dc, {0, 0, 10, 10}, 0, 3);
    EXPECT_TRUE(dc.Calls().empty()) << "sides 3 draw nothing";
}

}  // namespace
