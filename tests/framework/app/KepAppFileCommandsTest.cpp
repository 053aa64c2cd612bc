/*
 * Checks that the application accepts the file and print commands even when it has neither a
 * document nor a report manager. OnCmdMsg must return true in every case. Once a report manager is
 * set, each print command has to reach RunModeDialog with its own mode, which the test's manager
 * writes to a vector and then declines.
 */
#include "framework/app/KepApp.h"
#include "framework/app/KepAppCommands.h"
#include "framework/document/KepDoc.h"
#include "framework/reports/KepReportManager.h"
#include "framework/settings/KepConfigManager.h"

#include <gtest/gtest.h>

namespace {

class FileCommandsApp : public CKepApp {
public:
    FileCommandsApp() : CKepApp("Kestrova Test") {}

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override { return nullptr; }
};

class ReportsStore : public CKepConfigManager {
public:
    bool ReloadWorkspace() override { return true; }
    bool ReloadLayout() override { return true; }
    bool ReloadReports() override { return true; }
    bool ReloadOther() override { return true; }
    void ApplyInstallValues(const KepStringMap&, bool) override {}
};

// Records which report the user was asked for and chooses none.
class AskedReports : public CKepReportManager {
public:
    explicit AskedReports(CKepConfigManager* store, std::vector<int>& asked) : CKepReportManager(store), asked_(asked) {}
    bool RunModeDialog(int mode, CKepReportModeChoice*) override
    {
        asked_.push_back(mode);
        return false;
    }

private:
    // A reference to the test's own vector, because the application takes over the manager and the
    // test keeps no pointer to it.
    std::vector<int>& asked_;
};

TEST(KepAppFileCommandsTest, PrintAndPrintPreviewAskTheReportManagerForTheirReport)
{
    // The store and the vector are declared before the app, so they are destroyed after it and the
    // manager it owns.
    ReportsStore store;
    std::vector<int> asked;
    FileCommandsApp app;
    // Without a report manager the commands are still the application's, and do nothing.
    EXPECT_TRUE(app.OnCmdMsg(kKepCmdFilePrint));
    EXPECT_TRUE(app.OnCmdMsg(kKepCmdFilePrintPreview));

    app.SetReportManager(std::make_unique<AskedReports>(&store, asked));
    EXPECT_TRUE(app.OnCmdMsg(kKepCmdFilePrint));
    EXPECT_TRUE(app.OnCmdMsg(kKepCmdFilePrintPreview));
    // Comparing the whole vector also proves the order and that each command asks exactly once.
    EXPECT_EQ(asked, (std::vector<int>{CKepReportManager::kModePrint, CKepReportManager::kModePreview}));
}

TEST(KepAppFileCommandsTest, FileCommandsWithoutADocumentAreHandledAndDoNothing)
{
    FileCommandsApp app;
    for (const int id : {kKepCmdFileNew, kKepCmdFileOpen, kKepCmdFileSave, kKepCmdFileSaveAs})
        EXPECT_TRUE(app.OnCmdMsg(id)) << id;
}

} // namespace
