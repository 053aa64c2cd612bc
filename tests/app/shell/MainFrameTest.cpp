#include "app/shell/KestrovaApp.h"
#include "tests/support/TestHome.h"
#include "app/shell/KestrovaFrame.h"
#include "app/shell/KestrovaInstall.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepStatusBar.h"
#include "framework/app/KepView.h"
#include "framework/controls/KepButton.h"
#include "framework/document/KepDoc.h"
#include "framework/frame/KepMenu.h"
#include "framework/frame/KepSplashScreen.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepHiddenSettings.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/KepForms.h"
#include "tests/support/TestData.h"
#include "platform/ui/KepSheetWnd.h"
#include "platform/ui/UiDefs.h"
#include "platform/vrmulti/VrmConfig.h"
#include "GoldenImage.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = KesTestHome() / ("kes-bars-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "run");
        fs::permissions(folder_ / "run", fs::perms::owner_all);
        RegSetStoreFile(RegRoot::CurrentUser, (folder_ / "user.ini").string());
        ASSERT_TRUE(KesWriteInstallValues(folder_.string(), "1"));
        // The program's forms, which the New Song wizard is built from.
        static const std::string forms = std::string(KES_TEST_DATA) + "/../../app/resources/dialogs";
        if (std::find(KepForms::Folders().begin(), KepForms::Folders().end(), forms) == KepForms::Folders().end())
            KepForms::AddFolder(forms);
        config_.runtimeFolder = (folder_ / "run").string();
        config_.servicePath = "-";
        config_.liveAudio = false;
        config_.soundFont = "/nonexistent.sf2";
        NewApp();
    }
    void NewApp()
    {
        app_.reset();
        app_ = std::make_unique<CKestrovaApp>();
        app_->ConfigureService(config_);
    }
    void TearDown() override
    {
        app_.reset();
        RegSetStoreFile(RegRoot::CurrentUser, {});
        RegSetStoreFile(RegRoot::LocalMachine, {});
        fs::remove_all(folder_);
    }
    CKepFrame& Start()
    {
        EXPECT_TRUE(app_->InitInstance({}));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app_->GetFrame()));
        return *app_->GetFrame();
    }
    // A first start greets the user with the welcome box, modal to the whole program: the
    // user answers it before the menus open.
    static void CloseWelcome()
    {
        if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000))
            if (auto* welcome = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                welcome->reject();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
    }
    int Hidden(uint16_t item) const { return app_->GetSettingsStore()->GetHiddenSettings()->GetItem(item); }

    fs::path folder_;
    VrmConfig config_;
    std::unique_ptr<CKestrovaApp> app_;
};

TEST_F(MainFrameTest, TheButtonBarShowsTheTableAndFollowsTheCommandStates)
{
    CKepFrame& frame = Start();
    CKepButtonBar* bar = frame.GetButtonBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    int buttons = 0;
    for (const KepButtonEntry& entry : CKestrovaFrame::GetButtonTable())
        buttons += entry.command != 0 ? 1 : 0;
    EXPECT_EQ(buttons, 26);
    EXPECT_EQ(CKestrovaFrame::GetButtonTable().size(), 34u);

    frame.UpdateBars();
    // The application runs the file commands and prints the open song; nothing runs editing yet.
    EXPECT_TRUE(bar->GetButton(kKepCmdFileNew)->isEnabled());
    EXPECT_TRUE(bar->GetButton(kKepCmdFileSave)->isEnabled());
    EXPECT_EQ(bar->GetButton(57607)->isEnabled(), app_->GetCurrentSong() != nullptr);
    EXPECT_FALSE(bar->GetButton(57643)->isEnabled());
    // The tip is the second line of the command's string.
    EXPECT_EQ(bar->GetButton(kKepCmdFileOpen)->toolTip().toStdString(), "Open Song");
    EXPECT_EQ(bar->GetButton(59913)->toolTip().toStdString(), "Insert Bars");

    // A click runs the command through the main window: New Song opens its wizard, and
    // Cancel keeps the song.
    const QString before = frame.windowTitle();
    QString wizard;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&wizard, &poll] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            wizard = modal->windowTitle();
            if (auto* sheet = dynamic_cast<KepSheetWnd*>(modal)) {
                poll.stop();
                sheet->PressButton(IDCANCEL);
            } else if (auto* box = qobject_cast<QDialog*>(modal)) {
                box->reject();
            }
        }
    });
    poll.start(20);
    QTest::mouseClick(bar->GetButton(kKepCmdFileNew), Qt::LeftButton);
    poll.stop();
    EXPECT_TRUE(wizard.startsWith(QStringLiteral("New Song  -  Step 1 of 3"))) << wizard.toStdString();
    EXPECT_EQ(frame.windowTitle(), before);
}

