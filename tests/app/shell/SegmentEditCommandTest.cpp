// Edit Segment from the song grid: the cell under the cursor in the segment edit dialog (or,
// for chord and scale cells, the pattern sheet), written back as one undo step on OK and left
// alone on Cancel.
#include "tests/app/shell/SongViewHarness.h"

#include "music/segment/controls/RynSegmentCtrl.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "music/segment/controls/RynSegmentEditDlg.h"
#include "music/tools/dialogs/RynMarkedMatrixCtrl.h"
#include "music/tools/dialogs/RynPatrelPage.h"
#include "music/tools/dialogs/RynPatternPage.h"
#include "music/tools/dialogs/RynPatternSheet.h"
#include "music/tracks/RynLinkContext.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

using songview::SongViewTest;

// Both ids go to Command(). For kEditSegment that call returns only once the modal dialog has
// closed, so each test arranges its answer to the dialog before sending the command.
constexpr int kEditSegment = 59968;
constexpr int kSegmentUndo = 57643;

// Acts on the edit dialog as soon as it shows; reached tells whether it was ever found.
void WhenEditing(std::function<void(CRynSegmentEditDlg&)> act, bool& reached)
{
    // Cleared on every call, so a test can reuse one flag for several openings and a hit from an
    // earlier dialog cannot pass for a later one.
    reached = false;
    // The timer lives on the heap because this function returns before the dialog exists. It is
    // also the context object of its own connection, so the lambda and the captured act go away
    // with it.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, &reached] {
        // Another modal widget, or none at all, makes the cast null, and polling simply goes on at
        // the next tick.
        if (auto* dialog = dynamic_cast<CRynSegmentEditDlg*>(QApplication::activeModalWidget())) {
            // Stopped before act runs: act may deliver posted events, and a timer still ticking
            // could then enter act a second time. The deletion is deferred because this lambda
            // belongs to the timer that is being deleted.
            poll->stop();
            poll->deleteLater();
            reached = true;
            act(*dialog);
        }
    });
    // The ticks arrive through the dialog's own modal event loop, which is how a test gets to act
    // while Command() is still waiting. The act must close the dialog itself, or that wait does
    // not end.
    poll->start(10);
}

// Acts on the pattern sheet as soon as it shows.
void WhenSheet(std::function<void(CRynPatternSheet&)> act, bool& reached)
{
    // Works as WhenEditing does, with the same rules: arm it before the command, keep reached
    // alive until the command returns, and close the sheet inside act.
    reached = false;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, &reached] {
        if (auto* sheet = dynamic_cast<CRynPatternSheet*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            reached = true;
            act(*sheet);
        }
    });
    poll->start(10);
}

class SegmentEditCommandTest : public SongViewTest {
protected:
    void PutCursor(int track, int bar)
    {
        // Bars count from zero, so bar 1 is the song's second bar. Posted events are delivered at
        // once so that the selection has taken effect before a command that works on the cursor
        // cell is sent.
        Grid().SetSelection(Section().CellAtBar(track, bar, false), kRynNoneCellRange, false);
        KepDeliverPosted();
    }
};

