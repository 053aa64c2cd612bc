// Insert Bars leaves the cursor on a cell of the bars it inserted, so the grid shows the new
// bars and the editors of the Track view show the cell under the cursor, also after Undo and
// Redo. The cursor stood on the second chord of a bar, whose place in the track moves when
// bars go in before it.
#include "tests/app/shell/CommandSweepHarness.h"

#include "music/songdialogs/RynInsertBarsDlg.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

using commandsweep::CommandSweepTest;

constexpr int kInsertBars = 59913;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;

class InsertBarsCursorTest : public CommandSweepTest {};

TEST_F(InsertBarsCursorTest, TheCursorStaysOnTheInsertedBarsThroughUndoAndRedo)
{
    Start();
    OpenSample(std::string(KES_SONGS_DIR) + "/Maple Leaf Rag.vrs");
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    const int bar = 12;
    const RynCell second = section.CellAtBar(chords, bar, true);
    ASSERT_NE(second.segment, section.CellAtBar(chords, bar, false).segment) << "two chords in the bar";
    Grid().SetSelection(second, kRynNoneCellRange, false);
    const int bars = section.GetBarCount();

    auto expectCursorOnTheNewBars = [&](const char* when) {
        SCOPED_TRACE(when);
        const RynCell cursor = Grid().GetCursor();
        EXPECT_TRUE(section.IsCellValid(cursor.track, cursor.segment, cursor.bar));
        EXPECT_EQ(cursor.track, chords);
        EXPECT_EQ(cursor.bar, bar);
        // The grid has brought the cursor's bar into view.
        EXPECT_EQ(Grid().GetFirstVisibleBar() <= bar, true);
        EXPECT_GE(Grid().GetScrollY() + Grid().height(), Grid().GetDrawer().GetBarRect(bar, 1).bottom);
    };

    bool ran = false;
    QTimer::singleShot(0, [&ran] {
        auto* dialog = dynamic_cast<CRynInsertBarsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        qobject_cast<QPushButton*>(dialog->GetDlgItem(IDOK))->click();
    });
    ASSERT_TRUE(Command(kInsertBars));
    ASSERT_TRUE(ran);
    KepDeliverPosted();
    ASSERT_EQ(section.GetBarCount(), bars + 1);
    expectCursorOnTheNewBars("inserted");

    ASSERT_TRUE(Command(kUndo));
    KepDeliverPosted();
    ASSERT_EQ(Section().GetBarCount(), bars);
    EXPECT_EQ(Grid().GetCursor().segment, second.segment);
    EXPECT_EQ(Grid().GetCursor().bar, bar);

    ASSERT_TRUE(Command(kRedo));
    KepDeliverPosted();
    ASSERT_EQ(Section().GetBarCount(), bars + 1);
    expectCursorOnTheNewBars("redone");
}

} // namespace
