/*
 * Runs the whole program object in a home folder of its own and checks its start-up, exit,
 * commands, menus, help requests and dialogs. CommandsApp overrides the points where the program
 * would ask the user, check the sound or send a web request: it logs the call and gives an answer
 * the test has set. The fixture makes this object without starting it, so that a test can set
 * answers first and then call Start. Results are read from the logs, the config manager and the
 * windows. Many checks wait in the event loop, because the effect comes only after the call has
 * returned.
 */
#include "app/product/ConfigManager.h"
#include "AssertCapture.h"
#include "app/shell/KestrovaApp.h"
#include "app/shell/KestrovaInstall.h"
#include "common/VrxProduct.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepView.h"
#include "platform/vrmulti/VrmMessages.h"
#include "framework/devices/KepSoundCheck.h"
#include "framework/frame/KepSplashScreen.h"
#include "framework/help/KepHelpManager.h"
#include "framework/help/KepHelpWindow.h"
#include "framework/devices/KepInstanceGateway.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSong.h"
#include "app/shell/KestrovaView.h"
#include "music/tutorials/controls/KepTopicTreeCtrl.h"
#include "music/views/KepTutorialsZone.h"
#include "framework/foundation/KepPathUtility.h"
#include "music/network/KepBrowserCtrl.h"
#include "music/network/RynNetworkZone.h"
#include "music/network/RynNetworkLoginDlg.h"
#include "music/services/RynDefineManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynNetworkSettings.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/settings/RynConfigManager.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "platform/ui/KepClipboard.h"
#include "platform/ui/KepClipboardFormats.h"
#include "platform/registry/RegKey.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/KepMenuUtility.h"
#include "platform/ui/KepMessageTarget.h"
#include "platform/vrmulti/VrmConfig.h"
#include "platform/shell/MemoryFile.h"
#include "tests/support/TestHome.h"
#include "music/services/RynStyleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include "music/settings/RynSegmentSettings.h"
#include "music/document/RynCreditSettings.h"

#include "tests/app/shell/ShellTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One question with a check box, as the program passed it to ShowCheckedMessage: its text and its
// button and icon flags.
struct Question {
    std::string text;
    unsigned type;
};

// The program with its boxes, sound check, web requests and dialogs answered by the test.
class CommandsApp : public CKestrovaApp {
public:
    // Logs the box and takes the next answer from the front of the queue. With an empty queue the
    // answer is OK, so a test that expects a Yes or No question has to queue its answer
    // beforehand.
    int DoMessageBox(const std::string& prompt, uint32_t type, uint32_t promptId) override
    {
        boxes.push_back(promptId);
        boxTexts.push_back(prompt);
        (void)type;
        if (boxAnswers.empty())
            return kKepIdOk;
        const int answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    }
    // These boxes have no prompt id, so they are logged apart from the numbered ones and a test
    // can tell which way a message took.
    int ShowPlainMessage(const std::string& text, unsigned type) override
    {
        plainBoxes.push_back({text, type});
        return kKepIdOk;
    }
    int ShowCheckedMessage(const std::string& text, unsigned type, bool& keep) override
    {
        questions.push_back({text, type});
        const QWidgetList windows = QApplication::topLevelWidgets();
        // Notes whether a help window is on the screen at the moment of the question. The order of
        // the two at start-up can be checked only from in here, as both are there once
        // InitInstance has returned.
        helpShownAtQuestion.push_back(std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
            return dynamic_cast<const CKepHelpWindow*>(window) != nullptr && window->isVisible();
        }));
        // Stands for the state in which the user leaves the check box; false means that the
        // question is not wanted again.
        keep = keepAsked;
        return questionAnswer;
    }
    bool RunSoundCheck(KepSoundCheck& check) override
    {
        // The result is filled in even when the return value says that the mixer could not be
        // read, so the caller has to look at the return value first.
        check = soundCheck;
        return soundReadable;
    }
    void ShowSoundFixer() override { ++fixersShown; }
    bool StartWebRequest(int requestId, const std::string& url) override
    {
        // The request is only noted. A test plays the server by calling OnWebAnswer itself.
        requests.emplace_back(requestId, url);
        return true;
    }
    void ShowWelcome() override { ++welcomes; }
    bool OnCmdMsg(int id) override
    {
        // Logged before anything is carried out, so the list also holds the commands that are
        // stopped here and those the program sends to itself as announcements.
        commands.push_back(id);
        // Check For Updates would open the maker's page in a browser, New Window start a process.
        if (id == kKepCmdCheckForUpdates || id == kKepCmdNewWindow)
            return true;
        return CKestrovaApp::OnCmdMsg(id);
    }
    bool OnIdle(int count) override
    {
        // Counted before the program's own pass runs, so that a test can tell whether the event
        // loop started one.
        ++idlePasses;
        return CKestrovaApp::OnIdle(count);
    }
    int RunNetworkLogin(CRynNetworkLoginDlg& dialog) override
    {
        // A dialog that cannot be made counts as a test failure and ends as Cancel, so the calling
        // command stores nothing.
        if (!dialog.Create()) {
            ADD_FAILURE() << "the Network Options dialog cannot be made";
            return IDCANCEL;
        }
        // The script plays the user on a dialog that exists but does not run a loop of its own. It
        // has to be set before the command is sent, because calling an empty std::function throws.
        networkScript(dialog);
        return dialog.GetResult();
    }
    std::function<void(CRynNetworkLoginDlg&)> networkScript;

    std::vector<uint32_t> boxes;
    std::vector<std::pair<std::string, unsigned>> plainBoxes;
    std::vector<std::string> boxTexts;
    std::deque<int> boxAnswers;
    std::vector<Question> questions;
    std::vector<bool> helpShownAtQuestion;
    bool keepAsked = true;
    // No is the default, so a question that a test did not foresee does not set off the action it
    // offers.
    int questionAnswer = kKepIdNo;
    KepSoundCheck soundCheck;
    bool soundReadable = false;
    int fixersShown = 0;
    std::vector<std::pair<int, std::string>> requests;
    int welcomes = 0;
    std::vector<int> commands;
    int idlePasses = 0;
};

