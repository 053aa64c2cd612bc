// The Track view of the main window: the editor of the cursor track's kind under the grid,
// note edits as undo steps of the song, the chooser for harmony tracks.
#include "tests/app/shell/SongViewHarness.h"

#include "AssertCapture.h"

#include "GoldenImage.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "music/segment/controls/RynLyricDataCtrl.h"
#include "music/segment/controls/RynSegmentPropCtrl.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "music/segment/controls/RynSegmentTimeCtrl.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "framework/drawing/KepColors.h"
#include "framework/settings/KepDisplayElement.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/frame/KepMenu.h"
#include "music/views/RynSectionTrackZone.h"
#include "framework/controls/KepToolComboCtrl.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "music/views/RynSegmentBar.h"
#include "framework/controls/KepButton.h"
#include "music/events/RynChordSegment.h"
#include "music/theory/RynPattern.h"
#include "music/segment/controls/RynPatrelPanel.h"
#include "music/segment/controls/RynPatternBar.h"
#include "framework/controls/KepDropHolder.h"
#include "music/tools/dialogs/RynPitchListBox.h"
#include "music/views/RynTransportBar.h"
#include "music/tools/dialogs/RynNextChordDlg.h"
#include "music/tools/dialogs/RynPatternStaffCtrl.h"
#include "tests/app/shell/ModalDialogWatch.h"
#include "music/tools/model/RynPatternStaffLayout.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QTimer>

#include "platform/ui/KepMenuUtility.h"

namespace {

// Gives the text of the chosen entry, or an empty string when GetCurSel is negative. A list with
// nothing chosen therefore fails a comparison with a text such as " 100%" instead of asking
// GetItemText for a negative index.
std::string CurrentText(const CKepDropComboCtrl& list)
{
    return list.GetCurSel() >= 0 ? list.GetItemText(list.GetCurSel()) : std::string();
}

using songview::SongViewTest;

// The key that SelectEntryByKey takes to bring up the Track view. The tests pass it, then check
// that the zone's editors are the ones on show. The numbers below it are command ids for Command
// and Enabled.
constexpr uint16_t kTrackZone = 202;
constexpr int kMute = 59937;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;
constexpr int kClear = 57632;
constexpr int kNextChord = 60040;

// Takes the index of the segment in its track, not a bar number. The function of the same name in
// the pendingedit namespace further down takes a bar, so the two calls are not interchangeable.
// The segment must exist, as the result of GetSegment is used without a check.
std::string CellText(const CRynSection& section, int track, int segment)
{
    std::string text;
    section.GetSegment(track, segment)->ToText(text);
    return text;
}

// Finds the point to click for a tick and a pitch, in the coordinates of the editor's grid. The y
// from RowToViewY is moved up by half a row to hit the middle of the row. Scroll positions and row
// height are read at the time of the call, so a point does not hold after a scroll or zoom. The
// pitch needs a row in the shown cell, as PitchToRow can answer KEP_NONE.
QPoint At(const CRynSegmentCtrl& editor, int32_t tick, int32_t pitch)
{
    const CRynSegmentLayout& layout = editor.GetLayout();
    const CRynSegmentDataCtrl* grid = editor.GetGrid();
    const int32_t row = grid->Model().PitchToRow(pitch);
    return QPoint(layout.TickToViewX(tick, grid->GetScrollX()),
                  layout.RowToViewY(row, grid->GetScrollY()) - layout.GetRowHeight() / 2);
}

// Drives one cell through two edits made with the mouse and the keyboard, then back by Undo. The
// song's text is taken before and after, so that anything an undo step leaves behind in any part
// of the section shows as a difference.
TEST_F(SongViewTest, TrackViewEditsTheMelodyCellAndUndoGivesTheSongBack)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    const int melody = section.FindTrack(0x0400);
    // The last argument tells whether the grid sends its notification. It can be false here
    // because the Track view is not open yet: the view takes the cursor's cell when
    // SelectEntryByKey brings it up. Once the view is open, the tests pass true to have it follow
    // the cursor.
    Grid().SetSelection(section.CellAtBar(melody, 0, false), kRynNoneCellRange, false);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    ASSERT_EQ(view.GetCurrentZoneObject(), view.GetTrackZone());
    CRynSegmentCtrl& editor = *view.GetMelodyEditor();
    ASSERT_TRUE(editor.isVisible());
    ASSERT_TRUE(editor.HasSegment());
    EXPECT_EQ(editor.GetDlgCtrlID(), 7);
    const std::string textBefore = songview::SectionText(section);
    const std::string cellBefore = CellText(section, melody, 0);
    // Taking the text of a single cell must not alter the song. Without this check a difference
    // found after the undo steps could come from the reading rather than from the edits.
    EXPECT_EQ(songview::SectionText(section), textBefore);

    // Select the note at beat 3 (pitch 62), then move it one quarter later.
    const int32_t tpq = section.GetTicksPerQuarter();
    CRynSegmentDataCtrl* grid = editor.GetGrid();
    // Beat 3 starts two quarters into the cell, and the 10 ticks on top put the click inside the
    // note instead of on its starting edge. The target of the drag below uses the same 10 ticks,
    // so the note moves by exactly one quarter.
    const QPoint note = At(editor, 2 * tpq + 10, 62);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, note);
    KepDeliverPosted();
    // The selection holds event indices counted from 0. With one note on each quarter, the note at
    // beat 3 is event 2.
    EXPECT_EQ(editor.GetSelection(), (std::vector<int32_t>{2}));
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, note);
    const QPoint later = At(editor, 3 * tpq + 10, 62);
    // The move event is built by hand so that it reports the left button as held (no button
    // changed, left button down), which is what makes it part of a drag between the press and the
    // release.
    QMouseEvent move(QEvent::MouseMove, later, grid->mapToGlobal(later), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, later);
    KepDeliverPosted();
    const std::string cellAfter = CellText(section, melody, 0);
    EXPECT_NE(cellAfter, cellBefore);
    // The fields are hexadecimal. 1B0 is 432, the start of the fourth quarter at 144 ticks a
    // quarter, 3E is pitch 62 and the closing 64 is velocity 100. So the note kept its pitch and
    // velocity, and only its start changed.
    EXPECT_NE(cellAfter.find("|1B0,34120001,48,3E,64"), std::string::npos) << cellAfter;
    EXPECT_TRUE(Song().IsModified());

    // The Delete key removes it: a second step.
    QTest::keyClick(grid, Qt::Key_Delete);
    KepDeliverPosted();
    // Just pitch and velocity are searched for, so the note would be found at whatever tick it
    // stood. The check fails if Delete moved the note instead of removing it.
    EXPECT_EQ(CellText(section, melody, 0).find("3E,64"), std::string::npos);

    ASSERT_TRUE(Enabled(kUndo));
    EXPECT_TRUE(Command(kUndo));
    // The steps come back in reverse order: the first Undo restores the deleted note at its moved
    // place, the second puts it back on beat 3. The whole drag has to count as one step for this
    // to work out.
    EXPECT_EQ(CellText(section, melody, 0), cellAfter);
    EXPECT_TRUE(Command(kUndo));
    EXPECT_EQ(songview::SectionText(section), textBefore);
    // The editor shows the song's cell again.
    std::string shown;
    // The editor's own segment is compared, not the song's, because the song can be right while
    // the editor still shows the cell as it was before the undo.
    editor.GetSegment()->ToText(shown);
    EXPECT_EQ(shown, cellBefore);
    EXPECT_TRUE(Command(kRedo));
    // One Redo brings back the move alone; the deletion stays undone.
    EXPECT_EQ(CellText(section, melody, 0), cellAfter);
}

// Copy and Cut of notes chosen in the editor of a song protected against them say so once,
// and change neither the clipboard nor the cell.
TEST_F(SongViewTest, CopyOfChosenNotesInAProtectedSongIsRefusedWithOneMessage)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    // FindTrack turns a track id such as 0x0400 into the index of that track in the section. The
    // cell functions take the index, while functions about parts, such as IsPartMuted, take the
    // id.
    const int melody = section.FindTrack(0x0400);
    Grid().SetSelection(section.CellAtBar(melody, 0, false), kRynNoneCellRange, false);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    CRynSegmentCtrl& editor = *view.GetMelodyEditor();
    QTest::mouseClick(editor.GetGrid(), Qt::LeftButton, Qt::NoModifier,
                      At(editor, 2 * section.GetTicksPerQuarter() + 10, 62));
    KepDeliverPosted();
    ASSERT_EQ(editor.GetSelection(), (std::vector<int32_t>{2}));
    const std::string cellBefore = CellText(section, melody, 0);
    // A known text is put on the clipboard first, so a copy that went through in spite of the
    // protection would be seen at the end.
    QApplication::clipboard()->setText("untouched");
    // Copy is tried with flag 256 and Cut with flag 4. Each pass assigns the flags anew instead of
    // adding to them, so a refusal comes from the one flag under test.
    for (const auto& [command, protection] : {std::pair{57634, 256u}, std::pair{57635, 4u}}) {
        Song().GetSongSettings().protectionFlags = protection;
        app_->shown.clear();
        // Two answers are made ready although one message is expected. A second message would then
        // be answered as well and be counted below.
        app_->answers = {kKepIdNo, kKepIdNo};
        Command(command);
        KepDeliverPosted();
        EXPECT_EQ(app_->shown.size(), 1u) << command;
    }
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
    EXPECT_EQ(CellText(section, melody, 0), cellBefore);
}

