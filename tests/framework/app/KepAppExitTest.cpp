/*
 * Starts a small application made of test doubles and checks three things: how closing with
 * unsaved changes reaches the view, how commands issued by code reach the application, and where a
 * recovery save puts the song. The doubles record what reaches them, in box ids, command ids and
 * an exit count, and the tests compare those records. For the recovery save, the settings store
 * holds a folder under an item number, the document names that number, and the application brings
 * the two together. The fixture must fill the store before the application starts.
 */
#include "framework/app/KepApp.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepView.h"
#include "framework/document/KepDoc.h"
#include "framework/foundation/KepArchive.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepHiddenSettings.h"
#include "platform/vrmulti/VrmConfig.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The fixture stores the Songs folder under this number and ExitDoc hands the number back by
// default; if the two differed, the recovery save would find no folder.
constexpr uint16_t kSongsFolderItem = 201;

// A song of one text whose file kind keeps its files in the folder of a general item.
class ExitDoc : public CKepDoc {
public:
    ExitDoc() : CKepDoc(true) {}
    void OnDocumentReplaced() override {}
    void WriteContents(CKepArchive& archive) override
    {
        archive.SetHeader("vrs", 0, 1, "test", "", 0);
        KepStringMap map;
        map["Text"] = "kept";
        // The recovery test searches the saved file for "[Body]", so this section name and that
        // check must change together.
        archive.AddSection("Body", map);
    }
    int ReadContents(CKepArchive&, int) override { return 0; }
    int GetTypeNames(std::string& typeName, std::string& extension) const override
    {
        typeName = "Song";
        extension = "vrs";
        return 0;
    }
    std::vector<KepFileFilter> GetFileFilter(int& folderId, std::string& typeName, bool) const override
    {
        folderId = folderItem;
        typeName = "Song";
        // The filter carries the same item as folderId, so a test that changes folderItem
        // redirects both.
        return {{6000, folderItem}};
    }
    int folderItem = kSongsFolderItem;
};

class ExitView : public CKepView {
public:
    using CKepView::CKepView;
    // A count rather than a flag, so a second notification for one close would show up as 2.
    void OnAppExit() override { ++exits; }
    int exits = 0;
};

class ExitFrame : public CKepFrame {
public:
    ExitView* view = nullptr;

protected:
    CKepView* CreateView() override
    {
        // The document comes from the current application, not from a parameter, so the view gets
        // whatever the application holds at this moment.
        view = new ExitView(KepGetApp()->GetDocument(), this);
        return view;
    }
};

class ExitStore : public CKepConfigManager {
public:
    ExitStore()
    {
        // Static, so the table outlives the constructor even if RegisterGroups keeps the pointer.
        static const KepGroupRecord kGroups[] = {
            {103, &CKepGeneralSettings::ThisClass(), 0, 0, "Workspace", "General", nullptr},
            {104, &CKepHiddenSettings::ThisClass(), 0, 0, "Other", "Hidden", nullptr}};
        RegisterGroups(int(std::size(kGroups)), kGroups);
    }
    bool ReloadWorkspace() override { return true; }
    bool ReloadLayout() override { return true; }
    bool ReloadReports() override { return true; }
    bool ReloadOther() override { return true; }
    void ApplyInstallValues(const KepStringMap&, bool) override {}
};

// The application with that song, whose message boxes the test answers.
class ExitApp : public CKepApp {
public:
    ExitApp() : CKepApp("Kestrova Test") {}
    int DoMessageBox(const std::string&, uint32_t, uint32_t promptId) override
    {
        // Records the question and answers at once; a real modal box would leave close() waiting
        // for a user.
        boxes.push_back(promptId);
        return answer;
    }
    bool OnCmdMsg(int id) override
    {
        // The probe is counted and stopped here, while other commands keep their normal handling
        // in the base class.
        if (id == kProbeCommand) {
            commands.push_back(id);
            return true;
        }
        return CKepApp::OnCmdMsg(id);
    }
    static constexpr int kProbeCommand = 0xC00F;
    std::vector<uint32_t> boxes;
    std::vector<int> commands;
    // Cancel by default, so a question the test did not prepare for refuses rather than agrees.
    int answer = kKepIdCancel;

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override { return std::make_unique<ExitDoc>(); }
    std::unique_ptr<CKepFrame> CreateFrame() override { return std::make_unique<ExitFrame>(); }
    bool StartWebRequest(int, const std::string&) override { return false; }
};

class KepAppExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        folder_ = KesTestHome() / ("kes-appexit-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "Songs");
        VrmConfig config;
        config.runtimeFolder = (folder_ / "run").string();
        config.servicePath = "-";
        config.liveAudio = false;
        config.soundFont = "/nonexistent.sf2";
        app_.ConfigureService(config);
        auto store = std::make_unique<ExitStore>();
        // Taken before the move, which leaves the local pointer empty; the application owns the
        // store from then on.
        store_ = store.get();
        app_.SetConfigManager(std::move(store));
        store_->GetGeneralSettings()->SetString(kSongsFolderItem, (folder_ / "Songs").string());
        ASSERT_TRUE(app_.InitInstance({}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app_.GetFrame()));
    }
    void TearDown() override
    {
        // The application shuts down before its folder is deleted, because its runtime folder lies
        // inside.
        app_.ExitInstance();
        fs::remove_all(folder_);
    }
    // The cast holds because CreateDocument makes nothing but an ExitDoc.
    ExitDoc& Doc() { return static_cast<ExitDoc&>(*app_.GetDocument()); }

    fs::path folder_;
    ExitApp app_;
    ExitStore* store_ = nullptr;
};

// The view hears that the program closes once the user has let it close, and only then.
TEST_F(KepAppExitTest, ClosingTellsTheViewOnceTheSongQuestionLetsItClose)
{
    auto* frame = static_cast<ExitFrame*>(app_.GetFrame());
    ASSERT_NE(frame->view, nullptr);
    Doc().SetModifiedFlag(true);
    app_.answer = kKepIdCancel;
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(app_.boxes.size(), 1u) << "the save question";
    EXPECT_EQ(frame->view->exits, 0);
    // The refused close left the window open, so the same frame can be closed again with a
    // different answer.
    app_.answer = kKepIdNo;
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(frame->view->exits, 1);
}

// Code issues a command to the main window as if chosen from the menu: at once, or posted
// to run from the event loop; without a main window nothing goes anywhere.
TEST_F(KepAppExitTest, AppCommandsAreSentOrPostedToTheMainWindow)
{
    EXPECT_TRUE(app_.PostAppCommand(ExitApp::kProbeCommand, false));
    EXPECT_EQ(app_.commands.size(), 1u) << "sent: handled before the call returns";
    EXPECT_TRUE(app_.PostAppCommand(ExitApp::kProbeCommand, true));
    EXPECT_EQ(app_.commands.size(), 1u) << "posted: not yet handled";
    // Posted commands need a running event loop; this wait provides one, and the count goes from 1
    // to 2.
    QTest::qWait(20);
    EXPECT_EQ(app_.commands.size(), 2u);
}

// Uses no fixture, since the fixture's application already has its main window.
TEST(KepAppCommandTest, NoCommandGoesAnywhereBeforeTheMainWindowExists)
{
    ExitApp unstarted;
    EXPECT_FALSE(unstarted.PostAppCommand(ExitApp::kProbeCommand, false));
    EXPECT_FALSE(unstarted.PostAppCommand(ExitApp::kProbeCommand, true));
    // Gives a wrongly queued command time to arrive, so the empty list also rules out late
    // delivery.
    QTest::qWait(20);
    EXPECT_TRUE(unstarted.commands.empty());
}

// After a fault the song goes to its kind's folder as the next free "_Recovery<n>"; the
// earlier copies stay as they are.
TEST_F(KepAppExitTest, RecoveryCopyGoesToTheSongsFolderUnderTheNextFreeNumber)
{
    const fs::path songs = folder_ / "Songs";
    for (int number : {1, 2, 3})
        std::ofstream(songs / ("_Recovery" + std::to_string(number) + ".vrs")) << "earlier";
    // Starts non-empty to show that the save replaces the caller's text; with 1 to 3 taken, the
    // result is number 4.
    std::string path = "left over";
    ASSERT_TRUE(app_.SaveRecoveryCopy(path));
    EXPECT_EQ(path, (songs / "_Recovery4.vrs").string());
    std::ifstream saved(path);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Body]"), std::string::npos) << text;
    std::ifstream earlier(songs / "_Recovery3.vrs");
    std::string line;
    std::getline(earlier, line);
    EXPECT_EQ(line, "earlier");

    // A kind without a folder item, or a folder item without a folder: nothing is saved.
    Doc().folderItem = 0;
    EXPECT_FALSE(app_.SaveRecoveryCopy(path));
    // The path still named "_Recovery4.vrs" from the successful save, so an empty string proves
    // that a failed save clears it.
    EXPECT_EQ(path, "");
    // Item 202 is one the fixture gave no folder.
    Doc().folderItem = kSongsFolderItem + 1;
    EXPECT_FALSE(app_.SaveRecoveryCopy(path));
    // Number 5 would be the next one free, so its absence shows that neither failed save left a
    // file behind.
    EXPECT_FALSE(fs::exists(songs / "_Recovery5.vrs"));
}

} // namespace