// Makes the same edit twice, first cancelled and then accepted, so the two outcomes differ only in
// how the dialog was closed.
TEST_F(SegmentEditCommandTest, OkWritesTheEditedCellBackAsOneUndoStepAndCancelChangesNothing)
{
    Start();
    OpenFixtureSong();
    const int melody = Section().FindTrack(0x0400);
    ASSERT_GE(melody, 0);
    PutCursor(melody, 1);
    // The text covers the whole section, so comparing it later also catches a change that landed
    // in some other cell.
    const std::string before = songview::SectionText(Section());
    const int undoBefore = Song().GetUndoManager().GetCount(true);

    bool reached = false;
    WhenEditing([](CRynSegmentEditDlg& dialog) {
        // rfind with position 0 can only match at the start, so this checks the prefix; the rest
        // of the title is left open.
        EXPECT_EQ(dialog.windowTitle().toStdString().rfind("Edit ", 0), 0u);
        // The cell is emptied before cancelling so that Cancel has a real change to throw away.
        dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
        dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdDelete);
        KepDeliverPosted();
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kEditSegment));
    ASSERT_TRUE(reached);
    EXPECT_EQ(songview::SectionText(Section()), before);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore);

    std::string edited;
    WhenEditing([&edited](CRynSegmentEditDlg& dialog) {
        dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
        dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdDelete);
        KepDeliverPosted();
        // Taken before the click, because OK closes the dialog and its segment is not to be used
        // after that.
        dialog.GetSegment()->ToText(edited);
        // Control 1 is the OK button. A real click runs the button's own handling, whereas
        // EndDialog(2) above ends the dialog directly with the cancel result.
        QTest::mouseClick(dialog.GetDlgItem(1), Qt::LeftButton);
    }, reached);
    EXPECT_TRUE(Command(kEditSegment));
    ASSERT_TRUE(reached);
    KepDeliverPosted();
    // The cell is looked up anew after the write, so the check does not rely on a segment index
    // from before the edit.
    const RynCell cell = Section().CellAtBar(melody, 1, false);
    std::string written;
    Section().GetSegment(melody, cell.segment)->ToText(written);
    EXPECT_EQ(written, edited);
    // Guards the comparison above: had the delete done nothing, written and edited would still be
    // equal.
    EXPECT_NE(songview::SectionText(Section()), before);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore + 1);
    EXPECT_TRUE(Command(kSegmentUndo));
    KepDeliverPosted();
    EXPECT_EQ(songview::SectionText(Section()), before);
}

TEST_F(SegmentEditCommandTest, TheDialogShowsThePartInItsOwnColours)
{
    Start();
    OpenFixtureSong();
    const int melody = Section().FindTrack(0x0400);
    PutCursor(melody, 1);
    // Key 202 brings up the Track view, whose melody editor supplies the reference colours.
    ASSERT_TRUE(View().SelectEntryByKey(202, true));
    KepDeliverPosted();
    const CRynSegmentLayout& track = View().GetMelodyEditor()->GetLayout();
    ASSERT_TRUE(View().GetMelodyEditor()->HasSegment());
    // Copies the two values, since track is a reference into an editor whose view is left before
    // the comparison.
    const std::pair<KepColor, KepColor> shown{track.GetForeColour(), track.GetBackColour()};
    // With plain dark grey on white, a dialog that ignored the part's colours could still match,
    // so the fixture has to differ from that pair.
    ASSERT_NE(shown, std::make_pair(KepColor(0x404040), KepColor(0xFFFFFF))) << "the fixture's melody has colours";
    // Edit Segment from the Mixer view's grid.
    ASSERT_TRUE(View().SelectEntryByKey(201, true));
    KepDeliverPosted();

    std::pair<KepColor, KepColor> edited;
    bool reached = false;
    WhenEditing([&edited](CRynSegmentEditDlg& dialog) {
        const CRynSegmentLayout& layout = dialog.GetEditor()->GetLayout();
        edited = {layout.GetForeColour(), layout.GetBackColour()};
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kEditSegment));
    ASSERT_TRUE(reached);
    EXPECT_EQ(edited, shown) << "the dialog draws the part as the Track view does";
}