// Walks the cursor over a drum, a rhythm and a chord track with the Track view open, and checks
// each time which child of the zone is current and visible. One control has to give way to the
// next: two visible at once would be as wrong as none.
TEST_F(SongViewTest, TrackViewShowsTheChooserForChordsAndTheDrumGridForDrums)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    // The Track view is already open, so the grid must notify (last argument true) for the zone to
    // change its editor. The zone is looked at only after the posted messages have been delivered.
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0500), 0, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynSectionTrackZone& zone = *view.GetTrackZone();
    EXPECT_EQ(zone.GetCurrentEditor(), view.GetDrumEditor());
    EXPECT_TRUE(view.GetDrumEditor()->isVisible());
    EXPECT_FALSE(view.GetMelodyEditor()->isVisible());
    EXPECT_GT(view.GetDrumEditor()->GetLayout().GetRows(), 0);
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0200), 0, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    EXPECT_EQ(zone.GetCurrentEditor(), view.GetRhythmEditor());
    EXPECT_TRUE(view.GetRhythmEditor()->isVisible());
    EXPECT_EQ(view.GetRhythmEditor()->GetLayout().GetRowLabels().front(), "Tone 1");
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0100), 1, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    // On a harmony track the zone has a chooser in place of a segment editor, so GetCurrentChooser
    // is the one to ask. It is checked for null before use because the note and drum tracks have
    // no need of one.
    ASSERT_NE(zone.GetCurrentChooser(), nullptr);
    EXPECT_TRUE(zone.GetCurrentChooser()->isVisible());
    EXPECT_FALSE(view.GetDrumEditor()->isVisible());
    EXPECT_EQ(zone.GetCurrentChooser()->GetSelectedPattern(), 0x89000006u);
    std::vector<std::string> texts;
    std::vector<uint32_t> commands;
    view.GetStatusPanes(texts, commands);
    EXPECT_EQ(texts[0], "Chords Track");
}

// A chord cell that repeats another repeat cell plays the chord the chain began with: the
// chooser, the pattern bar and an edit from the bar all take that chord.
TEST_F(SongViewTest, ARepeatAfterARepeatShowsTheChordItPlays)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    const int chords = section.FindTrack(0x0100);
    const CRynTimeSigArray& timeline = section.GetTimeline();
    // Bars count from 0, so the range runs from the start of bar 2 to the start of bar 4 and turns
    // the cells of bars 2 and 3 into repeats. Bar 3 then repeats bar 2, which itself repeats bar
    // 1: the chord to be found is two steps back.
    section.SetFillMode({timeline.GetBarStart(2), chords, timeline.GetBarStart(4), chords}, RynFillMode::kRepeat);
    const CRynSegment* played = section.GetSegment(chords, section.CellAtBar(chords, 1, true).segment);
    ASSERT_NE(played->GetPattern(), 0u);
    const RynCell cell = section.CellAtBar(chords, 3, true);
    // Both the cell under test and the one before it must be repeats. If the cell before held a
    // chord of its own, looking back a single step would be enough and the test would prove
    // nothing about chains.
    ASSERT_EQ(section.GetSegment(chords, cell.segment)->GetFillMode(), CRynSegment::kFillRepeat);
    ASSERT_EQ(section.GetSegment(chords, cell.segment - 1)->GetFillMode(), CRynSegment::kFillRepeat);
    Grid().SetSelection(cell, kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynSectionTrackZone& zone = *view.GetTrackZone();
    ASSERT_NE(zone.GetCurrentChooser(), nullptr);
    EXPECT_EQ(zone.GetCurrentChooser()->GetSelectedPattern(), played->GetPattern());
    CRynPatternBar& bar = *zone.GetPatternBar();
    EXPECT_TRUE(bar.Button(CRynPatternBar::kSetBass)->isEnabled());
    EXPECT_FALSE(bar.Drop(CRynPatternBar::kRootName)->GetText().empty());
    // Setting a bass there gives the cell the chord it played, with that bass.
    QTest::mouseClick(bar.Button(CRynPatternBar::kSetBass), Qt::LeftButton);
    KepDeliverPosted();
    // The segment is fetched from the section again after the click, since an edit may put another
    // object in the cell's place. The cast gives null if the cell does not hold a chord segment.
    const auto* chord = dynamic_cast<const CRynChordSegment*>(section.GetSegment(chords, cell.segment));
    ASSERT_NE(chord, nullptr);
    // The edit ends the repeat in this cell: its fill mode goes from repeat to events, and the
    // chord it used to take from the chain is now written in the cell itself.
    EXPECT_EQ(chord->GetFillMode(), CRynSegment::kFillEvents);
    EXPECT_EQ(chord->GetPattern(), played->GetPattern());
    EXPECT_NE(chord->GetBass(), 128);
}

// A change of the song's structure can leave the grid's cursor on another track (the one it
// stood on went): the song notices hand the Track view that track's editor and cell.
TEST_F(SongViewTest, SongNoticesGiveTheTrackViewTheCursorTracksEditor)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSectionTrackZone& zone = *view.GetTrackZone();
    for (const int notice : {0xD106, 0xD107}) {
        SCOPED_TRACE(notice);
        // The section is asked for again on each pass, because the first notice stands for a song
        // read anew and a reference kept from before it might not be the current one.
        CRynSection& section = Section();
        Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0400), 0, false), kRynNoneCellRange, true);
        ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
        KepDeliverPosted();
        // The start of each pass has to be the melody editor. Only then do the checks after the
        // notice prove that the zone changed over, and not that it was on the other track all
        // along.
        ASSERT_EQ(zone.GetCurrentEditor(), view.GetMelodyEditor());
        // The cursor moves as the grid takes the changed section, without a notification.
        Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0500), 0, false), kRynNoneCellRange, false);
        Command(notice);
        KepDeliverPosted();
        // A song read anew puts the cursor back on its first cell; a changed one keeps it.
        if (notice == 0xD106)
            EXPECT_EQ(Grid().GetCursorTrack(), 0x0500);
        // The zone's own idea of the shown track is compared with the grid's cursor rather than
        // with a fixed id. The song notice alone has to bring the two together, as the grid sent
        // nothing when its cursor moved.
        EXPECT_EQ(zone.GetShownTrack(), Grid().GetCursorTrack());
        CRynSegmentCtrl* editor = zone.GetCurrentEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_NE(editor, view.GetMelodyEditor());
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->HasSegment());
        EXPECT_FALSE(view.GetMelodyEditor()->isVisible());
    }
}

// Split and Join in the Track view: the editor follows the cell the cursor is in afterwards,
// not the longer or shorter cell it showed before.
TEST_F(SongViewTest, AfterSplitOrJoinTheEditorShowsTheCursorsCell)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    const int melody = section.FindTrack(0x0400);
    ASSERT_GE(melody, 0);
    int firstBar = 0;
    int lastBar = 0;
    // Fills in the first and the last bar the cell covers, both included. A last bar beyond the
    // first means that the cell can be split at a bar line inside it.
    section.GetSegmentBars(melody, 0, firstBar, lastBar);
    ASSERT_GT(lastBar, firstBar) << "the fixture's first melody cell spans bars";
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    const CRynControlArray& bars = section.GetBarArray();
    // The range covers just the second bar of the cell, from the bar's start to its last tick, on
    // the melody track alone. Its left edge lies inside the cell, which gives Split a place to
    // cut.
    const RynCellRange range{bars.GetStart(firstBar + 1), melody, bars.GetRange(firstBar + 1).last, melody};
    Grid().SetSelection(section.CellAtBar(melody, firstBar + 1, false), range, true);
    KepDeliverPosted();
    CRynSegmentCtrl& editor = *view.GetMelodyEditor();
    // Reads the cursor anew on each call, since Split and Join may leave it in a segment with
    // another index. It compares both the bars the editor laid out and the text of its segment
    // with the song. An ASSERT in here leaves only the lambda, not the test.
    const auto expectEditorOnCursorCell = [&] {
        const RynCell cursor = Grid().GetCursor();
        int first = 0;
        int last = 0;
        section.GetSegmentBars(cursor.track, cursor.segment, first, last);
        ASSERT_TRUE(editor.HasSegment());
        // The placement tells which bars the editor believes it shows. Comparing it as well as the
        // text catches an editor that took the new content but still lays it out over the length
        // of the old cell.
        const SegmentPlacement* placement = editor.GetLayout().GetPlacement();
        ASSERT_NE(placement, nullptr);
        EXPECT_EQ(placement->firstBar, first);
        EXPECT_EQ(placement->lastBar, last);
        std::string shown;
        editor.GetSegment()->ToText(shown);
        EXPECT_EQ(shown, CellText(section, cursor.track, cursor.segment));
    };
    const int cellsBefore = section.GetSegmentCount(melody);
    ASSERT_TRUE(Enabled(59970));
    ASSERT_TRUE(Command(59970));
    KepDeliverPosted();
    // Split may cut the cell into more than two parts, so the test asks for more segments and not
    // for exactly one more.
    ASSERT_GT(section.GetSegmentCount(melody), cellsBefore);
    {
        SCOPED_TRACE("Split");
        expectEditorOnCursorCell();
    }
    // Join gets the full span of the first cell, from the start of its first bar to the last tick
    // of its last bar. All the parts made by Split lie in that span, so the segment count has to
    // come back to what it was.
    const RynCellRange joined{bars.GetStart(firstBar), melody, bars.GetRange(lastBar).last, melody};
    Grid().SetSelection(section.CellAtBar(melody, firstBar, false), joined, true);
    KepDeliverPosted();
    ASSERT_TRUE(Enabled(59971));
    ASSERT_TRUE(Command(59971));
    KepDeliverPosted();
    EXPECT_EQ(section.GetSegmentCount(melody), cellsBefore);
    {
        SCOPED_TRACE("Join");
        expectEditorOnCursorCell();
    }
}

