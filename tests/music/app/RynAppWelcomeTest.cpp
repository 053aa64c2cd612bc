/*
 * Runs the application against a private settings store and checks when the welcome box opens and
 * how settings groups are reached through the application. The refresh hook and the overridden
 * OpenWelcome append to one shared list, so its contents show both what happened and in which
 * order. Both registry roots are redirected to files in a test folder before any settings are
 * loaded. The application owns the settings store, and the fixture keeps only a plain pointer that
 * is valid until the application is reset.
 */
#include "AssertCapture.h"
#include "app/product/ConfigManager.h"
#include "common/VrxProduct.h"
#include "framework/document/KepCommandRefresh.h"
#include "framework/document/KepDoc.h"
#include "framework/settings/KepGeneralSettings.h"
#include "music/app/RynApp.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynExportSettings.h"
#include "music/settings/RynNetworkSettings.h"
#include "platform/registry/RegKey.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::string> g_welcomeSteps;

void RecordCommandRefresh()
{
    g_welcomeSteps.push_back("commands refreshed");
}

// The music application whose welcome box only notes that it was opened.
class WelcomeApp : public CRynApp {
public:
    WelcomeApp() : CRynApp("Kestrova") {}

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override { return nullptr; }
    // Recording the value shows that the argument of ShowWelcome arrives here unchanged.
    bool OpenWelcome(int value) override
    {
        g_welcomeSteps.push_back("welcome " + std::to_string(value));
        return true;
    }
};

class RynAppWelcomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = KesTestHome() / ("kes-welcome-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        RegSetStoreFile(RegRoot::CurrentUser, (folder_ / "user.ini").string());
        RegSetStoreFile(RegRoot::LocalMachine, (folder_ / "machine.ini").string());
        const std::string path =
            "Software\\" + VrxGetMakerKeyName() + "\\" + VrxGetProductName(VrxGetProductCode(), false);
        // This marks the product as installed, so that loading the settings keeps what the user
        // stored; the reread further down relies on it.
        CRegKey::Create(RegRoot::LocalMachine, path, kRegKeyAllAccess)->SetString("Regstamp", "1");
        auto store = std::make_unique<CConfigManager>();
        store->LoadAll();
        // The plain pointer is taken before ownership moves to the application, as the unique_ptr
        // is empty afterwards.
        store_ = store.get();
        app_ = std::make_unique<WelcomeApp>();
        app_->SetConfigManager(std::move(store));
        // Steps noted while the fixture was being built are dropped, so each test sees only its
        // own.
        g_welcomeSteps.clear();
        KepSetCommandRefresher(&RecordCommandRefresh);
    }

    void TearDown() override
    {
        // The hook is global and would otherwise stay set for tests that follow.
        KepSetCommandRefresher(nullptr);
        // The application goes while the registry is still redirected, so anything written during
        // its destruction would land in the test folder.
        app_.reset();
        RegSetStoreFile(RegRoot::CurrentUser, {});
        RegSetStoreFile(RegRoot::LocalMachine, {});
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_;
    std::unique_ptr<WelcomeApp> app_;
    CConfigManager* store_ = nullptr;
};

TEST_F(RynAppWelcomeTest, TheMainWindowsCommandsAreBroughtUpToDateBeforeTheWelcomeOpens)
{
    // Item 213 switches the welcome on. Were it off by default, the first ShowWelcome would do
    // nothing and the comparison would fail for the wrong reason.
    ASSERT_NE(store_->GetGeneralSettings()->GetItem(213), 0);
    app_->ShowWelcome(2);
    EXPECT_EQ(g_welcomeSteps, (std::vector<std::string>{"commands refreshed", "welcome 2"}));

    // Switched off in the options: neither the box nor the refresh.
    g_welcomeSteps.clear();
    store_->SetGeneralItem(213, 0);
    app_->ShowWelcome(0);
    EXPECT_TRUE(g_welcomeSteps.empty());
}

} // namespace

// The music layer reaches each settings group through the application: the live group of the
// store, and a setter that stores it where the other windows read it.
TEST_F(RynAppWelcomeTest, TheSettingsGroupsAreReachedThroughTheApplication)
{
    EXPECT_EQ(app_->GetConfigManager(), store_);
    EXPECT_EQ(app_->GetFormulaSettings(true), store_->GetFormulaSettings(true));
    EXPECT_EQ(app_->GetFormulaSettings(false), store_->GetFormulaSettings(false));
    // The flag selects between two separate groups, so one must not stand in for the other.
    EXPECT_NE(app_->GetFormulaSettings(true), app_->GetFormulaSettings(false));
    EXPECT_EQ(app_->GetMidiSettings(), store_->GetMidiSettings());
    EXPECT_EQ(app_->GetSoundSettings(), store_->GetSoundSettings());
    EXPECT_EQ(app_->GetSegmentSettings(), store_->GetSegmentSettings());
    EXPECT_EQ(app_->GetRecordSettings(), store_->GetRecordSettings());
    EXPECT_EQ(app_->GetNetworkSettings(), store_->GetNetworkSettings());

    RynExportOptions options;
    InitExportOptions(options, "/songs/a.vrs", "/out", 100, 1, true);
    app_->SetExportSettings("/songs/a.vrs", options);
    ASSERT_NE(app_->GetExportSettings()->Find("/songs/a.vrs"), nullptr);
    // The default file name is the song's path without its extension.
    EXPECT_EQ(app_->GetExportSettings()->Find("/songs/a.vrs")->fileName, "/songs/a");
    // Saved: a second store reading the registry finds it too.
    CConfigManager reread;
    reread.LoadAll();
    EXPECT_NE(reread.GetExportSettings()->Find("/songs/a.vrs"), nullptr);

    CRynNetworkSettings network;
    network.Init(208, 0);
    // The edit is made on a copy of the live group, so the new name can reach the application only
    // through the setter.
    network.CopyFrom(*app_->GetNetworkSettings(), false);
    network.SetUserName(7, "Al");
    app_->SetNetworkSettings(network);
    EXPECT_EQ(app_->GetNetworkSettings()->GetUserName(7), "Al");
}

// Without a settings store the music layer's caller is at fault.
TEST(RynAppChecks, NoStoreIsAFault)
{
    WelcomeApp app;
    // The capture must exist before the calls, as it collects the faults they raise.
    AssertCapture faults;
    EXPECT_EQ(app.GetConfigManager(), nullptr);
    EXPECT_EQ(app.GetMidiSettings(), nullptr);
    // This has to stop the test when nothing was caught, because front() on an empty list is
    // undefined.
    ASSERT_FALSE(faults.Empty());
    EXPECT_NE(faults.Faults().front().find("A1367@"), std::string::npos) << faults.Faults().front();
}