// A direct child of the view that records the numbered messages it receives.
class RecordingChild : public QWidget, public KepMessageTarget {
public:
    using QWidget::QWidget;
    // Keeps the message number with its first parameter, drops the second parameter and answers 0.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM) override
    {
        received.emplace_back(message, wParam);
        return 0;
    }
    std::vector<std::pair<uint32_t, WPARAM>> received;
};

// Writes capital hexadecimal digits without a prefix, the form a version answer has. The buffer
// takes seven digits and the end mark, enough for one more than the largest build word: 0xFFFF + 1
// gives 10000.
std::string Hex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

class AppCommandsTest : public ::testing::Test {
protected:
    // The home folder comes first, because the program finds its settings there. InitInstance is
    // not called yet; that is left to Start, so that answers and options can be set in between.
    void SetUp() override
    {
        ASSERT_TRUE(home_.Create("kes-appcmd"));
        folder_ = home_.Path();
        app_ = std::make_unique<CommandsApp>();
        const VrmConfig config = home_.QuietService();
        app_->ConfigureService(config);
    }
    void TearDown() override
    {
        // The program goes before its folder, as it may still write while it is taken down.
        app_.reset();
        home_.Remove();
    }
    CommandsApp& Start()
    {
        // These are EXPECT checks because an ASSERT needs a function that returns nothing, and
        // this one returns the program.
        EXPECT_TRUE(app_->InitInstance({}));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app_->GetFrame()));
        return *app_;
    }
    int32_t General(uint16_t item) const { return app_->GetConfigManager()->GetGeneralSettings()->GetItem(item); }
    void SetGeneral(uint16_t item, int32_t value) { app_->GetConfigManager()->SetGeneralItem(item, value); }

    ShellTestFolder home_;
    fs::path folder_;
    std::unique_ptr<CommandsApp> app_;
};

// The whole life of the sound question is followed in one program, so the counts of questions add
// up from step to step.
TEST_F(AppCommandsTest, SoundProblemAtStartUpOffersCheckSoundUntilTheUserSilencesIt)
{
    app_->soundReadable = true;
    app_->soundCheck.problem = 1;
    app_->questionAnswer = kKepIdYes;
    CommandsApp& app = Start();
    // InitInstance has run the check by itself, which is why the answers above had to be set
    // before Start.
    ASSERT_EQ(app.questions.size(), 1u);
    EXPECT_EQ(app.questions[0].text, KepLoadString(6294));
    EXPECT_EQ(app.questions[0].type, kKepMbYesNo | kKepMbIconExclamation);
    EXPECT_EQ(app.fixersShown, 1);

    // No, with "Check each time in future" cleared: never asked again, even after a problem.
    app.questionAnswer = kKepIdNo;
    // The cleared check box is what switches the option off. General option 103 becomes 0, and the
    // next call returns without asking although the problem is still reported.
    app.keepAsked = false;
    app.CheckSoundAtStartup();
    EXPECT_EQ(app.questions.size(), 2u);
    EXPECT_EQ(app.fixersShown, 1);
    EXPECT_EQ(General(103), 0);
    app.CheckSoundAtStartup();
    EXPECT_EQ(app.questions.size(), 2u);

    // A warning alone, or a check that cannot read the mixer, asks nothing.
    SetGeneral(103, 1);
    // The option is on again at this point, so the silence that follows comes from the result of
    // the check and not from the switch.
    app.soundCheck.problem = 0;
    app.soundCheck.warning = 1;
    app.CheckSoundAtStartup();
    // A real problem is set, yet it must not count, because the check itself reports that it could
    // not read the mixer.
    app.soundCheck.problem = 1;
    app.soundReadable = false;
    app.CheckSoundAtStartup();
    EXPECT_EQ(app.questions.size(), 2u);

    // Without help there is no Check Sound to offer.
    app.soundReadable = true;
    // Everything else now speaks for a question: option on, mixer readable, problem set. Only the
    // help manager is gone.
    app.SetHelpManager(nullptr);
    app.CheckSoundAtStartup();
    EXPECT_EQ(app.questions.size(), 2u);
}

// The request must not hold up the start. None is logged when Start returns, and exactly one
// follows once the event loop has run for a while.
TEST_F(AppCommandsTest, VersionCheckGoesToTheMakersSiteOverHttpsAtStartUp)
{
    CommandsApp& app = Start();
    // Not on the way to the first turn of the event loop, but soon after.
    EXPECT_TRUE(app.requests.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.requests.empty(); }, 30000));
    ASSERT_EQ(app.requests.size(), 1u);
    EXPECT_EQ(app.requests[0].first, 1);
    const std::string& url = app.requests[0].second;
    EXPECT_EQ(url, CKepApp::GetVersionCheckAddress());
    // A search that may match only at position 0 is a test for the beginning of the text.
    EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    // The address carries only the low byte of the product number, written in decimal: a product
    // number of 0x0134 would give eid=52.
    EXPECT_NE(url.find("/app.aspx?req=RVR&eid=" + std::to_string(VrxGetProductNumber() & 0xFF)), std::string::npos)
        << url;
}

TEST_F(AppCommandsTest, SwitchedOffVersionCheckSendsNothingAndAsksNothingAtExit)
{
    CommandsApp& app = Start();
    SetGeneral(110, 0);
    // Clears what the start itself may have logged, so that only the direct call below counts.
    app.requests.clear();
    app.RequestVersionCheck();
    EXPECT_TRUE(app.requests.empty());
    // The answer still sets the update flag with option 110 switched off. The option silences the
    // request and the question at exit, not the reading of an answer.
    app.OnWebAnswer(1, 200, Hex(VrxGetBuildWord() + 1u));
    ASSERT_TRUE(app.IsUpdateAvailable());
    EXPECT_TRUE(app.CanExit());
    EXPECT_TRUE(app.questions.empty());
}