// Makes two edits with the buttons of the pattern bar and keeps the song's text after each stage.
// Undo then has to pass through the middle text on its way back, which shows that the two clicks
// were not merged into one step.
TEST_F(SongViewTest, ThePatternBarSetsAChordsBassAndVoicingAsUndoSteps)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    const int chords = section.FindTrack(0x0100);
    const RynCell cell = section.CellAtBar(chords, 1, true);
    Grid().SetSelection(cell, kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynSectionTrackZone& zone = *view.GetTrackZone();
    CRynPatternBar& bar = *zone.GetPatternBar();
    ASSERT_TRUE(bar.isVisible());
    // The two bars belong to different kinds of track: the pattern bar is shown for a chord cell,
    // and the segment bar with its drawing tools has to be hidden meanwhile.
    EXPECT_FALSE(view.GetSegmentBar()->isVisible());
    // Looks the chord up at every call instead of keeping a pointer, because an edit or an undo
    // step may replace the segment in the cell.
    const auto chord = [&] { return dynamic_cast<const CRynChordSegment*>(section.GetSegment(chords, cell.segment)); };
    ASSERT_NE(chord(), nullptr);
    // A chord without a bass of its own reports 128, one above the highest MIDI pitch (127), so
    // the value cannot be mistaken for a real note. The tests below use the same value to tell
    // whether a bass has been set.
    ASSERT_EQ(chord()->GetBass(), 128);
    const std::string before = songview::SectionText(section);

    QTest::mouseClick(bar.Button(CRynPatternBar::kSetBass), Qt::LeftButton);
    KepDeliverPosted();
    EXPECT_NE(chord()->GetBass(), 128);
    EXPECT_TRUE(bar.Button(CRynPatternBar::kSetBass)->GetCheck());
    const std::string withBass = songview::SectionText(section);

    QTest::mouseClick(bar.Button(CRynPatternBar::kSetInversion), Qt::LeftButton);
    KepDeliverPosted();
    ASSERT_NE(chord()->GetVoicing(), nullptr);
    // The voicing lists its pitches with the bass first. Setting a voicing must therefore also
    // bring the chord's bass in line with that first pitch, or the two would name different lowest
    // notes.
    EXPECT_EQ(chord()->GetBass(), chord()->GetVoicing()->front());
    EXPECT_TRUE(bar.Button(CRynPatternBar::kSetInversion)->GetCheck());

    // Each change is one undo step.
    EXPECT_TRUE(Command(kUndo));
    EXPECT_EQ(songview::SectionText(section), withBass);
    EXPECT_TRUE(Command(kUndo));
    EXPECT_EQ(songview::SectionText(section), before);
    // The button has to lose its check mark through Undo alone, with no click on the bar. This
    // shows that the bar follows the song and does not just remember what was pressed.
    EXPECT_FALSE(bar.Button(CRynPatternBar::kSetBass)->GetCheck());
}

// Space in the pattern bar's voicing list ticks the pitch under the caret, as in any check list:
// it does not start the song, and the list stays open.
TEST_F(SongViewTest, SpaceInThePatternBarsVoicingListTicksThePitchUnderTheCaret)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0100), 1, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynPatternBar& bar = *view.GetTrackZone()->GetPatternBar();
    // The window has to be in front before the list is opened: the list must get the keyboard
    // focus, and the point of the test is which receiver gets the Space key.
    ASSERT_TRUE(BringToFront(frame));
    // Gives the chord a voicing first, so that the list opened next has pitches that are ticked
    // and others that are not.
    QTest::mouseClick(bar.Button(CRynPatternBar::kSetInversion), Qt::LeftButton);
    KepDeliverPosted();
    QTest::mouseClick(bar.Drop(CRynPatternBar::kInversion), Qt::LeftButton);
    KepDeliverPosted();
    auto* list = dynamic_cast<CRynPitchListBox*>(bar.GetHolder()->GetList());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->hasFocus());
    int row = 0;
    // Looks for the first pitch without a tick. If every row is ticked, the row ends up equal to
    // the count, and the check below stops the test, as Space could then only take a tick away.
    while (row < list->count() && list->GetCheck(row) == 1)
        ++row;
    ASSERT_LT(row, list->count()) << "a pitch the voicing leaves out";
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Space);
    KepDeliverPosted();
    EXPECT_EQ(list->GetCheck(row), 1);
    // The play command is looked at as well as the playing state: a start that has been asked for
    // but has not yet taken effect would show in the first and not in the second.
    EXPECT_EQ(view.GetPlayCommand(), 0);
    EXPECT_FALSE(view.IsPlaying());
    EXPECT_TRUE(bar.GetHolder()->IsOpen());
    QTest::keyClick(list, Qt::Key_Escape);
    KepDeliverPosted();
}

// Space in the pattern bar's open bass list takes the pitch under the caret, as Enter does:
// it does not start the song.
TEST_F(SongViewTest, SpaceInThePatternBarsBassListTakesThePitch)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    const int chords = section.FindTrack(0x0100);
    const RynCell cell = section.CellAtBar(chords, 1, true);
    Grid().SetSelection(cell, kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynPatternBar& bar = *view.GetTrackZone()->GetPatternBar();
    ASSERT_TRUE(BringToFront(frame));
    // Sets a bass first, so that the list has a current pitch to move away from. The check on 128
    // below makes sure that the comparison at the end is between two real pitches.
    QTest::mouseClick(bar.Button(CRynPatternBar::kSetBass), Qt::LeftButton);
    KepDeliverPosted();
    const auto bass = [&] { return dynamic_cast<const CRynChordSegment*>(section.GetSegment(chords, cell.segment))->GetBass(); };
    const uint8_t before = bass();
    ASSERT_NE(before, 128);
    QTest::mouseClick(bar.Drop(CRynPatternBar::kBass), Qt::LeftButton);
    KepDeliverPosted();
    QWidget* list = bar.GetHolder()->GetList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->hasFocus());
    // Up moves the caret to the pitch above, so the list runs from high to low. Space then takes
    // that pitch and closes the list, whereas in the voicing list above it ticks the row and the
    // list stays open.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Space);
    KepDeliverPosted();
    EXPECT_EQ(view.GetPlayCommand(), 0);
    EXPECT_FALSE(view.IsPlaying());
    EXPECT_FALSE(bar.GetHolder()->IsOpen());
    EXPECT_GT(bass(), before) << "the pitch above the old bass";
}

TEST_F(SongViewTest, TheRelationPanelNamesTheHarmonyAndRaisesTheChordsBass)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    const int chords = section.FindTrack(0x0100);
    const RynCell cell = section.CellAtBar(chords, 1, true);
    Grid().SetSelection(cell, kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynPatrelPanel& panel = *view.GetTrackZone()->GetRelationPanel();
    ASSERT_TRUE(panel.isVisible());
    // Only the first five characters are compared, a blank and the chord's name, so that whatever
    // the box writes after the name does not matter here.
    EXPECT_EQ(panel.GetBoxText(true).substr(0, 5), " Fmaj");
    EXPECT_FALSE(panel.GetBoxText(false).empty());
    const auto chord = [&] { return dynamic_cast<const CRynChordSegment*>(section.GetSegment(chords, cell.segment)); };
    const std::string before = songview::SectionText(section);
    ASSERT_TRUE(panel.Button(CRynPatrelPanel::kRaiseInversion)->isEnabled());
    QTest::mouseClick(panel.Button(CRynPatrelPanel::kRaiseInversion), Qt::LeftButton);
    KepDeliverPosted();
    // The first press gives the chord a bass where it had none, the second moves that bass up. The
    // value in between is kept because the first Undo has to return to it.
    const uint8_t raised = chord()->GetBass();
    ASSERT_NE(raised, 128);
    QTest::mouseClick(panel.Button(CRynPatrelPanel::kRaiseInversion), Qt::LeftButton);
    KepDeliverPosted();
    // The bass steps to the next tone of the chord above it, skipping the notes between.
    const int second = chord()->GetBass();
    // One bit for each pitch class, with C at the top bit. C gives 0x8000, F (5) gives 0x8000 >> 5
    // = 0x0400 and A (9) gives 0x0040. Octaves do not count, since the pitch is taken modulo 12.
    const uint16_t tones = RynGetPatternPitchClasses(chord()->GetPattern());
    const auto inChord = [tones](int pitch) { return (tones & (0x8000u >> (pitch % 12))) != 0; };
    EXPECT_GT(second, raised);
    EXPECT_TRUE(inChord(second)) << second;
    // Goes over the pitches strictly between the old bass and the new one. If the bass went from
    // 53 (F) to 57 (A), then 54, 55 and 56 must all lie outside the chord, otherwise a nearer
    // chord tone was skipped.
    for (int pitch = raised + 1; pitch < second; ++pitch)
        EXPECT_FALSE(inChord(pitch)) << pitch;
    EXPECT_TRUE(Command(kUndo));
    EXPECT_EQ(chord()->GetBass(), raised);
    EXPECT_TRUE(Command(kUndo));
    EXPECT_EQ(songview::SectionText(section), before);
    // A melody cell shows neither the panel nor the pattern bar.
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0400), 0, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    EXPECT_EQ(view.GetTrackZone()->GetCurrentEditor(), view.GetMelodyEditor());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(view.GetTrackZone()->GetPatternBar()->isVisible());
}

