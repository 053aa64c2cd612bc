/*
 * Starts the whole program inside a test process and checks how start-up, the settings, the open
 * song, the help and the main window work on one another. A fixture gives each test its own
 * folder, home and settings store, and builds a program object whose messages and file prompts are
 * recorded and answered without a user. Tests then send commands to the main frame or click in
 * real windows, and compare the recorded lists with what should have happened. Starting twice in
 * one test ends the first program but keeps the folder and the store, which is how a setting is
 * shown to last. Much of the work finishes in later turns of the event loop, so the tests wait for
 * a result before checking it.
 */
#include "app/product/ConfigManager.h"
#include "tests/support/TestHome.h"
#include "app/shell/KestrovaApp.h"
#include "app/shell/KestrovaInstall.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepView.h"
#include "framework/help/KepHelpManager.h"
#include "framework/preview/KepPreviewWindow.h"
#include "framework/settings/KepGeneralSettings.h"
#include "music/app/RynWelcomeDlg.h"
#include "music/document/RynSong.h"
#include "music/services/RynStyleManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/KepMessageTarget.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/KepForms.h"
#include "platform/vrmulti/VrmConfig.h"
#include "tests/support/TestData.h"
#include "TimersDue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The program with its messages and file dialogs answered by the test.
class AnsweredApp : public CKestrovaApp {
public:
    // Answers at once with OK, so no message box can hold up a test. The ids and the field texts
    // go into two separate lists: a message with two fields adds one entry to shown and two to
    // texts.
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned) override
    {
        shown.push_back(stringId);
        for (const KepMessageField& field : fields)
            texts.push_back(field.text);
        return kKepIdOk;
    }
    bool PromptFileName(const KepFileDialogRequest& request, KepFileDialogResult& result) override
    {
        // Noted before the answer is chosen, so a test can see that a prompt was made even when it
        // is then refused.
        prompts.push_back(request.open);
        // An empty dialogPath plays the user who cancels. Tests that just want to know whether a
        // command got as far as asking leave it empty.
        if (dialogPath.empty())
            return false;
        result.path = dialogPath;
        result.extension = "vrs";
        return true;
    }
    // Each time the thru is applied (false) or switched off (true).
    void ApplyThru(bool suspend) override
    {
        // The call is recorded and then passed on, so the program's own handling of the thru still
        // runs.
        thruApplied.push_back(suspend);
        CKestrovaApp::ApplyThru(suspend);
    }
    CRynSong* Song() const { return GetCurrentSong(); }
    // These lists grow for as long as the program object lives. A test clears the ones it compares
    // just before the step it checks, or else counts on nothing having been added since the start.
    std::vector<int> shown;
    std::vector<std::string> texts;
    std::vector<bool> prompts;
    std::string dialogPath;
    std::vector<bool> thruApplied;
};

// Searches the top-level windows for a visible welcome box. A box that has been closed but not yet
// deleted counts as none, so the result can be waited on for both opening and closing.
CRynWelcomeDlg* OpenWelcome()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* welcome = dynamic_cast<CRynWelcomeDlg*>(widget); welcome != nullptr && welcome->isVisible())
            return welcome;
    }
    return nullptr;
}

class StartupConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run side by side apart. What an
        // earlier run with the same id left behind is removed first.
        folder_ = KesTestHome() / ("kes-startup-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "run");
        fs::permissions(folder_ / "run", fs::perms::owner_all);
        // The user's folders (songs, styles) lie in the test's own home, not in the real one.
        const char* home = std::getenv("HOME");
        // Copied into a string before setenv runs, because the pointer from getenv may no longer
        // hold the old value afterwards.
        home_ = home != nullptr ? home : "";
        setenv("HOME", folder_.c_str(), 1);
        // The user settings go to a file in the test's folder. It outlives the program object, so
        // a second Start in the same test reads what the first one stored.
        RegSetStoreFile(RegRoot::CurrentUser, (folder_ / "user.ini").string());
        ASSERT_TRUE(KesWriteInstallValues(folder_.string(), "1"));
        static const std::string forms = std::string(KES_TEST_DATA) + "/../../app/resources/dialogs";
        // The list of form folders is shared by the whole process and is not undone in TearDown.
        // Without this check each further test would add the same folder again.
        const auto& folders = KepForms::Folders();
        if (std::find(folders.begin(), folders.end(), forms) == folders.end())
            KepForms::AddFolder(forms);
    }
    void TearDown() override
    {
        // The program goes first, while its settings stores, its folder and the changed HOME are
        // still in place for whatever it does as it closes.
        app_.reset();
        RegSetStoreFile(RegRoot::CurrentUser, {});
        RegSetStoreFile(RegRoot::LocalMachine, {});
        fs::remove_all(folder_);
        setenv("HOME", home_.c_str(), 1);
    }
    // Builds, configures and starts a program with the given arguments and returns once its main
    // window is on screen. A reference from an earlier Start is dead after this call, as are its
    // song, windows and managers.
    AnsweredApp& Start(const std::vector<std::string>& args = {})
    {
        // Assigning the new object alone would construct it while the old one still lives.
        // Resetting first makes sure that two programs never exist at once.
        app_.reset();
        app_ = std::make_unique<AnsweredApp>();
        VrmConfig config;
        config.runtimeFolder = (folder_ / "run").string();
        config.servicePath = "-";
        config.liveAudio = false;
        config.soundFont = "/nonexistent.sf2";
        // The service settings have to be in place before InitInstance starts the program with
        // them.
        app_->ConfigureService(config);
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(app_->InitInstance(args));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app_->GetFrame()));
        return *app_;
    }
    fs::path folder_;
    std::string home_;
    std::unique_ptr<AnsweredApp> app_;
};

// Saves a song with one style the library has and one it lacks, then opens it through the File
// Open command. Just the missing name may be reported.
TEST_F(StartupConnectionsTest, OpeningASongNamesTheStylesTheLibraryLacks)
{
    AnsweredApp& app = Start();
    CRynStyleManager* styles = app.GetStyleManager();
    ASSERT_NE(styles, nullptr);
    fs::create_directories(styles->GetFolder());
    // The file's content is no real style; the name is what the lookup needs. RefreshStyles must
    // follow, so that the manager takes in a file written after the start.
    std::ofstream(fs::path(styles->GetFolder()) / "Pop 1.vry") << "x";
    app.RefreshStyles();
    ASSERT_EQ(styles->FindStyleName("Pop 1"), 0);

    CRynSongParts& parts = app.Song()->GetSongSettings().GetParts();
    ASSERT_GE(parts.GetCount(), 2);
    parts.GetAt(0)->styleName = "Nowhere";
    parts.GetAt(1)->styleName = "Pop 1";
    const std::string path = (folder_ / "styled.vrs").string();
    ASSERT_TRUE(app.Song()->DoSaveAs(path));
    app.shown.clear();
    app.dialogPath = path;
    app.GetFrame()->OnCmdMsg(kKepCmdFileOpen);
    EXPECT_EQ(app.shown, std::vector<int>{10281});
    // The texts were not cleared before the open, so this also shows that no earlier message in
    // this test carried a field.
    EXPECT_EQ(app.texts, std::vector<std::string>{"- Nowhere\r\n"});
    // The style that failed to load is reported once the open is done; a program that ends
    // first drops that report instead of running it on what is gone.
    app_.reset();
    QCoreApplication::sendPostedEvents();
}

// Changes the limit in one program and reads it in the next, so the value has to pass through the
// settings store. With 5 stored, the second song must no longer show the 20 of a fresh start.
TEST_F(StartupConnectionsTest, TheSongKeepsAsManyUndoStepsAsTheGeneralOptionsSay)
{
    AnsweredApp& first = Start();
    EXPECT_EQ(first.Song()->GetUndoManager().GetLimit(), 20);
    ASSERT_TRUE(first.GetConfigManager()->SetGeneralItem(211, 5));
    AnsweredApp& second = Start();
    EXPECT_EQ(second.Song()->GetUndoManager().GetLimit(), 5);
    // The song asks the application for the items it follows itself (verify style on save).
    EXPECT_EQ(second.GetGeneralItem(211, -1), 5);
    // The fallback of -1 tells a found item from an unknown one: item 214 gives its own value 1,
    // while 999 has none and gives the fallback back.
    EXPECT_EQ(second.GetGeneralItem(214, -1), 1);
    EXPECT_EQ(second.GetGeneralItem(999, -1), -1);
}