// Feeds answers to the program directly. The bad ones come first, because a single accepted answer
// would set the flag and hide what the later ones do.
TEST_F(AppCommandsTest, OnlyANewerBuildInAGoodAnswerOffersTheUpdateAtExit)
{
    CommandsApp& app = Start();
    const unsigned build = VrxGetBuildWord();
    struct Case {
        int request;
        int status;
        std::string text;
    };
    // Answers that must leave the flag alone, in turn.
    const Case ignored[] = {
        {1, 200, Hex(build)},
        {1, 200, Hex(build - 1)},
        {1, 200, ""},
        {1, 200, "update!"},
        {1, 200, Hex(build + 1) + "<html>"},
        {1, 200, "0x" + Hex(build + 1)},
        {1, 200, "1" + Hex(build + 1)},
        {1, 404, Hex(build + 1)},
        {1, 0, ""},
        {2, 200, Hex(build + 1)},
    };
    // The rows fail for different reasons: the same or an older build, no number at all, other
    // characters around the number, a status other than 200, or the number of another request. The
    // flag is checked after each row, so a failure names the answer that got through.
    for (const Case& c : ignored) {
        app.OnWebAnswer(c.request, c.status, c.text);
        EXPECT_FALSE(app.IsUpdateAvailable()) << c.request << " " << c.status << " '" << c.text << "'";
    }
    EXPECT_TRUE(app.CanExit());
    EXPECT_TRUE(app.questions.empty());

    // Blanks and line ends around the number are allowed, as a web server may well add them.
    app.OnWebAnswer(1, 200, " " + Hex(build + 1) + "\r\n");
    EXPECT_TRUE(app.IsUpdateAvailable());
    app.questionAnswer = kKepIdYes;
    // The log is emptied so that the command found below can come only from the question at exit.
    app.commands.clear();
    // Yes starts the update command, and the program may still close: the result is true with
    // either answer.
    EXPECT_TRUE(app.CanExit());
    ASSERT_EQ(app.questions.size(), 1u);
    EXPECT_EQ(app.questions[0].text, app.LoadExpandedString(18457));
    // A placeholder left in the text would mean that the string was shown without being expanded.
    EXPECT_EQ(app.questions[0].text.find("#vrem#"), std::string::npos);
    EXPECT_EQ(app.commands, std::vector<int>{kKepCmdCheckForUpdates});
}

// A zone has a key, a layout, a menu command and a name, all reached by its row. Commands count up
// from 60672 in row order, so row 4 has command 60676 and key 101.
TEST(ZoneTable, FiveRowsInTheTabOrderAndAFaultOutsideThem)
{
    ASSERT_EQ(CKestrovaApp::GetZoneCount(), 5);
    const uint16_t keys[] = {201, 202, 203, 204, 101};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(CKestrovaApp::GetZoneKey(row), keys[row]);
        EXPECT_EQ(CKestrovaApp::GetZoneLayout(row), keys[row]);
        EXPECT_EQ(CKestrovaApp::GetZoneCommandAt(row), 60672 + row);
        EXPECT_EQ(CKestrovaApp::GetZoneKeyOfCommand(60672 + row), keys[row]);
    }
    // Starts only after the valid rows, so the four faults belong to the four bad calls below.
    AssertCapture capture;
    // A row outside the table gives 0 or an empty name and reports a fault, for a row that is too
    // high as well as for a negative one.
    EXPECT_EQ(CKestrovaApp::GetZoneKey(5), 0);
    EXPECT_EQ(CKestrovaApp::GetZoneLayout(-1), 0);
    EXPECT_EQ(CKestrovaApp::GetZoneCommandAt(5), 0);
    EXPECT_EQ(CKestrovaApp::GetZoneName(5), "");
    ASSERT_EQ(capture.Count(), 4u);
    const char* checks[] = {"A212@", "A223@", "A234@", "A245@"};
    // The faults are kept in the order of the calls. Only the beginning of each text is compared,
    // so the rest of the message may change.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(capture.Faults()[i].rfind(checks[i], 0), 0u) << capture.Faults()[i];
}

