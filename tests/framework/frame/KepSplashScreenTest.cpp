#include "framework/frame/KepSplashScreen.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepScreens.h"
#include "platform/ui/VrxApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "TimersDue.h"

namespace {

// A window without a picture, laid out like a small About box.
class TestSplash : public CKepSplashScreen {
public:
    using CKepSplashScreen::GetLineFont;
    uint32_t GetBitmapId() const override { return 0; }
    KepRect GetItemRect(bool, int item) const override
    {
        switch (item) {
        case 0: return {0, 0, 200, 120};
        case 1: return {140, 90, 190, 112};
        case 7: return {10, 60, 190, 80};
        default: return {10, 10 + 8 * item, 190, 18 + 8 * item};
        }
    }
    bool GetLineText(std::string& text, int line) const override
    {
        if (line != 6)
            return false;
        text = "Ask us";
        return true;
    }
};

void MoveMouse(QWidget& widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

} // namespace

TEST(KepSplashScreen, ComposesItsLinesAndLetsTheProductReplaceThem)
{
    TestSplash splash;
    splash.SetInstallationNumber("4711");
    ASSERT_TRUE(splash.Show(nullptr, false, nullptr));
    EXPECT_EQ(splash.GetLine(5), "Installation Number:  4711");
    EXPECT_EQ(splash.GetLine(6), "Ask us");
    EXPECT_EQ(splash.GetLine(8).rfind("System:  ", 0), 0u);
    EXPECT_EQ(splash.GetLine(7), splash.GetLinkTarget());
    EXPECT_EQ(splash.GetLine(7).rfind("https://", 0), 0u);
    EXPECT_TRUE(splash.GetLine(0).empty());
    EXPECT_EQ(splash.size(), QSize(200, 120));
    // The splash has no caption and stays above the windows that open while the program starts.
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(splash.findChild<QPushButton*>()->isVisible());  // no OK button on the splash
    splash.CloseAfter(0);
}

TEST(KepSplashScreen, WithoutAPictureTheBackgroundIsBlack)
{
    TestSplash splash;
    splash.Show(nullptr, false, nullptr);
    QImage image(200, 120, QImage::Format_ARGB32);
    image.fill(Qt::red);
    {
        KepPainterDC dc(image);
        splash.Render(dc);
    }
    EXPECT_EQ(image.pixel(199, 119), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
    splash.CloseAfter(0);
}

TEST(KepSplashScreen, ClosesAtOnceOrWhenItsTimeHasCome)
{
    TestSplash splash;
    splash.Show(nullptr, false, nullptr);
    splash.CloseAfter(0);
    EXPECT_FALSE(splash.IsShown());

    splash.Show(nullptr, false, nullptr);
    splash.CloseAfter(60);
    EXPECT_TRUE(splash.IsShown());
    // Still shown when a timer of a third of its time fires: that fires first however late a
    // busy machine turns the loop.
    bool shownBefore = false;
    QTimer::singleShot(20, Qt::PreciseTimer, [&] { shownBefore = splash.IsShown(); });
    ASSERT_TRUE(RunTimersDueWithin(20));
    EXPECT_TRUE(shownBefore);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.IsShown(); }, 30000));
    // It can be shown again.
    EXPECT_TRUE(splash.Show(nullptr, false, nullptr));
    EXPECT_TRUE(splash.IsShown());
    splash.CloseAfter(0);
}

TEST(KepSplashScreen, TheAboutBoxHasItsCaptionButtonAndLink)
{
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    TestSplash splash;
    splash.Show(&owner, true, nullptr);
    EXPECT_TRUE(splash.IsAbout());
    EXPECT_TRUE(splash.windowTitle().startsWith(QLatin1String("About ")));
    // A caption with the close box only: the window manager is asked for no minimise or
    // maximise button, and the box cannot be sized.
    const Qt::WindowFlags flags = splash.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(splash.minimumSize(), splash.maximumSize());
    auto* ok = splash.findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isVisible());
    EXPECT_EQ(ok->text(), QLatin1String("OK"));
    // Centred over the owner, the caption standing above the centred picture.
    EXPECT_NEAR(splash.frameGeometry().center().x(), owner.frameGeometry().center().x(), 2);
    const int caption = splash.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &splash);
    ASSERT_GT(caption, 0);
    EXPECT_EQ(splash.pos().y(), owner.frameGeometry().top() + (owner.frameGeometry().height() - 120) / 2 - caption);

    // The link line shows the link cursor in the About box only.
    MoveMouse(splash, QPoint(50, 70));
    EXPECT_EQ(splash.cursor().shape(), Qt::PointingHandCursor);
    MoveMouse(splash, QPoint(50, 30));
    EXPECT_EQ(splash.cursor().shape(), Qt::ArrowCursor);

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(splash.IsShown());

    splash.Show(nullptr, false, nullptr);
    MoveMouse(splash, QPoint(50, 70));
    EXPECT_EQ(splash.cursor().shape(), Qt::ArrowCursor);
    splash.CloseAfter(0);
}

TEST(KepSplashScreen, ItsFontsKeepTheirSizeOnThePictureWhateverTheSystemFont)
{
    // The lines stand at fixed pixels on the picture: every font is the interface font taken
    // at a dialog base height of 16, the OK button's too.
    const int base = KepGetDialogBaseUnits().cy;
    ASSERT_GT(base, 0);
    TestSplash splash;
    for (const bool large : {false, true}) {
        const int interface = QFontInfo(VrxGetAppFont(large, false)).pixelSize();
        for (const bool bold : {false, true}) {
            const KepLogFont font = splash.GetLineFont(large, bold);
            EXPECT_EQ(font.height, -MulDiv(interface, 16, base)) << large << bold;
            EXPECT_EQ(font.weight, bold ? FW_BOLD : FW_NORMAL);
        }
    }
    splash.Show(nullptr, true, nullptr);
    const auto* ok = splash.findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    const KepSplashLineStyle style = splash.GetLineStyle(1);
    EXPECT_EQ(QFontInfo(ok->font()).pixelSize(), -splash.GetLineFont(style.large, style.bold).height);
    splash.CloseAfter(0);
}