// The harmony a part follows stands on the muted background once its own part is muted, in
// the Track view's editor as in the dialog.
TEST_F(SegmentEditCommandTest, AMutedHarmonyStandsOnTheMuteBackground)
{
    constexpr uint16_t kMuteBackground = 231;
    Start();
    OpenFixtureSong();
    const int melody = Section().FindTrack(0x0400);
    const uint16_t linked = Section().GetParts().Lookup(0x0400)->secondLink;
    ASSERT_NE(linked, 0) << "the fixture's melody follows a harmony";
    // This is a toggle, so it mutes only if the part starts out audible; the assertion after it
    // confirms the state.
    Song().ToggleMute(linked);
    KepDeliverPosted();
    ASSERT_TRUE(Song().IsPartMuted(linked));
    PutCursor(melody, 1);
    ASSERT_TRUE(View().SelectEntryByKey(202, true));
    KepDeliverPosted();
    const CRynLinkContext* shown = View().GetMelodyEditor()->GetLayout().GetHarmony();
    ASSERT_NE(shown, nullptr);
    // The argument picks foreground (true) or background (false). Muting replaces only the
    // background, so the foreground must still be the track's own.
    EXPECT_EQ(shown->GetColorElement(true), Grid().GetTrackElement(linked, true)) << "its track's colour";
    EXPECT_EQ(shown->GetColorElement(false), kMuteBackground) << "the Track view";
    ASSERT_TRUE(View().SelectEntryByKey(201, true));
    KepDeliverPosted();

    uint16_t edited = 0;
    bool reached = false;
    WhenEditing([&edited](CRynSegmentEditDlg& dialog) {
        const CRynLinkContext* harmony = dialog.GetEditor()->GetLayout().GetHarmony();
        // Zero stands for a missing harmony and differs from 231, so that case fails the
        // expectation below instead of dereferencing null.
        edited = harmony != nullptr ? harmony->GetColorElement(false) : 0;
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kEditSegment));
    ASSERT_TRUE(reached);
    EXPECT_EQ(edited, kMuteBackground) << "the Edit Segment dialog";

    // The second toggle makes the part audible again. The dialog is opened afresh afterwards, so
    // this covers the colour chosen on opening, not a change while it is open.
    Song().ToggleMute(linked);
    KepDeliverPosted();
    WhenEditing([&edited](CRynSegmentEditDlg& dialog) {
        const CRynLinkContext* harmony = dialog.GetEditor()->GetLayout().GetHarmony();
        edited = harmony != nullptr ? harmony->GetColorElement(false) : 0;
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kEditSegment));
    ASSERT_TRUE(reached);
    EXPECT_EQ(edited, Grid().GetTrackElement(linked, false)) << "heard again: its own background";
}

TEST_F(SegmentEditCommandTest, ChordAndScaleCellsOpenThePatternSheetAndOkIsOneUndoStep)
{
    Start();
    OpenFixtureSong();
    const int chords = Section().FindTrack(0x0100);
    ASSERT_GE(chords, 0);
    PutCursor(chords, 1);
    ASSERT_TRUE(Enabled(kEditSegment));
    const std::string before = songview::SectionText(Section());
    const int undoBefore = Song().GetUndoManager().GetCount(true);

    // Cancel after a change leaves the song alone; Escape in an open list closes only the list.
    bool reached = false;
    WhenSheet([](CRynPatternSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Edit Chord");
        CRynPatternPage* page = sheet.GetPatternPage();
        QTest::mouseClick(page->GetDlgItem(CRynPatternPage::kSetBass), Qt::LeftButton);
        // Sends the parent the drop-down notification directly, and the holder then has to report
        // an open list.
        KepNotifyParent(page->GetDlgItem(CRynPatternPage::kBass), KEP_DC_DROPDOWN);
        KepDeliverPosted();
        EXPECT_TRUE(page->GetHolder()->IsOpen());
        // The key goes to the list itself. If the list passed Escape on, the sheet would close as
        // well, which the visibility check below would show.
        QTest::keyClick(page->GetHolder()->GetList(), Qt::Key_Escape);
        KepDeliverPosted();
        EXPECT_FALSE(page->GetHolder()->IsOpen());
        EXPECT_TRUE(sheet.isVisible());
        page->OnRepeat();
        sheet.PressButton(IDCANCEL);
    }, reached);
    EXPECT_TRUE(Command(kEditSegment));
    ASSERT_TRUE(reached);
    EXPECT_EQ(songview::SectionText(Section()), before);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore);

    // OK writes the sheet's cell back: D minor, with its bass raised one chord tone.
    constexpr uint32_t kDMinor = 0x91000003;
    WhenSheet([](CRynPatternSheet& sheet) {
        CRynPatternPage* page = sheet.GetPatternPage();
        // Pictures are saved only when the variable names a folder. Page 1 is shown just for its
        // picture, and page 0 is restored before the edit.
        if (const char* folder = std::getenv("KES_TOOL_PICTURES")) {
            sheet.grab().save(QString(folder) + "/pattern-sheet.png");
            sheet.SetActivePage(1);
            sheet.grab().save(QString(folder) + "/pattern-sheet-relations.png");
            sheet.SetActivePage(0);
        }
        // The order matters: the pattern is picked, the page takes it over, and only then is the
        // bass shifted, so the shift applies to D minor and not to the cell's former chord.
        page->GetMatrix()->SelectPattern(kDMinor);
        page->OnMatrixSelect();
        page->OnShiftInversion(true);
        sheet.PressButton(IDOK);
    }, reached);
    EXPECT_TRUE(Command(kEditSegment));
    ASSERT_TRUE(reached);
    KepDeliverPosted();
    const RynCell cell = Section().CellAtBar(chords, 1, false);
    const CRynSegment* written = Section().GetSegment(chords, cell.segment);
    // The pattern equals kDMinor although the bass was raised, so this value does not reflect the
    // inversion, and the check covers the chord alone.
    EXPECT_EQ(written->GetPattern(), kDMinor);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore + 1);
    EXPECT_TRUE(Command(kSegmentUndo));
    KepDeliverPosted();
    EXPECT_EQ(songview::SectionText(Section()), before);

    // A scale cell opens the sheet for scales.
    const int scales = Section().FindTrack(0x0300);
    ASSERT_GE(scales, 0);
    PutCursor(scales, 1);
    ASSERT_TRUE(Enabled(kEditSegment));
    WhenSheet([](CRynPatternSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Edit Scale");
        if (const char* folder = std::getenv("KES_TOOL_PICTURES"))
            sheet.grab().save(QString(folder) + "/pattern-sheet-scale.png");
        // OK is pressed without any change, and the checks below expect neither a new undo step
        // nor a different section text.
        sheet.PressButton(IDOK);
    }, reached);
    EXPECT_TRUE(Command(kEditSegment));
    ASSERT_TRUE(reached);
    EXPECT_EQ(songview::SectionText(Section()), before);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore);
}