// Blanks at both ends are skipped, then one to four hexadecimal digits in either case must make up
// the whole text. 10000 has five digits and is refused, and so is a blank between digits.
TEST(BuildWordAnswer, ReadsOneToFourHexadecimalDigitsOnly)
{
    struct Case {
        const char* text;
        bool ok;
        uint16_t value;
    };
    const Case cases[] = {{"1A2", true, 0x1A2}, {"1a2", true, 0x1A2}, {"FFFF", true, 0xFFFF}, {"0", true, 0},
        {"\t30A5\n", true, 0x30A5}, {"", false, 0}, {"   ", false, 0}, {"10000", false, 0}, {"-1", false, 0},
        {"1A2 3", false, 0}, {"G1", false, 0}};
    for (const Case& c : cases) {
        uint16_t value = 0;
        EXPECT_EQ(CKepApp::ReadBuildWordAnswer(c.text, value), c.ok) << c.text;
        // The number is looked at only after a success; a refused text makes no promise about it.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// General option 210 picks the word: 0 gives measure, 1 gives bar. A capital in the placeholder
// carries over to the word, and the plural s stays outside the placeholder.
TEST_F(AppCommandsTest, BarTermFollowsTheGeneralOption)
{
    CommandsApp& app = Start();
    SetGeneral(210, 0);
    EXPECT_EQ(app.ExpandPlaceholders("#Bar#s of #bar#s"), "Measures of measures");
    SetGeneral(210, 1);
    EXPECT_EQ(app.ExpandPlaceholders("#Bar#s of #bar#s"), "Bars of bars");
    EXPECT_EQ(app.ExpandPlaceholders("#vrem#").find('#'), std::string::npos);
}

TEST_F(AppCommandsTest, ResetConfigurationAsksFirstAndRestoresTheInstallationValues)
{
    CommandsApp& app = Start();
    // Set away from its installed value of 1, so that both the refusal and the reset can be seen.
    SetGeneral(213, 0);
    app.boxAnswers = {kKepIdNo};
    EXPECT_TRUE(app.GetFrame()->OnCmdMsg(kKepCmdHelpReset));
    EXPECT_EQ(app.boxes, std::vector<uint32_t>{6325});
    EXPECT_EQ(General(213), 0) << "No changes nothing";

    app.boxAnswers = {kKepIdYes};
    EXPECT_TRUE(app.GetFrame()->OnCmdMsg(kKepCmdHelpReset));
    EXPECT_EQ(General(213), 1);
    // The reset settings are the stored ones too.
    CConfigManager stored;
    // A second manager reads from the store, so the value must have been saved and not only
    // changed in the running program.
    stored.LoadAll();
    EXPECT_EQ(stored.GetGeneralSettings()->GetItem(213), 1);
}

// The About command has two forms. While the splash of the start is still up it shows a plain box
// with the build stamp, and once the splash has gone it brings the same splash object back as the
// About window.
TEST_F(AppCommandsTest, AboutShowsTheBuildWhileTheStartUpSplashIsUpAndTheSplashAfterwards)
{
    CommandsApp& app = Start();
    CKepSplashScreen* splash = app.GetSplash();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->IsShown()) << "the first instance shows its splash at start-up";
    app.GetFrame()->OnCmdMsg(kKepCmdHelpAbout);
    // A plain OK box: no icon is added to the build stamp.
    ASSERT_EQ(app.plainBoxes.size(), 1u);
    EXPECT_EQ(app.plainBoxes[0].second, kKepMbOk);
    EXPECT_EQ(app.plainBoxes[0].first.rfind("Alpha Release :   ", 0), 0u) << app.plainBoxes[0].first;

    splash->close();
    // Closing need not take effect at once, and the second About must not meet a splash that still
    // counts as shown.
    EXPECT_TRUE(QTest::qWaitFor([splash] { return !splash->IsShown(); }, 30000));
    app.GetFrame()->OnCmdMsg(kKepCmdHelpAbout);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_TRUE(splash->IsAbout());
    // Still the one box from before: the second About must not show the build stamp as well.
    EXPECT_EQ(app.plainBoxes.size(), 1u);
    EXPECT_TRUE(app.boxes.empty());
    splash->close();
}

// At start-up the Help window comes up first; the sound question follows it.
TEST_F(AppCommandsTest, StartUpHelpOpensBeforeTheSoundQuestion)
{
    // Needs two runs. The first tells where the help file is expected and switches on option 105;
    // the second finds the pages and opens the help by itself.
    std::string helpPath;
    {
        // The reference lives in a block of its own, so that it cannot be used after the program
        // it names is destroyed.
        CommandsApp& first = Start();
        helpPath = first.GetHelpManager()->GetHelpFilePath();
        SetGeneral(105, 1);
    }
    app_.reset();
    // The installed help pages, under the name this program looks for.
    const fs::path pages = fs::path(KES_TEST_DATA) / ".." / ".." / "app" / "resources" / "help";
    // The folder has to exist before the pages are copied, as a fresh home need not have one.
    fs::create_directories(fs::path(helpPath).parent_path());
    fs::copy(pages, fs::path(helpPath).parent_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The start page is copied once more under the exact name the program asks for, which may
    // differ from the name it has in the source folder.
    fs::copy_file(pages / "kestrova.html", helpPath, fs::copy_options::overwrite_existing);

    // The second program uses the same home folder, so it starts with the options and help pages
    // the first part left there.
    app_ = std::make_unique<CommandsApp>();
    app_->ConfigureService(home_.QuietService());
    app_->soundReadable = true;
    app_->soundCheck.problem = 1;
    CommandsApp& app = Start();
    // The entry for the first question is read next, so there has to be one.
    ASSERT_EQ(app.questions.size(), 1u);
    EXPECT_TRUE(app.helpShownAtQuestion[0]) << "the Help window is open when the sound question comes";
}

TEST_F(AppCommandsTest, WithoutAFileTheStartUpGreetsTheUser)
{
    CommandsApp& app = Start();
    // The greeting is waited for, as it may come only once the event loop runs. The program was
    // started without arguments, so there is no file to open in its place.
    EXPECT_TRUE(QTest::qWaitFor([&app] { return app.welcomes == 1; }, 30000));
}

// Only the first pass of an idle period, count 0, sends the update message to the children of the
// view. The result is false each time, which means that no further pass is wanted.
TEST_F(AppCommandsTest, IdlePassUpdatesTheViewsChildrenOncePerBurstOfEvents)
{
    CommandsApp& app = Start();
    // The view is the parent and deletes the child with itself, so the test must not delete it.
    auto* child = new RecordingChild(app.GetFrame()->GetView());
    EXPECT_FALSE(app.OnIdle(0));
    ASSERT_EQ(child->received.size(), 1u);
    EXPECT_EQ(child->received[0], (std::pair<uint32_t, WPARAM>{kKepWmIdleUpdateCmdUI, 1}));
    EXPECT_FALSE(app.OnIdle(1));
    EXPECT_EQ(child->received.size(), 1u) << "later passes only release temporary objects";

    // The event loop runs the idle pass by itself when it is about to wait after events.
    child->received.clear();
    const int before = app.idlePasses;
    QEventLoop loop;
    // An empty timer that fires at once gives the loop an event to handle before it waits. The
    // second timer ends the loop after 200 ms.
    QTimer::singleShot(0, &loop, [] {});
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GT(app.idlePasses, before);
    EXPECT_FALSE(child->received.empty());
}

// The menu holds a placeholder entry that the program swaps for real items when the menu is built.
TEST_F(AppCommandsTest, ViewMenuPlaceholderBecomesTheFiveZoneItems)
{
    CommandsApp& app = Start();
    QMenu menu;
    KepAppendMenuCommand(&menu, 59392, "&Button Bar");
    KepAppendMenuCommand(&menu, 60144, "DYNMENU");
    KepAppendMenuCommand(&menu, 59393, "&Status Bar");
    // The number is the position of the placeholder: 1 here, after the Button Bar, and 0 in the
    // second menu, where it comes first.
    app.BuildDynamicMenu(&menu, 1);
    std::vector<int> ids;
    std::vector<std::string> texts;
    for (QAction* item : menu.actions()) {
        ids.push_back(KepMenuCommandId(item));
        texts.push_back(item->text().toStdString());
    }
    // The five zone items stand exactly where the placeholder was, and the entries on both sides
    // keep their places.
    EXPECT_EQ(ids, (std::vector<int>{59392, 60672, 60673, 60674, 60675, 60676, 59393}));
    EXPECT_EQ(texts[1], "Mixer");
    EXPECT_EQ(texts[5], "Tutorials");

    // Another placeholder goes to the zones, which have nothing to put in its place.
    QMenu other;
    KepAppendMenuCommand(&other, 60146, "DYNMENU");
    KepAppendMenuCommand(&other, 59393, "&Status Bar");
    app.BuildDynamicMenu(&other, 0);
    // The placeholder is taken out even when nothing replaces it, so its raw text never shows in
    // the menu.
    ASSERT_EQ(other.actions().size(), 1);
    EXPECT_EQ(KepMenuCommandId(other.actions().at(0)), 59393);
}

TEST_F(AppCommandsTest, HelpWindowRequestsSwitchHelpOffOrOpenTheTutorialsZone)
{
    CommandsApp& app = Start();
    CKepView& view = *app.GetFrame()->GetView();
    // The test proves something only if the Tutorials zone, key 101, is not the current one yet.
    ASSERT_NE(view.GetCurrentZone(), 101);

    // A modal window is open: the zone stays and the user is told why.
    {
        // The dialog exists only within this block. Leaving the block destroys it, and so the
        // second request finds no modal window in the way.
        QDialog modal(app.GetFrame());
        modal.setModal(true);
        modal.show();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 30000));
        // Sends the request as it arrives through the service. The refusal shows box 6301 and
        // leaves the zone as it is; the request is dropped and has to be sent again.
        app.OnServiceMessage(0x14F2, 7, 0, {});
        EXPECT_EQ(app.boxes, std::vector<uint32_t>{6301});
        EXPECT_NE(view.GetCurrentZone(), 101);
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
    app.OnServiceMessage(0x14F2, 7, 0, {});
    EXPECT_EQ(view.GetCurrentZone(), 101);

    // 0xFFFF: Help no longer opens at start-up, and the user learns where to switch it on again.
    SetGeneral(105, 1);
    // Box 6301 is still in the log from the refused request and would spoil the comparison below.
    app.boxes.clear();
    EXPECT_TRUE(app.ShowHelpTopicRequest(0xFFFF));
    EXPECT_EQ(General(105), 0);
    EXPECT_EQ(app.boxes, std::vector<uint32_t>{6317});
}

// The welcome page of the installed help carries the two requests: Help no longer opens at
// start-up, and the tour of the tutorials opens in the Tutorials zone.
TEST_F(AppCommandsTest, TheWelcomePagesLinksSwitchHelpOffAndOpenTheTour)
{
    CommandsApp& app = Start();
    const std::string helpPath = app.GetHelpManager()->GetHelpFilePath();
    const fs::path pages = fs::path(KES_TEST_DATA) / ".." / ".." / "app" / "resources" / "help";
    // The pages are put in place while the program is already running, which is early enough
    // because the help window opens only with the command below.
    fs::create_directories(fs::path(helpPath).parent_path());
    fs::copy(pages, fs::path(helpPath).parent_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(pages / "kestrova.html", helpPath, fs::copy_options::overwrite_existing);
    SetGeneral(105, 1);
    app.boxes.clear();
    // Help > Welcome, the page that opens at start-up.
    ASSERT_TRUE(app.OnCmdMsg(58548));
    CKepHelpWindow* window = nullptr;
    // The help window is a top-level window of its own, so it is found by its type among all of
    // them, and hidden ones are passed over.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* help = dynamic_cast<CKepHelpWindow*>(top); help != nullptr && help->isVisible())
            window = help;
    }
    ASSERT_NE(window, nullptr);
    // The links searched for below stand on this page, so another page has to end the test here.
    ASSERT_EQ(window->GetCurrentFile(), "topic101.html");
    // Clicks a link by its visible text: finds the text, takes the address from the format of its
    // characters and passes that to the window. A failed check in here leaves only the lambda, not
    // the test.
    const auto follow = [window](const QString& text) {
        QTextBrowser* browser = window->GetBrowser();
        const QTextCursor found = browser->document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor inside(browser->document());
        // A cursor reports the format of the character before it. One step past the start of the
        // match is therefore the first place that gives the format of the link itself.
        inside.setPosition(found.selectionStart() + 1);
        ASSERT_TRUE(inside.charFormat().isAnchor()) << text.toStdString();
        window->FollowLink(QUrl(inside.charFormat().anchorHref()));
    };

    follow("Do not open the help at start-up");
    // The link only sends a request, and the program acts on it when the event loop delivers it,
    // so the result is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&app] { return !app.boxes.empty(); }, 30000));
    EXPECT_EQ(General(105), 0);
    EXPECT_EQ(app.boxes, std::vector<uint32_t>{6317});

    CKepView& view = *app.GetFrame()->GetView();
    ASSERT_NE(view.GetCurrentZone(), 101);
    follow("A Tour of the Program");
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.GetCurrentZone() == 101; }, 30000));
    auto* product = dynamic_cast<CKestrovaView*>(&view);
    ASSERT_NE(product, nullptr);
    ASSERT_NE(product->GetTutorialsZone(), nullptr);
    // Opening the zone is not enough: the tree also has to stand on the topic of the tour, 100.
    EXPECT_EQ(product->GetTutorialsZone()->GetTree()->GetSelectedTopic(), 100);
    window->close();
}

