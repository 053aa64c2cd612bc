// A value being typed in the Track view's editor when a song command or Undo runs from the
// menu: what was typed goes into the song first, as one step of its own.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/controls/KepPropGridCtrl.h"
#include "music/segment/controls/RynLyricDataCtrl.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentPropCtrl.h"
#include "music/views/RynSectionTrackZone.h"

#include <QApplication>

namespace {

using songview::SongViewTest;

constexpr uint16_t kTrackZone = 202;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;
constexpr int kMute = 59937;

// Gives the text of the segment that covers a bar, counted from 0. The caller must name a track
// that has a segment there, since the result is used without a test.
std::string CellText(const CRynSection& section, int track, int bar)
{
    std::string text;
    section.GetSegment(track, section.CellAtBar(track, bar, true).segment)->ToText(text);
    return text;
}


// The last field of each note of a cell's text: its velocity, in hex.
std::vector<std::string> Velocities(const std::string& cell)
{
    std::vector<std::string> velocities;
    // Text before the first bar sign belongs to no note and is skipped. A cell without one gives
    // an empty list. For example, "head|0,3C,64|8,3E,4D" gives "64" and "4D".
    size_t at = cell.find('|');
    while (at != std::string::npos) {
        const size_t next = cell.find('|', at + 1);
        // The last event has no bar sign after it, so it runs to the end of the text.
        const std::string event = cell.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        // An event without a comma is taken whole: rfind then gives npos, and adding 1 wraps it to
        // 0.
        velocities.push_back(event.substr(event.rfind(',') + 1));
        // The sign that ends one event also starts the next, so the search goes on from it and
        // stops when there is none.
        at = next;
    }
    return velocities;
}

// Leaves a number unfinished in the lane, runs Mute, and then uses one Undo to tell whether the
// number and Mute went into the song as separate steps.
TEST_F(SongViewTest, VelocityTypedInThePropertyLaneIsKeptWhenMuteRunsFromTheMenu)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    const int melody = section.FindTrack(0x0400);
    Grid().SetSelection(section.CellAtBar(melody, 0, true), kRynNoneCellRange, true);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    CRynSegmentCtrl* editor = view.GetTrackZone()->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    // The lane may be open already from the view settings, so the command runs only when it is
    // closed.
    if (editor->GetViewSettings().properties == 0)
        ASSERT_TRUE(editor->ExecuteCommand(CRynSegmentCtrl::kCmdProperties));
    KepDeliverPosted();
    // With all the notes selected, the value typed into the lane's velocity row applies to the
    // whole cell.
    ASSERT_TRUE(editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll));
    KepDeliverPosted();
    CKepPropGridCtrl* lane = editor->GetLane()->Grid();
    const int row = lane->FindRow(int32_t(RYN_ATTR_VELOCITY));
    ASSERT_NE(row, KEP_NONE);
    // The field is fetched after this call, as it belongs to the edit that begins here.
    lane->BeginEdit(row);
    QWidget* field = lane->Editor();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }));
    // Selects the old value so that the typed digits replace it. Enter is deliberately not
    // pressed, which keeps the edit pending until the menu command.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "77");
    const std::vector<std::string> before = Velocities(CellText(section, melody, 0));
    ASSERT_EQ(before, std::vector<std::string>(before.size(), "64")) << "nothing typed is in yet";

    ASSERT_TRUE(Command(kMute));
    KepDeliverPosted();
    EXPECT_TRUE(Song().IsPartMuted(0x0400));
    const std::string cell = CellText(section, melody, 0);
    // 77 is 4 * 16 + 13, written 4D in hex. Building the expected list from the earlier count also
    // checks that no note was lost or added.
    EXPECT_EQ(Velocities(cell), std::vector<std::string>(before.size(), "4D")) << cell;
    // Two steps: the typed velocity, then Mute.
    ASSERT_TRUE(Command(kUndo));
    KepDeliverPosted();
    EXPECT_FALSE(Song().IsPartMuted(0x0400));
    // Undo took back Mute alone. Had the two shared a step, the velocities would be 64 again here.
    EXPECT_EQ(CellText(section, melody, 0), cell);
}

// Mute goes onto the undo list first as a marker: if Undo ignored the open field, it would be Mute
// that was taken back.
TEST_F(SongViewTest, SyllableBeingTypedBecomesAStepOfItsOwnWhenUndoRunsFromTheMenu)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    const int lyrics = section.FindTrack(0x0600);
    Grid().SetSelection(section.CellAtBar(lyrics, 0, true), kRynNoneCellRange, true);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    // An earlier step of the song that Undo must not take back first.
    ASSERT_TRUE(Command(kMute));
    KepDeliverPosted();
    ASSERT_TRUE(Song().IsPartMuted(0x0600));
    const std::string before = CellText(section, lyrics, 0);

    CRynSegmentCtrl& editor = *view.GetLyricEditor();
    const uint32_t text = RYN_SEG_TEXT;
    // Chooses the text tool, so that the click below opens a field for a new syllable.
    editor.SetToolState(&text, nullptr);
    // The cast is unchecked and holds because this grid comes from the lyric editor.
    auto* grid = static_cast<CRynLyricDataCtrl*>(editor.GetGrid());
    const CRynSegmentLayout& layout = editor.GetLayout();
    // Aims one pixel right of tick 0 and half a row above the y given for row 0. With that y at
    // 200 and rows 20 high, the click lands at 190, in the middle of a row.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier,
                      QPoint(layout.TickToViewX(0, grid->GetScrollX()) + 1,
                             layout.RowToViewY(0, grid->GetScrollY()) - layout.GetRowHeight() / 2));
    KepDeliverPosted();
    ASSERT_TRUE(grid->IsEditing());
    QWidget* field = grid->GetEdit();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }));
    QTest::keyClicks(field, "Sing");

    // The typed syllable must first be stored as a step, which this same command then takes back.
    ASSERT_TRUE(Command(kUndo));
    KepDeliverPosted();
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_TRUE(Song().IsPartMuted(0x0600)) << "Undo took back the typed syllable, not the step before";
    EXPECT_EQ(CellText(section, lyrics, 0), before);
    // The checks above would also hold if the typed text had simply been thrown away. Redo
    // bringing the syllable back shows that it had become a step.
    ASSERT_TRUE(Command(kRedo));
    KepDeliverPosted();
    const std::string redone = CellText(section, lyrics, 0);
    EXPECT_NE(redone.find("Sing"), std::string::npos) << redone;
}

} // namespace
