/*
 * Follows help requests from the framework's free functions and the application's command routing
 * to the help manager, and from there to the viewer. Setting a manager on the app is what makes
 * KepGetHelpTopic and the window services answer. The recorder takes the place of the real viewer,
 * so the test can compare the command and data that arrive.
 */
#include "framework/app/KepApp.h"
#include "framework/document/KepDoc.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/help/KepHelpManager.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/ui/UiDefs.h"
#include "platform/vrmulti/Vrmulti.h"

#include <gtest/gtest.h>

namespace {

class HelpApp : public CKepApp {
public:
    HelpApp() : CKepApp("Kestrova Test") {}
    int ShowMessage(int stringId, const std::vector<KepMessageField>&, unsigned) override
    {
        shown.push_back(stringId);
        return 1;
    }
    std::vector<int> shown;

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override { return nullptr; }
};

class TopicManager : public CKepHelpManager {
public:
    TopicManager() : CKepHelpManager("prog") {}
    std::string GetWindowName() override { return "Main"; }
    // Only dialog 4362 has topics here: help id 2 gives 1003 + 2 = 1005, while dialog 4000 gives
    // 0.
    uint32_t GetDialogTopic(uint32_t dialogId, uint16_t helpId) override { return dialogId == 4362 ? 1003 + helpId : 0; }
    bool OnHelpCommand(int id) override
    {
        // Noted before the base class decides, so a refused command such as 58550 is in the list
        // too.
        commands.push_back(id);
        return CKepHelpManager::OnHelpCommand(id);
    }
    std::vector<int> commands;
};

struct Recorder : VrmHelpViewer {
    bool ShowHelp(const std::string&, const std::string&, uint32_t command, uint64_t data, uint64_t, uint32_t) override
    {
        asked.emplace_back(command, data);
        return true;
    }
    std::vector<std::pair<uint32_t, uint64_t>> asked;
};

TEST(KepAppHelpTest, DialogsAskTheManagerForTopicsAndHelpReachesTheViewer)
{
    Recorder recorder;
    {
        HelpApp app;
        auto manager = std::make_unique<TopicManager>();
        // The plain pointer is taken before the move empties the unique_ptr; it is good only while
        // the app owns the manager.
        TopicManager* help = manager.get();
        app.SetHelpManager(std::move(manager));
        Vrm_SetHelpViewer(&recorder);
        EXPECT_EQ(KepGetHelpTopic(4362, 2), 1005u);
        EXPECT_EQ(KepGetHelpTopic(4000, 0), 0u);
        KepGetWindowServices().showHelpTopic(1005);
        app.WinHelp(0, 3);
        EXPECT_EQ(recorder.asked, (std::vector<std::pair<uint32_t, uint64_t>>{{15, 1005}, {2, 0}}));

        // The Help menu's commands go to the manager; those it does not know are not handled.
        EXPECT_TRUE(app.OnCmdMsg(58544));
        EXPECT_FALSE(app.OnCmdMsg(58550));
        EXPECT_EQ(help->commands, (std::vector<int>{58544, 58550}));
        // Having a handler means only that the manager is asked: 58550 has one, although OnCmdMsg
        // has just returned false for it.
        EXPECT_TRUE(app.HasCommandHandler(58550));
        CKepCmdUI known(58539);
        EXPECT_TRUE(app.OnUpdateCmdUI(known));
        EXPECT_TRUE(known.GetEnabled());
        CKepCmdUI unknown(58540);
        EXPECT_FALSE(app.OnUpdateCmdUI(unknown));
        EXPECT_TRUE(app.shown.empty());
        // The recorder is a local of this test, so the viewer must be unset before it goes out of
        // scope.
        Vrm_SetHelpViewer(nullptr);
    }
    // Without a manager nothing answers for help.
    HelpApp bare;
    EXPECT_FALSE(bare.OnCmdMsg(58544));
    EXPECT_FALSE(bare.OnCmdMsg(ID_HELP));
    EXPECT_FALSE(bare.HasCommandHandler(58544));
    EXPECT_EQ(KepGetHelpTopic(4362, 0), 0u);
}

} // namespace