TEST_F(StartupConnectionsTest, StartingWithoutAFileGreetsAndRunsTheChosenWay)
{
    AnsweredApp& app = Start();
    ASSERT_TRUE(QTest::qWaitFor([] { return OpenWelcome() != nullptr; }, 30000));
    CRynWelcomeDlg* welcome = OpenWelcome();
    EXPECT_TRUE(welcome->isModal());
    QTest::mouseClick(welcome->GetDlgItem(11634), Qt::LeftButton);
    qobject_cast<QAbstractButton*>(welcome->GetDlgItem(11633))->click();
    qobject_cast<QAbstractButton*>(welcome->GetDlgItem(1))->click();
    // The chosen action runs after the box has been confirmed, so its prompt is waited for. With
    // dialogPath empty the prompt is refused, and the open ends there.
    ASSERT_TRUE(QTest::qWaitFor([&app] { return !app.prompts.empty(); }, 30000));
    EXPECT_EQ(app.prompts, std::vector<bool>{true}) << "Open Song ran";
    EXPECT_EQ(app.GetConfigManager()->GetGeneralSettings()->GetItem(213), 0);

    Start();
    // The greeting can appear after Start has returned. Checking at once would pass even if it
    // were still to come, so due timers run first.
    ASSERT_TRUE(RunTimersDueWithin(50));
    EXPECT_EQ(OpenWelcome(), nullptr) << "switched off at the last start";
}

// Counts the paints of the welcome box and the presses that reach a widget.
struct EventCounter : QObject {
    // Compared by address and never followed. While it is null no press is counted, as an event
    // always has a real receiver.
    QObject* pressed = nullptr;
    int paints = 0;
    int presses = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && dynamic_cast<CRynWelcomeDlg*>(watched) != nullptr)
            ++paints;
        if (event->type() == QEvent::MouseButtonPress && watched == pressed)
            ++presses;
        // The filter sits on the application and sees the events of all its objects. Returning
        // false lets each one go on to its receiver, so counting changes nothing.
        return false;
    }
};

// The welcome box is painted before the program goes on with its start, and while it waits it
// holds back the main window and its menus but not a window of its own, as the help window is.
// The clicks go through the window system, which holds them back from blocked windows.
TEST_F(StartupConnectionsTest, TheWelcomeIsPaintedAsItOpensAndWaitsOnlyOnTheMainWindow)
{
    AnsweredApp& app = Start();
    ASSERT_TRUE(QTest::qWaitFor([] { return OpenWelcome() != nullptr; }, 30000));
    // The greeting from the start is closed before the counter is installed. The box found later
    // is then the one the command opened, and its paints are the ones counted.
    OpenWelcome()->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return OpenWelcome() == nullptr; }, 30000));
    QPushButton helpLike(QStringLiteral("Contents"));
    helpLike.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&helpLike));

    EventCounter counter;
    qApp->installEventFilter(&counter);
    app.GetFrame()->OnCmdMsg(kKepCmdWelcome);
    CRynWelcomeDlg* welcome = OpenWelcome();
    ASSERT_NE(welcome, nullptr);
    EXPECT_GE(counter.paints, 1) << "painted at once, before the event loop turns";
    EXPECT_TRUE(welcome->isModal());
    EXPECT_EQ(welcome->parentWidget(), app.GetFrame());

    QMenuBar* menus = app.GetFrame()->menuBar();
    counter.pressed = menus;
    // The click is given in the main window's coordinates, so the point (10, 5) inside the menu
    // bar is mapped to the frame first.
    QTest::mouseClick(app.GetFrame()->windowHandle(), Qt::LeftButton, {}, menus->mapTo(app.GetFrame(), QPoint(10, 5)));
    EXPECT_EQ(counter.presses, 0) << "the menus wait for the welcome box";
    counter.pressed = &helpLike;
    QTest::mouseClick(helpLike.windowHandle(), Qt::LeftButton, {}, helpLike.rect().center());
    // The count is not reset after the menu click: 0 before and 1 now means that this press alone
    // got through.
    EXPECT_EQ(counter.presses, 1) << "the help window is not blocked";
    qApp->removeEventFilter(&counter);
    welcome->close();
}