// The running program keeps its own recent files and preview page count, and ExitInstance has to
// write them whatever the store holds by then.
TEST_F(AppCommandsTest, LeavingStoresTheRecentFilesAndThePreviewPageCountAsTheyStand)
{
    CommandsApp& app = Start();
    const std::string song = (folder_ / "Leaving.vrs").string();
    app.AddToRecentFileList(song);
    app.SetPreviewPages(2);
    // Something else cleared what was stored meanwhile: the window's own list goes back.
    std::vector<std::string> none(4);
    // Overwrites the stored list with four empty names and a page count of 0. If ExitInstance
    // wrote only what it believed had changed, these would stay.
    app.GetConfigManager()->SaveReportState(&none, 0);
    app.ExitInstance();

    // Read into fresh variables, so the values below can come only from the store.
    std::vector<std::string> files(4);
    uint32_t pages = 0;
    app.GetConfigManager()->LoadRecentFiles(&files, pages);
    EXPECT_EQ(files[0], song);
    EXPECT_EQ(pages, 2u);
}

TEST_F(AppCommandsTest, WindowMenuShowsTitlesAsTheyAreAndArrangesOnlySeveralWindows)
{
    CommandsApp& app = Start();
    CKepFrame& frame = *app.GetFrame();
    // In a menu text a single & marks the key of the item, so a title that contains one must have
    // it doubled to be shown as it is.
    frame.SetDocTitle("Rock & Roll");
    QMenu menu;
    app.BuildWindowMenu(&menu);
    std::string listed;
    std::string newWindow;
    for (QAction* item : menu.actions()) {
        if (KepMenuCommandId(item) == kKepCmdFirstWindow)
            listed = item->text().toStdString();
        if (KepMenuCommandId(item) == kKepCmdNewWindow)
            newWindow = item->text().toStdString();
    }
    // The first & is the real key mark, for the digit 1; the doubled one shows as a single & in
    // the title.
    EXPECT_EQ(listed, "&1 Rock && Roll");
    EXPECT_EQ(newWindow, "&New\tCtrl+W");
    // The key the item names opens the new window.
    frame.activateWindow();
    // Keys reach the shortcuts of a window only while it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    app.commands.clear();
    QTest::keyClick(&frame, Qt::Key_W, Qt::ControlModifier);
    // Ctrl+W closes a window in many programs. Here it has to give New Window exactly once and
    // must not give Close.
    EXPECT_EQ(std::count(app.commands.begin(), app.commands.end(), kKepCmdNewWindow), 1);
    EXPECT_EQ(std::count(app.commands.begin(), app.commands.end(), kKepCmdFileClose), 0);
    EXPECT_TRUE(frame.IsCommandEnabled(kKepCmdNewWindow));
    for (int id : {kKepCmdCascade, kKepCmdTileHorizontally, kKepCmdTileVertically})
        EXPECT_FALSE(frame.IsCommandEnabled(id)) << id << ": one window has nothing to arrange";
}