TEST_F(MainFrameTest, BarCommandsShowAndHideTheBarsAndRememberIt)
{
    CKepFrame& frame = Start();
    EXPECT_EQ(Hidden(102), 1);
    EXPECT_EQ(Hidden(103), 1);
    frame.OnCmdMsg(kKepCmdButtonBar);
    EXPECT_FALSE(frame.GetButtonBar()->isVisible());
    EXPECT_EQ(Hidden(103), 0);
    frame.OnCmdMsg(kKepCmdStatusBar);
    EXPECT_FALSE(frame.GetStatusBar()->isVisible());
    EXPECT_EQ(Hidden(102), 0);

    // The View menu's items carry the bars' check marks.
    QMenu* view = frame.menuBar()->actions().at(1)->menu();
    frame.UpdateMenuState(view);
    for (QAction* item : view->actions()) {
        if (item->text() == QLatin1String("&Button Bar") || item->text() == QLatin1String("&Status Bar")) {
            EXPECT_FALSE(item->isChecked());
        }
    }
    frame.OnCmdMsg(kKepCmdButtonBar);
    frame.UpdateMenuState(view);
    EXPECT_TRUE(frame.GetButtonBar()->isVisible());
    EXPECT_EQ(Hidden(103), 1);

    // A new window starts with the bars as they were left.
    NewApp();
    CKepFrame& again = Start();
    EXPECT_TRUE(again.GetButtonBar()->isVisible());
    EXPECT_FALSE(again.GetStatusBar()->isVisible());
}

TEST_F(MainFrameTest, TheFirstInstanceShowsTheSplashUntilASecondAfterTheWindow)
{
    // Checked before the event loop runs again, so that a busy machine cannot make the second
    // pass before the test looks.
    ASSERT_TRUE(app_->InitInstance({}));
    CKepSplashScreen* splash = app_->GetSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(app_->GetFrame()->isVisible());
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(splash->GetTimerPeriod(CKepSplashScreen::kCloseTimer), 1000) << "closes a second after the window";
    EXPECT_FALSE(splash->IsAbout());
    EXPECT_EQ(splash->GetLine(7), "www.vorlane.example");  // the address without its scheme
    EXPECT_EQ(splash->GetLine(5), "Installation Number:  1");
    if (const char* dump = std::getenv("KES_SPLASH_PICTURE"))
        splash->grab().save(QString::fromLocal8Bit(dump));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash->IsShown(); }, 60000));

    // Help About shows the same window as the About box over the main window.
    app_->GetFrame()->OnCmdMsg(kKepCmdAppAbout);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_TRUE(splash->IsAbout());
    EXPECT_EQ(splash->GetOwner(), app_->GetFrame());
    splash->CloseAfter(0);
    EXPECT_FALSE(splash->IsShown());
}

// The About box gives the focus back to the main window, which hands it on to the view's zone:
// the keys typed next reach the grid, not the bare window.
TEST_F(MainFrameTest, ClosingTheAboutBoxReturnsTheKeyboardToTheZone)
{
    CKepFrame& frame = Start();
    CloseWelcome();
    CKepSplashScreen* splash = app_->GetSplash();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !splash->IsShown(); }, 60000));
    CKepView* view = frame.GetView();
    ASSERT_NE(view, nullptr);
    frame.OnCmdMsg(kKepCmdAppAbout);
    ASSERT_TRUE(splash->IsShown() && splash->IsAbout());
    auto* ok = splash->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(splash->IsShown());
    const auto inView = [view] {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (focus == view || view->isAncestorOf(focus));
    };
    EXPECT_TRUE(QTest::qWaitFor(inView, 10000))
        << (QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->metaObject()->className() : "none");
}

TEST_F(MainFrameTest, MenusAreOwnerDrawnInTheSchemeColours)
{
    CKepFrame& frame = Start();
    CloseWelcome();
    CKepMenu* bar = frame.GetMenuWrapper();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsMenuBar());
    EXPECT_EQ(bar->GetItemCount(), frame.menuBar()->actions().size());
    QMenu* file = frame.menuBar()->actions().at(0)->menu();
    CKepMenu* popup = CKepMenu::FromHandle(file);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetColorScheme(), bar->GetColorScheme());

    file->popup(frame.mapToGlobal(QPoint(0, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    // Every popup opens with its accelerators in one column.
    const KepMenuRecord* newSong = popup->GetRecord(0);
    ASSERT_NE(newSong, nullptr);
    EXPECT_NE(newSong->text.find("  \tCtrl+N"), std::string::npos);
    const QImage picture = file->grab().toImage();
    if (const char* dump = std::getenv("KES_MENU_PICTURE"))
        picture.save(QString::fromLocal8Bit(dump));
    // The image column on the left is painted, not the desktop's plain menu.
    EXPECT_NE(picture.pixel(5, picture.height() / 2), picture.pixel(picture.width() - 5, picture.height() / 2));
    file->hide();

    // A new colour scheme reaches the bar and every popup at once.
    app_->GetSettingsStore()->SetGeneralItem(108, 2);
    frame.OnCmdMsg(0xD005);
    EXPECT_EQ(bar->GetColorScheme(), 2);
    EXPECT_EQ(popup->GetColorScheme(), 2);
}

TEST_F(MainFrameTest, EditMenuPictureAt100And200Percent)
{
    // The menu images have transparent corners: they must show the menu's own image column,
    // never black squares, at either scale.
    CKepFrame& frame = Start();
    CloseWelcome();
    QMenu* edit = frame.menuBar()->actions().at(1)->menu();
    ASSERT_NE(edit, nullptr);
    edit->popup(frame.mapToGlobal(QPoint(40, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
    EXPECT_TRUE(MatchesGolden(edit->grab().toImage(), "../app/edit_menu", 24, 300));
    QImage doubled(edit->size() * 2, QImage::Format_ARGB32_Premultiplied);
    doubled.setDevicePixelRatio(2.0);
    doubled.fill(Qt::white);
    {
        QPainter painter(&doubled);
        edit->render(&painter);
    }
    EXPECT_TRUE(MatchesGolden(doubled, "../app/edit_menu_2x", 24, 1200));
    edit->hide();
}

} // namespace