// The relation panel keeps nothing of the cells an edit frees: a range with the chord track
// cleared from a melody cell, Next Chord moves to the chord track and, while the tool is open,
// the panel names what the song holds now.
TEST_F(SongViewTest, AfterAClearTheChordToolsFindThePanelShowingTheSongAsItIsNow)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    const int chords = section.FindTrack(0x0100);
    const int melody = section.FindTrack(0x0400);
    CRynPatrelPanel& panel = *view.GetTrackZone()->GetRelationPanel();
    Grid().SetSelection(section.CellAtBar(chords, 1, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    // The panel has to have shown the F chord before the clear. Otherwise its absence at the end
    // would not show that the panel let go of the old cell.
    ASSERT_EQ(panel.GetBoxText(true).substr(0, 5), " Fmaj");

    // Covers bars 0 to 3 on both tracks and whatever lies between them. The smaller index comes
    // first, whichever of the two tracks stands higher in the section, so the test does not depend
    // on the track order.
    const RynCellRange range {section.GetBarArray().GetStart(0), std::min(melody, chords),
                              section.GetBarArray().GetRange(3).last, std::max(melody, chords)};
    // The cursor goes on the melody while the range still takes in the chord track. The panel is
    // hidden when the chord cells are cleared, so it gets the change without being on screen.
    Grid().SetSelection(section.CellAtBar(melody, 1, false), range, true);
    KepDeliverPosted();
    ASSERT_FALSE(panel.isVisible());
    ASSERT_TRUE(Command(kClear));
    KepDeliverPosted();
    ASSERT_EQ(songview::PatternAtBar(section, chords, 1), 0u);

    bool reached = false;
    std::string shown;
    // The callback is set up before the command is sent, because Command does not return until the
    // modal dialog is closed. The callback runs while the dialog is open, reads the panel and ends
    // the dialog; the flag records that it ran at all.
    songview::WhenShown<CRynNextChordDlg>([&](CRynNextChordDlg& dialog) {
        // Forces the panel to paint itself while the dialog is open. Painting reads the cell's
        // data just as the screen would, so the panel must not rely on segments that the clear has
        // freed.
        panel.grab();
        shown = panel.GetBoxText(true);
        dialog.EndDialog(IDCANCEL);
    }, reached);
    EXPECT_TRUE(Command(kNextChord));
    ASSERT_TRUE(reached);
    KepDeliverPosted();
    EXPECT_EQ(Grid().GetCursor().track, chords);
    EXPECT_TRUE(panel.isVisible());
    // The same cell shown afresh, after a step away and back.
    const RynCell cursor = Grid().GetCursor();
    // Bar 5 lies outside the cleared bars 0 to 3. Going there and back makes the panel take the
    // cursor's cell afresh, and the text it then shows is the measure for the text read during the
    // dialog.
    Grid().SetSelection(section.CellAtBar(chords, 5, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    Grid().SetSelection(cursor, kRynNoneCellRange, true);
    KepDeliverPosted();
    EXPECT_EQ(shown, panel.GetBoxText(true));
    EXPECT_NE(shown.substr(0, 5), " Fmaj");
}

TEST_F(SongViewTest, TheRelationPanelTakesChangedSettingsAtOnce)
{
    Start();
    OpenFixtureSong();
    CRynPatrelPanel& panel = ShowFirstChordCellsRelations();
    ASSERT_TRUE(panel.isVisible());
    const CRynPatternStaffLayout& staff = panel.GetStaff()->GetLayout();
    // The settings are written straight to the store, which by itself does not reach the panel.
    // The command sent after them is the notice that makes the panel read them again.
    auto* store = app_->GetSettingsStore();

    // Staff line and tone labels (one notice) show on the panel's staff.
    const bool lines = staff.HasLineLabels();
    // Writes the opposite of what the staff shows now, so there is a change to see whatever the
    // default is. Both label settings are in the store before the single notice goes out.
    store->SetGeneralItem(206, lines ? 0 : 1);
    store->SetGeneralItem(207, 2);
    Command(0xD004);
    EXPECT_NE(staff.HasLineLabels(), lines);
    ASSERT_GT(staff.GetRowCount(), 0);
    // The row that carries the tone labels depends on the side the panel is placed on: row 0 with
    // placement on the right, row 1 otherwise.
    EXPECT_EQ(staff.GetRow(panel.IsPlacementRight() ? 0 : 1).labelMode, 2);

    // A new colour scheme reaches the panel and its buttons; the header gradient follows the
    // gradients option.
    store->SetGeneralItem(108, 2);
    Command(0xD005);
    EXPECT_EQ(panel.GetColorScheme(), 2);
    // The button is checked apart from the panel because it keeps a scheme of its own, which the
    // panel has to pass on.
    EXPECT_EQ(panel.Button(CRynPatrelPanel::kPlayChord)->GetColorScheme(), 2);
    EXPECT_FALSE(panel.GetHeaderGradient().empty());
    // With the environment variable set, a picture of the panel is saved under the name it holds.
    // It has no part in the result of the test.
    if (qEnvironmentVariableIsSet("KES_PANEL_PICTURE"))
        panel.grab().toImage().save(qEnvironmentVariable("KES_PANEL_PICTURE"));
    store->SetGeneralItem(106, 0);
    Command(0xD005);
    EXPECT_TRUE(panel.GetHeaderGradient().empty());
}

// Moving the panel to the other side in the layout options (53251) swaps its chord and scale
// halves there and then, with the cursor left where it was.
TEST_F(SongViewTest, ThePanelSwapsItsHalvesAsSoonAsItsPlacementChanges)
{
    Start();
    OpenFixtureSong();
    CRynPatrelPanel& panel = ShowFirstChordCellsRelations();
    ASSERT_TRUE(panel.isVisible());
    const auto chordLeftOfScale = [&panel] {
        return panel.Button(CRynPatrelPanel::kPlayChord)->x() < panel.Button(CRynPatrelPanel::kPlayScale)->x();
    };
    // The two values ask for opposite sides. Whichever side the panel starts on, at least one pass
    // is a real move, and the second pass always changes what the first one set.
    for (const uint32_t side : {0x20000u, 0x80000u}) {
        const bool right = side == 0x20000u;
        app_->GetMusicConfig()->SetLayoutItem(20204, side);
        // The notice is posted and not sent, so the panel has its new arrangement only after the
        // delivery on the next line. The grid is not touched in the loop; a new cursor cell would
        // lay out the panel anew and hide a missed notice.
        app_->PostAppCommand(0xD003, false);
        KepDeliverPosted();
        ASSERT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.IsPlacementRight(), right);
        EXPECT_EQ(chordLeftOfScale(), right);
        // The inversion buttons stand beside the chord's play button.
        const bool raiseLeftOfScale =
            panel.Button(CRynPatrelPanel::kRaiseInversion)->x() < panel.Button(CRynPatrelPanel::kPlayScale)->x();
        EXPECT_EQ(raiseLeftOfScale, right);
    }
}

TEST_F(SongViewTest, PlayChordSoundsTheChordInForceOnTheChordPartsChannel)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0100), 1, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynPatrelPanel& panel = *view.GetTrackZone()->GetRelationPanel();
    ASSERT_TRUE(panel.Button(CRynPatrelPanel::kPlayChord)->isEnabled());
    // MIDI has channels 0 to 15. A value of 16 or more would mean that the part has no channel,
    // and no event could then match it below.
    const uint8_t channel = app_->GetPartChannel(0x0100, nullptr);
    ASSERT_LT(channel, 16);
    // Drops what the output received during the set-up, so that only the notes started by the
    // click are counted.
    output_->Clear();
    QTest::mouseClick(panel.Button(CRynPatrelPanel::kPlayChord), Qt::LeftButton);
    KepDeliverPosted();
    // F major on the chord part's channel: every note sounds F, A or C, and each is ended.
    int on = 0;
    int off = 0;
    std::vector<songview::Timed> notes;
    // The condition may be evaluated many times while the notes come in, and each time it goes
    // through all the events received so far. Counters and list are therefore reset at its start,
    // or the same notes would be counted again.
    ASSERT_TRUE(WaitFor([&] {
        on = 0;
        off = 0;
        notes.clear();
        for (const songview::Timed& event : Received()) {
            // The upper four bits of the first byte are the kind of message, the lower four the
            // channel. Only three-byte note-on (0x90) and note-off (0x80) messages are kept; an
            // empty message counts as neither.
            const int status = event.bytes.empty() ? 0 : event.bytes[0] & 0xF0;
            if (event.bytes.size() != 3 || (status != 0x90 && status != 0x80))
                continue;
            notes.push_back(event);
            (status == 0x90 && event.bytes[2] != 0 ? on : off) += 1;
        }
        // At least the three tones of the chord must have started, and as many notes must have
        // ended as began. A note-on with velocity 0 counts as an end, as MIDI has it.
        return on >= 3 && on == off;
    }, 30000));
    for (const songview::Timed& event : notes) {
        EXPECT_EQ(event.bytes[0] & 0x0F, channel);
        // The remainder by 12 drops the octave: 5 is F, 9 is A and 0 is C. Pitch 65, for instance,
        // gives 5 and passes as an F.
        EXPECT_TRUE(event.bytes[1] % 12 == 5 || event.bytes[1] % 12 == 9 || event.bytes[1] % 12 == 0)
            << int(event.bytes[1]);
    }
}

