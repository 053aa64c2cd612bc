#include "app/shell/KestrovaApp.h"
#include "tests/support/TestHome.h"
#include "app/shell/KestrovaInstall.h"
#include "app/shell/KestrovaView.h"
#include "music/network/KepBrowserCtrl.h"
#include "music/network/RynNetworkZone.h"
#include "common/VrxProduct.h"
#include "common/VrxTrace.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFaultReport.h"
#include "framework/app/KepFrame.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/app/KepStatusBar.h"
#include "framework/app/KepView.h"
#include "framework/document/KepDoc.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepHiddenSettings.h"
#include "framework/windows/KepWindowServices.h"
#include "music/document/RynSong.h"
#include "music/song/RynSongSettings.h"
#include "platform/core/LazyLibrary.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepMenuUtility.h"
#include "platform/registry/RegKey.h"
#include "platform/shell/DiskFile.h"
#include "platform/vrmulti/VrmConfig.h"
#include "GoldenImage.h"

#include <QMenu>
#include <QMenuBar>
#include <QDialog>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The program with its questions and file dialogs answered by the test.
class TestApp : public CKestrovaApp {
public:
    // File New makes an empty song, as with Shift held, unless a test wants the wizard.
    bool IsNewSongPlain() const override { return plainNew; }
    bool plainNew = true;
    int ShowMessage(int stringId, const std::vector<KepMessageField>&, unsigned) override
    {
        shown.push_back(stringId);
        if (answers.empty())
            return kKepIdCancel;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The fault report's box, answered No: the report form is not opened.
    int ShowPlainMessage(const std::string&, unsigned) override { return kKepIdNo; }
    bool PromptFileName(const KepFileDialogRequest& request, KepFileDialogResult& result) override
    {
        prompts.push_back(request.open);
        captions.push_back(FormatMessage(request.captionId, {request.typeName}));
        if (dialogPath.empty())
            return false;
        result.path = dialogPath;
        result.extension = "vrs";
        return true;
    }
    std::deque<int> answers;
    std::vector<int> shown;
    std::vector<bool> prompts;
    std::vector<std::string> captions;
    std::string dialogPath;
};

// The instances meet in the test's folder; the first one hosts the service, silently.
VrmConfig TestService(const fs::path& runtime)
{
    VrmConfig config;
    config.runtimeFolder = runtime.string();
    config.servicePath = "-";
    config.liveAudio = false;
    config.soundFont = "/nonexistent.sf2";
    return config;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of each test's own: the sound service's session, kept while its set-up stays
        // the same, is then made afresh for each program as at a start, not left over from the
        // program of the test before, whose service's folder has gone.
        static int tests = 0;
        folder_ = KesTestHome() / ("kes-shell-" + std::to_string(::getpid()) + "-" + std::to_string(++tests));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                | fs::perms::others_read | fs::perms::others_exec);
        RegSetStoreFile(RegRoot::CurrentUser, (folder_ / "user.ini").string());
        ASSERT_TRUE(KesWriteInstallValues(folder_.string(), "1"));
        fs::create_directories(folder_ / "run");
        fs::permissions(folder_ / "run", fs::perms::owner_all);
        app_ = std::make_unique<TestApp>();
        app_->ConfigureService(TestService(folder_ / "run"));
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
        CKepFrame* frame = app_->GetFrame();
        EXPECT_NE(frame, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        return *frame;
    }
    std::string Path(const char* name) const { return (folder_ / name).string(); }
    std::string Title() const { return app_->GetFrame()->windowTitle().toStdString(); }
    std::string AppName() const { return VrxGetProductName(VrxGetProductCode(), false); }

    fs::path folder_;
    std::unique_ptr<TestApp> app_;
};

