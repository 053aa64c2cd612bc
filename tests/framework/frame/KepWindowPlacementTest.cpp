#include "framework/frame/KepWindowPlacement.h"

#include <gtest/gtest.h>

namespace {

// A 1280 x 1024 screen with a 24-pixel panel at the top; frames of a 28-pixel title bar.
const QRect kWork(0, 24, 1280, 1000);
const QMargins kFrame(4, 28, 4, 4);

} // namespace

TEST(KepWindowPlacement, TheMainWindowStartsInTheMiddleAndEachFurtherInstanceAStepAside)
{
    const QRect first = KepStartFrameRect(kWork, 0);
    EXPECT_EQ(first, QRect(128, 124, 1024, 800));
    QRect previous = first;
    for (int others = 1; others < 12; ++others) {
        const QRect frame = KepStartFrameRect(kWork, others);
        EXPECT_TRUE(kWork.contains(frame)) << others;
        EXPECT_EQ(frame.size(), first.size()) << others;
        EXPECT_NE(frame.topLeft(), previous.topLeft()) << "instance " << others << " opens over the one before";
        previous = frame;
    }
    EXPECT_EQ(KepStartFrameRect(kWork, 1).topLeft(), first.topLeft() + QPoint(32, 32));
}

TEST(KepWindowPlacement, TitleBarsStayOnTheScreen)
{
    // Whatever is asked, the frame lies inside the work area, so its title bar is below the panel.
    const struct {
        QRect frame;
        QRect fitted;
    } cases[] = {
        {{0, 0, 800, 600}, {0, 24, 800, 600}},
        {{1000, 900, 800, 600}, {480, 424, 800, 600}},
        {{-50, 24, 2000, 1024}, {0, 24, 1280, 1000}},
        {{100, 100, 300, 200}, {100, 100, 300, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KepFitInWorkArea(c.frame, kWork), c.fitted) << c.frame.x() << "," << c.frame.y();
    // The client area sits inside the frame, below its title bar.
    EXPECT_EQ(KepClientRectOfFrame(QRect(0, 24, 800, 600), kFrame), QRect(4, 52, 792, 568));
}

TEST(KepWindowPlacement, TilesShareTheWorkAreaFramesIncluded)
{
    for (bool horizontal : {true, false}) {
        for (int count : {1, 2, 3, 7}) {
            int covered = 0;
            for (int index = 0; index < count; ++index) {
                const QRect frame = KepArrangedFrameRect(kWork, index, count, true, horizontal);
                EXPECT_TRUE(kWork.contains(frame)) << count << " " << index;
                covered += frame.width() * frame.height();
                for (int other = 0; other < index; ++other)
                    EXPECT_FALSE(frame.intersects(KepArrangedFrameRect(kWork, other, count, true, horizontal)));
            }
            EXPECT_EQ(covered, kWork.width() * kWork.height()) << (horizontal ? "horizontal " : "vertical ") << count;
        }
    }
    // Cascaded frames step down from the top left of the work area and stay inside it.
    EXPECT_EQ(KepArrangedFrameRect(kWork, 0, 3, false, false), QRect(0, 24, 960, 750));
    EXPECT_EQ(KepArrangedFrameRect(kWork, 2, 3, false, false).topLeft(), QPoint(64, 88));
    EXPECT_TRUE(kWork.contains(KepArrangedFrameRect(kWork, 15, 16, false, false)));
}