TEST_F(SongViewTest, TrackViewPicture)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0400), 1, false), kRynNoneCellRange, false);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    // Brings the transport bar up to date by hand, so that the picture does not depend on whether
    // the regular update happened to run before it was taken.
    view.GetTransportBar()->OnUpdateControls();
    (void)WaitFor([&] { return view.size() == GoldenSize("../app/track_view"); }, 10000);
    const QImage shot = view.grab().toImage();
    // The picture is saved before the comparison, so it can be had even when the comparison fails.
    if (qEnvironmentVariableIsSet("KES_TRACK_PICTURE"))
        shot.save(qEnvironmentVariable("KES_TRACK_PICTURE"));
    EXPECT_TRUE(MatchesGolden(shot, "../app/track_view", 24, 900));
}

} // namespace

namespace {

TEST_F(SongViewTest, TrackViewTypesLyricsOntoTheMelodysNotes)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    const int lyrics = section.FindTrack(0x0600);
    Grid().SetSelection(section.CellAtBar(lyrics, 0, true), kRynNoneCellRange, true);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    CRynSegmentCtrl& editor = *view.GetLyricEditor();
    ASSERT_TRUE(editor.isVisible());
    const std::string before = songview::SectionText(section);
    // The Text tool is handed to the editor directly. With it, one click in the grid opens the
    // text field at that place, which the check on IsEditing confirms before anything is typed.
    const uint32_t text = RYN_SEG_TEXT;
    editor.SetToolState(&text, nullptr);
    auto* grid = static_cast<CRynLyricDataCtrl*>(editor.GetGrid());
    const CRynSegmentLayout& layout = editor.GetLayout();
    // The click is aimed at tick 0 in row 0, one pixel to the right of the tick's position so that
    // it does not fall on the very edge of the cell.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier,
                      QPoint(layout.TickToViewX(0, grid->GetScrollX()) + 1,
                             layout.RowToViewY(0, grid->GetScrollY()) - layout.GetRowHeight() / 2));
    KepDeliverPosted();
    ASSERT_TRUE(grid->IsEditing());
    // A hyphen or a blank ends a syllable and moves the field to the next note. This text gives
    // Hap, py, birth and day; the fourth has nothing after it, which is why Return is needed.
    QTest::keyClicks(grid->GetEdit(), "Hap-py birth-day");
    // Enter ends the last syllable and moves on.
    QTest::keyClick(grid->GetEdit(), Qt::Key_Return);
    KepDeliverPosted();
    // The melody's notes start every quarter: one syllable on each.
    const RynCell cell = section.CellAtBar(lyrics, 0, true);
    std::string cellText;
    section.GetSegment(lyrics, cell.segment)->ToText(cellText);
    const int32_t tpq = section.GetTicksPerQuarter();
    // Builds the start of each event's text from its tick in upper-case hexadecimal. At 144 ticks
    // a quarter the four beats are 0, 90, 120 and 1B0, so the second search is for
    // "|90,36900001,".
    for (int beat = 0; beat < 4; ++beat)
        EXPECT_NE(cellText.find("|" + [](int32_t v) {
                      char hex[16];
                      std::snprintf(hex, sizeof hex, "%X", v);
                      return std::string(hex);
                  }(beat * tpq) + ",36900001,"),
                  std::string::npos)
            << cellText;
    // The blank in the typed text belongs to the field. It must not reach the view, where Space
    // starts the song.
    EXPECT_FALSE(view.IsPlaying());
    // The number of undo steps the four syllables make is left open: the loop stops after four or
    // as soon as Undo is no longer offered. What counts is that the song's text is the old one
    // afterwards.
    for (int step = 0; step < 4 && Enabled(kUndo); ++step)
        Command(kUndo);
    EXPECT_EQ(songview::SectionText(section), before);
}

} // namespace

namespace {

// Words typed into a later bar's lyric cell follow the melody's notes in that bar: the cell's
// positions are the notes' ticks from the cell's own start.
TEST_F(SongViewTest, LyricsTypedInALaterBarLandOnThatBarsNotes)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    const int lyrics = section.FindTrack(0x0600);
    const RynCell cell = section.CellAtBar(lyrics, 1, true);
    Grid().SetSelection(cell, kRynNoneCellRange, true);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    CRynSegmentCtrl& editor = *view.GetLyricEditor();
    ASSERT_TRUE(editor.isVisible());
    const uint32_t text = RYN_SEG_TEXT;
    editor.SetToolState(&text, nullptr);
    auto* grid = static_cast<CRynLyricDataCtrl*>(editor.GetGrid());
    const CRynSegmentLayout& layout = editor.GetLayout();
    const CRynSegment& before = *section.GetSegment(lyrics, cell.segment);
    // The start of bar 1 as seen from the start of the cell that holds it. It is 0 if the cell
    // begins with that bar and larger if the cell began earlier. The checks below make sure the
    // position lies within the cell.
    const int32_t barStart = section.GetTimeline().GetBarStart(1) - section.GetTrackArray(lyrics)->GetStart(cell.segment);
    ASSERT_GE(barStart, 0);
    ASSERT_LT(barStart, before.GetLength());
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier,
                      QPoint(layout.TickToViewX(barStart, grid->GetScrollX()) + 1,
                             layout.RowToViewY(0, grid->GetScrollY()) - layout.GetRowHeight() / 2));
    KepDeliverPosted();
    ASSERT_TRUE(grid->IsEditing());
    // The blank at the end finishes the last word, so Return is not needed here. There are no
    // hyphens, so each of the four words makes one event.
    QTest::keyClicks(grid->GetEdit(), "Twinkle twinkle little star ");
    KepDeliverPosted();
    // The cell is looked up by its bar once more, because the typing may have replaced the segment
    // or changed its index.
    const CRynSegment& typed = *section.GetSegment(lyrics, section.CellAtBar(lyrics, 1, true).segment);
    std::vector<int32_t> ticks;
    for (int i = 0; i < typed.GetCount(); ++i)
        ticks.push_back(typed.GetTime(i));
    const int32_t tpq = section.GetTicksPerQuarter();
    // The expected ticks count from the start of the cell, one quarter apart. Positions counted
    // from the start of the song, or from the first bar's notes, would not match when the cell
    // starts later.
    EXPECT_EQ(ticks, (std::vector<int32_t>{barStart, barStart + tpq, barStart + 2 * tpq, barStart + 3 * tpq}));
}

// The piano roll and the property lane name pitches as every other window does: the octave
// number of middle C and the spelling of the black keys come from the general options.
TEST_F(SongViewTest, MelodyRowNamesFollowTheMiddleCAndBlackKeyOptions)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    const RynCell cell = section.CellAtBar(section.FindTrack(0x0400), 0, true);
    // No notice is sent after the setting is stored. Going to a chord cell and back makes the
    // editor take its cell again and so build the row names with the new setting.
    const auto nameOf = [&](int pitch) {
        Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0100), 0, true), kRynNoneCellRange, true);
        Grid().SetSelection(cell, kRynNoneCellRange, true);
        KepDeliverPosted();
        const CRynSegmentLayout& layout = view.GetMelodyEditor()->GetLayout();
        // The pitches and the labels are parallel lists: the row found in the first is the index
        // into the second. A pitch without a row gives an empty name, which fails the comparison.
        const std::vector<uint8_t>& pitches = layout.GetRowBytes();
        for (size_t row = 0; row < pitches.size(); ++row)
            if (pitches[row] == pitch)
                return layout.GetRowLabels()[row];
        return std::string();
    };
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    auto* store = app_->GetSettingsStore();
    struct Case {
        int middleC;
        int pitch;
        const char* name;
    };
    // With item value 0 the octave is the pitch divided by 12, so 72 gives C6 and 70 gives Bb5.
    // With 1 it is one less: 72 gives C5, 60 gives C4 and 63 gives Eb4. The black-key option is
    // left as it stands, which here means flats.
    for (const Case& c : {Case{0, 72, "C6"}, Case{1, 72, "C5"}, Case{1, 60, "C4"}, Case{0, 70, "Bb5"}, Case{1, 63, "Eb4"}}) {
        store->SetGeneralItem(212, c.middleC);
        EXPECT_EQ(nameOf(c.pitch), c.name) << "middle C item " << c.middleC << ", pitch " << c.pitch;
    }
}