TEST_F(MainWindowTest, StartsWithMenusZonesStatusBarAndAnEmptySong)
{
    CKepFrame& frame = Start();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(Title(), "Untitled - " + AppName());
    EXPECT_FALSE(app_->GetDocument()->IsModified());

    const auto menus = [&frame] {
        std::vector<std::string> texts;
        for (QAction* action : frame.menuBar()->actions())
            texts.push_back(action->text().toStdString());
        return texts;
    };
    // The zone's popups come after View: Song, Track and Segment on the Mixer view.
    EXPECT_EQ(menus(), (std::vector<std::string>{"&File", "&Edit", "&View", "&Song", "Tr&ack", "Segme&nt", "&Tools",
                           "&Options", "&Window", "&Help"}));

    const CKepView* view = frame.GetView();
    ASSERT_EQ(view->GetGroupCount(), 1);
    ASSERT_EQ(view->GetEntryCount(0), 5);
    EXPECT_EQ(view->GetEntry(0, 0)->name, "Mixer");
    EXPECT_EQ(view->GetEntry(0, 4)->name, "Tutorials");
    EXPECT_EQ(frame.GetView()->GetCurrentZone(), 201);
    EXPECT_TRUE(frame.OnCmdMsg(60674));
    EXPECT_EQ(frame.GetView()->GetCurrentZone(), 203);
    EXPECT_EQ(menus(), (std::vector<std::string>{"&File", "&Edit", "&View", "&Song", "Tr&ack", "&Tools", "&Options",
                           "&Window", "&Help"}));
    EXPECT_TRUE(frame.OnCmdMsg(60675));
    EXPECT_EQ(menus(), (std::vector<std::string>{"&File", "&Edit", "&View", "&Network", "&Tools", "&Options", "&Window",
                           "&Help"}));
    // Layout Options is there to be chosen. Printing Options follows the view's reports: the
    // Network view prints only a page its browser shows, the Mixer view the song's sheets.
    const auto optionsMenu = [&frame] {
        for (QAction* action : frame.menuBar()->actions())
            if (action->text() == "&Options")
                return action->menu();
        return static_cast<QMenu*>(nullptr);
    };
    QMenu* options = optionsMenu();
    ASSERT_NE(options, nullptr);
    frame.UpdateMenuState(options);
    EXPECT_TRUE(options->actions()[1]->isEnabled());
    const auto* product = dynamic_cast<const CKestrovaView*>(frame.GetView());
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(options->actions()[2]->isEnabled(), product->GetNetworkZone()->GetBrowser()->IsReady());
    EXPECT_TRUE(frame.OnCmdMsg(60672));
    options = optionsMenu();
    frame.UpdateMenuState(options);
    EXPECT_TRUE(options->actions()[2]->isEnabled()) << "the song's sheets can be set up";

    ASSERT_NE(frame.GetStatusBar(), nullptr);
    EXPECT_TRUE(frame.GetStatusBar()->isVisible());
    frame.SetMessageText(kKepCmdFileNew);
    EXPECT_EQ(frame.GetStatusBar()->GetPaneText(0), "Create a new song or style");
    frame.SetMessageText(kKepIdleMessage);
    EXPECT_EQ(frame.GetStatusBar()->GetPaneText(0), "");
}

