#include "framework/app/KepFrame.h"
#include "framework/app/KepStatusBar.h"
#include "framework/frame/KepWindowPlacement.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// A window opened while others are open (File > New Window) comes a step aside of the first
// one's place and is not maximised over it, even when the last window closed maximised.
TEST(KepFrame, AFurtherWindowOpensAStepAsideAndNotMaximised)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        int othersOpen;
        bool maximised;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        CKepFrame frame;
        ASSERT_TRUE(frame.CreateMainWindow("Kestrova", true, QPoint(), {}, c.othersOpen));
        EXPECT_EQ(frame.windowState().testFlag(Qt::WindowMaximized), c.maximised) << c.othersOpen;
        if (!c.maximised) {
            EXPECT_EQ(frame.frameGeometry(), KepStartFrameRect(work, c.othersOpen)) << c.othersOpen;
        }
    }
    EXPECT_NE(KepStartFrameRect(work, 1).topLeft(), KepStartFrameRect(work, 0).topLeft());
}

// The status bar writes in the program's large interface font, whatever the desktop's is.
TEST(KepFrame, StatusBarTakesTheLargeInterfaceFont)
{
    CVrxApp app("Kestrova");
    app.CreateUiFonts({"Liberation Serif"});
    CKepFrame frame;
    ASSERT_TRUE(frame.CreateMainWindow("Kestrova", false, QPoint(), {}, 0));
    ASSERT_NE(frame.GetStatusBar(), nullptr);
    const QFont expected = app.GetFont(true, false, false);
    EXPECT_EQ(frame.GetStatusBar()->font().family(), expected.family());
    EXPECT_EQ(frame.GetStatusBar()->font().pointSizeF(), expected.pointSizeF());
    EXPECT_NE(frame.GetStatusBar()->font(), QApplication::font());
}

} // namespace