TEST_F(SongViewTest, TheSegmentBarZoomsAndSnapsTheEditorAndFollowsItsTools)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0400), 0, false), kRynNoneCellRange, false);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    CRynSegmentBar& bar = *view.GetSegmentBar();
    CRynSegmentCtrl& editor = *view.GetMelodyEditor();
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.GetTrackId(), 0x0400);
    CKepToolComboCtrl& tools = *bar.GetToolBox();
    EXPECT_EQ(tools.GetToolId(7), 0x34130007u) << "all eight tools, the last ones in the drop-down list";
    EXPECT_EQ(tools.Tools().names[0], "Selection Tool");
    EXPECT_EQ(tools.Tools().images[0], 9687u);
    // Commands change the editor, not the bar. The bar's lists and tool box show the new state
    // only after this update, so it is called before each check that reads them.
    bar.OnUpdateControls();
    EXPECT_EQ(CurrentText(*bar.GetList(CRynSegmentBar::kHZoomListId)), " 100%");
    // Zoom in one step, then the grid list and snap.
    EXPECT_EQ(bar.CommandOf(CRynSegmentBar::kHZoomInId), 59842 + 7);
    // The command is taken from the button itself and then sent, so this covers both the button's
    // link to the command and the editor's response to it.
    EXPECT_TRUE(Command(bar.CommandOf(CRynSegmentBar::kHZoomInId)));
    EXPECT_EQ(editor.GetViewSettings().horizontalZoom, 125);
    // The commands for grid lines run in the order of the list: the first one plus 5 chooses entry
    // 5. Both the editor's setting and the list's selection must give that same index.
    EXPECT_TRUE(Command(59874 + 5));
    EXPECT_EQ(editor.GetViewSettings().grid, 5);
    // The old value is read first and only a change is asked for, so the test does not depend on
    // whether snap is on at the start.
    const int snap = editor.GetViewSettings().snap;
    EXPECT_TRUE(Command(59872));
    EXPECT_NE(editor.GetViewSettings().snap, snap);
    bar.OnUpdateControls();
    EXPECT_EQ(CurrentText(*bar.GetList(CRynSegmentBar::kHZoomListId)), " 125%");
    EXPECT_EQ(bar.GetList(CRynSegmentBar::kGridListId)->GetCurSel(), 5);
    // A tool clicked in the tool box becomes the editor's tool, also when the command-state
    // update runs before the tool box's notification arrives.
    const KepRect rect = tools.GetToolRect(2);
    QTest::mouseClick(&tools, Qt::LeftButton, {}, QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    bar.OnUpdateControls();
    KepDeliverPosted();
    EXPECT_EQ(editor.GetCurrentTool(), tools.GetToolId(2));
    // Rules out a match by accident: 0 is the id the editor reports for the selection tool, and
    // the check above would hold as well if both sides had stayed at 0.
    EXPECT_NE(editor.GetCurrentTool(), 0u);
    // A tool chosen by command shows in the tool box, one past the buttons in the variable slot.
    EXPECT_TRUE(Command(60017));
    EXPECT_EQ(editor.GetCurrentTool(), RYN_SEG_NOTE);
    bar.OnUpdateControls();
    EXPECT_EQ(tools.GetCurrentIndex(), 1);
    EXPECT_TRUE(Command(60023));
    bar.OnUpdateControls();
    EXPECT_EQ(tools.GetCurrentIndex(), 7);
    // Escape first closes an open list of the bar, the tool kept; then gives the selection
    // tool back.
    CKepDropComboCtrl* zoom = bar.GetList(CRynSegmentBar::kVZoomListId);
    // Opens a list while a tool other than the selection tool is active. The first Escape command
    // then has two things it could end, and the tool checked after it shows that it ended just the
    // list.
    zoom->ShowDropDown(true);
    ASSERT_TRUE(zoom->IsDroppedDown());
    EXPECT_TRUE(Command(59107));
    EXPECT_FALSE(zoom->IsDroppedDown());
    EXPECT_EQ(editor.GetCurrentTool(), tools.GetToolId(7));
    EXPECT_TRUE(Command(59107));
    EXPECT_EQ(editor.GetCurrentTool(), 0u);
    // A chord cell has no segment bar.
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0100), 0, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    EXPECT_FALSE(bar.isVisible());
}

// Escape in the editor gives the selection tool back, then drops the chosen events; both are
// the zone's Escape, which the focused editor leaves to the view.
TEST_F(SongViewTest, EscapeInTheEditorDropsItsToolThenItsSelection)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    ASSERT_TRUE(BringToFront(frame));
    CKestrovaView& view = View();
    CRynSection& section = Section();
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0400), 0, false), kRynNoneCellRange, false);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    CRynSegmentCtrl& editor = *view.GetMelodyEditor();
    EXPECT_TRUE(Command(60017));
    ASSERT_EQ(editor.GetCurrentTool(), RYN_SEG_NOTE);
    // Puts a selection in place while the note tool is active, so that there are two things for
    // Escape to end, one after the other.
    EXPECT_TRUE(Command(60000));
    ASSERT_TRUE(editor.GetGrid()->Model().HasSelection());
    // The key has to arrive at the grid, as it would for somebody working in the editor. The
    // command route used in the segment bar's test would not show whether the focused grid lets
    // Escape through to the view.
    editor.GetGrid()->setFocus();
    QTest::keyClick(editor.GetGrid(), Qt::Key_Escape);
    EXPECT_EQ(editor.GetCurrentTool(), 0u);
    EXPECT_TRUE(editor.GetGrid()->Model().HasSelection()) << "the first Escape keeps the selection";
    QTest::keyClick(editor.GetGrid(), Qt::Key_Escape);
    EXPECT_FALSE(editor.GetGrid()->Model().HasSelection());
}

} // namespace

namespace {

// Counts the paint events a widget receives.
class PaintCount : public QObject {
public:
    // Installs itself as an event filter on the widget. It takes no ownership, and Qt removes the
    // filter when this object is destroyed, so it can live on the test's stack beside a
    // longer-lived widget.
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        // Returning false passes every event on, so the widget still paints itself as usual while
        // being counted.
        return false;
    }
};

TEST_F(SongViewTest, NewDisplayColoursRepaintTheSegmentBarsPartLookKeepingTheTool)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    CRynSegmentBar& bar = *view.GetSegmentBar();
    ASSERT_TRUE(bar.isVisible());
    EXPECT_TRUE(Command(60017));
    bar.OnUpdateControls();
    // The index is kept because taking the new colours may build the tool box's pictures again,
    // and the chosen tool must still be the chosen one afterwards.
    const int tool = bar.GetToolBox()->GetCurrentIndex();
    ASSERT_EQ(tool, 1);
    PaintCount mute(bar.GetButton(CRynSegmentBar::kPartMuteId));
    PaintCount setup(bar.GetButton(CRynSegmentBar::kPartSetupId));
    PaintCount tools(bar.GetToolBox());
    // The paints still due from showing the bar first.
    for (int pass = 0; pass < 5; ++pass) {
        KepDeliverPosted();
        QCoreApplication::processEvents();
    }
    // Counting starts here, after the open paints have been worked off. Otherwise a late paint
    // from showing the bar would pass for a repaint caused by the new colours.
    mute.count = setup.count = tools.count = 0;
    Command(0xD000);
    KepDeliverPosted();
    QCoreApplication::processEvents();
    EXPECT_GT(mute.count, 0);
    EXPECT_GT(setup.count, 0);
    EXPECT_GT(tools.count, 0);
    EXPECT_EQ(bar.GetToolBox()->GetCurrentIndex(), tool);
}

TEST_F(SongViewTest, TheTrackViewsViewMenuOffersZoomAndGridLines)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    QMenu menu;
    KepAppendMenuCommand(&menu, 60145, "DYNMENU");
    view.GetTrackZone()->FillDynamicMenu(&menu, 0);
    std::vector<std::string> titles;
    // Collects the titles of the entries that open a popup, in menu order. Plain commands are left
    // out, so the entry added above cannot appear in the list.
    for (QAction* action : menu.actions())
        if (action->menu() != nullptr)
            titles.push_back(action->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"&V-Zoom", "&H-Zoom", "&Grid Lines"}));
    // Each popup: its steps, a separator, and the extra item.
    QMenu* grid = menu.actions().back()->menu();
    // Seven steps at positions 0 to 6, the separator at 7 and the snap entry make nine.
    ASSERT_EQ(grid->actions().size(), 9);
    EXPECT_EQ(grid->actions().at(1)->text().toStdString(), "Qtn/4");
    // The second step has the first grid command, 59874, plus 1. A popup entry and the entry of
    // the segment bar's list at the same position thus send the same command.
    EXPECT_EQ(KepMenuCommandId(grid->actions().at(1)), 59875);
    EXPECT_TRUE(grid->actions().at(7)->isSeparator());
    EXPECT_EQ(grid->actions().back()->text().toStdString(), "&Snap To Grid");
    // The first entry with a popup is the vertical zoom, as the titles above have shown. Its 15
    // entries are 13 steps, the separator at position 13 and one extra command.
    QMenu* vertical = nullptr;
    for (QAction* action : menu.actions())
        if (action->menu() != nullptr && vertical == nullptr)
            vertical = action->menu();
    ASSERT_EQ(vertical->actions().size(), 15);
    EXPECT_EQ(vertical->actions().at(6)->text().toStdString(), "100%");
    EXPECT_TRUE(vertical->actions().at(13)->isSeparator());
    EXPECT_EQ(KepMenuCommandId(vertical->actions().back()), 59856);
    // Values and commands of different lengths build nothing.
    AssertCapture faults;
    // Two values stand against one command. The function must refuse by returning null and raise
    // exactly one assertion.
    EXPECT_EQ(CRynSongZone::AddCommandSubmenu(&menu, 0, "T|%d|X", {1, 2}, {59874}, 0), nullptr);
    ASSERT_EQ(faults.Count(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the recorded text begins with the code.
    EXPECT_EQ(faults.Faults()[0].rfind("A1051@", 0), 0u) << faults.Faults()[0];
}

} // namespace

namespace {

// The editor takes its look from the display settings: the part's colour element gives the font
// its events are written in, and a muted part stands on the mute background the user chose.
TEST_F(SongViewTest, TheEditorWritesALyricPartInTheLyricTextFace)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    CKepDisplaySettings& display = *app_->GetSettingsStore()->GetDisplaySettings();
    // Lyric Text has a face of its own; the syllables are written in it.
    const uint16_t lyricElement = Song().GetSongSettings().GetPartColourId(0x0600);
    ASSERT_NE(display.GetElement(lyricElement), nullptr);
    display.GetElement(lyricElement)->SetFace("Liberation Serif");
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0600), 0, false), kRynNoneCellRange, false);
    KepDeliverPosted();
    const CRynSegmentCtrl* lyrics = view.GetTrackZone()->GetCurrentEditor();
    ASSERT_NE(lyrics, nullptr);
    ASSERT_TRUE(lyrics->HasSegment());
    EXPECT_EQ(lyrics->GetLayout().GetLabelFont().faceName, "Liberation Serif");
}

