// A user's afternoon, compressed: thousands of menu commands, bar buttons, clicks, drags and
// keys at random over the sample songs, in every zone, the grid and the editors, with every
// modal window walked by keys and cancelled as it opens. No failed check, no crash, and the song saves, reopens
// and saves to the same bytes along the way.
//
// The walk is split over several seeds that run as tests of their own. A failing walk names its
// seed and step; KES_WALK_SEED=<seed> runs that walk again (in the first test of the suite,
// the others skip), KES_WALK_STEPS=<n> changes its length and KES_WALK_TRACE=1 prints each step
// as it is taken.
#include "tests/app/shell/CommandSweepHarness.h"

#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/views/RynSectionTrackZone.h"
#include "music/views/RynStaffCtrl.h"

#include <cstdint>
#include <deque>
#include <iostream>

namespace {

using commandsweep::CommandSweepTest;

// GetParam runs from 0 to 9, so with kFirstSeed the walks of a plain run have the seeds 5201 to
// 5210.
constexpr int kWalks = 10;
// Four times kCheckEvery: a full walk is checked after steps 130, 260, 390 and 520, the last of
// these being its final step.
constexpr int kStepsPerWalk = 520;
constexpr int kFirstSeed = 5201;
// Steps between two save-and-reopen checks.
constexpr int kCheckEvery = 130;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

struct Key {
    Qt::Key key;
    const char* name;
};
constexpr Key kGridKeys[] = {
    {Qt::Key_Left, "Left"},     {Qt::Key_Right, "Right"},   {Qt::Key_Up, "Up"},         {Qt::Key_Down, "Down"},
    {Qt::Key_Home, "Home"},     {Qt::Key_End, "End"},       {Qt::Key_PageUp, "PgUp"},   {Qt::Key_PageDown, "PgDn"},
    {Qt::Key_Tab, "Tab"},       {Qt::Key_Backtab, "Backtab"}, {Qt::Key_Return, "Return"}, {Qt::Key_Escape, "Esc"},
    {Qt::Key_Delete, "Del"},    {Qt::Key_Space, "Space"},   {Qt::Key_Insert, "Ins"},    {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_F2, "F2"},         {Qt::Key_F4, "F4"},         {Qt::Key_F5, "F5"},         {Qt::Key_F7, "F7"},
    {Qt::Key_F10, "F10"},       {Qt::Key_A, "A"},           {Qt::Key_C, "C"},           {Qt::Key_G, "G"},
    {Qt::Key_7, "7"},           {Qt::Key_Z, "Z"},           {Qt::Key_X, "X"},           {Qt::Key_V, "V"},
};
// The repeated NoModifier is a weight: three picks in five are plain. kModifierNames is read with
// the same index, so the two arrays must keep the same length and order.
constexpr Qt::KeyboardModifiers kModifiers[] = {Qt::NoModifier, Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier,
                                                Qt::ControlModifier};
constexpr const char* kModifierNames[] = {"", "", "", "Shift+", "Ctrl+"};
constexpr const char* kNames[] = {"C", "Am7", "F/A", "G7sus4", "Dm", "Bb", "E7b9", "H7", "Cmaj7", "x"};

// Gives the fallback when the variable is unset or not a number, so KES_WALK_STEPS=abc still walks
// 520 steps. A written 0 is a valid number and is returned as 0.
int EnvNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// The test body fills songs_ and seeds state_ before the first step. The random choices here draw
// from that one stream, so adding, removing or reordering a Pick call changes what follows it, and
// a seed noted earlier no longer replays the same walk.
class RandomWalkTest : public CommandSweepTest, public ::testing::WithParamInterface<int> {
protected:
    // The state must not be zero: the shifts and xors would keep it zero and Pick would answer 0
    // from then on. From a state of 1 the three lines give 8193, 8193 and 270369.
    uint32_t Next()
    {
        // xorshift32: the same walk from the same seed on every machine.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Answers 0 to count - 1. For a count of zero or less it answers 0 without drawing, which is
    // no valid index into an empty list, so callers check for that first. The remainder is taken
    // unsigned, so it cannot be negative.
    int Pick(int count) { return count > 0 ? int(Next() % uint32_t(count)) : 0; }

    // One random user action; answers what it did.
    std::string Step()
    {
        // The limits below are cumulative and give each action its share in percent: 22 menu, 10
        // button, 18 grid key, 8 grid mouse, 5 typed name, 15 editor, 6 staff, 6 zone, 5 undo or
        // redo, 5 open. A kind of 55 passes the limit of 50 and stops at 58, a mouse action on the
        // grid.
        const int kind = Pick(100);
        if (kind < 22)
            return MenuStep();
        if (kind < 32)
            return ButtonStep();
        if (kind < 50)
            return GridKeyStep();
        if (kind < 58)
            return MouseStep(&Grid(), "grid");
        if (kind < 63)
            return TypeNameStep();
        if (kind < 78)
            return EditorStep();
        if (kind < 84)
            return StaffStep();
        if (kind < 90) {
            const uint16_t zone = commandsweep::kZones[Pick(std::size(commandsweep::kZones))];
            ShowZone(zone);
            return "zone " + std::to_string(zone);
        }
        if (kind < 95) {
            // One in three is a redo. The step is named undo or redo even when the command was
            // disabled and nothing was sent.
            const int command = Pick(3) == 0 ? kCmdRedo : kCmdUndo;
            if (Enabled(command))
                Command(command);
            Settle();
            return command == kCmdUndo ? "undo" : "redo";
        }
        return OpenStep();
    }

    std::string MenuStep()
    {
        std::vector<int> commands = UpdateEverything();
        // Exit would end the program in the middle of the walk, and the commands that start
        // another program would leave it.
        std::erase_if(commands, [](int command) {
            return command == kKepCmdAppExit || commandsweep::StartsAnotherProgram(command);
        });
        if (commands.empty())
            return "no menu";
        const int command = commands[Pick(int(commands.size()))];
        // Open picks a sample song; every other file name asked for is cancelled.
        if (command == kKepCmdFileOpen)
            return OpenStep();
        ChooseMenuItem(command);
        return "menu " + std::to_string(command);
    }

    // Opens a copy in the test's own folder, so what the walk saves does not reach the sample. A
    // copy that is already there is kept, with whatever earlier steps saved into it; copy_file
    // would also fail on an existing target.
    std::string OpenStep()
    {
        const std::string& sample = songs_[Pick(int(songs_.size()))];
        const std::filesystem::path copy = folder_.Path() / "songs" / std::filesystem::path(sample).filename();
        if (!std::filesystem::exists(copy))
            std::filesystem::copy_file(sample, copy);
        app_->dialogPath = copy.string();
        ChooseMenuItem(kKepCmdFileOpen);
        // A path left here would answer the next file question too, and a later menu step could
        // open or save under this name.
        app_->dialogPath.clear();
        return "open " + copy.filename().string();
    }

    std::string ButtonStep()
    {
        // The idle pass comes before the enabled states are read, so the choice is made from the
        // states it leaves.
        app_->OnIdle(0);
        std::vector<QPointer<CKepButton>> buttons;
        for (const QPointer<CKepButton>& button : commandsweep::BarButtons(*app_->GetFrame()))
            if (button->isEnabled())
                buttons.push_back(button);
        if (buttons.empty())
            return "no button";
        const QPointer<CKepButton>& button = buttons[Pick(int(buttons.size()))];
        // The id is read before the click, because the click may destroy the button and the
        // QPointer would then be null.
        const std::string name = std::to_string(button->GetDlgCtrlID());
        ClickButton(button);
        return "button " + name;
    }

    std::string GridKeyStep()
    {
        if (!Grid().isVisible())
            return "grid hidden";
        const Key& key = kGridKeys[Pick(std::size(kGridKeys))];
        const int modifier = Pick(std::size(kModifiers));
        Grid().setFocus();
        QTest::keyClick(&Grid(), key.key, kModifiers[modifier]);
        Settle();
        return std::string("grid key ") + kModifierNames[modifier] + key.name;
    }

    std::string TypeNameStep()
    {
        if (!Grid().isVisible())
            return "grid hidden";
        const char* name = kNames[Pick(std::size(kNames))];
        Grid().setFocus();
        QTest::keyClicks(&Grid(), QString::fromLatin1(name));
        // One name in four is abandoned with Escape instead of entered with Return.
        QTest::keyClick(&Grid(), Pick(4) == 0 ? Qt::Key_Escape : Qt::Key_Return);
        Settle();
        return std::string("typed ") + name;
    }

    std::string EditorStep()
    {
        if (View().GetCurrentKey() != 202)
            ShowZone(202);
        CRynSegmentCtrl* editor = View().GetTrackZone()->GetCurrentEditor();
        if (editor == nullptr || !editor->isVisible())
            return "no editor";
        if (Pick(3) == 0) {
            const Key& key = kGridKeys[Pick(std::size(kGridKeys))];
            const int modifier = Pick(std::size(kModifiers));
            // A key goes to the child that holds the editor's focus, as when typing, or to the
            // editor itself when no child has it.
            QWidget* target = editor->focusWidget() != nullptr ? editor->focusWidget() : editor;
            QTest::keyClick(target, key.key, kModifiers[modifier]);
            Settle();
            return std::string("editor key ") + kModifierNames[modifier] + key.name;
        }
        return MouseStep(editor, "editor");
    }

    std::string StaffStep()
    {
        if (View().GetCurrentKey() != 203)
            ShowZone(203);
        CRynStaffCtrl* staff = View().GetStaffCtrl();
        if (staff == nullptr || !staff->isVisible())
            return "no staff";
        if (Pick(3) == 0) {
            const Key& key = kGridKeys[Pick(std::size(kGridKeys))];
            staff->setFocus();
            QTest::keyClick(staff, key.key);
            Settle();
            return std::string("staff key ") + key.name;
        }
        return MouseStep(staff, "staff");
    }

    // A click, a double click, a right click or a drag at random points of the window, given
    // to the child under the point as the mouse does.
    std::string MouseStep(QWidget* root, const char* where)
    {
        if (!root->isVisible() || root->width() < 2 || root->height() < 2)
            return std::string(where) + " hidden";
        const QPoint from(Pick(root->width()), Pick(root->height()));
        // childAt answers null where no child lies under the point; the root then takes the mouse
        // itself.
        QWidget* target = root->childAt(from);
        if (target == nullptr)
            target = root;
        // The point is drawn in the root's coordinates, but QTest wants the target's own. For a
        // child placed at 30,20 in the root, 50,35 becomes 20,15.
        const QPoint at = target->mapFrom(root, from);
        // Handling the press or a move may destroy the target. The QPointer turns null then, and
        // the rest of the drag is left out instead of going to a dead widget.
        const QPointer<QWidget> alive(target);
        // Of six values, 0 and 1 click, 2 double clicks, 3 right clicks, and 4 and 5 drag.
        const int how = Pick(6);
        const Qt::KeyboardModifiers modifier = kModifiers[Pick(std::size(kModifiers))];
        std::string what = std::string(where) + " ";
        switch (how) {
        case 0:
        case 1:
            QTest::mouseClick(target, Qt::LeftButton, modifier, at);
            what += "click";
            break;
        case 2:
            QTest::mouseDClick(target, Qt::LeftButton, modifier, at);
            what += "double click";
            break;
        case 3:
            QTest::mouseClick(target, Qt::RightButton, modifier, at);
            what += "right click";
            break;
        default: {
            // The + 1 lets a drag end just past the last pixel: a target 100 wide gives 0 to 100,
            // where 99 is its last column.
            const QPoint to(Pick(target->width() + 1), Pick(target->height() + 1));
            QTest::mousePress(target, Qt::LeftButton, modifier, at);
            if (alive != nullptr)
                QTest::mouseMove(target, (at + to) / 2);
            if (alive != nullptr)
                QTest::mouseMove(target, to);
            if (alive != nullptr)
                QTest::mouseRelease(target, Qt::LeftButton, modifier, to);
            // The end of the drag is in the target's coordinates, while the starting point added
            // below is in the root's.
            what += "drag to " + std::to_string(to.x()) + "," + std::to_string(to.y());
            break;
        }
        }
        Settle();
        return what + " at " + std::to_string(from.x()) + "," + std::to_string(from.y());
    }

    std::vector<std::string> songs_;
    uint32_t state_ = 1;
};

TEST_P(RandomWalkTest, ASeededWalkOfCommandsClicksAndKeysKeepsTheProgramAndItsSongsWhole)
{
    const int forced = EnvNumber("KES_WALK_SEED", 0);
    // A forced seed does not depend on the parameter, so without the skip each test of the suite
    // would repeat the same walk.
    if (forced != 0 && GetParam() != 0)
        GTEST_SKIP() << "KES_WALK_SEED runs its walk in the first test";
    const int seed = forced != 0 ? forced : kFirstSeed + GetParam();
    const int steps = EnvNumber("KES_WALK_STEPS", kStepsPerWalk);
    const bool trace = qEnvironmentVariableIsSet("KES_WALK_TRACE");
    std::cout << "random walk seed " << seed << " (" << steps << " steps)" << std::endl;
    songs_ = commandsweep::SampleSongs();
    // Fatal on purpose: OpenStep indexes songs_ without checking for an empty list.
    ASSERT_EQ(songs_.size(), 12u) << "the sample songs are written by the build into " << KES_SONGS_DIR;
    // The product wraps at 32 bits and puts neighbouring seeds far apart in the stream. This must
    // come before the first OpenStep, which already draws a song.
    state_ = uint32_t(seed) * 2654435761u + 1;

    Start();
    NoteStartWindows();
    RecordOutput();
    OpenStep();
    std::deque<std::string> recent;
    for (int step = 1; step <= steps; ++step) {
        // The replay hint gives the current step as the length. The length does not influence the
        // draws, so the shorter walk takes the same steps and ends, with a check, at this one.
        SCOPED_TRACE("random walk seed " + std::to_string(seed) + ", step " + std::to_string(step) +
                     " (KES_WALK_SEED=" + std::to_string(seed) + " KES_WALK_STEPS=" + std::to_string(step) +
                     " replays it)");
        // The questions the step asks are answered at random as well.
        app_->answers.clear();
        // Three answers are drawn whether or not the step asks anything, so the number of
        // questions does not shift the random stream. Clearing first drops what the previous step
        // left unused.
        for (int i = 0; i < 3; ++i)
            app_->answers.push_back(std::array{kKepIdYes, kKepIdNo, kKepIdCancel}[Pick(3)]);
        const std::string done = Step();
        if (trace)
            std::cout << step << ": " << done << std::endl;
        recent.push_back(done);
        if (recent.size() > 12)
            recent.pop_front();
        // The last step is checked whatever the length: with KES_WALK_STEPS=200 the checks come
        // after 130 and 200.
        if (step % kCheckEvery == 0 || step == steps) {
            Command(59906);
            ExpectSavedSongReopensEqual("walk-" + std::to_string(step));
        }
        // Expectations that failed without stopping the test count here as well. Going on would
        // bury the first failure under its consequences, so the walk ends and lists up to twelve
        // recent steps, the failing one last.
        if (HasFailure()) {
            std::string last;
            for (const std::string& text : recent)
                last += "\n  " + text;
            ADD_FAILURE() << "the walk stops here; its last steps:" << last;
            break;
        }
    }
}

// Range leaves out its end, so the parameters are 0 to kWalks - 1. Parameter 0 has to stay among
// them, because it is the one that runs a forced seed.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomWalkTest, ::testing::Range(0, kWalks));

} // namespace