// The status bar shows the zone's texts from its first pane on; a menu's prompt is written over
// the first pane and stays while the menu is open, until the next idle pass after it closes.
TEST_F(MainWindowTest, TheStatusPanesShowTheZonesTextsAndPromptsGoOverTheFirst)
{
    CKepFrame& frame = Start();
    CKepStatusBar& status = *frame.GetStatusBar();
    const auto zoneTexts = [&frame] {
        std::vector<std::string> texts;
        std::vector<uint32_t> values;
        frame.GetView()->GetStatusPanes(texts, values);
        if (texts.empty())
            texts.emplace_back();
        return texts;
    };
    const auto idle = [&frame] { KepSendMessage(&frame, kKepWmIdleUpdateCmdUI, 1, 0); };
    for (const int zone : {60672, 60673}) {
        ASSERT_TRUE(frame.OnCmdMsg(zone));
        idle();
        const std::vector<std::string> texts = zoneTexts();
        ASSERT_EQ(status.GetPaneCount(), int(texts.size())) << zone;
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(status.GetPaneText(int(i)), texts[i]) << zone << " pane " << i;
    }
    const std::string first = zoneTexts()[0];
    ASSERT_NE(first, "Create a new song or style");
    QMenu menu;
    menu.addAction(QStringLiteral("New"));
    menu.popup(frame.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    frame.SetMessageText(kKepCmdFileNew);
    idle();
    EXPECT_EQ(status.GetPaneText(0), "Create a new song or style") << "the prompt stays while the menu is open";
    menu.close();
    idle();
    EXPECT_EQ(status.GetPaneText(0), first);
}

// Every item of the File, View and Help menus, the recent songs among them, says in the status
// bar what it does while the pointer rests on it.
TEST_F(MainWindowTest, EveryItemOfTheFileViewAndHelpMenusShowsAPrompt)
{
    CKepFrame& frame = Start();
    app_->AddRecentFile((folder_ / "Recent.vrs").string());
    CKepStatusBar& status = *frame.GetStatusBar();
    for (QAction* title : frame.menuBar()->actions()) {
        if (title->text() != "&File" && title->text() != "&View" && title->text() != "&Help")
            continue;
        QMenu* menu = title->menu();
        ASSERT_NE(menu, nullptr);
        emit menu->aboutToShow();
        int prompted = 0;
        for (QAction* item : menu->actions()) {
            const int command = KepMenuCommandId(item);
            if (item->isSeparator() || item->menu() != nullptr || command == 0)
                continue;
            frame.SetMessageText(kKepIdleMessage);
            emit menu->hovered(item);
            EXPECT_FALSE(status.GetPaneText(0).empty())
                << title->text().toStdString() << " " << item->text().toStdString() << " (" << command << ")";
            ++prompted;
        }
        EXPECT_GT(prompted, 3) << title->text().toStdString();
    }
    frame.SetMessageText(60675);
    EXPECT_EQ(status.GetPaneText(0), "Show the Network view");
}

std::vector<std::string> g_failedChecks;

// The program reports every failed check; start-up must pass all of them.
TEST_F(MainWindowTest, StartsWithoutAFailedCheck)
{
    g_failedChecks.clear();
    const VrxFaultHandler previous = VrxGetFaultHandler();
    VrxSetFaultHandler([](const char* text) { g_failedChecks.emplace_back(text); });
    Start();
    VrxSetFaultHandler(previous);
    EXPECT_TRUE(g_failedChecks.empty()) << g_failedChecks.front();
}

// The libraries the program uses only for exporting audio and for kept passwords bring some
// sixteen codec and GIO libraries: a start that touches neither must not open any of them. What
// the system's own plug-ins load is not the program's doing: ALSA's PulseAudio plug-in, on most
// desktops, brings the audio file and codec libraries with it the first time ALSA is opened.
TEST_F(MainWindowTest, StartsWithoutLoadingTheAudioFileAndPasswordKeeperLibraries)
{
    // What an earlier test of the same process opened is not the start's doing.
    const std::vector<std::string> before = LazyOpenedLibraries();
    Start();
    for (const std::string& opened : LazyOpenedLibraries()) {
        if (std::find(before.begin(), before.end(), opened) != before.end())
            continue;
        for (const char* library : {"libsndfile", "libmp3lame", "libsecret-1"})
            EXPECT_EQ(opened.find(library), std::string::npos) << opened;
    }
    // Nor are they linked in: without a plug-in of the system's that could have brought them,
    // none of them is in the process at all.
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> lines;
    for (std::string line; std::getline(maps, line);)
        lines.push_back(line);
    // The program never opens the PulseAudio client library itself; ALSA's plug-in does, and
    // stays loaded after the plug-in itself is closed.
    const bool systemPlugIns = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("libasound_module_") != std::string::npos || line.find("libpulse") != std::string::npos;
    });
    if (systemPlugIns)
        return;
    for (const std::string& line : lines) {
        for (const char* library : {"libsndfile", "libmp3lame", "libsecret-1", "libFLAC", "libvorbis", "libgio-2.0"})
            EXPECT_EQ(line.find(library), std::string::npos) << line;
    }
}