TEST_F(SongViewTest, TheEditorOfAMutedPartStandsOnTheMuteBackground)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    app_->GetSettingsStore()->GetDisplaySettings()->GetElement(231)->SetColor(0x123456);
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0400), 0, false), kRynNoneCellRange, false);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    // Mute works on the track the cursor is on. The check on the song's state below makes sure
    // that it was the melody that was muted before the editor's colour is read.
    ASSERT_TRUE(Command(kMute));
    KepDeliverPosted();
    ASSERT_TRUE(Song().IsPartMuted(0x0400));
    const CRynSegmentCtrl& melody = *view.GetMelodyEditor();
    ASSERT_TRUE(melody.HasSegment());
    EXPECT_EQ(melody.GetLayout().GetColour(false), KepColor(0x123456));
}

TEST_F(SongViewTest, PressingAKeyOfTheKeyboardAuditionsItsPitchOnThePartsChannel)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0400), 0, false), kRynNoneCellRange, false);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    CRynSegmentCtrl& editor = *view.GetMelodyEditor();
    CRynSegmentHeaderCtrl* header = editor.GetHeader();
    const CRynSegmentLayout& layout = editor.GetLayout();
    const int32_t row = editor.GetGrid()->Model().PitchToRow(64);
    // The pitch must have a key in the shown range of rows, or the point worked out from the row
    // would be meaningless.
    ASSERT_NE(row, KEP_NONE);
    const uint8_t channel = GetRynApp()->GetPartChannel(0x0400, nullptr);
    ASSERT_LT(channel, 16);
    // What the part's channel heard: its notes (on, or off as 0) and whether the part's voice
    // and controllers went out before each of them.
    struct Heard {
        std::vector<int> notes;
        std::vector<bool> setUpBefore;
    };
    // Goes through everything received since the last clear and keeps the messages of the part's
    // channel. It can be called again and again while waiting, because it builds its result from
    // nothing each time.
    const auto heardOnChannel = [&] {
        Heard heard;
        bool setUp = false;
        for (const songview::Timed& m : Received()) {
            if (m.bytes.empty() || (m.bytes[0] & 0x0F) != channel)
                continue;
            const int kind = m.bytes[0] & 0xF0;
            // 0xB0 is a control change and 0xC0 a program change. Either one sets the mark, and
            // the next note takes it over and clears it, so each note tells whether a set-up came
            // after the note before it.
            if (kind == 0xB0 || kind == 0xC0) {
                setUp = true;
            } else if (m.bytes.size() == 3 && (kind == 0x80 || kind == 0x90)) {
                // The sign tells on from off: 64 is the note starting and -64 the same note
                // ending. A note-on with velocity 0 is written as an end too.
                heard.notes.push_back(kind == 0x90 && m.bytes[2] != 0 ? m.bytes[1] : -int(m.bytes[1]));
                heard.setUpBefore.push_back(setUp);
                setUp = false;
            }
        }
        return heard;
    };
    const QPoint key(header->width() / 4, layout.RowToViewY(row, header->GetScrollY()) - layout.GetRowHeight() / 2);
    output_->Clear();
    // Moves the pointer onto the key with no button held before the press, in the order in which
    // real mouse input would arrive.
    QMouseEvent move(QEvent::MouseMove, key, header->mapToGlobal(key), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header, &move);
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, key);
    KepDeliverPosted();
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, key);
    KepDeliverPosted();
    ASSERT_TRUE(WaitFor([&] { return heardOnChannel().notes.size() >= 2; }, 30000));
    Heard heard = heardOnChannel();
    EXPECT_EQ(heard.notes, (std::vector<int>{64, -64}));
    EXPECT_EQ(heard.setUpBefore, (std::vector<bool>{true, false})) << "the part's set-up goes before the row's note";

    // The middle button held over the grid sounds the row under it, and the next row as it moves;
    // the set-up goes out once, before the first.
    CRynSegmentDataCtrl* grid = editor.GetGrid();
    // Empties the record, so that the notes and set-up messages of the key press above do not
    // count for the second half.
    output_->Clear();
    const auto rowPoint = [&](int32_t pitch) {
        return QPoint(layout.TickToViewX(10, grid->GetScrollX()),
                      layout.RowToViewY(editor.GetGrid()->Model().PitchToRow(pitch), grid->GetScrollY()) -
                          layout.GetRowHeight() / 2);
    };
    QTest::mousePress(grid, Qt::MiddleButton, Qt::NoModifier, rowPoint(67));
    // The pointer goes from pitch 67 to 69 in one jump, so 68 is never under it and must not
    // sound. The expected order is that the old row's note ends before the new one starts, and the
    // release ends the last.
    QMouseEvent drag(QEvent::MouseMove, rowPoint(69), grid->mapToGlobal(rowPoint(69)), Qt::NoButton,
                     Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &drag);
    QTest::mouseRelease(grid, Qt::MiddleButton, Qt::NoModifier, rowPoint(69));
    KepDeliverPosted();
    ASSERT_TRUE(WaitFor([&] { return heardOnChannel().notes.size() >= 4; }, 30000));
    heard = heardOnChannel();
    EXPECT_EQ(heard.notes, (std::vector<int>{67, -67, 69, -69}));
    EXPECT_EQ(heard.setUpBefore, (std::vector<bool>{true, false, false, false}));
    // After the release the grid must be back in its idle mouse state; otherwise the next movement
    // would still be treated as part of the middle-button drag.
    EXPECT_EQ(grid->GetMouseState(), 0);
}

} // namespace

// A value being typed in the Track view's editor when a song command or Undo runs from the
// menu: what was typed goes into the song first, as one step of its own.
namespace pendingedit {

using songview::SongViewTest;

constexpr uint16_t kTrackZone = 202;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;
constexpr int kMute = 59937;

// Takes a bar number and finds the segment that covers it, unlike the function of this name
// earlier in the file, which takes the segment's index. Within this namespace this one hides the
// other.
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
    size_t at = cell.find('|');
    while (at != std::string::npos) {
        const size_t next = cell.find('|', at + 1);
        const std::string event = cell.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        velocities.push_back(event.substr(event.rfind(',') + 1));
        at = next;
    }
    return velocities;
}

// Opens the lyric editor's text field at the cell's first tick with the Text tool, as a
// click does, and types into it without ending the syllable.
void StartTypingTheFirstSyllable(CKestrovaView& view, const char* typed, CRynLyricDataCtrl*& grid)
{
    CRynSegmentCtrl& editor = *view.GetLyricEditor();
    const uint32_t text = RYN_SEG_TEXT;
    editor.SetToolState(&text, nullptr);
    grid = static_cast<CRynLyricDataCtrl*>(editor.GetGrid());
    const CRynSegmentLayout& layout = editor.GetLayout();
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier,
                      QPoint(layout.TickToViewX(0, grid->GetScrollX()) + 1,
                             layout.RowToViewY(0, grid->GetScrollY()) - layout.GetRowHeight() / 2));
    KepDeliverPosted();
    ASSERT_TRUE(grid->IsEditing());
    QWidget* field = grid->GetEdit();
    field->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(field->window()));
    field->setFocus();
    // Waits for the field to have the focus for certain. The tests that follow are about a value
    // left in a focused field, and without the focus they would not show that case.
    ASSERT_TRUE(QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }));
    QTest::keyClicks(field, typed);
}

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
    // The command is run only while the lane is hidden, so that a lane which is already open stays
    // open.
    if (editor->GetViewSettings().properties == 0) {
        ASSERT_TRUE(editor->ExecuteCommand(CRynSegmentCtrl::kCmdProperties));
    }
    KepDeliverPosted();
    // With every note selected, the lane's velocity row stands for all of them, so one typed value
    // has to arrive in each note.
    ASSERT_TRUE(editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll));
    KepDeliverPosted();
    CKepPropGridCtrl* lane = editor->GetLane()->Grid();
    const int row = lane->FindRow(int32_t(RYN_ATTR_VELOCITY));
    ASSERT_NE(row, KEP_NONE);
    lane->BeginEdit(row);
    QWidget* field = lane->Editor();
    ASSERT_NE(field, nullptr);
    field->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(field->window()));
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }));
    // Selects the old value in the field first, so the typed digits replace it and are not added
    // to it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "77");
    // Taken after the typing: all velocities are still 64, hexadecimal for 100, because nothing
    // has ended the input yet. The Mute command below has to do that.
    const std::vector<std::string> before = Velocities(CellText(section, melody, 0));
    ASSERT_EQ(before, std::vector<std::string>(before.size(), "64")) << "nothing typed is in yet";

    ASSERT_TRUE(Command(kMute));
    KepDeliverPosted();
    EXPECT_TRUE(Song().IsPartMuted(0x0400));
    const std::string cell = CellText(section, melody, 0);
    // 77 typed: every note has the velocity it stands for (the lane may show percentages).
    const std::vector<std::string> typed = Velocities(cell);
    ASSERT_FALSE(typed.empty());
    EXPECT_NE(typed[0], "64") << cell;
    // The typed number may be converted, so no fixed value is expected. It is enough that the
    // first velocity is no longer the old one and that all notes agree with it.
    EXPECT_EQ(typed, std::vector<std::string>(before.size(), typed[0])) << cell;
    // Two steps: the typed velocity, then Mute.
    ASSERT_TRUE(Command(kUndo));
    KepDeliverPosted();
    EXPECT_FALSE(Song().IsPartMuted(0x0400));
    EXPECT_EQ(CellText(section, melody, 0), cell);
}

