#include "music/recording/model/RynPianoLayout.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <string>

TEST(PianoLayout, NarrowRangeStandsCentredWithoutScrolling)
{
    CRynPianoLayout layout;
    EXPECT_EQ(layout.Layout(48, 76, 12, 400, 60), 400);
    EXPECT_EQ(layout.GetLeftMargin(), 26);
    EXPECT_EQ(layout.MiddleScroll(), 0);
    EXPECT_EQ(layout.GetKeyX(48, 0), 26);
}

// A key outside the range has no slot: asking for one is a caller's fault (check 637).
TEST(PianoLayout, KeysOutsideTheRangeHaveNoSlot)
{
    CRynPianoLayout layout;
    layout.Layout(48, 76, 12, 400, 60);
    AssertCapture capture;
    EXPECT_EQ(layout.GetKeyX(47, 0), KEP_NONE);
    EXPECT_EQ(layout.GetKeyX(77, 0), KEP_NONE);
    ASSERT_EQ(capture.Count(), 2u);
    for (const std::string& fault : capture.Faults())
        EXPECT_EQ(fault.substr(0, 5), "A637@");
}

TEST(PianoLayout, WideRangeScrollsToTheMiddle)
{
    CRynPianoLayout layout;
    EXPECT_EQ(layout.Layout(0, 127, 10, 300, 60), 1300);
    EXPECT_EQ(layout.MiddleScroll(), 500);
}

TEST(PianoLayout, KeysOverlapHalfASlotAndClicksFindSlots)
{
    CRynPianoLayout layout;
    layout.Layout(60, 72, 10, 150, 100); // 150 wide: margin 10
    // C reaches half a slot right, D both ways, E half a slot left; black keys are 70% high.
    EXPECT_EQ(layout.GetKeyRect(60, 0), (KepRect{10, 2, 26, 100}));
    EXPECT_EQ(layout.GetKeyRect(61, 0), (KepRect{20, 2, 30, 70}));
    EXPECT_EQ(layout.GetKeyRect(62, 0), (KepRect{25, 2, 46, 100}));
    EXPECT_EQ(layout.GetKeyRect(64, 0), (KepRect{45, 2, 61, 100}));
    // The lower part of C under C sharp's slot plays C sharp.
    EXPECT_EQ(layout.HitTest(22, 0), 61);
    EXPECT_EQ(layout.HitTest(9, 0), CRynPianoLayout::kNoKey);
    EXPECT_EQ(layout.HitTest(140, 0), CRynPianoLayout::kNoKey);
    EXPECT_EQ(layout.HitTest(139, 0), 72);
}

TEST(PianoLayout, MarksSitLowAndRiseAwayFromBlackKeys)
{
    CRynPianoLayout layout;
    layout.Layout(60, 72, 14, 210, 100); // margin 14, mark size 8 (10 limited)
    // C: moved right by (42 - 16) / 5 + 1 = 6; bottom 100 - 4.
    EXPECT_EQ(layout.GetMarkRect(60, false, 0), (KepRect{20, 88, 28, 96}));
    // Raised: up by 12, left by 2 (C has a black key above only).
    EXPECT_EQ(layout.GetMarkRect(60, true, 0), (KepRect{18, 76, 26, 84}));
    // E: not moved sideways at rest, right when raised.
    EXPECT_EQ(layout.GetMarkRect(64, false, 0), (KepRect{70, 88, 78, 96}));
    EXPECT_EQ(layout.GetMarkRect(64, true, 0), (KepRect{72, 76, 80, 84}));
    // C sharp: base at 70%, only up when raised.
    EXPECT_EQ(layout.GetMarkRect(61, false, 0), (KepRect{31, 58, 39, 66}));
    EXPECT_EQ(layout.GetMarkRect(61, true, 0), (KepRect{31, 46, 39, 54}));
}
