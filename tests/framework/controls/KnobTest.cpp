#include "framework/controls/KepKnobCtrl.h"
#include "platform/ui/KepDispatch.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QWheelEvent>

#include <cmath>

#include "ControlTestSupport.h"
#include "GoldenImage.h"

namespace {

class KnobTest : public ::testing::Test {
protected:
    void SetUp() override {
        knob = new CKepKnobCtrl(&sink);
        KepSetControlId(knob, 4200);
        knob->setGeometry(0, 0, 41, 41);
        knob->SetRange(0, 127);
        sink.resize(100, 100);
        sink.show();
    }
    Commands Delivered() {
        KepDeliverPosted();
        Commands result = sink.commands;
        sink.commands.clear();
        return result;
    }
    void Wheel(QPoint at, int delta) {
        QWheelEvent wheel(at, knob->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(knob, &wheel);
    }
    NotifySink sink;
    CKepKnobCtrl* knob = nullptr;
};

TEST_F(KnobTest, AnglesSweep270Degrees) {
    EXPECT_EQ(knob->GetCentre(), 64);
    EXPECT_NEAR(knob->ValueToAngle(64), 1.570796327, 1e-9);
    EXPECT_NEAR(knob->ValueToAngle(0) * 180 / M_PI, -135.0, 1e-6);  // 225 degrees
    EXPECT_NEAR(knob->ValueToAngle(127) * 180 / M_PI, -45.0, 1e-6);
    CKepKnobCtrl centred;
    centred.SetRange(-64, 63);
    EXPECT_EQ(centred.GetCentre(), 0);
}

TEST_F(KnobTest, PointsGiveValuesWithADeadZoneAtTheBottom) {
    const KepPoint c = knob->Centre();
    struct Case {
        int dx, dy;
        int32_t value;
    };
    const Case cases[] = {
        {0, -10, 64},   // straight up
        {0, 10, 64},    // straight below: the centre value
        {-10, 14, 0},   // lower left of the dead zone
        {10, 14, 127},  // lower right
        {10, 0, 64 + static_cast<int>((127 - 64) * (1.570796327) / 2.3561944905)},  // right, horizontal
    };
    for (const Case& k : cases)
        EXPECT_EQ(knob->PointToValue(c.x + k.dx, c.y + k.dy), k.value) << k.dx << "," << k.dy;
}

TEST_F(KnobTest, PressDragAndReleaseNotify) {
    const KepPoint c = knob->Centre();
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(c.x, c.y - 10));
    EXPECT_EQ(knob->GetPos(), 64);
    EXPECT_EQ(knob->State(), 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(c.x + 10, c.y), QPointF(c.x + 10, c.y), Qt::LeftButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(knob, &move);
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(c.x + 10, c.y));
    EXPECT_EQ(Delivered(), (Commands{{4200, KEP_KN_CHANGED}, {4200, KEP_KN_CHANGED}, {4200, KEP_KN_DRAGEND}}));
}

// A drag that leaves the knob keeps the pointer on the knob's square until the button is up.
TEST_F(KnobTest, ADragKeepsThePointerInsideTheKnob) {
    const KepPoint c = knob->Centre();
    const int r = knob->OuterRadius();
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(c.x, c.y - 10));
    EXPECT_TRUE(knob->IsPointerHeld());
    const QPoint away(c.x + 3 * r, c.y - 3 * r);
    QMouseEvent move(QEvent::MouseMove, QPointF(away), QPointF(knob->mapToGlobal(away)), Qt::LeftButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(knob, &move);
    // Held at the square's upper right corner: the value there, and the pointer put there.
    const QPoint corner(c.x + knob->height() / 2 - 1, c.y - r);
    EXPECT_EQ(knob->mapFromGlobal(QCursor::pos()), corner);
    EXPECT_EQ(knob->GetPos(), knob->PointToValue(corner.x(), corner.y()));
    QTest::mouseRelease(knob, Qt::LeftButton, {}, corner);
    EXPECT_FALSE(knob->IsPointerHeld());
    const QPoint outside(c.x + 3 * r, c.y);
    QCursor::setPos(knob->mapToGlobal(outside));
    QMouseEvent free(QEvent::MouseMove, QPointF(outside), QPointF(knob->mapToGlobal(outside)), Qt::NoButton,
                     Qt::NoButton, {});
    QApplication::sendEvent(knob, &free);
    EXPECT_EQ(knob->mapFromGlobal(QCursor::pos()), outside);
}

// The drag is the left button's: another button let go meanwhile leaves it running.
TEST_F(KnobTest, OnlyTheLeftButtonEndsADrag) {
    const KepPoint c = knob->Centre();
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(c.x, c.y - 10));
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(c.x, c.y - 10), QPointF(knob->mapToGlobal(QPoint(c.x, c.y - 10))),
                      Qt::RightButton, Qt::LeftButton, {});
    QApplication::sendEvent(knob, &right);
    EXPECT_EQ(knob->State(), 2);
    EXPECT_TRUE(knob->IsPointerHeld());
    EXPECT_EQ(Delivered(), (Commands{{4200, KEP_KN_CHANGED}}));
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(c.x, c.y - 10));
    EXPECT_EQ(knob->State(), 0);
    EXPECT_EQ(Delivered(), (Commands{{4200, KEP_KN_DRAGEND}}));
}