TEST_F(AppCommandsTest, AnotherInstancesRequestBringsOnlyTheNamedWindowForward)
{
    CommandsApp& app = Start();
    CKepFrame& frame = *app.GetFrame();
    frame.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isMinimized(); }, 30000));
    // One more than the program's own handle stands for a window of another instance. The request
    // reaches all who listen, so each has to compare the handle before it acts.
    app.OnServiceMessage(VRM_BRING_TO_FRONT, app.GetMainWindowHandle() + 1, 0, {});
    EXPECT_TRUE(frame.isMinimized()) << "a request for another window";
    app.OnServiceMessage(VRM_BRING_TO_FRONT, app.GetMainWindowHandle(), 0, {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.isMinimized(); }, 30000));
}

// With option 109 off, the program's own icons use only the 16 basic screen colours; with it on,
// the check asks only that there is an icon.
TEST_F(AppCommandsTest, OwnMessageBoxIconsFollowTheScreenDepthOption)
{
    CommandsApp& app = Start();
    EXPECT_TRUE(app.GetMessageBoxIcon(0x40).isNull()) << "the system's icons are not the program's";
    SetGeneral(109, 0);
    const QIcon vga = app.GetMessageBoxIcon(0x80);
    ASSERT_FALSE(vga.isNull());
    // Brought to a fixed format with separate alpha, so that the colours read below are not scaled
    // by their transparency.
    const QImage image = vga.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    const std::vector<QRgb> palette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Pixels that are fully transparent are not seen, so their colour does not matter.
            if (qAlpha(pixel) != 0) {
                // The palette has no alpha, so the upper eight bits are cut off before the search.
                EXPECT_NE(std::find(palette.begin(), palette.end(), pixel & 0xFFFFFF), palette.end())
                    << x << "," << y;
            }
        }
    }
    SetGeneral(109, 1);
    EXPECT_FALSE(app.GetMessageBoxIcon(0x80).isNull());
}

// One call both stores and fetches. INT32_MIN stands for no bookmark: as an argument it leaves the
// stored one alone, as a result it says that there is none to offer.
TEST_F(AppCommandsTest, TutorialBookmarkIsKeptAndOfferedWhileItsSwitchIsOn)
{
    CommandsApp& app = Start();
    CConfigManager& store = *app.GetConfigManager();
    store.SetHiddenItem(109, 0);
    EXPECT_EQ(app.TutorialBookmark(0x2A), INT32_MIN);
    // The bookmark is stored even with switch 109 off, so it is there when the switch goes on
    // again.
    EXPECT_EQ(store.GetHiddenSettings()->GetItem(110), 0x2A);
    store.SetHiddenItem(109, 1);
    EXPECT_EQ(app.TutorialBookmark(INT32_MIN), 0x2A);
}

