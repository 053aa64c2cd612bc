/*
 * Drives a slider with synthetic mouse and wheel events and checks its position, its geometry and
 * the notifications it sends. Notifications are posted rather than called directly, so a test sees
 * them only after Delivered() has flushed the queue into the sink and emptied it. Mouse positions
 * are derived from ThumbRect() where it matters whether the press lands on the thumb or beside it.
 * The last test compares whole painted faces with stored pictures.
 */
#include "framework/controls/KepSliderCtrl.h"
#include "platform/ui/KepDispatch.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QWheelEvent>

#include "AssertCapture.h"
#include "ControlTestSupport.h"
#include "GoldenImage.h"

namespace {

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        slider = new CKepSliderCtrl(&sink);
        KepSetControlId(slider, 4100);
        slider->setGeometry(0, 0, 200, 30);
        sink.resize(300, 100);
        sink.show();
    }
    // Flushes the posted notifications, then hands over and clears what the sink has collected, so
    // each call returns only what arrived since the one before.
    Commands Delivered() {
        KepDeliverPosted();
        Commands result = sink.commands;
        sink.commands.clear();
        return result;
    }
    NotifySink sink;
    CKepSliderCtrl* slider = nullptr;
};

TEST_F(SliderTest, LayoutFollowsTheShape) {
    EXPECT_TRUE(slider->IsHorizontal());
    EXPECT_EQ(slider->ThumbLength(), 20);
    EXPECT_EQ(slider->ThumbThickness(), 15);
    // The channel starts half a thumb (10) in from each end of the 200 pixels. Its 180 pixels less
    // the thumb's 20 leave 160 for the thumb to travel.
    EXPECT_EQ(slider->Channel(), (KepRect{10, 12, 190, 17}));
    CKepSliderCtrl square;
    // Equal sides do not count as horizontal; the width must be larger.
    square.resize(30, 30);
    EXPECT_FALSE(square.IsHorizontal());
}

TEST_F(SliderTest, ClicksBesideTheThumbPageAndNotifyTwice) {
    slider->SetRange(0, 127, 1);
    slider->SetPos(5);
    EXPECT_TRUE(Delivered().empty());  // setting never notifies
    const KepRect thumb = slider->ThumbRect(5);
    // One pixel left of the thumb is still the channel, so this pages down: 5 - 13 would be -8,
    // and the position stops at the minimum 0.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(thumb.left - 1, 14));
    EXPECT_EQ(slider->GetPos(), 0);
    EXPECT_EQ(Delivered(), (Commands{{4100, KEP_SN_CHANGING}, {4100, KEP_SN_CHANGED}}));
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->ThumbRect(0).right + 5, 14));
    EXPECT_EQ(slider->GetPos(), 13);  // page step (127 - 0) / 10 + 1
}

TEST_F(SliderTest, DraggingTheThumbReportsEveryChangeAndTheEnd) {
    slider->SetRange(0, 100, 1);
    slider->SetPos(0);
    const KepRect thumb = slider->ThumbRect(0);
    // The grab point is 2 pixels inside the thumb. The drag is measured from there, so the pointer
    // at left + 92 means a travel of 90.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(thumb.left + 2, 14));
    EXPECT_EQ(slider->State(), 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(thumb.left + 2 + 90, 14), QPointF(thumb.left + 92, 14),
                     Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(slider, &move);
    EXPECT_EQ(slider->GetPos(), 56);  // 90 of 160 pixels
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(thumb.left + 92, 14));
    // Press, one move and release together give just these two; the press alone reports nothing.
    EXPECT_EQ(Delivered(), (Commands{{4100, KEP_SN_CHANGING}, {4100, KEP_SN_CHANGED}}));
}

