/*
 * Checks how CKepHelpManager turns application requests, menu commands and the program's start
 * into requests to a help viewer. A recording viewer and a simple host take the places of the help
 * window and the application, and the fixture registers both globally around each test. A request
 * runs from the manager to the recorder, which keeps its arguments; one that fails comes back to
 * the host as a message. The tests steer the manager by changing the host's settings and then read
 * what was recorded.
 */
#include "framework/help/KepHelpManager.h"

#include "framework/devices/KepInstanceGateway.h"
#include "framework/document/KepDocHost.h"
#include "framework/frame/KepCmdUI.h"
#include "platform/vrmulti/Vrmulti.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace {

// The fields stand in the order of ShowHelp's parameters, because the recorder fills them by
// position.
struct Request {
    std::string file;
    std::string window;
    uint32_t command;
    uint64_t data;
    uint64_t mainWindow;
    uint32_t tile;
};

class RecordingViewer : public VrmHelpViewer {
public:
    bool ShowHelp(const std::string& file, const std::string& window, uint32_t command, uint64_t data,
        uint64_t mainWindow, uint32_t tile) override
    {
        requests.push_back({file, window, command, data, mainWindow, tile});
        return opens;
    }
    std::vector<Request> requests;
    // Set to false, it makes requests fail as if the help could not open; they are recorded all
    // the same.
    bool opens = true;
};

// The application's side as the help manager sees it: settings, the program's folder and messages.
class TestHost : public CKepDocHost, public CKepInstanceGateway {
public:
    // Keeps the text of the first field, or an empty text when there are no fields. messages and
    // styles grow together, so the same index in both belongs to one message.
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned style) override
    {
        messages.push_back({stringId, fields.empty() ? std::string() : fields.front().text});
        styles.push_back(style);
        return 1;
    }
    bool PromptFileName(const KepFileDialogRequest&, KepFileDialogResult&) override { return false; }
    int GetNewDocCount(int) override { return 0; }
    void UpdateFrameTitle() override {}
    void AddRecentFile(const std::string&) override {}
    void NewWindow(const std::string&) override {}
    void SendAppCommand(int, bool) override {}
    void BeginStatusProgress(int, int) override {}
    void EndStatusProgress() override {}
    // Counts up and down, so 0 at the end of a test means that each wait cursor begun was also
    // ended.
    void BeginWaitCursor() override { ++waits; }
    void EndWaitCursor() override { --waits; }
    // An item missing from the map gives the caller's fallback, as a setting that was never stored
    // would.
    int32_t GetGeneralItem(int itemId, int32_t fallback) override
    {
        const auto it = items.find(itemId);
        return it != items.end() ? it->second : fallback;
    }
    // Item 102 is the help folder. Other items read as empty texts, still with true as the result.
    bool GetGeneralString(uint16_t item, std::string& text) const override
    {
        text = item == 102 ? helpFolder : std::string();
        return true;
    }
    std::string GetDefaultFolder() const override { return "/opt/prog/bin"; }
    KepWindow GetMainWindowHandle() const override { return 4711; }

    // The requests are expected to carry the 1 of item 104 as their tile value. Item 105 decides
    // whether help opens at the start.
    std::map<int, int32_t> items{{104, 1}, {105, 0}};
    std::string helpFolder = "/usr/share/prog/Help";
    std::vector<std::pair<int, std::string>> messages;
    std::vector<unsigned> styles;
    int waits = 0;
};

class TestManager : public CKepHelpManager {
public:
    TestManager() : CKepHelpManager("prog") {}
    std::string GetWindowName() override { return "Main"; }
    // Maps the welcome command to topic 101, which the start-up test looks for, and leaves the
    // other ids to the base class.
    bool GetHelpFileCommand(uint32_t& command, uint64_t& data, int id) override
    {
        if (id == kKepHelpCmdWelcome) {
            command = kKepHelpTopic;
            data = 101;
            return true;
        }
        return CKepHelpManager::GetHelpFileCommand(command, data, id);
    }
};

class KepHelpManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // manager_ is a member and so already constructed here: its constructor runs before the
        // host is registered.
        KepSetDocHost(&host_);
        Vrm_SetHelpViewer(&viewer_);
    }
    // Both globals are cleared before host_ and viewer_ are destroyed, so neither is left pointing
    // to a dead object.
    void TearDown() override
    {
        Vrm_SetHelpViewer(nullptr);
        KepSetDocHost(nullptr);
    }

    TestHost host_;
    RecordingViewer viewer_;
    TestManager manager_;
};

TEST_F(KepHelpManagerTest, HelpFileIsNamedAfterTheProgramInTheHelpFolder)
{
    EXPECT_EQ(manager_.GetHelpFileName(), "prog.html");
    EXPECT_EQ(manager_.GetHelpFilePath(), "/usr/share/prog/Help/prog.html");
    // Without a folder setting: the installation's help folder beside the program's.
    host_.helpFolder.clear();
    // The path is joined as text and not normalised, so the ".." stays in it.
    EXPECT_EQ(manager_.GetHelpFilePath(), "/opt/prog/bin/../Help/prog.html");
}