// Closed by Escape, the welcome box hands the keys back to the main window, not to the help
// window that stood open beside it.
TEST_F(StartupConnectionsTest, ClosingTheWelcomeGivesTheKeysBackToTheMainWindow)
{
    AnsweredApp& app = Start();
    ASSERT_TRUE(QTest::qWaitFor([] { return OpenWelcome() != nullptr; }, 30000));
    OpenWelcome()->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return OpenWelcome() == nullptr; }, 30000));
    QPushButton helpLike(QStringLiteral("Contents"));
    helpLike.show();
    // The other window is made active first. Otherwise the main window might simply have stayed
    // active, and the final check would prove nothing.
    helpLike.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&helpLike));
    app.GetFrame()->OnCmdMsg(kKepCmdWelcome);
    CRynWelcomeDlg* welcome = OpenWelcome();
    ASSERT_NE(welcome, nullptr);
    welcome->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome));
    QTest::keyClick(welcome, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return OpenWelcome() == nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&app] { return QApplication::activeWindow() == app.GetFrame(); }, 5000))
        << "the active window is " << (QApplication::activeWindow() != nullptr
                                           ? QApplication::activeWindow()->metaObject()->className()
                                           : "none");
}

TEST_F(StartupConnectionsTest, StartingWithAFileOpensItWithoutAGreeting)
{
    Start();
    const std::string path = (folder_ / "given.vrs").string();
    ASSERT_TRUE(app_->Song()->DoSaveAs(path));
    // Whether the greeting is already up at this point depends on timing, so it is closed if there
    // is one and not waited for.
    if (CRynWelcomeDlg* welcome = OpenWelcome())
        welcome->close();
    AnsweredApp& app = Start({path});
    ASSERT_TRUE(RunTimersDueWithin(50));
    EXPECT_EQ(OpenWelcome(), nullptr);
    EXPECT_EQ(app.Song()->GetPath(), path);
}

// Started with a song (as opening a song file from the desktop does) and the help set to
// open at start-up: the help opens beside the main window, and the keys stay with the main
// window, as there is no welcome box whose closing would hand them back.
TEST_F(StartupConnectionsTest, StartingWithAFileLeavesTheKeysWithTheMainWindowBesideTheHelp)
{
    AnsweredApp& first = Start();
    const std::string path = (folder_ / "given.vrs").string();
    ASSERT_TRUE(first.Song()->DoSaveAs(path));
    fs::create_directories(folder_ / "help");
    first.GetConfigManager()->GetGeneralSettings()->SetString(102, (folder_ / "help").string());
    ASSERT_TRUE(first.GetConfigManager()->SetGeneralItem(105, 1));
    // Asked for after the help folder was set, so the path follows that setting. The assertion
    // makes sure the page below is written where the help will look.
    const fs::path helpFile = first.GetHelpManager()->GetHelpFilePath();
    ASSERT_EQ(helpFile.parent_path(), folder_ / "help");
    std::ofstream(helpFile) << "<html><head><title>Contents</title></head><body>"
                               "<h2>Start</h2><a href=\"welcome.html\">Welcome</a></body></html>";
    std::ofstream(folder_ / "help" / "welcome.html") << "<html><head><title>Welcome</title></head><body></body></html>";
    if (CRynWelcomeDlg* welcome = OpenWelcome())
        welcome->close();

    AnsweredApp& app = Start({path});
    QWidget* help = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&help] {
        // The help window is recognised by the end of its title, since the test holds no pointer
        // to it. Hidden windows are passed over.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle().endsWith(QStringLiteral(" Help")))
                help = widget;
        return help != nullptr;
    }, 30000)) << "the help opens at start-up";
    EXPECT_TRUE(QTest::qWaitFor([&app] { return QApplication::activeWindow() == app.GetFrame(); }, 5000))
        << "the active window is " << (QApplication::activeWindow() != nullptr
                                           ? QApplication::activeWindow()->windowTitle().toStdString()
                                           : "none");
}

} // namespace

namespace {

TEST_F(StartupConnectionsTest, ImportAndPackageCommandsReachTheSong)
{
    // No file of this name is written in the test's folder. Whatever the start reports about it is
    // cleared before the commands are tried.
    AnsweredApp& app = Start({(folder_ / "none.vrs").string()});
    app.shown.clear();
    app.GetFrame()->OnCmdMsg(59776);
    EXPECT_EQ(app.prompts, std::vector<bool>{true}) << "Import Midi asks for a MIDI file";
    app.Song()->GetSongSettings().protectionFlags = 8192;
    app.shown.clear();
    app.GetFrame()->OnCmdMsg(59778);
    EXPECT_EQ(app.shown, std::vector<int>{10591}) << "a song protected against packaging says so";
}

} // namespace