// A sideways tilt of the wheel or a sideways swipe leaves the value alone.
TEST_F(KnobTest, ASidewaysWheelTurnsNothing) {
    const KepPoint c = knob->Centre();
    knob->SetPos(64);
    for (const QPoint at : {QPoint(c.x + 5, c.y), QPoint(c.x - 5, c.y)}) {
        for (const int delta : {120, -120}) {
            QWheelEvent wheel(at, knob->mapToGlobal(at), QPoint(), QPoint(delta, 0), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(knob, &wheel);
        }
    }
    EXPECT_EQ(knob->GetPos(), 64);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(KnobTest, WheelStepsByOneAndStopsAtTheEnds) {
    const KepPoint c = knob->Centre();
    knob->SetPos(126);
    Wheel(QPoint(c.x + 5, c.y), -120);  // toward the user on the right half: up
    EXPECT_EQ(knob->GetPos(), 127);
    Wheel(QPoint(c.x + 5, c.y), -360);
    EXPECT_EQ(knob->GetPos(), 127);
    EXPECT_EQ(Delivered(), (Commands{{4200, KEP_KN_CHANGED}}));
    Wheel(QPoint(c.x - 5, c.y), -120);  // toward the user on the left half: down
    EXPECT_EQ(knob->GetPos(), 126);
    knob->SetPos(500);
    EXPECT_EQ(knob->GetPos(), 127);
    Delivered();
    knob->SetPos(3);
    EXPECT_TRUE(Delivered().empty());
}

// The pointer lights while the knob holds the mouse: hovered (with the highlight) as well as dragged.
TEST_F(KnobTest, ThePointerLightsWhileHovered) {
    knob->SetLook(0x000000, 0xC0C0C0, 0xC0C0C0, 'L', 'R', 1, 0, true);
    knob->SetPos(64);
    const KepPoint c = knob->Centre();
    const QPoint inPointer(c.x, c.y - knob->OuterRadius() / 2);
    const QColor idle = knob->PaintedFace().pixelColor(inPointer);
    QTest::mouseMove(knob, QPoint(c.x + 5, c.y + 5));
    ASSERT_EQ(knob->State(), 1);
    EXPECT_NE(knob->PaintedFace().pixelColor(inPointer), idle);
}

// The ring is shaded in the colours of the scheme in force, also after the scheme changes.
TEST_F(KnobTest, ANewSchemeShadesTheRingAnew) {
    const KepPoint c = knob->Centre();
    const QPoint onRing(c.x, c.y - knob->OuterRadius() + 2);
    const QColor before = knob->PaintedFace().pixelColor(onRing);
    knob->SetColorScheme(2);
    CKepKnobCtrl fresh;
    fresh.resize(41, 41);
    fresh.SetRange(0, 127);
    fresh.SetColorScheme(2);
    fresh.SetLook(knob->GetMarkerColor(), knob->GetBackgroundColor(), 0xFFFFFF, ' ', ' ', 0, 0, false);
    const QColor expected = fresh.PaintedFace().pixelColor(onRing);
    ASSERT_NE(expected, before);  // the schemes differ there
    EXPECT_EQ(knob->PaintedFace().pixelColor(onRing), expected);
}

TEST_F(KnobTest, Pictures) {
    knob->SetLook(0x000000, 0xC0C0C0, 0xC0C0C0, 'L', 'R', 1, 0, true);
    knob->SetPos(30);
    EXPECT_TRUE(MatchesGolden(knob->PaintedFace(), "knob", 24, 20));
}

}  // namespace