// Qt Network brings some ten libraries (Kerberos, the proxy finder, ...) and is needed first by
// the version check after the window shows: the start itself must not load it.
// A library an earlier test of the same process loaded stays there; only the others are the
// start's to leave out.
TEST_F(MainWindowTest, StartsWithoutLoadingTheNetworkLibraries)
{
    const auto mapped = [](const char* library) {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.find(library) != std::string::npos)
                return line;
        return std::string();
    };
    std::vector<const char*> absent;
    for (const char* library : {"libQt6Network", "libgssapi_krb5", "libproxy", "kestrova-net"})
        if (mapped(library).empty())
            absent.push_back(library);
    Start();
    for (const char* library : absent)
        EXPECT_EQ(mapped(library), "") << library;
}

TEST_F(MainWindowTest, FileCommandsSaveOpenAndStartNewSongs)
{
    CKepFrame& frame = Start();
    const std::string path = Path("First.vrs");
    app_->dialogPath = path;
    ASSERT_TRUE(frame.OnCmdMsg(kKepCmdFileSaveAs));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(Title(), "First - " + AppName());
    EXPECT_EQ(app_->GetRecentFiles(), std::vector<std::string>{path});

    ASSERT_TRUE(frame.OnCmdMsg(kKepCmdFileNew));
    EXPECT_EQ(Title(), "Untitled2 - " + AppName()) << "new songs are numbered";
    EXPECT_TRUE(app_->shown.empty()) << "an unchanged song closes without a question";

    ASSERT_TRUE(frame.OnCmdMsg(kKepCmdFileOpen));
    EXPECT_EQ(app_->GetDocument()->GetPath(), path);
    EXPECT_EQ(Title(), "First - " + AppName());
    EXPECT_EQ(app_->prompts, (std::vector<bool>{false, true}));

    // The user cancels the open dialog: the song stays.
    app_->dialogPath.clear();
    ASSERT_TRUE(frame.OnCmdMsg(kKepCmdFileOpen));
    EXPECT_EQ(app_->GetDocument()->GetPath(), path);
}

// The file dialogs are those of the Open Song and Save Song As commands whatever is open: with
// a style loaded they still say "Song", the type their first filter offers.
TEST_F(MainWindowTest, FileDialogsAreCaptionedForSongsAlsoWhileAStyleIsOpen)
{
    CKepFrame& frame = Start();
    app_->SetGeneralItem(214, 0);  // no check of the style before it is saved
    for (const bool style : {false, true}) {
        SCOPED_TRACE(style ? "style" : "song");
        app_->GetCurrentSong()->GetSongSettings().isStyle = style;
        app_->captions.clear();
        ASSERT_TRUE(frame.OnCmdMsg(kKepCmdFileOpen));
        ASSERT_TRUE(frame.OnCmdMsg(kKepCmdFileSaveAs));
        EXPECT_EQ(app_->captions, (std::vector<std::string>{"Open Song", "Save Song As"}));
    }
}