TEST_F(AppCommandsTest, InstrumentDefinitionsAndChordTypesComeFromTheSongOrTheSettings)
{
    CommandsApp& app = Start();
    const fs::path defines = folder_ / "defines";
    fs::create_directories(defines);
    // A small definitions file with two instruments that name patches and one that marks drums.
    // The two kinds must end up in separate lists.
    std::ofstream(defines / "Master.ins") << ".Patch Names\n[P]\n0=Zero\n.Instrument Definitions\n"
                                             "[General MIDI]\nPatch[*]=P\n[General MIDI Drums]\nDrum[*,*]=1\n"
                                             "[Other]\nPatch[*]=P\n";
    CRynDefineManager& manager = *app.GetDefineManager();
    manager.LoadAll(defines.string());
    std::vector<std::string> names;
    EXPECT_EQ(app.ListInstrumentDefinitions(names, false), 2);
    // The first listing left two names in the vector and the next leaves one, so the list is
    // replaced by each call and not added to.
    EXPECT_EQ(names, (std::vector<std::string>{"General MIDI", "Other"}));
    EXPECT_EQ(app.ListInstrumentDefinitions(names, true), 1);
    EXPECT_EQ(names, std::vector<std::string>{"General MIDI Drums"});
    EXPECT_EQ(app.FindInstrumentDefinition("Other"), &manager.GetDefinition(manager.FindName("Other")));
    // An unknown name gives the default definition and not null. A caller that has to know whether
    // the name exists must ask the manager.
    EXPECT_EQ(app.FindInstrumentDefinition("Nowhere"), &manager.GetDefaultDefinition());

    // An output without definitions of its own plays General MIDI.
    CRynMidiSettings midi;
    midi.CopyFrom(*app.GetConfigManager()->GetMidiSettings(), false);
    // A port that the definitions file does not name, so that the fallback to General MIDI has to
    // take effect.
    midi.outputDevice = "Port 9";
    app.GetConfigManager()->SetMidiSettings(midi);
    EXPECT_EQ(app.GetOutputDefinition(true), &manager.GetDefinition(manager.FindName("General MIDI Drums")));

    EXPECT_EQ(app.GetActiveFormulas(true), &app.GetCurrentSong()->GetActiveFormulas(true));
    // The result 128 lies just above the MIDI pitches 0 to 127, so it cannot be mistaken for a
    // real centre.
    EXPECT_EQ(app.GetPartCentrePitch(0x7777), 128) << "a track without a part";
}

TEST_F(AppCommandsTest, SongCaptionAndSegmentOptionsAnnounceTheirChange)
{
    CommandsApp& app = Start();
    CRynSong& song = *app.GetCurrentSong();
    song.GetCredits().SetTitle("Blue Moon");
    // With the value 2 the song counts as protected but not as published, so the two flags below
    // have to differ.
    song.GetSongSettings().protectionFlags = 2;
    std::string caption;
    bool isProtected = false;
    // Starts with the opposite of what is expected, so the call must really write it.
    bool published = true;
    ASSERT_TRUE(app.GetSongCaption(&caption, &isProtected, &published));
    EXPECT_EQ(caption, song.GetDisplayName("Blue Moon"));
    EXPECT_TRUE(isProtected);
    EXPECT_FALSE(published);
    // Each of the three results may be left out by passing null.
    EXPECT_TRUE(app.GetSongCaption(nullptr, nullptr, nullptr));

    RynSegmentView view;
    view.horizontalZoom = 250;
    app.commands.clear();
    app.SetSegmentView(0x0400, &view);
    EXPECT_EQ(app.GetMusicConfig()->GetSegmentSettings()->GetView(0x0400).horizontalZoom, 250);
    // A null definition is accepted and is announced like any other change.
    app.SetSegmentDefinition(0x0400, nullptr);
    // The view and the definition have announcements of their own, in the order of the calls.
    EXPECT_EQ(app.commands, (std::vector<int>{53508, 53509}));

    // A chord type in force goes to the clipboard with the pattern's root; an unknown one does not.
    const CRynFormula* type = app.GetActiveFormulas(true)->GetFirst(true);
    ASSERT_NE(type, nullptr);
    // Known text goes in first, so that a copy that did not happen can be told from one that did.
    VrxSetClipboardText("old", KepChordClipboardFormat());
    app.CopyFormulaToClipboard(false, RynMakePattern(3, type->GetPresentMask()));
    std::string copied;
    ASSERT_TRUE(VrxGetClipboardText(copied, KepChordClipboardFormat()));
    EXPECT_EQ(copied, type->WriteClipboardText(3));
    // No type in force has this mask, so nothing is copied and the text of the copy before must
    // still be there.
    app.CopyFormulaToClipboard(false, RynMakePattern(3, 0x00000100));
    ASSERT_TRUE(VrxGetClipboardText(copied, KepChordClipboardFormat()));
    EXPECT_EQ(copied, type->WriteClipboardText(3)) << "no type of that mask is in force";
}

// Each filter has the folder it opens in: 201 for songs and 202 for styles. The call also returns
// the folder and type name that suit the current document, here a plain song.
TEST_F(AppCommandsTest, SongsAndStylesAreChosenInTheirOwnFolders)
{
    CommandsApp& app = Start();
    int folder = 0;
    std::string typeName;
    const std::vector<KepFileFilter> filters = app.GetCurrentSong()->GetFileFilter(folder, typeName, true);
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(folder, 201);
    EXPECT_EQ(typeName, "Song");
    EXPECT_EQ(filters[0].folderId, 201);
    EXPECT_EQ(filters[1].folderId, 202);
    EXPECT_EQ(filters[2].stringId, 6251) << "all files, in no folder of its own";
    EXPECT_EQ(filters[2].folderId, 0);
}

// Saving offers the song and style types; a protected song or style only its own, so that
// Save As cannot turn it into the other kind.
TEST_F(AppCommandsTest, SaveAsOffersTheTypesASongMayBeSavedAs)
{
    CommandsApp& app = Start();
    CRynSong& song = *app.GetCurrentSong();
    const struct {
        uint32_t protection;
        bool style;
        std::vector<int> types;
    } cases[] = {
        {0, false, {10309, 10415}},
        {0, true, {10309, 10415}},
        {0x0100, false, {10309}},
        {0x0001, true, {10415}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.protection << (c.style ? " style" : " song"));
        // The filter is worked out from these two fields at the time of the call, so one song can
        // play all the cases.
        song.GetSongSettings().protectionFlags = c.protection;
        song.GetSongSettings().isStyle = c.style;
        int folder = 0;
        std::string typeName;
        std::vector<int> types;
        for (const KepFileFilter& filter : song.GetFileFilter(folder, typeName, false))
            types.push_back(filter.stringId);
        EXPECT_EQ(types, c.types);
        // The folder follows the kind of the document and not its protection, so an unprotected
        // style still opens in 202 although both types are offered.
        EXPECT_EQ(folder, c.style ? 202 : 201);
    }
}

