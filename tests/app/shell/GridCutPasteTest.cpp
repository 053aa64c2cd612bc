// Cut and Paste in the song grid: a cell cut and pasted at once comes back where it was,
// whichever way the user gives the two commands.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/controls/KepButton.h"
#include "framework/frame/KepButtonBar.h"
#include "music/song/RynSegmentFactory.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "platform/ui/KepMenuUtility.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

using songview::SongViewTest;

// The same two ids serve all four ways of giving a command: the key way maps them to Ctrl+X and
// Ctrl+V, while the other three look up the item or button that carries the id.
constexpr int kCutCommand = 57635;
constexpr int kPasteCommand = 57637;

// Searches the menus of the whole menu bar and returns the first item with this id, or null when
// none has it, so callers check the result before use.
QAction* EditMenuItem(CKepFrame& frame, int command)
{
    for (QAction* top : frame.menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (menu == nullptr)
            continue;
        // The menu is not opened on screen, so the signal is sent by hand; whatever is connected
        // to it runs before the items are read.
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && KepMenuCommandId(action) == command)
                return action;
    }
    return nullptr;
}

// Chooses the item of the grid's context menu that runs the command, once the menu is up.
void ChooseFromContextMenu(int command)
{
    // A repeating timer does the choosing because the right click that opens the menu may not
    // return until the menu closes. It must therefore be started before that click, and it keeps
    // polling until a popup is there.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, command] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        // Stopped before the click below, which can process events and let the timer fire again.
        // Deletion is deferred because this code runs from the timer's own signal.
        poll->stop();
        poll->deleteLater();
        for (QAction* action : menu->actions())
            if (action->data().toInt() == command) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        // Without the item the menu is closed, so that nothing stays waiting on it; the missing
        // command then shows in the caller's comparison of the section text.
        menu->close();
    });
    poll->start(10);
}

TEST_F(SongViewTest, CutThenPastePutsTheChordBackInItsCellWhicheverWayTheyAreGiven)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    ASSERT_TRUE(BringToFront(frame));
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    // Bars 3 and 4 as one cell.
    section.JoinRange(section.MakeCellRange(chords, 2, 3), false);
    Song().GetUndoManager().Clear();
    // Cell rectangles are in unscrolled coordinates, so the scroll offset is taken off: a cell
    // with left edge 200 in a grid scrolled by 150 is clicked at x = 56.
    const auto clickBar = [&](int bar, Qt::MouseButton button) {
        const KepRect cell = Grid().GetDrawer().GetSegmentCellRect(section.CellAtBar(chords, bar, false));
        const QPoint at(cell.left + 6 - Grid().GetScrollX(), (cell.top + cell.bottom) / 2 - Grid().GetScrollY());
        QTest::mouseClick(&Grid(), button, Qt::NoModifier, at);
        KepDeliverPosted();
    };
    struct Way {
        const char* name;
        std::function<void(int command, int bar)> give;
    };
    // Only the context menu needs the bar, as its right click must land on the cell; the others
    // act on the cursor. A failed ASSERT inside these lambdas leaves just the lambda, and the
    // round goes on to its comparisons.
    const std::vector<Way> ways {
        { "keys",
            [&](int command, int) {
                QTest::keyClick(&Grid(), command == kCutCommand ? Qt::Key_X : Qt::Key_V, Qt::ControlModifier);
            } },
        { "Edit menu",
            [&](int command, int) {
                QAction* item = EditMenuItem(frame, command);
                ASSERT_NE(item, nullptr);
                ASSERT_TRUE(item->isEnabled());
                item->trigger();
            } },
        { "toolbar",
            [&](int command, int) {
                // Refreshes the buttons first, so that the enabled check reflects the current
                // cursor.
                frame.GetButtonBar()->OnUpdateCmdUI(frame);
                CKepButton* button = frame.GetButtonBar()->GetButton(command);
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(button->isEnabled());
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            } },
        { "context menu",
            [&](int command, int bar) {
                ChooseFromContextMenu(command);
                clickBar(bar, Qt::RightButton);
            } },
    };
    // Two zones, four ways and three bars make 24 rounds on one song, each starting from the text
    // the last one left.
    for (const uint16_t zone : { 201, 202 }) {
        View().SelectEntryByKey(zone, true);
        KepDeliverPosted();
        // Shortcuts reach the window that is active.
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        for (const Way& way : ways) {
            // Bars count from zero: 2 and 3 both lie in the joined cell, 1 in the cell before it.
            for (const int bar : { 1, 2, 3 }) {
                SCOPED_TRACE(
                    std::string(way.name) + ", zone " + std::to_string(zone) + ", bar " + std::to_string(bar + 1));
                clickBar(bar, Qt::LeftButton);
                Grid().setFocus();
                // A chord just typed in is cut as well.
                if (bar == 1) {
                    QTest::keyClicks(&Grid(), "Dm");
                    QTest::keyClick(&Grid(), Qt::Key_Return);
                    KepDeliverPosted();
                }
                // Taken after the typing, so the pasted result must include the new chord.
                const std::string before = songview::SectionText(section);
                way.give(kCutCommand, bar);
                KepDeliverPosted();
                // Without this check, a cut and a paste that both did nothing would pass the
                // comparison below.
                EXPECT_NE(songview::SectionText(section), before) << "the cell is cut";
                way.give(kPasteCommand, bar);
                KepDeliverPosted();
                EXPECT_EQ(songview::SectionText(section), before);
                // The cursor stays on the cell it was cut from.
                EXPECT_EQ(Grid().GetCursor().segment, section.CellAtBar(chords, bar, false).segment);
                EXPECT_EQ(Grid().GetCursor().track, chords);
            }
        }
    }
}

} // namespace