// The File menu lists the songs used last, newest first, above Close; choosing one opens it.
TEST_F(MainWindowTest, RecentSongsAreListedInTheFileMenuAndReopen)
{
    CKepFrame& frame = Start();
    QMenu* file = frame.menuBar()->actions().at(0)->menu();
    ASSERT_NE(file, nullptr);
    const auto items = [file] {
        std::vector<std::pair<int, std::string>> listed;
        for (QAction* action : file->actions())
            listed.emplace_back(KepMenuCommandId(action), action->isSeparator() ? "-" : action->text().toStdString());
        return listed;
    };
    emit file->aboutToShow();
    const auto plain = items();
    for (const auto& [id, text] : plain)
        EXPECT_FALSE(id >= kKepCmdFileMruFirst && id <= kKepCmdFileMruLast) << text;

    const std::string first = Path("First.vrs");
    const std::string second = Path("Rock & Roll.vrs");
    for (const std::string& path : {first, second}) {
        app_->dialogPath = path;
        ASSERT_TRUE(frame.OnCmdMsg(kKepCmdFileSaveAs));
    }
    // Shown twice, listed once.
    emit file->aboutToShow();
    emit file->aboutToShow();
    const auto listed = items();
    const auto close = std::find_if(listed.begin(), listed.end(), [](const auto& item) {
        return item.first == kKepCmdFileClose;
    });
    ASSERT_NE(close, listed.end());
    ASSERT_GE(close - listed.begin(), 3);
    std::string doubled = app_->GetRecentFileList()->GetDisplayName(0);
    doubled.replace(doubled.find('&'), 1, "&&");
    EXPECT_EQ(*(close - 3), std::make_pair(kKepCmdFileMruFirst, "&1 " + doubled)) << "the ampersand shows";
    EXPECT_EQ(*(close - 2), std::make_pair(kKepCmdFileMruFirst + 1, "&2 " + app_->GetRecentFileList()->GetDisplayName(1)));
    EXPECT_EQ((close - 1)->second, "-");
    EXPECT_EQ(listed.size(), plain.size() + 3);
    EXPECT_LE(app_->GetRecentFileList()->GetDisplayName(1).size(), 30u) << "names are shortened to 30 characters";

    // Choosing the second item opens the first song again.
    file->actions().at(int(close - listed.begin()) - 2)->trigger();
    EXPECT_EQ(app_->GetDocument()->GetPath(), first);
}

TEST_F(MainWindowTest, ChangedSongAsksBeforeItIsReplacedOrClosed)
{
    CKepFrame& frame = Start();
    CKepDoc& song = *app_->GetDocument();

    struct Case {
        int answer;
        bool replaced;
    };
    for (const Case& c : {Case{kKepIdCancel, false}, Case{kKepIdNo, true}}) {
        SCOPED_TRACE(c.answer);
        song.SetModifiedFlag(true);
        app_->shown.clear();
        app_->answers = {c.answer};
        frame.OnCmdMsg(kKepCmdFileNew);
        EXPECT_EQ(app_->shown, std::vector<int>{6232});
        EXPECT_EQ(song.IsModified(), !c.replaced);
    }

    // Close: Cancel keeps the window open with the song; Yes saves it, then closes.
    song.SetModifiedFlag(true);
    app_->shown.clear();
    app_->answers = {kKepIdCancel};
    frame.OnCmdMsg(kKepCmdFileClose);
    EXPECT_EQ(app_->shown, std::vector<int>{6232});
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(song.IsModified());

    const std::string path = Path("Closing.vrs");
    app_->dialogPath = path;
    app_->answers = {kKepIdYes};
    frame.OnCmdMsg(kKepCmdFileClose);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(song.IsModified());
}

TEST_F(MainWindowTest, ClosingStoresWhereTheWindowWasAndFolderHistoryIsShared)
{
    CKepFrame& frame = Start();
    frame.showNormal();
    frame.setGeometry(100, 80, 600, 400);
    const QPoint centre = frame.frameGeometry().center();
    ASSERT_TRUE(frame.close());
    auto* store = static_cast<CKepConfigManager*>(app_->GetSettingsStore());
    const auto packed = static_cast<uint32_t>(store->GetHiddenSettings()->GetItem(111));
    EXPECT_EQ(static_cast<int>(packed & 0xFFFF), centre.x());
    EXPECT_EQ(static_cast<int>(packed >> 16), centre.y());
    EXPECT_EQ(store->GetHiddenSettings()->GetItem(101), 0);

    KepGetWindowServices().setFolderMRU(201, folder_.string());
    EXPECT_EQ(KepGetWindowServices().getFolderMRU(201), folder_.string());
}

