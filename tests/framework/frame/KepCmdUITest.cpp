/*
 * Checks how the state of one command is collected: DoUpdate hands a CKepCmdUI to a target, the
 * update handler for that id writes into it, and the test reads the result back. The fake target
 * holds its handlers as lambdas keyed by id. The list stamp also travels inward, so it has to be
 * set before DoUpdate.
 */
#include "framework/frame/KepCmdUI.h"
#include "FakeCmdTarget.h"

#include <gtest/gtest.h>

TEST(KepCmdUI, EnabledFollowsTheUpdateHandlerElseWhetherTheCommandRuns)
{
    FakeCmdTarget target;
    target.handlers = {2, 3};
    target.updates[3] = [](CKepCmdUI& ui) { ui.Enable(false); };
    target.updates[4] = [](CKepCmdUI& ui) { ui.SetCheck(2); };  // decides the check only
    struct Case {
        int id;
        bool answered;
        bool enabled;
    };
    // Id 3 has a command handler, yet Enable(false) wins over it. Id 4 is answered, but its update
    // handler leaves enabling open, so the lack of a command handler still disables it.
    for (const Case c : {Case{1, false, false}, Case{2, false, true}, Case{3, true, false}, Case{4, true, false}}) {
        CKepCmdUI ui(c.id);
        EXPECT_EQ(ui.DoUpdate(target, true), c.answered) << c.id;
        EXPECT_EQ(ui.GetEnabled(), c.enabled) << c.id;
    }
    // Without disabling for want of a handler, nothing is decided for an unknown command.
    CKepCmdUI ui(1);
    ui.DoUpdate(target, false);
    EXPECT_FALSE(ui.IsEnableChanged());
}

TEST(KepCmdUI, RecordsWhatTheHandlerSays)
{
    FakeCmdTarget target;
    target.updates[7] = [](CKepCmdUI& ui) {
        ui.Enable();
        ui.SetCheck(2);
        ui.SetRadio(true);
        // A null text must be tolerated and must not block the text set after it.
        ui.SetText(nullptr);
        ui.SetText("Play");
    };
    CKepCmdUI ui(7);
    EXPECT_EQ(ui.GetColor(), -1);
    ui.DoUpdate(target, true);
    EXPECT_TRUE(ui.GetEnabled());
    EXPECT_EQ(ui.GetCheck(), 2);
    EXPECT_TRUE(ui.GetRadio());
    EXPECT_EQ(ui.GetText(), "Play");
    EXPECT_EQ(ui.GetColor(), -1);  // never set: the control's own colours
}

TEST(KepCmdUI, AListIsCopiedOnlyWhenItsVersionChanged)
{
    const std::vector<std::string> styles{"Ballad", "Swing"};
    const int32_t version = 5;
    FakeCmdTarget target;
    target.updates[9] = [&](CKepCmdUI& ui) {
        ui.Enable();
        // The stamp on entry is the version the caller already shows: 0 differs from 5 and brings
        // the list, 5 brings none.
        if (ui.GetListStamp() != version) {
            ui.SetListStamp(version);
            ui.SetList(styles);
        }
    };
    CKepCmdUI first(9);
    first.SetListStamp(0);
    first.DoUpdate(target, true);
    EXPECT_EQ(first.GetListStamp(), version);
    EXPECT_EQ(first.GetList(), styles);

    CKepCmdUI again(9);
    again.SetListStamp(version);
    again.DoUpdate(target, true);
    EXPECT_EQ(again.GetListStamp(), version);
    EXPECT_EQ(again.GetListCount(), 0);  // the caller keeps what it shows
}