// A drag that leaves the slider keeps the pointer on it until the button is up; the thumb
// goes to the end the pointer is held at.
TEST_F(SliderTest, ADragKeepsThePointerOnTheSlider) {
    slider->SetRange(0, 100, 1);
    slider->SetPos(50);
    const KepRect thumb = slider->ThumbRect(50);
    const QPoint grab(thumb.left + 2, 14);
    QTest::mousePress(slider, Qt::LeftButton, {}, grab);
    EXPECT_TRUE(slider->IsPointerHeld());
    // Far outside the 200 x 30 slider on both axes, so the pointer is brought back to its last
    // pixel, (199, 29).
    const QPoint away(400, 80);
    QMouseEvent move(QEvent::MouseMove, QPointF(away), QPointF(slider->mapToGlobal(away)), Qt::LeftButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(slider, &move);
    EXPECT_EQ(slider->mapFromGlobal(QCursor::pos()), QPoint(199, 29));
    EXPECT_EQ(slider->GetPos(), 100);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(199, 29));
    EXPECT_FALSE(slider->IsPointerHeld());
    // With the button up the pointer may leave: a move without buttons must not pull it back.
    QCursor::setPos(slider->mapToGlobal(away));
    QMouseEvent free(QEvent::MouseMove, QPointF(away), QPointF(slider->mapToGlobal(away)), Qt::NoButton,
                     Qt::NoButton, {});
    QApplication::sendEvent(slider, &free);
    EXPECT_EQ(slider->mapFromGlobal(QCursor::pos()), away);
}

TEST_F(SliderTest, WheelMovesOneLineStepPerNotch) {
    slider->SetRange(0, 100, 5);
    slider->SetPos(50);
    // 240 is two notches of 120 in one event, yet the value moves a single line step, 50 to 55,
    // and only the changing notification follows.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 240), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    EXPECT_EQ(slider->GetPos(), 55);
    EXPECT_EQ(Delivered(), (Commands{{4100, KEP_SN_CHANGING}}));
    // A fine-step wheel's eighths of a notch move the one step once they make a notch.
    for (int i = 0; i < 8; ++i) {
        // Eight turns of -15 add up to -120, one notch. After seven the sum is -105 and the value
        // still 55; the eighth takes it to 50.
        QWheelEvent eighth(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -15), Qt::NoButton, {},
                           Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &eighth);
        EXPECT_EQ(slider->GetPos(), i < 7 ? 55 : 50) << i;
    }
}

TEST_F(SliderTest, SidewaysSwipeLeavesTheValue) {
    // A tilted wheel or a sideways swipe on a touchpad is no turn of the wheel: a level
    // slider that a hand brushes sideways keeps its level.
    slider->SetRange(0, 100, 5);
    slider->SetPos(50);
    // The turn is in x only, with y at 0, and is tried in both directions.
    for (const QPoint delta : {QPoint(120, 0), QPoint(-120, 0)}) {
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), delta, Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(slider, &wheel);
        EXPECT_EQ(slider->GetPos(), 50) << delta.x();
    }
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(SliderTest, IndicatorFollowsTheValueByItsRatio) {
    slider->SetRange(0, 127, 1);
    slider->SetPos(100);
    slider->SetIndicatorRatio(500000);
    // The ratio counts in millionths: 100 * 500000 / 1000000 = 50, so the indicator sits in the
    // place the thumb would have at 50, 20 * 3 / 8 = 7 pixels in.
    const KepRect at50 = slider->ThumbRect(50);
    const KepRect inside = slider->IndicatorRect();
    EXPECT_EQ(inside.left, at50.left + 20 * 3 / 8);
    slider->SetIndicatorRatio(2000000);
    // Twice 100 is 200, beyond the maximum 127, so the indicator stops at the channel's right end,
    // 190.
    EXPECT_EQ(slider->IndicatorRect().left, 200 - 10);
    EXPECT_EQ(slider->IndicatorRect().Width(), 5);
}

TEST_F(SliderTest, BadRangeIsAnInternalCheck) {
    AssertCapture faults;
    slider->SetRange(10, 5, 1);
    // A fatal check, because the next line reads the first fault.
    ASSERT_EQ(faults.Count(), 1u);
    EXPECT_EQ(faults.Faults()[0].substr(0, 5), "A225@");
}

TEST_F(SliderTest, Pictures) {
    slider->SetRange(0, 127, 1);
    slider->SetPos(90);
    slider->SetLook(100, 500, 0x808080, 4, 60, 0xFFFFFFFF, true);
    EXPECT_TRUE(MatchesGolden(slider->PaintedFace(), "slider"));
    // Only the indicator ratio changes between the two pictures.
    slider->SetIndicatorRatio(500000);
    EXPECT_TRUE(MatchesGolden(slider->PaintedFace(), "slider_indicator"));
}

}  // namespace
