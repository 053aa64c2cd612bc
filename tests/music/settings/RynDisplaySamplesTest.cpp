/*
 * Draws the sample pictures of the music layer's display elements into a recording device context
 * and checks the recorded calls by their counts, texts, colours and places. SetUp replaces the
 * process-wide element order with the test's own before display is initialised, and TearDown
 * resets it so that it does not reach later tests. Each test gets a fresh display and recorder.
 */
#include <gtest/gtest.h>

#include "music/settings/RynDisplaySettings.h"
#include "platform/gdi/KepRecordingDC.h"

namespace {

constexpr uint16_t kHigherLevelElement = 216;

// The music layer's elements in an order of the test's own, with their sample texts.
class RynDisplaySamplesTest : public ::testing::Test {
protected:
    void SetUp() override {
        CRynDisplaySettings registering;
        // A background element of a higher level, listed among the music layer's own.
        static constexpr KepDisplayElementDef kHigher[] = {
            {kHigherLevelElement, kKepElementBackground | kKepElementColor, 0, 0xFFFFFF, 0, 0, 0, 0}};
        CKepDisplaySettings::RegisterElementDefs(1, kHigher);
        CKepDisplaySettings::ResetOrderForTest();
        static constexpr uint16_t kOrder[] = {201, 205, 209, 210, 211, 212, 213, 216, 217, 220, 221, 222, 227,
                                              228, 234, 238, 239, 240, 242};
        // Names and sample texts go with the ids by position: the second id, 205, gets "Credits"
        // and "Music By", the 13th, 227, "Title" and "Untitled".
        CKepDisplaySettings::RegisterElementOrder(
            int(std::size(kOrder)), kOrder,
            "Beat|Credits|Banner|Song|Bars|Lines|Staff|None|Time|Volume|Tempo|Midi|Title|Border|Key|Acc|Notes|Rests|Mute",
            "4|Music By||||||||V64|120|Note_On|Untitled||C|||||");
        display.Init(0, 0);
    }
    void TearDown() override { CKepDisplaySettings::ResetOrderForTest(); }
    CRynDisplaySettings display;
    KepRecordingDC dc;
};

TEST_F(RynDisplaySamplesTest, UnknownIdsDrawOnlyTheBackground) {
    // An element a higher level defines has no sample at this level.
    EXPECT_FALSE(display.DrawSample(dc, {0, 0, 100, 40}, kHigherLevelElement, 0, nullptr, nullptr));
    // A false result does not mean an untouched context: the background has been painted all the
    // same.
    EXPECT_EQ(dc.Calls().size(), 1u);
}

TEST_F(RynDisplaySamplesTest, BannerFrameFollowsTheBorderShading) {
    display.GetElement(228)->Set3D(false);
    ASSERT_TRUE(display.DrawSample(dc, {0, 0, 100, 50}, 227, 0, nullptr, nullptr));
    EXPECT_EQ(dc.CallsOf("FrameRect").size(), 2u) << "two pixels wide without 3-D edges";
    EXPECT_TRUE(dc.CallsOf("Draw3dRect").empty());
    EXPECT_EQ(dc.CallsOf("TextOut").back().text, "Untitled");
    // Cleared so that the counts below cover the second sample alone.
    dc.Clear();
    display.GetElement(228)->Set3D(true);
    // All ones in the colour of element 209, the banner, stand for no colour, so the one
    // FillSolidRect that remains is the background's.
    display.GetElement(209)->SetColor(0xFFFFFFFF);
    display.DrawSample(dc, {0, 0, 100, 50}, 205, 0, nullptr, nullptr);
    EXPECT_EQ(dc.CallsOf("FrameRect").size(), 1u);
    EXPECT_EQ(dc.CallsOf("Draw3dRect").size(), 2u);
    EXPECT_EQ(dc.CallsOf("FillSolidRect").size(), 1u) << "a banner without colour keeps the background";
    EXPECT_EQ(dc.CallsOf("TextOut").back().text, "Music By");
}

TEST_F(RynDisplaySamplesTest, StaffSampleHasLinesRestAccidentalAndNote) {
    ASSERT_TRUE(display.DrawSample(dc, {0, 0, 160, 80}, 242, 0, nullptr, nullptr));
    EXPECT_EQ(dc.CallsOf("Line").size(), 5u + 1u) << "five staff lines and the stem";
    EXPECT_EQ(dc.CallsOf("StrokeAndFillPath").size(), 3u);
    for (const KepDrawCall& glyph : dc.CallsOf("StrokeAndFillPath"))
        EXPECT_EQ(glyph.brush.color, display.GetColor(242)) << "a muted staff in one colour";
}

TEST_F(RynDisplaySamplesTest, TimeSignatureDrawsItsDigitTwice) {
    ASSERT_TRUE(display.DrawSample(dc, {0, 0, 60, 110}, 217, 0, nullptr, nullptr));
    std::vector<KepDrawCall> digits = dc.CallsOf("TextOut");
    ASSERT_EQ(digits.size(), 2u);
    // The middle of the 60 x 110 rectangle is at (30, 55). The upper digit is placed 48 above it,
    // at 7, and the lower one 40 further down, at 47.
    EXPECT_EQ(digits[0].args, (std::vector<int32_t>{30, 55 - 48}));
    EXPECT_EQ(digits[1].args, (std::vector<int32_t>{30, 55 - 48 + 40}));
    EXPECT_EQ(RepeatChar('=', 3), "===");
    EXPECT_EQ(RepeatChar('=', 0), "");
}

}  // namespace