// The sheet relates the cell to the other harmony track only while the part links that track
// (the song's Chord Relations and Auto Select for a scale part).
TEST_F(SegmentEditCommandTest, ThePatternSheetShowsTheOtherHarmonyOnlyWhileThePartLinksIt)
{
    Start();
    OpenFixtureSong();
    const int scales = Section().FindTrack(0x0300);
    ASSERT_GE(scales, 0);
    ASSERT_NE(Section().GetParts().GetLinkFlags(0x0100, 0x0300), 0) << "a new song's scales follow its chords";
    // Opens the sheet on the scale cell and returns how many chord pitches its Relations page
    // holds. It is run once with the link and once without, placing the cursor anew each time.
    const auto chordsShown = [this, scales] {
        PutCursor(scales, 1);
        // Starts at -1 so that a sheet that was not reached cannot be taken for one showing no
        // chord, which gives 0.
        int shown = -1;
        bool reached = false;
        WhenSheet([&shown](CRynPatternSheet& sheet) {
            sheet.SetActivePage(1);
            shown = sheet.GetRelationsPage()->GetChordPitches().GetCount();
            sheet.PressButton(IDCANCEL);
        }, reached);
        EXPECT_TRUE(Command(kEditSegment));
        EXPECT_TRUE(reached);
        return shown;
    };
    EXPECT_GT(chordsShown(), 0) << "the chord of bar 2 beside the scale";

    CRynSongSettings& settings = Song().GetSongSettings();
    settings.GetParts().SetLink(0x0100, 0x0300, 0x8888, false);
    // The link was cleared in the song's settings, while the assertion below reads the section's
    // parts; the refresh carries the change over to them.
    Song().GetSections().RefreshSection(0, settings, KEP_NONE, nullptr);
    KepDeliverPosted();
    ASSERT_EQ(Section().GetParts().GetLinkFlags(0x0100, 0x0300), 0);
    EXPECT_EQ(chordsShown(), 0) << "unlinked, the scale stands alone";
}