TEST_F(KepHelpManagerTest, RequestsOfTheApplicationBecomeHelpFileCommands)
{
    struct Case {
        uint32_t request;
        uint64_t data;
        // Empty when the request must not reach the viewer at all.
        std::optional<std::pair<uint32_t, uint64_t>> asked;
    };
    // A context request keeps its data, here topic 2105. Index and finder drop the 7 they are
    // given and send 0. Quit and request 4 send nothing.
    const Case cases[] = {
        {kKepHelpRequestContext, 2105, std::pair<uint32_t, uint64_t>{15, 2105}},
        {kKepHelpRequestIndex, 7, std::pair<uint32_t, uint64_t>{2, 0}},
        {kKepHelpRequestFinder, 7, std::pair<uint32_t, uint64_t>{3, 0}},
        {kKepHelpRequestQuit, 7, std::nullopt},
        {4, 7, std::nullopt},
    };
    for (const Case& c : cases) {
        viewer_.requests.clear();
        manager_.ShowTopic(c.request, c.data);
        if (!c.asked) {
            EXPECT_TRUE(viewer_.requests.empty()) << c.request;
            continue;
        }
        // Must stop the test on a wrong count, since front() on an empty vector is undefined.
        ASSERT_EQ(viewer_.requests.size(), 1u) << c.request;
        const Request& asked = viewer_.requests.front();
        EXPECT_EQ(asked.command, c.asked->first);
        EXPECT_EQ(asked.data, c.asked->second);
        EXPECT_EQ(asked.file, "/usr/share/prog/Help/prog.html");
        EXPECT_EQ(asked.window, "Main");
        EXPECT_EQ(asked.mainWindow, 4711u);
        EXPECT_EQ(asked.tile, 1u);
    }
    // The requests that send nothing are ignored silently: they are no failures to report.
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(host_.waits, 0);
}

TEST_F(KepHelpManagerTest, HelpThatCannotOpenIsReportedWithItsPath)
{
    viewer_.opens = false;
    manager_.ShowHelp(kKepHelpContents, 0);
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages.front(), (std::pair<int, std::string>{6318, "/usr/share/prog/Help/prog.html"}));
    EXPECT_EQ(host_.styles.front(), kKepMbOk | kKepMbIconExclamation);
    // No help window at all fails the same way.
    Vrm_SetHelpViewer(nullptr);
    manager_.ShowHelp(kKepHelpTopic, 5);
    EXPECT_EQ(host_.messages.size(), 2u);
    // A folder with accented letters is named as it reads.
    host_.helpFolder = "/home/zo\xC3\xA9/Aide";
    manager_.ShowHelp(kKepHelpContents, 0);
    ASSERT_EQ(host_.messages.size(), 3u);
    // The setting holds é as the two UTF-8 bytes C3 A9; the message carries it as the single byte
    // E9.
    EXPECT_EQ(host_.messages.back().second, "/home/zo\xE9/Aide/prog.html");
}

TEST_F(KepHelpManagerTest, MenuCommandsAreHandledByKindAndUnknownOnesPassOn)
{
    int fixerShown = 0;
    manager_.SetSoundFixer([&] { ++fixerShown; });
    EXPECT_TRUE(manager_.OnHelpCommand(kKepHelpCmdCheckSound));
    EXPECT_EQ(fixerShown, 1);
    EXPECT_TRUE(manager_.OnHelpCommand(kKepHelpCmdIndex));
    // Still one request after two commands: the sound check ran the callback and asked the viewer
    // for nothing.
    ASSERT_EQ(viewer_.requests.size(), 1u);
    EXPECT_EQ(viewer_.requests.back().command, kKepHelpIndex);
    // False tells the caller that the command was not handled, and nothing may have been shown by
    // then.
    EXPECT_FALSE(manager_.OnHelpCommand(kKepHelpCmdReference));
    EXPECT_FALSE(manager_.OnHelpCommand(58540));
    EXPECT_EQ(viewer_.requests.size(), 1u);

    // The page numbers do not follow the order of the commands, so they cannot be had by
    // subtraction. 0 means no web page, also for 58544, which the manager does run.
    const std::pair<int, int> pages[] = {{58536, 6}, {58537, 5}, {58538, 8}, {58539, 3}, {58540, 0}, {58544, 0}};
    for (const auto& [command, page] : pages)
        EXPECT_EQ(manager_.GetWebPage(command), page) << command;
}

TEST_F(KepHelpManagerTest, CommandStateEnablesOnlyWhatTheManagerRuns)
{
    for (const int command : {58528, 58536, 58537, 58538, 58539, 58544, 58545, 58546}) {
        // A fresh object for each command, so that IsEnableChanged speaks of this call alone.
        CKepCmdUI ui(command);
        manager_.OnUpdateHelpCommand(ui);
        EXPECT_TRUE(ui.IsEnableChanged()) << command;
        EXPECT_TRUE(ui.GetEnabled()) << command;
    }
    // These are left untouched rather than disabled, which leaves their state to other handlers.
    for (const int command : {58540, 58547, 58559}) {
        CKepCmdUI ui(command);
        manager_.OnUpdateHelpCommand(ui);
        EXPECT_FALSE(ui.IsEnableChanged()) << command;
    }
}

TEST_F(KepHelpManagerTest, StartUpHelpOpensTheWelcomeTopicOnlyWhenAskedForAndInstalled)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kes-help-start-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    host_.helpFolder = folder.string();
    // The folder exists but prog.html does not. Neither setting may open help or show a message
    // here, unlike ShowHelp, which reports a failure.
    manager_.OpenHelpAtStartup();
    host_.items[105] = 1;
    manager_.OpenHelpAtStartup();
    EXPECT_TRUE(viewer_.requests.empty());
    EXPECT_TRUE(host_.messages.empty());
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next call looks for it.
    std::ofstream(folder / "prog.html") << "<html></html>";
    host_.items[105] = 0;
    manager_.OpenHelpAtStartup();
    EXPECT_TRUE(viewer_.requests.empty());
    host_.items[105] = 1;
    manager_.OpenHelpAtStartup();
    // Removed before the checks, because a failing ASSERT leaves the test at once and would leave
    // the folder behind.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(viewer_.requests.size(), 1u);
    EXPECT_EQ(viewer_.requests.front().command, kKepHelpTopic);
    EXPECT_EQ(viewer_.requests.front().data, 101u);
}

} // namespace
