#include "AssertCapture.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepStatusBar.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/controls/KepDropList.h"
#include "framework/frame/KepWindowPlacement.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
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

// A second status bar is a fault reported under the frame's own file number.
TEST(KepFrame, ASecondStatusBarIsACheckOfTheFrame)
{
    CKepFrame frame;
    ASSERT_TRUE(frame.CreateMainWindow("Kestrova", false, QPoint(), {}, 0));
    AssertCapture capture;
    frame.CreateStatusBar();
    EXPECT_EQ(capture.Faults(), std::vector<std::string>{"A586@1034018"});
}

// A drop-down list open in the main window closes when a press is about to reach another
// window, also one that takes no focus (a bar's image button), as it does in a dialog; a
// press on the control that opened it leaves it to that control.
TEST(KepFrame, APressElsewhereClosesADropDownListOfTheMainWindow)
{
    CKepFrame frame;
    ASSERT_TRUE(frame.CreateMainWindow("Kestrova", false, QPoint(), QRect(100, 100, 500, 400), 0));
    auto* area = new QWidget(&frame);
    frame.setCentralWidget(area);
    auto* opener = new QWidget(area);
    KepSetControlId(opener, 5);
    opener->setGeometry(10, 10, 100, 20);
    auto* button = new QWidget(area);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(300, 250, 60, 30);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    std::vector<int32_t> values{1, 2, 3};
    std::vector<std::string> texts{"One", "Two", "Three"};
    const KepDropListData data{&values, &texts, nullptr, 0, 0xFFFFFF};
    CKepDropHolder holder;
    const auto open = [&] {
        KepDropOpen request;
        request.rect = QRect(10, 32, 120, 100);
        request.parent = area;
        request.ownerId = 5;
        request.makeList = &CKepDropList::Make;
        request.listData = &data;
        request.itemHeight = 16;
        ASSERT_TRUE(holder.Open(request));
        holder.FocusList();
        ASSERT_TRUE(holder.GetList()->hasFocus());
    };
    const auto pressOn = [&frame](QWidget* widget) {
        QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&frame, widget->rect().center()));
        KepDeliverPosted();
    };
    open();
    pressOn(opener);
    EXPECT_TRUE(holder.IsOpen());
    holder.Close(false);
    KepDeliverPosted();
    open();
    pressOn(button);
    EXPECT_FALSE(holder.IsOpen());
}

} // namespace
