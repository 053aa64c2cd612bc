/*
 * Draws the sample pictures of the music layer's format elements into a recording device context
 * and checks the recorded calls. As the element order is shared by the whole process, SetUp
 * installs the test's own before format is initialised and TearDown resets it.
 */
#include <gtest/gtest.h>

#include "music/settings/RynFormatSettings.h"
#include "platform/gdi/KepRecordingDC.h"

namespace {

class RynFormatSamplesTest : public ::testing::Test {
protected:
    void SetUp() override {
        CRynFormatSettings registering;
        CKepFormatSettings::ResetOrderForTest();
        static constexpr uint16_t kOrder[] = {201, 202, 211, 215, 218, 219, 223, 224, 225, 226, 227, 228};
        static constexpr uint32_t kMasks[] = {0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40};
        CKepFormatSettings::RegisterElementOrder(
            int(std::size(kOrder)), kOrder, kMasks,
            "Bars|Numbers|Mismatch|Staff|Time|Key|Notes|Accidentals|Rests|Credits|Title|Border", "|1|||||||||Untitled|");
        format.Init(7, 0);
    }
    void TearDown() override { CKepFormatSettings::ResetOrderForTest(); }
    CRynFormatSettings format;
    KepRecordingDC dc;
};

TEST_F(RynFormatSamplesTest, StaffSampleDrawsItsGlyphsInTheirElementsColours) {
    ASSERT_TRUE(format.DrawSample(dc, {0, 0, 240, 80}, 223));
    std::vector<KepDrawCall> glyphs = dc.CallsOf("StrokeAndFillPath");
    // Clef, key accidental, two time digits, rest, accidental, note head.
    ASSERT_EQ(glyphs.size(), 7u);
    // The recorder keeps the calls in painting order, so index 0 is the clef, in the staff's
    // colour, and index 6 the note head, in the colour of the notes.
    EXPECT_EQ(glyphs[0].brush.color, format.GetColor(215, true));
    EXPECT_EQ(glyphs[6].brush.color, format.GetColor(223, true));
    EXPECT_EQ(dc.CallsOf("Line").size(), 5u);
}

TEST_F(RynFormatSamplesTest, BannerTitleInAFrameAndUnknownIds) {
    ASSERT_TRUE(format.DrawSample(dc, {0, 0, 240, 60}, 227));
    EXPECT_EQ(dc.CallsOf("TextOut").at(0).text, "Untitled");
    // An eighth of the width, 30, is left at each side, and a third of the height, 20, above and
    // below.
    EXPECT_EQ(dc.CallsOf("Rectangle").at(0).args, (std::vector<int32_t>{30, 20, 210, 40}));
    EXPECT_FALSE(format.DrawSample(dc, {0, 0, 240, 60}, 233));
}

TEST_F(RynFormatSamplesTest, RulerWithEndTicksAndTheBarNumber) {
    ASSERT_TRUE(format.DrawSample(dc, {0, 0, 200, 40}, 201));
    EXPECT_EQ(dc.CallsOf("Line").size(), 3u);
    ASSERT_EQ(dc.CallsOf("TextOut").size(), 1u);
    // The number is the sample text of element 202, although the sample asked for is that of 201.
    EXPECT_EQ(dc.CallsOf("TextOut")[0].text, "1");
    EXPECT_EQ(dc.CallsOf("TextOut")[0].textAlign, TA_CENTER | TA_TOP);
}

TEST_F(RynFormatSamplesTest, LeftAlignedElementStartsItsSampleAtTheLeftOfItsText) {
    // Element 229 is not in the order from SetUp, so that order is dropped and format initialised
    // again from a new one.
    CKepFormatSettings::ResetOrderForTest();
    static constexpr uint16_t kOrder[] = {229};
    static constexpr uint32_t kMasks[] = {0x40};
    CKepFormatSettings::RegisterElementOrder(1, kOrder, kMasks, "Heading", "Verse");
    format.Init(7, 0);
    ASSERT_NE(format.GetElement(229), nullptr);
    EXPECT_EQ(format.GetElement(229)->GetAlignment(), -1);
    ASSERT_TRUE(format.DrawSample(dc, {0, 0, 240, 60}, 229));
    ASSERT_EQ(dc.CallsOf("TextOut").size(), 1u);
    // TA_LEFT is 0 and has no bit to test for, so the bits of the other two alignments are picked
    // out and must be clear.
    EXPECT_EQ(dc.CallsOf("TextOut")[0].textAlign & (TA_CENTER | TA_RIGHT), uint32_t(TA_LEFT));
}

TEST_F(RynFormatSamplesTest, MismatchSampleIsADashedLineAcrossTheMiddle) {
    ASSERT_TRUE(format.DrawSample(dc, {0, 0, 240, 60}, 211));
    const std::vector<KepDrawCall> lines = dc.CallsOf("Line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args, (std::vector<int32_t>{20, 30, 220, 30}));
    EXPECT_EQ(lines[0].pen.style, PS_DASH);
    // GDI draws a dashed pen only at a width of 1 or less; a wider one would come out solid.
    EXPECT_EQ(lines[0].pen.width, 1);
    EXPECT_EQ(lines[0].pen.color, format.GetColor(211, true));
}

}  // namespace