// The song's chord types follow a paste: pasting an empty cell over the only chord of a type
// leaves the type out of the song's types.
TEST_F(SongViewTest, PastingOverTheLastChordOfATypeDropsTheTypeFromTheSong)
{
    constexpr int kCopyCommand = 57634;
    Start();
    OpenFixtureSong();
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    const CRynFormulaSettings& songTypes = Song().GetSongFormulas(true);
    const CRynFormulaSettings& active = *app_->GetActiveFormulas(true);
    // Zero means no type found yet. The search runs from the end of the active types and stops at
    // the first one the song lacks.
    uint32_t rare = 0;
    for (int i = active.GetCount() - 1; i >= 0 && rare == 0; --i)
        if (songTypes.FindById(active.GetAt(i)->GetPresentMask()) == nullptr)
            rare = active.GetAt(i)->GetPresentMask();
    ASSERT_NE(rare, 0u) << "every type is the song's already";
    const RynCell withChord = section.CellAtBar(chords, 4, false);
    const RynCell empty = section.CellAtBar(chords, 5, false);
    // In a shared cell, emptying the second bar would wipe out the chord placed in the first.
    ASSERT_NE(withChord.segment, empty.segment);
    std::unique_ptr<CRynSegment> chord = RynCloneSegment(*section.GetSegment(chords, withChord.segment));
    chord->SetPattern(RynMakePattern(1, rare));
    section.SetSegment(chords, withChord.segment, *chord);
    std::unique_ptr<CRynSegment> nothing = RynCloneSegment(*section.GetSegment(chords, empty.segment));
    nothing->SetPattern(0);
    section.SetSegment(chords, empty.segment, *nothing);
    // The cells were set directly, so the song's types are updated by hand; the next check proves
    // the rare type was there before the paste.
    Song().UpdateFormulaSets();
    ASSERT_NE(songTypes.FindById(rare), nullptr);

    Grid().SetSelection(empty, kRynNoneCellRange, true);
    KepDeliverPosted();
    ASSERT_TRUE(Command(kCopyCommand));
    Grid().SetSelection(withChord, kRynNoneCellRange, true);
    KepDeliverPosted();
    ASSERT_TRUE(Command(kPasteCommand));
    ASSERT_TRUE(section.GetSegment(chords, section.CellAtBar(chords, 4, false).segment)->IsEmpty());
    // No update is called after the paste, so the command itself must have dropped the type.
    EXPECT_EQ(songTypes.FindById(rare), nullptr);
}
