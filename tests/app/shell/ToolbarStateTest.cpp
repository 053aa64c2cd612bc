// The main window's toolbar follows the song as it is edited, in every zone, without a menu
// being opened first.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/controls/KepButton.h"
#include "framework/frame/KepButtonBar.h"
#include "framework/app/KepAppCommands.h"
#include "framework/frame/KepCmdUI.h"
#include "music/views/RynStaffCtrl.h"
#include "platform/ui/KepMessageTarget.h"

#include <QApplication>
#include <QDialog>

namespace {

using songview::SongViewTest;

constexpr int kSave = 57603;
constexpr int kUndo = 57643;
constexpr int kStaffViewCommand = 60674;

// A child of the view that counts the idle command-state passes that reach it.
class IdleWatch : public QWidget, public KepMessageTarget {
public:
    using QWidget::QWidget;
    // Answers 0 to whatever message arrives and counts just the idle-update one, so the widget
    // observes a pass without taking part in it.
    LRESULT WindowProc(uint32_t message, WPARAM, LPARAM) override
    {
        if (message == kKepWmIdleUpdateCmdUI)
            ++passes;
        return 0;
    }
    // Public because the test sets it back to zero between its two phases.
    int passes = 0;
};

// Each round starts from a saved song with an empty undo list, makes one edit through the zone's
// own control, and then waits for the toolbar without sending it any update itself.
TEST_F(SongViewTest, TheToolbarsSaveAndUndoLightUpAfterAnEditInEveryZone)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    RecordOutput();
    // Qt gives a widget keyboard focus only in an active window, and the edits below are
    // keystrokes.
    ASSERT_TRUE(BringToFront(frame));
    CRynSection& section = Section();
    const int melody = section.FindTrack(0x0400);
    CKepButtonBar& bar = *frame.GetButtonBar();
    // Looks the button up anew on each call. A button that is absent counts as unlit, so the last
    // wait needs both buttons present as well as enabled.
    const auto lit = [&](int command) {
        const CKepButton* button = bar.GetButton(command);
        return button != nullptr && button->isEnabled();
    };
    // Showing and editing are separate steps because the loop saves the song and clears the undo
    // list between them.
    struct Zone {
        const char* name;
        std::function<void()> show;
        std::function<void()> edit;
    };
    // The callables return void, which the fatal assertions inside them require. Such an assertion
    // leaves just its own lambda, and the loop then goes on to its own checks.
    const std::vector<Zone> zones {
        { "Mixer", [&] { View().SelectEntryByKey(201, true); },
            [&] {
                Grid().SetSelection(section.CellAtBar(melody, 0, false), kRynNoneCellRange, true);
                Grid().setFocus();
                QTest::keyClick(&Grid(), Qt::Key_Delete);
            } },
        { "Staff", [&] { ASSERT_TRUE(Command(kStaffViewCommand)); },
            [&] {
                CRynStaffCtrl& staff = *View().GetStaffCtrl();
                // A click on the melody's second bar, which plays it.
                for (int line = 0; line < staff.GetDrawer().GetTrackCount(); ++line) {
                    const KepRect cell = staff.GetDrawer().GetCellRect(line, 1);
                    // The cell's rectangle does not include scrolling, so the scroll offset is
                    // taken off to get a point in the widget. A cell from x 300 to 400 with the
                    // staff scrolled by 50 is clicked at 350 - 50 = 300.
                    QTest::mouseClick(&staff, Qt::LeftButton, {},
                        QPoint((cell.left + cell.right) / 2 - staff.GetScrollX(),
                            (cell.top + cell.bottom) / 2 - staff.GetScrollY()));
                    KepDeliverPosted();
                    // The staff's line numbers are not assumed to match the section's track
                    // numbers: lines are clicked in turn until the current cell belongs to the
                    // melody.
                    if (staff.GetCurrentCell().track == melody)
                        break;
                }
                ASSERT_EQ(staff.GetCurrentCell().track, melody);
                QTest::keyClick(&staff, Qt::Key_Delete);
            } },
    };
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.name);
        zone.show();
        KepDeliverPosted();
        ASSERT_TRUE(Song().DoSaveAs(Song().GetPath()));
        // Saving and clearing come after the zone is shown and before its edit. Without them the
        // second zone would start with the first zone's edit still on the undo list, and a lit
        // button would prove nothing.
        Song().GetUndoManager().Clear();
        // Undo has to be seen dark first, so that finding it lit later can be put down to the
        // edit.
        ASSERT_TRUE(WaitFor([&] { return !lit(kUndo); }, 3000));
        const std::string before = songview::SectionText(section);
        zone.edit();
        KepDeliverPosted();
        ASSERT_NE(songview::SectionText(section), before) << "the edit is made";
        ASSERT_TRUE(Song().IsModified());
        EXPECT_TRUE(WaitFor([&] { return lit(kSave) && lit(kUndo); }, 15000))
            << "Save " << lit(kSave) << ", Undo " << lit(kUndo);
    }
}

