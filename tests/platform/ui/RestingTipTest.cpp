#include "platform/ui/KepRestingTip.h"
#include "platform/ui/KepTipNow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QWidget>

namespace {

// A resting tip asks for its text only once the pointer has rested for the initial delay, shows
// it in its own font whatever another tip left behind, and goes at once when the pointer moves;
// a watched button on the owner shares it, with points in the owner's coordinates.
TEST(RestingTip, ShowsAfterThePointerRestsInItsFontAndGoesWithTheMove)
{
    QWidget owner;
    owner.resize(300, 200);
    auto* button = new QPushButton(&owner);
    button->setGeometry(200, 100, 40, 30);
    std::vector<QPoint> asked;
    const QFont font(QStringLiteral("DejaVu Sans Mono"), 9);
    auto* tip = new KepRestingTip(
        &owner,
        [&](const QPoint& at) {
            asked.push_back(at);
            return at.x() < 150 ? QStringLiteral("left") : QStringLiteral("right");
        },
        [font] { return font; }, 300, 200, 5000);
    tip->Watch(button);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QToolTip::setFont(QFont(QStringLiteral("DejaVu Serif"), 23));

    QCursor::setPos(owner.mapToGlobal(QPoint(20, 20)));
    QElapsedTimer rested;
    rested.start();
    QTest::mouseMove(&owner, QPoint(20, 20));
    EXPECT_TRUE(asked.empty()) << "not asked while the pointer moves";
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->IsShown(); }, 5000));
    EXPECT_GE(rested.elapsed(), 250);
    EXPECT_EQ(asked.back(), QPoint(20, 20));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("left"));
    EXPECT_EQ(QToolTip::font().family(), font.family());

    // A move takes it away at once; over the button the text is asked for at the owner's point.
    QCursor::setPos(button->mapToGlobal(QPoint(5, 5)));
    QTest::mouseMove(button, QPoint(5, 5));
    EXPECT_FALSE(tip->IsShown());
    EXPECT_EQ(KepShownTip(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->IsShown(); }, 5000));
    EXPECT_EQ(asked.back(), QPoint(205, 105));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("right"));
    tip->Pop();
}

} // namespace