namespace {

// Tries the switch to the network zone with the welcome box open, through the box's own choice,
// with a print preview open, and after that preview has gone. A refusal must leave the current
// zone as it was.
TEST_F(StartupConnectionsTest, TheNetworkZoneOpensOnlyWithoutAModalWindow)
{
    AnsweredApp& app = Start();
    ASSERT_TRUE(QTest::qWaitFor([] { return OpenWelcome() != nullptr; }, 30000));
    CKepView* view = app.GetFrame()->GetView();
    const uint16_t before = view->GetCurrentZone();
    app.shown.clear();
    app.ShowNetworkZone();
    EXPECT_EQ(app.shown, std::vector<int>{10433});
    EXPECT_EQ(view->GetCurrentZone(), before);

    CRynWelcomeDlg* welcome = OpenWelcome();
    QTest::mouseClick(welcome->GetDlgItem(11928), Qt::LeftButton);
    qobject_cast<QAbstractButton*>(welcome->GetDlgItem(1))->click();
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->GetCurrentZone() == 204; }, 5000)) << "Download a Song";

    // The print preview over the main window blocks the switch as a modal window does.
    view->SelectZone(201);
    {
        // The preview lives just as long as this block. Its destruction at the closing brace is
        // what lets the next call through.
        CKepPreviewWindow preview(app.GetFrame());
        preview.show();
        ASSERT_TRUE(app.IsPreviewActive());
        app.shown.clear();
        app.ShowNetworkZone();
        EXPECT_EQ(app.shown, std::vector<int>{10433});
        EXPECT_EQ(view->GetCurrentZone(), 201);
    }
    app.ShowNetworkZone();
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->GetCurrentZone() == 204; }, 5000)) << "the preview closed";
}

} // namespace

namespace {

// A window that sets up the thru for itself while it is open, as the record dialogs do: it takes
// the program's activation commands.
class ThruTakingDialog : public QDialog, public KepMessageTarget {
public:
    // Answers 1 to the two activation commands, which marks them as taken, and 0 to everything
    // else, which leaves it to the program.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM) override
    {
        if (message != WM_COMMAND || (wParam != kKepCmdAppActivated && wParam != kKepCmdAppDeactivated))
            return 0;
        taken.push_back(int(wParam));
        return 1;
    }
    std::vector<int> taken;
};

// What Qt does when the desktop gives the program the focus or takes it away: the state event
// to the application object, then the state signal.
void SetApplicationState(Qt::ApplicationState state)
{
    QApplicationStateChangeEvent event(state);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    emit qApp->applicationStateChanged(state);
}

TEST_F(StartupConnectionsTest, TheThruFollowsTheProgramsActivationUnlessAnOpenDialogTakesIt)
{
    AnsweredApp& app = Start();
    ASSERT_TRUE(QTest::qWaitFor([] { return OpenWelcome() != nullptr; }, 30000));
    OpenWelcome()->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return OpenWelcome() == nullptr; }, 30000));
    // With this set, leaving the program must not switch the thru off. Going inactive then records
    // nothing and coming back records one false, so the list is {false} and not {true, false}.
    app.GetMidiSettings()->retainDeactivated = true;

    app.thruApplied.clear();
    SetApplicationState(Qt::ApplicationInactive);
    SetApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(app.thruApplied, std::vector<bool>{false}) << "kept on leaving, applied once on coming back";

    ThruTakingDialog dialog;
    dialog.setModal(true);
    dialog.show();
    // The dialog has to be the active modal window before the state changes, as the case under
    // test is an open dialog that gets the commands ahead of the program.
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    app.thruApplied.clear();
    SetApplicationState(Qt::ApplicationInactive);
    SetApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(dialog.taken, (std::vector<int>{kKepCmdAppDeactivated, kKepCmdAppActivated}));
    EXPECT_TRUE(app.thruApplied.empty()) << "the dialog's own thru stays";
}

} // namespace