// A chord typed into its cell sounds at once; Save is at hand meanwhile, so Ctrl+S straight
// after Enter saves. Only the song playing in the window holds Save back.
TEST_F(SongViewTest, SaveIsAtHandWhileAChordJustTypedSounds)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    RecordOutput();
    ASSERT_TRUE(BringToFront(frame));
    // Asks the frame's command routing directly through a fresh CKepCmdUI, so the answer is the
    // state at this moment and does not wait for a toolbar refresh.
    const auto saveEnabled = [&] {
        CKepCmdUI ui(kSave);
        ui.DoUpdate(frame, true);
        return ui.GetEnabled();
    };
    CRynSection& section = Section();
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0100), 1, false), kRynNoneCellRange, true);
    Grid().setFocus();
    QTest::keyClicks(&Grid(), "Dm");
    QTest::keyClick(&Grid(), Qt::Key_Return);
    KepDeliverPosted();
    ASSERT_TRUE(Song().IsModified());
    ASSERT_TRUE(app_->HasPlayingStream()) << "the chord sounds";
    // These two checks set up the case under test: a stream is sounding, yet the view does not
    // count as playing a song.
    ASSERT_FALSE(View().IsPlaying());
    EXPECT_TRUE(saveEnabled());
    // Only a song playing in this window narrows the idle update to the main window.
    auto* watch = new IdleWatch(&View());
    // The watch is a child of the view, so Qt deletes it with the view. Two idle calls in a row
    // must both reach it, which makes the expected count 2.
    app_->OnIdle(0);
    app_->OnIdle(0);
    EXPECT_EQ(watch->passes, 2) << "a sounding chord keeps every control's state up to date";

    // The chord must have died away before the song starts, so that the checks that follow concern
    // the song alone.
    ASSERT_TRUE(WaitFor([&] { return !app_->HasPlayingStream(); }, 15000));
    ASSERT_TRUE(frame.OnCmdMsg(59904));
    ASSERT_TRUE(WaitFor([&] {
        KepDeliverPosted();
        return View().IsPlaying();
    }, 30000));
    EXPECT_FALSE(saveEnabled()) << "the song plays";
    // Idle passes may have reached the watch during the waits above, so counting restarts here. Of
    // the three calls below the first gets through and the next two do not, which gives 1.
    watch->passes = 0;
    app_->OnIdle(0);
    app_->OnIdle(0);
    app_->OnIdle(0);
    EXPECT_EQ(watch->passes, 1) << "while the song plays only the first idle pass reaches the view";
    ASSERT_TRUE(frame.OnCmdMsg(59906));
    EXPECT_TRUE(WaitFor([&] {
        KepDeliverPosted();
        return !View().IsPlaying();
    }, 15000));
}

} // namespace
