/*
 * Drives the message, command and timer functions against a window that records what reaches it. A
 * sent message is handled inside the call, while a posted one waits until KepDeliverPosted or the
 * event loop runs. Commands climb from a control to the window that owns it, and timers go by the
 * ids their window gave them.
 */
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepWnd.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "TimersDue.h"

#include <tuple>
#include <vector>

namespace {

using Message = std::tuple<uint32_t, WPARAM, LPARAM>;

class RecordingWnd : public KepWnd {
public:
    std::vector<Message> messages;
    std::vector<std::pair<int, uint16_t>> commands;
    std::vector<int> timers;

protected:
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        messages.emplace_back(message, wParam, lParam);
        // Answering the message number plus one, such as 0x1403 for 0x1402, tells a real answer
        // from the 0 that comes back when no window handles it.
        return static_cast<LRESULT>(message) + 1;
    }
    bool OnCommand(int id, uint16_t code, LPARAM) override {
        commands.emplace_back(id, code);
        return true;
    }
    void OnTimer(int id) override {
        timers.push_back(id);
        // The timer is killed from inside its own tick, which must stop it without a fourth.
        if (timers.size() == 3)
            KillTimer(id);
    }
};

TEST(Dispatch, SendAnswersAtOncePostWaitsForTheLoop) {
    RecordingWnd wnd;
    EXPECT_EQ(KepSendMessage(&wnd, 0x1402, 1020, 7), 0x1403);
    ASSERT_EQ(wnd.messages.size(), 1u);
    EXPECT_EQ(wnd.messages[0], Message(0x1402, 1020, 7));

    EXPECT_TRUE(KepPostMessage(&wnd, 0x1301, 0, 42));
    EXPECT_TRUE(KepPostMessage(&wnd, 0x1302, 0, 43));
    EXPECT_EQ(wnd.messages.size(), 1u);
    KepDeliverPosted();
    ASSERT_EQ(wnd.messages.size(), 3u);
    EXPECT_EQ(wnd.messages[1], Message(0x1301, 0, 42));
    // Posted messages arrive in the order they were posted.
    EXPECT_EQ(wnd.messages[2], Message(0x1302, 0, 43));
}

TEST(Dispatch, MessagesToNoWindowOrAVanishedOneGoNowhere) {
    EXPECT_EQ(KepSendMessage(nullptr, 0x1402), 0);
    EXPECT_FALSE(KepPostMessage(nullptr, 0x1402));
    // A plain widget is no KepWnd, so it has no handler and the answer is 0.
    QWidget plain;
    EXPECT_EQ(KepSendMessage(&plain, 0x1402), 0);

    auto* wnd = new RecordingWnd;
    KepPostMessage(wnd, 0x1403, 5, 0);
    // The message is still waiting when its window goes, so delivery has to drop it.
    delete wnd;
    KepDeliverPosted();  // must not touch the deleted window
    SUCCEED();
}

TEST(Dispatch, ControlsAreFoundByIdAndNotifyTheirOwnerThroughContainers) {
    RecordingWnd owner;
    // The edit's direct parent is a plain widget, so its notification has to pass through to the
    // window above.
    auto* container = new QWidget(&owner);
    auto* edit = new QLineEdit(container);
    KepSetControlId(edit, 7160);
    EXPECT_EQ(KepControlId(edit), 7160);
    EXPECT_EQ(KepGetDlgItem(&owner, 7160), edit);
    EXPECT_EQ(KepGetDlgItem(&owner, 7161), nullptr);
    // A widget that was given no id reports 0.
    EXPECT_EQ(KepControlId(container), 0);

    KepNotifyParent(edit, 0x302);
    KepSendCommand(&owner, 57670);
    ASSERT_EQ(owner.commands.size(), 2u);
    EXPECT_EQ(owner.commands[0], std::make_pair(7160, uint16_t{0x302}));
    EXPECT_EQ(owner.commands[1], std::make_pair(57670, uint16_t{0}));
}

TEST(Dispatch, TimersRunByTheirOwnIdsUntilKilled) {
    RecordingWnd wnd;
    wnd.SetTimer(12, 5);
    // This period is far longer than the test can last, so the recorded ticks can only come from
    // timer 12, and timer 13 is still running for the checks at the end.
    wnd.SetTimer(13, 1000000);
    EXPECT_TRUE(wnd.HasTimer(12));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wnd.timers.size() >= 3; }, 30000));
    // Six more periods: a tick still running would have come before this.
    ASSERT_TRUE(RunTimersDueWithin(30));
    ASSERT_EQ(wnd.timers.size(), 3u);  // the third tick killed it
    EXPECT_EQ(wnd.timers[0], 12);
    EXPECT_FALSE(wnd.HasTimer(12));
    // The answer tells whether the timer was running, so killing it twice gives true and then
    // false.
    EXPECT_TRUE(wnd.KillTimer(13));
    EXPECT_FALSE(wnd.KillTimer(13));
}

}  // namespace

#include "platform/ui/VrxShellUi.h"

namespace {
// The answer is 2 for each target here, whichever value the second argument has.
TEST(ShellOpen, TargetsThatCannotBeOpenedAnswerNotFound) {
    EXPECT_EQ(VrxShellOpen("", true), 2);
    EXPECT_EQ(VrxShellOpen("/no/such/file.vrs", true), 2);
    EXPECT_EQ(VrxShellOpen("not an address", false), 2);
}
}  // namespace