TEST_F(SongViewTest, SyllableBeingTypedBecomesAStepOfItsOwnWhenUndoRunsFromTheMenu)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    const int lyrics = section.FindTrack(0x0600);
    const int melody = section.FindTrack(0x0400);
    Grid().SetSelection(section.CellAtBar(melody, 0, true), kRynNoneCellRange, true);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    // An earlier step of the song that Undo must not take back first.
    ASSERT_TRUE(Command(kMute));
    KepDeliverPosted();
    ASSERT_TRUE(Song().IsPartMuted(0x0400));
    Grid().SetSelection(section.CellAtBar(lyrics, 0, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    const std::string before = CellText(section, lyrics, 0);

    CRynLyricDataCtrl* grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTypingTheFirstSyllable(view, "Sing", grid));

    // The order inside the command is what counts: the open syllable first becomes the newest
    // step, and Undo then takes back that step. If Undo ran first, it would take back Mute.
    ASSERT_TRUE(Command(kUndo));
    KepDeliverPosted();
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_TRUE(Song().IsPartMuted(0x0400)) << "Undo took back the typed syllable, not the step before";
    EXPECT_EQ(CellText(section, lyrics, 0), before);
    // Redo proves that the syllable was stored as a step and not just thrown away: both would
    // leave the cell looking as it did before the typing.
    ASSERT_TRUE(Command(kRedo));
    KepDeliverPosted();
    const std::string redone = CellText(section, lyrics, 0);
    // The syllable's text, as the cell's text form writes it (hex) or plain.
    EXPECT_TRUE(redone.find("53696E67") != std::string::npos || redone.find("Sing") != std::string::npos) << redone;
    EXPECT_NE(redone, before);
}

// Redo with a syllable still being typed: the syllable goes in as the newest step, which ends
// what was left to redo (as any new edit does), and nothing fails on the way.
TEST_F(SongViewTest, SyllableBeingTypedGoesInWhenRedoRunsFromTheMenuAndEndsTheRedoSteps)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    const int lyrics = section.FindTrack(0x0600);
    const int melody = section.FindTrack(0x0400);
    Grid().SetSelection(section.CellAtBar(melody, 0, true), kRynNoneCellRange, true);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    ASSERT_TRUE(Command(kMute));
    KepDeliverPosted();
    // Leaves one step to redo, the Mute just undone. That is the step the command below would
    // bring back if the syllable did not go in first.
    ASSERT_TRUE(Command(kUndo));
    KepDeliverPosted();
    ASSERT_FALSE(Song().IsPartMuted(0x0400));
    ASSERT_TRUE(Enabled(kRedo));
    Grid().SetSelection(section.CellAtBar(lyrics, 0, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    const std::string before = CellText(section, lyrics, 0);

    CRynLyricDataCtrl* grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTypingTheFirstSyllable(view, "Sing", grid));

    ASSERT_TRUE(Command(kRedo));
    KepDeliverPosted();
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_FALSE(Song().IsPartMuted(0x0400)) << "the undone Mute stays undone";
    const std::string typed = CellText(section, lyrics, 0);
    EXPECT_NE(typed, before);
    // A new edit ends the chain of undone steps, so Redo is no longer offered. The single Undo
    // after it has to remove the syllable and nothing else.
    EXPECT_FALSE(Enabled(kRedo));
    ASSERT_TRUE(Command(kUndo));
    KepDeliverPosted();
    EXPECT_EQ(CellText(section, lyrics, 0), before);
}

} // namespace pendingedit

// In the Track view the editor's event menu is the program's own menu in the workspace
// colours, and its command takes the main window's route like the Track menu's; the ruler's
// beat marks take the same scheme's grid-line colour.
TEST_F(SongViewTest, TheEditorsEventMenuAndRulerFollowTheWorkspaceColours)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    const int melody = section.FindTrack(0x0400);
    Grid().SetSelection(section.CellAtBar(melody, 0, false), kRynNoneCellRange, false);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    app_->GetSettingsStore()->SetGeneralItem(108, 2);
    app_->GetFrame()->OnCmdMsg(0xD005);
    KepDeliverPosted();
    CRynSegmentCtrl& editor = *view.GetMelodyEditor();
    ASSERT_TRUE(editor.HasSegment());
    const KepColor coolBlack = GetSchemeElementColor(33, 2);
    // The two schemes must differ in this colour. If they were the same, the pixel check below
    // would pass even with the ruler still in the old scheme.
    ASSERT_NE(coolBlack, GetSchemeElementColor(33, 0));

    // The mark of the cursor bar's second beat, at the ruler's edge toward the grid.
    const CRynSegmentLayout& layout = editor.GetLayout();
    CRynSegmentTimeCtrl* ruler = editor.GetRuler();
    const int32_t tpq = section.GetTicksPerQuarter();
    // One quarter after the start of the cursor's bar, which is where its second beat lies. The
    // ruler's own scroll position is used because the picture is taken from the ruler.
    const int32_t x = layout.TickToViewX(layout.BarToTick(editor.GetCursor()) + tpq, ruler->GetScrollX());
    // With the ruler above the grid, the edge toward the grid is its lower one, so the pixel is
    // taken near the bottom. With the ruler below, it is taken near the top. Each is one pixel in
    // from the outermost line.
    const int y = layout.IsRulerOnTop() ? ruler->height() - 2 : 1;
    const QColor mark = ruler->grab().toImage().pixelColor(x, y);
    EXPECT_EQ(mark.rgb(), QColor(int(KepRed(coolBlack)), int(KepGreen(coolBlack)), int(KepBlue(coolBlack))).rgb());

    // Delete from the menu of the note at beat 3.
    uint16_t scheme = 0;
    bool ownMenu = false;
    // The right click does not return while the menu is open, so a timer started beforehand looks
    // for the menu and works it from inside. It asks again at short intervals because the menu is
    // not there at the first ticks.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &scheme, &ownMenu] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        // Stops at the first menu found, so that a later tick does not click a second time, and
        // has the timer deleted once its handler is done.
        poll->stop();
        poll->deleteLater();
        // Gives null for a menu that is not one of the program's own. The scheme stays 0 in that
        // case, which fails the check below too.
        const CKepMenu* wrapper = CKepMenu::FromHandle(menu);
        ownMenu = wrapper != nullptr;
        scheme = wrapper != nullptr ? wrapper->GetColorScheme() : 0;
        for (QAction* action : menu->actions())
            if (action->data().toInt() == CRynSegmentCtrl::kCmdDelete) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        // Reached when the menu has no Delete entry. Closing it lets the right click return, so
        // the test fails at its checks and does not hang.
        menu->close();
    });
    poll->start(10);
    const std::string cellBefore = CellText(section, melody, 0);
    QTest::mouseClick(editor.GetGrid(), Qt::RightButton, Qt::NoModifier, At(editor, 2 * tpq + 10, 62));
    KepDeliverPosted();
    EXPECT_TRUE(ownMenu);
    EXPECT_EQ(scheme, 2);
    EXPECT_EQ(CellText(section, melody, 0).find("3E,64"), std::string::npos) << "the note is deleted";
    EXPECT_TRUE(Command(kUndo));
    EXPECT_EQ(CellText(section, melody, 0), cellBefore);
}

namespace {
// Stands in for the help viewer: it notes the command and data of each request and returns true,
// so the request counts as handled.
struct HelpRecorder : VrmHelpViewer {
    bool ShowHelp(const std::string&, const std::string&, uint32_t command, uint64_t data, uint64_t, uint32_t) override
    {
        asked.emplace_back(command, data);
        return true;
    }
    std::vector<std::pair<uint32_t, uint64_t>> asked;
};
} // namespace

// A click on a control of the pattern bar or the relation panel leaves the keyboard focus on it,
// although the zone greys them for a moment while it hands them the changed cell: F1 then shows
// the pattern bar's topic, and Space presses the same button again.
TEST_F(SongViewTest, TrackViewBarControlsKeepTheFocusAcrossTheirChange)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    ASSERT_TRUE(BringToFront(frame));
    CRynPatrelPanel& panel = ShowFirstChordCellsRelations();
    CRynPatternBar& bar = *View().GetTrackZone()->GetPatternBar();
    ASSERT_TRUE(bar.isVisible());
    HelpRecorder recorder;
    // The viewer is registered for the whole program by address, while the recorder lives only in
    // this test. It is taken out again at the end, before the recorder goes out of scope.
    Vrm_SetHelpViewer(&recorder);
    QWidget* setBass = bar.Button(CRynPatternBar::kSetBass);
    QWidget* raise = panel.Button(CRynPatrelPanel::kRaiseInversion);
    // The order matters: the button of the pattern bar comes last, so it has the focus when help
    // is asked for, and the topic that comes back is the pattern bar's.
    for (QWidget* control : {raise, setBass}) {
        SCOPED_TRACE(control->objectName().toStdString());
        ASSERT_TRUE(control->isEnabled());
        QTest::mouseClick(control, Qt::LeftButton);
        KepDeliverPosted();
        EXPECT_EQ(QApplication::focusWidget(), control);
    }
    // Forgets anything asked for during the clicks, so that the list holds just the one request
    // made by the help command.
    recorder.asked.clear();
    EXPECT_TRUE(Command(ID_HELP));
    EXPECT_EQ(recorder.asked, (std::vector<std::pair<uint32_t, uint64_t>>{{15, 2042}}));
    Vrm_SetHelpViewer(nullptr);
}