// Acts like a click on the button with this id by handing its command straight to the dialog. The
// handler has finished when this returns, so the result can be checked at once.
void Press(KepDialogWnd& dialog, int id)
{
    dialog.WindowProc(WM_COMMAND, static_cast<WPARAM>(id), 0);
}

TEST_F(AppCommandsTest, NetworkOptionsEditTheStoredLoginAndAnnounceTheChange)
{
    CommandsApp& app = Start();
    CConfigManager& store = *app.GetConfigManager();
    CRynNetworkSettings login;
    // Starts from a copy of the stored login, so that fields the test does not care about keep
    // their values.
    login.CopyFrom(*store.GetNetworkSettings(), false);
    login.multiUser = false;
    login.storePassword = false;
    login.loginEmail = "ann@example.org";
    store.SetNetworkSettings(login);

    // OK without a change ends as Cancel: nothing stored, nothing announced.
    app.networkScript = [](CRynNetworkLoginDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Network Options");
        EXPECT_EQ(dialog.GetDlgItemText(11650), "ann@example.org");
        EXPECT_FALSE(dialog.GetDlgItem(11652)->isEnabled()) << "no password is kept";
        Press(dialog, IDOK);
    };
    app.commands.clear();
    EXPECT_TRUE(app.GetFrame()->OnCmdMsg(60707));
    // Only the menu command itself is in the log; an announced change would add a second entry.
    EXPECT_EQ(app.commands, std::vector<int>{60707});

    // A malformed address is refused and the dialog stays; a good one is stored and announced.
    app.networkScript = [&app](CRynNetworkLoginDlg& dialog) {
        auto* email = qobject_cast<QLineEdit*>(dialog.GetDlgItem(11650));
        ASSERT_NE(email, nullptr);
        EXPECT_EQ(email->maxLength(), 100);
        email->setText("ann at example");
        Press(dialog, IDOK);
        // Checked inside the script, while the dialog is still there: box 10447 reports the bad
        // address, and the result is not OK yet, so the user can correct it.
        EXPECT_EQ(app.boxes, std::vector<uint32_t>{10447});
        EXPECT_NE(dialog.GetResult(), IDOK);
        // The blanks around the address are deliberate: they have to be trimmed, as the stored
        // value below has none.
        email->setText("  bob@example.org ");
        Press(dialog, IDOK);
    };
    app.boxes.clear();
    // The Network view's login page is built anew from the stored login.
    auto* view = dynamic_cast<CKestrovaView*>(app.GetFrame()->GetView());
    ASSERT_NE(view, nullptr);
    CKepBrowserCtrl* browser = view->GetNetworkZone()->GetBrowser();
    // Empties the page first, so that the login link found below can come only from the page built
    // after the change.
    browser->ShowHtml(std::string());
    EXPECT_TRUE(app.GetFrame()->OnCmdMsg(60707));
    EXPECT_EQ(store.GetNetworkSettings()->loginEmail, "bob@example.org");
    // The announcement comes last, after the new login has been stored, so whoever reacts to it
    // reads the new values.
    EXPECT_EQ(app.commands.back(), 0xD10F);
    EXPECT_NE(browser->GetPendingHtml().find("about:login"), std::string::npos);

    // Multiple users: no login is kept and the fields are off.
    app.networkScript = [](CRynNetworkLoginDlg& dialog) {
        // The click has to clear and disable the fields at once, before OK is pressed.
        qobject_cast<QAbstractButton*>(dialog.GetDlgItem(11657))->click();
        EXPECT_EQ(dialog.GetDlgItemText(11650), "");
        EXPECT_FALSE(dialog.GetDlgItem(11650)->isEnabled());
        EXPECT_FALSE(dialog.GetDlgItem(11654)->isEnabled());
        Press(dialog, IDOK);
    };
    EXPECT_TRUE(app.GetFrame()->OnCmdMsg(60707));
    EXPECT_TRUE(store.GetNetworkSettings()->multiUser);
    // The address stored a moment ago is gone as well: switching to several users wipes the login
    // and does not just hide it.
    EXPECT_EQ(store.GetNetworkSettings()->loginEmail, "");
}

// The dot has to come after the @: ann.example@org has one only before it and fails. Blanks and
// characters outside ASCII are refused anywhere.
TEST(NetworkLogin, EmailAddressesNeedAnAtADotAfterItAndPlainCharacters)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {{"ann@example.org", true}, {"a.b-c_d&e@x.y", true}, {"ann@example", false},
        {"ann.example@org", false}, {"ann @example.org", false}, {"ann@exa\xe9mple.org", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(KepIsEmailAddress(c.text), c.valid) << c.text;
}

// A style saved into the styles folder is offered at once, without a restart or Options.
TEST_F(AppCommandsTest, SavingAStyleListsItInTheStyleLibrary)
{
    CommandsApp& app = Start();
    SetGeneral(214, 0); // no verification dialog before the save
    CRynStyleManager& styles = *app.GetStyleManager();
    const fs::path folder = styles.GetFolder();
    // Stops the test before it creates or writes anything if the folder lies outside the test's
    // home, where it could touch the styles of the user.
    ASSERT_EQ(folder.string().rfind(KesTestHome().string(), 0), 0u) << "the styles folder lies in the test's home";
    fs::create_directories(folder);
    // The name must be unknown at first, or finding it after the save would prove nothing.
    ASSERT_EQ(styles.FindStyleName("Late Swing"), INT32_MIN);

    CRynSong& song = *app.GetCurrentSong();
    // Queued before the conversion, because a box raised on the way would otherwise be answered
    // with OK.
    app.boxAnswers = {kKepIdYes};
    CMemoryFile converted;
    // Writing under a style name turns the song itself into a style, as the next check shows. The
    // bytes go to memory and are not used.
    ASSERT_TRUE(song.WriteToFile(converted, "Late Swing.vry", ".vry"));
    ASSERT_TRUE(song.IsStyle());
    ASSERT_TRUE(song.DoSaveAs((folder / "Late Swing.vry").string()));
    // Nothing in the test reloads the library between the save and this search, so the save itself
    // must have listed the style.
    EXPECT_NE(styles.FindStyleName("Late Swing"), INT32_MIN);
}

} // namespace