TEST_F(MainWindowTest, FileThatIsNoSongIsReportedAndTheSongStays)
{
    const std::string bad = Path("Bad.vrs");
    {
        CDiskFile file;
        ASSERT_TRUE(file.Open(bad, CDiskFile::Mode::Save));
        ASSERT_TRUE(file.Write("not a song\r\n", 12));
        ASSERT_TRUE(file.Close());
    }
    CKepFrame& frame = Start();
    const std::string saved = Path("Kept.vrs");
    app_->dialogPath = saved;
    frame.OnCmdMsg(kKepCmdFileSaveAs);
    app_->dialogPath = bad;
    app_->shown.clear();
    frame.OnCmdMsg(kKepCmdFileOpen);
    EXPECT_EQ(app_->shown.size(), 1U);
    EXPECT_EQ(app_->GetDocument()->GetPath(), saved);
    EXPECT_EQ(Title(), "Kept - " + AppName());
}

TEST_F(MainWindowTest, WithoutInstallValuesItSaysSoAndDoesNotStart)
{
    RegSetStoreFile(RegRoot::LocalMachine, (folder_ / "missing" / "install-registry.ini").string());
    app_->DeferMessageBoxes(true);
    EXPECT_FALSE(app_->InitInstance({}));
    EXPECT_EQ(app_->GetFrame(), nullptr);
    ASSERT_EQ(app_->DeferredMessages().size(), 1U);
    EXPECT_NE(app_->DeferredMessages()[0].find("is not installed properly"), std::string::npos);
}

constexpr const char* kPeerVariable = "KES_SHELL_PEER_FOLDER";
constexpr int32_t kSharedPoint = 0x00320064;

// The window titles the Window menu lists after its commands.
std::vector<std::string> ListedWindows(CKepApp& app)
{
    QMenu menu;
    app.BuildWindowMenu(&menu);
    std::vector<std::string> titles;
    for (QAction* action : menu.actions()) {
        if (action->isCheckable())
            titles.push_back(action->text().toStdString());
    }
    return titles;
}

// The listed window that carries the check mark; empty when none does.
std::string CheckedWindow(CKepApp& app)
{
    QMenu menu;
    app.BuildWindowMenu(&menu);
    for (QAction* action : menu.actions()) {
        if (action->isCheckable() && action->isChecked())
            return action->text().toStdString();
    }
    return {};
}

bool Lists(CKepApp& app, const std::string& title)
{
    for (const std::string& listed : ListedWindows(app)) {
        if (listed.find(title) != std::string::npos)
            return true;
    }
    return false;
}

void Touch(const fs::path& path)
{
    std::ofstream(path) << "1";
}

TEST(SecondInstance, Peer)
{
    const char* folder = std::getenv(kPeerVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "runs as the second instance of MainWindowTest.TwoInstancesListEachOtherAndShareSettings";
    const fs::path root(folder);
    RegSetStoreFile(RegRoot::CurrentUser, (root / "user.ini").string());
    RegSetStoreFile(RegRoot::LocalMachine, (root / "etc" / "kestrova" / "install-registry.ini").string());
    TestApp app;
    app.ConfigureService(TestService(root / "run"));
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_TRUE(QTest::qWaitFor([&app] { return Lists(app, "First"); }, 30000));
    // Here this window is the first item, the checked one.
    const std::vector<std::string> listed = ListedWindows(app);
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0].rfind("&1 Untitled", 0), 0U) << listed[0];
    EXPECT_EQ(CheckedWindow(app), listed[0]);
    Touch(root / "peer-saw-first");
    auto* store = static_cast<CKepConfigManager*>(app.GetSettingsStore());
    ASSERT_TRUE(QTest::qWaitFor(
        [store] { return store->GetHiddenSettings()->GetItem(111) == kSharedPoint; }, 15000));
    Touch(root / "peer-reloaded");
}

