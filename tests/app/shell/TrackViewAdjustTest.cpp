// Adjust Events from the Track view: the adjust sheet opens on its Operation page for the
// selected notes of the melody editor, and its result is one undo step of the song.
#include "tests/app/shell/SongViewHarness.h"

#include "music/events/SegmentEventKinds.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/songdialogs/RynAdjustEventsPage.h"
#include "music/songdialogs/RynAdjustSheet.h"
#include "music/songdialogs/RynAdjustVelocityPage.h"
#include "music/views/RynSectionTrackZone.h"
#include "platform/ui/UiDefs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

using songview::SongViewTest;

constexpr uint16_t kAdjustTrackZone = 202;
constexpr int kAdjustUndo = 57643;
constexpr int kSelectAll = 60000;
constexpr int kAdjust = 60006;
// The right-click menu's Change To entries: 60024 + the tool index (1 Note, 2 Dynamic Note, 3 Slide Note).
constexpr int kChangeToSlideNote = 60027;

// The fixture song in the Track view, its melody's first cell in the editor.
class TrackViewAdjustTest : public SongViewTest {
protected:
    // The cell is selected before the zone is switched, so the Track view opens with the melody
    // already under the cursor. A fatal assertion here leaves just this helper, which is why the
    // tests wrap the call in ASSERT_NO_FATAL_FAILURE.
    void ShowTheFirstMelodyCell()
    {
        Start();
        OpenFixtureSong();
        const int melody = Section().FindTrack(0x0400);
        Grid().SetSelection(Section().CellAtBar(melody, 0, false), kRynNoneCellRange, false);
        ASSERT_TRUE(View().SelectEntryByKey(kAdjustTrackZone, true));
        KepDeliverPosted();
    }
};

// Gives the text of the segment that covers a bar, counted from 0. The track must have a segment
// there, as the pointer is used at once.
std::string BarCellText(const CRynSection& section, int track, int bar)
{
    std::string text;
    section.GetSegment(track, section.CellAtBar(track, bar, false).segment)->ToText(text);
    return text;
}

// The sheet is modal, so the test cannot go on past the command that opens it. A timer set
// beforehand works the sheet from inside its event loop, and the song's text is compared once the
// command has returned.
TEST_F(TrackViewAdjustTest, AdjustEventsInTheTrackViewVelocitizesTheSelectedNotesAsOneStep)
{
    ASSERT_NO_FATAL_FAILURE(ShowTheFirstMelodyCell());
    CKestrovaView& view = View();
    CRynSection& section = Section();
    const int melody = section.FindTrack(0x0400);
    ASSERT_TRUE(view.GetMelodyEditor()->isVisible());
    EXPECT_FALSE(Enabled(kAdjust)) << "nothing selected";
    ASSERT_TRUE(Command(kSelectAll));
    KepDeliverPosted();
    ASSERT_TRUE(Enabled(kAdjust));
    const std::string before = songview::SectionText(section);
    const std::string cellBefore = BarCellText(section, melody, 0);
    // The cell's text gives velocity in hex: 100 is 6 * 16 + 4, written 64.
    ASSERT_NE(cellBefore.find(",64"), std::string::npos) << "the fixture's notes have velocity 100";

    // A fatal assertion inside the timer's lambda would leave just the lambda. This flag carries
    // the outcome out, so the test stops if no adjust sheet was found.
    bool shown = false;
    // Owns the timer's callback: if the test ends before the timer fires, the callback is dropped
    // with this object. It is declared after the flag and so destroyed before it, which keeps the
    // captured reference valid.
    const QObject context;
    // Must be queued before the command runs, since the command does not come back until the sheet
    // is closed.
    QTimer::singleShot(0, &context, [&shown] {
        // The cast gives null both when no modal widget is up and when it is of another class, so
        // one check covers the two cases.
        auto* sheet = dynamic_cast<CRynAdjustSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        shown = true;
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
        KepDeliverPosted();
        EXPECT_EQ(sheet->windowTitle().toStdString(), "Adjust Events");
        EXPECT_TRUE(sheet->IsSegmentUse());
        EXPECT_EQ(sheet->GetEventsPage()->GetOperation(), 2) << "Velocitize for a melody";
        // The page is brought up before its control is looked up and clicked.
        sheet->SetActivePage(1);
        KepDeliverPosted();
        QWidget& page = *sheet->GetOperationPage();
        qobject_cast<QAbstractButton*>(KepGetDlgItem(&page, CRynAdjustVelocityPage::kQuantize))->click();
        KepDeliverPosted();
        // Closes the sheet with its result accepted, which lets the waiting command return.
        sheet->PressButton(IDOK);
    });
    ASSERT_TRUE(Command(kAdjust));
    ASSERT_TRUE(shown);
    KepDeliverPosted();
    // Velocity steps of 13: 100 becomes 104.
    const std::string cellAfter = BarCellText(section, melody, 0);
    // The multiples of 13 around 100 are 91 and 104, and 104 is the nearer; in hex it is 68. No 64
    // may be left in the cell, as the whole cell was selected.
    EXPECT_EQ(cellAfter.find(",64"), std::string::npos) << cellAfter;
    EXPECT_NE(cellAfter.find(",68"), std::string::npos) << cellAfter;
    EXPECT_TRUE(Command(kAdjustUndo));
    // Compares the whole section and not just the cell, so a change left behind in another track
    // or bar would show too.
    EXPECT_EQ(songview::SectionText(section), before) << "one undo step gives the song back";
}

} // namespace

// Follows the conversion from both sides: the editor's model must report the new kind for the
// selection, and the song's text must change with it and return after a single Undo.
TEST_F(TrackViewAdjustTest, ChangeToInTheTrackViewConvertsTheSelectedNotesAsOneStep)
{
    ASSERT_NO_FATAL_FAILURE(ShowTheFirstMelodyCell());
    CKestrovaView& view = View();
    CRynSection& section = Section();
    CRynSegmentCtrl* editor = view.GetMelodyEditor();
    ASSERT_TRUE(editor->isVisible());
    ASSERT_TRUE(Command(kSelectAll));
    KepDeliverPosted();
    // The selection has to consist of plain notes to begin with, otherwise finding slide notes
    // afterwards would not show a conversion.
    ASSERT_EQ(editor->GetGrid()->Model().GetSelectedKind(), uint32_t(RYN_SEG_NOTE));
    const std::string before = songview::SectionText(section);

    // The menu's item goes the main window's way, as the editor sends it from a view.
    ASSERT_TRUE(Enabled(kChangeToSlideNote));
    ASSERT_TRUE(Command(kChangeToSlideNote));
    KepDeliverPosted();
    EXPECT_EQ(editor->GetGrid()->Model().GetSelectedKind(), uint32_t(RYN_SEG_SLIDE_NOTE));
    EXPECT_NE(songview::SectionText(section), before) << "the song holds the slide notes";
    EXPECT_TRUE(Command(kAdjustUndo));
    EXPECT_EQ(songview::SectionText(section), before) << "one undo step gives the notes back";
}