// The Relations page draws its second side, the scale, whole after the chord cell drawn first:
// the grey box when the chord cell has no scale beside it, the scale cell's frame when it has.
TEST_F(SegmentEditCommandTest, TheRelationsPageDrawsTheScaleSideWholeAfterTheChordCell)
{
    Start();
    OpenFixtureSong();
    const int chords = Section().FindTrack(0x0100);
    const int scales = Section().FindTrack(0x0300);
    ASSERT_GE(chords, 0);
    ASSERT_GE(scales, 0);
    for (const int track : {chords, scales}) {
        PutCursor(track, 1);
        bool reached = false;
        WhenSheet([track, scales](CRynPatternSheet& sheet) {
            sheet.SetActivePage(1);
            KepDeliverPosted();
            CRynPatrelPage& page = *sheet.GetRelationsPage();
            // The scale may stand on either side, so the side is found from its play button, and
            // the frame and label are then taken from that same side.
            const bool scaleLeft = page.PlayButton(false) == CRynPatrelPage::kLeftPlay;
            const QRect frame = page.GetDlgItem(scaleLeft ? CRynPatrelPage::kLeftFrame : CRynPatrelPage::kRightFrame)->geometry();
            const QImage image = page.grab().toImage();
            // Samples a single row at mid-height, where the vertical edge is crossed away from the
            // corners.
            const int y = frame.center().y();
            if (track == scales) {
                // The panel frame one pixel outside the cell stands out from the page around it.
                EXPECT_NE(image.pixelColor(frame.left() - 1, y), image.pixelColor(frame.left() - 4, y)) << "scale cell";
            } else {
                ASSERT_FALSE(page.GetDlgItem(scaleLeft ? CRynPatrelPage::kLeftLabel : CRynPatrelPage::kRightLabel)->isEnabled())
                    << "no scale beside the chord cell";
                // The grey box's border, in the shadow colour, on its first column.
                EXPECT_NE(image.pixelColor(frame.left(), y), image.pixelColor(frame.left() + 4, y)) << "grey box";
            }
            sheet.PressButton(IDCANCEL);
        }, reached);
        EXPECT_TRUE(Command(kEditSegment));
        EXPECT_TRUE(reached);
    }
}

TEST_F(SegmentEditCommandTest, PlayChordOnThePatternPageSoundsTheVoicedCellOnTheChordPart)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    const int chords = Section().FindTrack(0x0100);
    ASSERT_GE(chords, 0);
    PutCursor(chords, 1);
    std::vector<int> shown;
    std::vector<int> heard;
    bool reached = false;
    WhenSheet([this, &shown, &heard](CRynPatternSheet& sheet) {
        // The Relations page shows the notes the cell sounds.
        sheet.SetActivePage(1);
        const CRynPitchArray& pitches = sheet.GetRelationsPage()->GetChordPitches();
        // The pitches are copied out because they belong to the sheet's page, and the comparison
        // runs after the sheet has closed.
        for (int i = 0; i < pitches.GetCount(); ++i)
            shown.push_back(pitches.GetAt(i));
        sheet.SetActivePage(0);
        // Cleared just before the click so that only messages caused by Play are counted.
        output_->Clear();
        QTest::mouseClick(sheet.GetPatternPage()->GetDlgItem(CRynPatternPage::kPlay), Qt::LeftButton);
        KepDeliverPosted();
        // The set-up messages come first: wait for the notes themselves.
        const auto notesOn = [this] {
            std::vector<int> notes;
            // Masking with 0xF0 drops the channel, so 0x90 to 0x9F all count as note-on. Velocity
            // 0 means note-off in MIDI and is skipped: 90 3C 40 adds pitch 60, 90 3C 00 adds
            // nothing.
            for (const songview::Timed& event : Received())
                if (event.bytes.size() >= 3 && (event.bytes[0] & 0xF0) == 0x90 && event.bytes[2] != 0)
                    notes.push_back(event.bytes[1]);
            return notes;
        };
        // The result is not checked here: after a timeout heard is simply too short, and the final
        // comparison fails. The sheet stays open until the notes have arrived.
        WaitFor([&notesOn, &shown] { return notesOn().size() >= shown.size(); }, 30000);
        heard = notesOn();
        sheet.PressButton(IDCANCEL);
    }, reached);
    EXPECT_TRUE(Command(kEditSegment));
    ASSERT_TRUE(reached);
    // Without this, a cell with no pitches and a silent Play would compare equal.
    ASSERT_FALSE(shown.empty());
    // The notes of a chord may arrive in any order, so they are sorted. shown is left as it is,
    // which means the page must list its pitches in ascending order.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, shown);
}

} // namespace