TEST_F(MainWindowTest, TwoInstancesListEachOtherAndShareSettings)
{
    Start();
    app_->dialogPath = Path("First.vrs");
    app_->GetFrame()->OnCmdMsg(kKepCmdFileSaveAs);

    char self[] = "/proc/self/exe";
    std::string filter = "--gtest_filter=SecondInstance.Peer";
    char* argv[] = {self, filter.data(), nullptr};
    setenv(kPeerVariable, folder_.c_str(), 1);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, nullptr, nullptr, argv, environ);
    unsetenv(kPeerVariable);
    ASSERT_EQ(spawned, 0);

    // Each lists the other: here the second window, there this one by its song's title.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Lists(*app_, "Untitled"); }, 30000));
    const std::vector<std::string> listed = ListedWindows(*app_);
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0].rfind("&1 First", 0), 0U) << listed[0];
    EXPECT_EQ(listed[1].rfind("&2 Untitled", 0), 0U) << listed[1];
    EXPECT_EQ(CheckedWindow(*app_), listed[0]);
    // Two windows can be arranged.
    for (int id : {kKepCmdCascade, kKepCmdTileHorizontally, kKepCmdTileVertically})
        EXPECT_TRUE(app_->GetFrame()->IsCommandEnabled(id)) << id;
    EXPECT_TRUE(QTest::qWaitFor([this] { return fs::exists(folder_ / "peer-saw-first"); }, 30000));

    // A setting stored here is read again there.
    auto* store = static_cast<CKepConfigManager*>(app_->GetSettingsStore());
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->SetHiddenItem(111, kSharedPoint));
    EXPECT_TRUE(QTest::qWaitFor([this] { return fs::exists(folder_ / "peer-reloaded"); }, 30000));

    int status = 0;
    bool ended = false;
    ended = QTest::qWaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 15000);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return ListedWindows(*app_).size() == 1; }, 30000));
}

// Opened, the Window menu lists this window as its first item and keeps the mark on it: the
// menu's command states are brought up to date as it shows.
TEST_F(MainWindowTest, TheWindowMenuShowsThisWindowFirstWithTheMark)
{
    CKepFrame& frame = Start();
    QMenu* window = frame.menuBar()->findChild<QMenu*>(QLatin1String(kKepWindowMenuName));
    ASSERT_NE(window, nullptr);
    emit window->aboutToShow();
    std::vector<std::pair<std::string, bool>> listed;
    for (QAction* action : window->actions()) {
        if (action->isCheckable())
            listed.emplace_back(action->text().toStdString(), action->isChecked());
    }
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].first, "&1 Untitled");
    EXPECT_TRUE(listed[0].second);
}

// A song whose file name holds letters above 127 (the file system spells it in UTF-8) shows
// its name whole in the title bar, in the Window menu and among the File menu's recent files.
TEST_F(MainWindowTest, ASongNameWithAccentedLettersShowsWholeInTheTitleAndTheMenus)
{
    CKepFrame& frame = Start();
    const std::string name = "St\u00e4ndchen f\u00fcr \u00c7ello \u2013 Se\u00f1orita";
    app_->dialogPath = Path((name + ".vrs").c_str());
    frame.OnCmdMsg(kKepCmdFileSaveAs);
    EXPECT_EQ(Title(), name + " - " + AppName());

    QMenu file;
    app_->BuildRecentFileMenu(&file);
    ASSERT_FALSE(file.actions().isEmpty());
    EXPECT_EQ(file.actions().front()->text().toStdString(), "&1 " + name + ".vrs");

    QMenu* window = frame.menuBar()->findChild<QMenu*>(QLatin1String(kKepWindowMenuName));
    ASSERT_NE(window, nullptr);
    emit window->aboutToShow();
    std::vector<std::string> listed;
    for (QAction* action : window->actions()) {
        if (action->isCheckable())
            listed.push_back(action->text().toStdString());
    }
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0], "&1 " + name);
}

// The process ends with code 3 after writing the changed song as a recovery copy into the songs
// folder beside, not over, an earlier one; the question about the report form, shown although
// the start-up still collects its boxes, is answered No.
constexpr const char* kRecoveryFolderVariable = "KES_SHELL_RECOVERY_FOLDER";

TEST_F(MainWindowTest, FaultSavesARecoveryCopyAndEndsTheProcess)
{
    // The failing program is this test run again in a new process: a fork where it stands
    // would lack the threads of the programs the tests before it started, and wait for them.
    // It is told through the environment where this run looks for the recovery copy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* given = std::getenv(kRecoveryFolderVariable);
    const fs::path songs = given != nullptr ? fs::path(given) : folder_ / "Recovered Songs";
    if (given == nullptr) {
        fs::create_directories(songs);
        std::ofstream(songs / "_Recovery1.vrs") << "earlier";
        setenv(kRecoveryFolderVariable, songs.c_str(), 1);
    }
    EXPECT_EXIT(
        {
            Start();
            auto* store = static_cast<CKepConfigManager*>(app_->GetSettingsStore());
            store->GetGeneralSettings()->SetString(201, songs.string());
            app_->GetDocument()->SetModifiedFlag(true);
            app_->DeferMessageBoxes(true);
            EnableFaultReport();
            AssertFail(77);
        },
        ::testing::ExitedWithCode(3), "");
    unsetenv(kRecoveryFolderVariable);
    EXPECT_TRUE(fs::exists(songs / "_Recovery2.vrs"));
    std::ifstream earlier(songs / "_Recovery1.vrs");
    std::string text;
    std::getline(earlier, text);
    EXPECT_EQ(text, "earlier");
}

TEST_F(MainWindowTest, ANewSongBringsTheMixerBackFromZonesWithoutASong)
{
    CKepFrame& frame = Start();
    const struct {
        int command;
        uint16_t after;
    } cases[] = {{60675, 201}, {60676, 201}, {60673, 202}, {60674, 203}};
    for (const auto& c : cases) {
        ASSERT_TRUE(frame.OnCmdMsg(c.command));
        frame.OnCmdMsg(0xD107);
        EXPECT_EQ(frame.GetView()->GetCurrentKey(), c.after) << c.command;
    }
}

TEST_F(MainWindowTest, ZoneCommandsShowTheCurrentZoneAndTheViewsOtherCommandsAreGreyed)
{
    CKepFrame& frame = Start();
    ASSERT_TRUE(frame.OnCmdMsg(60675));
    const struct {
        int command;
        bool enabled;
        bool radio;
    } cases[] = {{60675, true, true}, {60672, true, false}, {59812, false, false}, {60690, false, false}};
    for (const auto& c : cases) {
        CKepCmdUI ui(c.command);
        ui.DoUpdate(frame, true);
        EXPECT_EQ(ui.GetEnabled(), c.enabled) << c.command;
        EXPECT_EQ(ui.GetRadio(), c.radio) << c.command;
    }
}

TEST_F(MainWindowTest, ResizingKeepsOwnedWindowsCentredOverTheFrame)
{
    CKepFrame& frame = Start();
    frame.showNormal();
    frame.setGeometry(100, 100, 600, 400);
    QDialog owned(&frame);
    owned.resize(200, 100);
    owned.show();
    frame.setGeometry(150, 120, 700, 500);
    frame.CentreOwnedWindows();
    EXPECT_EQ(owned.frameGeometry().center(), frame.frameGeometry().center());
    owned.hide();
}

TEST_F(MainWindowTest, MainWindowPicture)
{
    CKepFrame& frame = Start();
    frame.showNormal();
    frame.setGeometry(0, 0, 720, 420);
    ASSERT_TRUE(QTest::qWaitFor([&frame] { return frame.size() == QSize(720, 420); }, 30000));
    // The status bar takes the zone's texts in the idle pass, which runs once the event loop
    // waits: on a busy machine before the picture is taken, on a quiet one after. The picture
    // is of the settled window, so the pass runs here first.
    app_->OnIdle(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The grid's cursor cell is outlined only while the window has the focus, which a window
    // of an earlier test may still hold: that outline may differ.
    EXPECT_TRUE(MatchesGolden(frame.grab().toImage(), "../app/main_window", 24, 300));
}

} // namespace
