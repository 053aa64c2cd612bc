// The song views' zones on the fixture song: the transport bar's style list and Change Style,
// boundary drags, chord and scale auditions from the choosers, the Autostyle warning, the
// tinted tool icons, the Track view's selection pane and notices, and the grid's tips.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "framework/icons/KepIconManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/app/RynApp.h"
#include "music/document/RynSongDialogs.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/model/RynEventGridModel.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "music/services/RynStyleManager.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/views/RynMixerPanel.h"
#include "music/views/RynSectionTrackZone.h"
#include "music/views/RynSegmentBar.h"
#include "music/views/RynStaffZone.h"
#include "music/views/RynTransportBar.h"
#include "platform/resources/KepResources.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>

#include <functional>

namespace {

using songview::SongViewTest;

// Entry keys name the zones of the song view: SelectEntryByKey takes this one for the Track view,
// and the tests below pass 201 the same way for the Mixer.
constexpr uint16_t kTrackZone = 202;
constexpr int kStaffView = 60674;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;
constexpr int kAutostyle = 59973;
constexpr int kRender = 59974;

// Change Style answered by the test: it keeps what it was asked and confirms the name.
class StyleDialogs : public CRynSongDialogs {
public:
    bool HasDialog(int command) const override { return command == 59920 || command == 59948; }
    bool ChangeStyle(const RynStyleChangeRequest& request, RynStyleChangeChoice& choice) override
    {
        // The request is stored before anything else happens, so a test sees it whether the answer
        // is a confirmation or a cancel.
        asked.push_back(request);
        // With an empty pick the name asked about comes straight back, which lets a test follow a
        // name from the style list through the request into the song. The choice is filled in even
        // when confirm is false, so the cancel cases also prove that the caller goes by the return
        // value.
        choice.styleName = pick.empty() ? request.styleName : pick;
        choice.styleFlags = request.styleFlags;
        // Runs while the command is still waiting inside this call, with the choice already filled
        // in. A test can use it to mark the moment between the answer and the style change.
        if (onAnswer)
            onAnswer();
        return confirm;
    }
    // Grows over the whole test, one entry per opened dialog. The tests index into it, so a step
    // that adds an entry shifts the sizes and indexes expected after it.
    std::vector<RynStyleChangeRequest> asked;
    bool confirm = true;
    std::string pick; // the style chosen; the one asked about when empty
    std::function<void()> onAnswer;
};

// Calls back at every paint of the window it watches.
class ViewPaintWatch : public QObject {
public:
    // The test installs the watch as an event filter itself and has to remove it before the locals
    // captured by the callback go out of scope.
    explicit ViewPaintWatch(std::function<void()> painted) : painted_(std::move(painted)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An event filter is called before the window handles the event, so the callback sees the
        // song as it stands when painting begins. The base class answers false below, which lets
        // the paint go on as usual.
        if (event->type() == QEvent::Paint)
            painted_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> painted_;
};

// A picture of a window for a person to look at, when KES_ZONE_PICTURES names a folder.
void Picture(QWidget& window, const char* name)
{
    // Ordinary runs, without the variable, grab nothing. The result of save is ignored, so a
    // folder that does not exist gives no picture but fails no test.
    if (qEnvironmentVariableIsSet("KES_ZONE_PICTURES"))
        window.grab().save(qEnvironmentVariable("KES_ZONE_PICTURES") + "/" + name + ".png");
}

// Tests call Start and OpenFixtureSong first, since the helpers reach the application, the view
// and the section these set up. Style tests then call UseStyleLibrary and FakeChangeStyle before
// sending a command that would open the dialog.
class SongZoneItemsTest : public SongViewTest {
protected:
    void TearDown() override
    {
        // SetDialogs is static and holds a pointer to dialogs_, a member of this fixture. The
        // earlier dialogs have to go back before the fixture is destroyed, or the pointer would
        // dangle.
        CRynSong::SetDialogs(saved_);
        SongViewTest::TearDown();
    }
    void FakeChangeStyle()
    {
        // Call this once per test: a second call would save the address of dialogs_ itself, and
        // TearDown would then put that back in place of the real dialogs.
        saved_ = CRynSong::GetDialogs();
        CRynSong::SetDialogs(&dialogs_);
    }
    void UseStyleLibrary()
    {
        // The folder is set before Refresh, so that the refresh reads the test library. The style
        // picks that follow depend on the styles found here.
        app_->GetStyleManager()->SetFolder(KES_STYLES_DIR);
        app_->GetStyleManager()->Refresh();
        ASSERT_GE(app_->GetStyleManager()->GetStyleCount(), 2);
    }
    // Picks an item of the transport bar's style list with the mouse, as the user does.
    // With barsFirst the window brings its bars up to date between the click and the
    // notification, as its idle time may.
    void PickStyle(int item, bool barsFirst = false)
    {
        CKepDropValueCtrl* list = View().GetTransportBar()->GetStyleList();
        list->ShowDropDown(true);
        // A failed ASSERT leaves just this helper, not the test that called it; the checks on the
        // recorded requests that follow a pick then fail as well.
        ASSERT_TRUE(list->IsDroppedDown());
        auto* entries = qobject_cast<QListWidget*>(list->Holder().GetList());
        ASSERT_NE(entries, nullptr);
        // visualItemRect answers in viewport coordinates, so the click goes to the viewport and
        // not to the list widget around it.
        const QRect entry = entries->visualItemRect(entries->item(item));
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entry.center());
        if (barsFirst)
            View().GetTransportBar()->OnUpdateControls();
        // The click merely queues the pick. Delivering the posted messages here makes Change Style
        // open and return before PickStyle ends, so the caller can check dialogs_.asked and the
        // song straight away.
        KepDeliverPosted();
    }
    std::vector<std::string> StyleItems() const
    {
        std::vector<std::string> items;
        const CKepDropValueCtrl* list = View().GetTransportBar()->GetStyleList();
        for (int i = 0; i < list->GetCount(); ++i)
            items.push_back(list->GetItemText(i));
        return items;
    }
    int UndoSteps() const { return Song().GetUndoManager().GetCount(true); }
    // The first scale type of the set, on C, over the first bar; the chord part shows its
    // link to the scale track. Answers the scale.
    uint32_t LinkAScaleOverTheFirstBar()
    {
        // The edits below go straight to the section and its part record, outside any undo step.
        // That is why a test can call this and still expect UndoSteps() to be 0 at its end.
        CRynSection& section = Section();
        const CRynFormulaSettings& scales = *app_->GetActiveFormulas(false);
        EXPECT_GT(scales.GetCount(), 0);
        const uint32_t scale = RynMakePattern(1, scales.GetAt(0)->GetPresentMask());
        const int scaleTrack = section.FindTrack(0x0300);
        const RynCell scaleCell = section.CellAtBar(scaleTrack, 0, false);
        // The cell's segment is not changed in place. An empty segment of the track's own type is
        // created, filled from the present one, altered, and then given to the section whole.
        std::unique_ptr<CRynSegment> copy = section.GetTrackArray(scaleTrack)->CreateSegment();
        copy->Copy(*section.GetSegment(scaleTrack, scaleCell.segment), true);
        copy->SetFillMode(CRynSegment::kFillEvents);
        copy->SetPattern(scale);
        section.SetSegment(scaleTrack, scaleCell.segment, *copy);
        RynPartRecord* chords = section.GetParts().Lookup(0x0100);
        // The link needs both parts: secondLink names the scale track, and bit 0x08 makes the link
        // count. The bit is added with an or, so that the record's other link flags stay. Clearing
        // the flags later removes the marks again.
        chords->secondLink = 0x0300;
        chords->linkFlags = uint16_t(chords->linkFlags | 0x08);
        return scale;
    }
    // Every marked cell of a chooser holds only pitch classes of the scale; answers how many.
    static int MarkedWithin(const CRynMatrixCtrl& chooser, uint32_t scale)
    {
        int marked = 0;
        // Chooser cells are counted from 1, as {column, row}, with twelve columns to a row. A cell
        // count of 0 means the cell is not marked.
        for (int row = 1; row <= chooser.GetRowCount(); ++row)
            for (int column = 1; column <= 12; ++column) {
                if (chooser.GetCellCount({column, row}) == 0)
                    continue;
                ++marked;
                // Pitch classes are bits from the top, C being 0x8000 and each semitone one place
                // lower. C, E and G give 0x8900; a C major scale gives 0xAD50, and masking with
                // its complement leaves 0. An E flat would leave 0x1000 and fail the check, naming
                // the cell.
                const uint16_t classes = RynGetPatternPitchClasses(chooser.CellToPattern({column, row}));
                EXPECT_EQ(classes & ~RynGetPatternPitchClasses(scale), 0) << row << "/" << column;
            }
        return marked;
    }
    // The pitches of the note-ons heard since the output was cleared.
    std::vector<int> HeardPitches() const
    {
        std::vector<int> pitches;
        // A note-on is a three-byte message with status 0x90 on whatever channel. One with
        // velocity 0 is left out, since MIDI treats it as a note-off. Repeated pitches are kept,
        // so the size counts notes and not different pitches.
        for (const songview::Timed& message : Received())
            if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] != 0)
                pitches.push_back(message.bytes[1]);
        return pitches;
    }

    StyleDialogs dialogs_;
    CRynSongDialogs* saved_ = nullptr;
};

TEST_F(SongZoneItemsTest, TheTransportBarListsTheStylesAndAPickChangesTheSongStyleInOneStep)
{
    Start();
    OpenFixtureSong();
    UseStyleLibrary();
    FakeChangeStyle();
    CRynTransportBar& bar = *View().GetTransportBar();
    bar.OnUpdateControls();
    const CRynStyleManager& styles = *app_->GetStyleManager();
    // Item 0 stands for no style, so style i of the manager sits at item i + 1. Item texts start
    // with a space, which is part of the comparison.
    std::vector<std::string> expected{" (none)"};
    for (int i = 0; i < styles.GetStyleCount(); ++i)
        expected.push_back(" " + styles.GetStyleName(i));
    EXPECT_EQ(StyleItems(), expected);
    EXPECT_EQ(bar.GetStyleList()->GetCurSel(), 0) << "the song has no style yet";
    EXPECT_TRUE(bar.GetStyleList()->isEnabled());

    // Opened and closed again, or closed with Escape: no Change Style.
    bar.GetStyleList()->ShowDropDown(true);
    Picture(*app_->GetFrame(), "style-list");
    bar.GetStyleList()->ShowDropDown(false);
    KepDeliverPosted();
    EXPECT_TRUE(dialogs_.asked.empty());
    bar.GetStyleList()->ShowDropDown(true);
    ASSERT_NE(bar.GetStyleList()->Holder().GetList(), nullptr);
    // The highlight is moved first, so that Escape has something to discard. Without this step the
    // check could not tell a cancelled choice from an untouched list.
    QTest::keyClick(bar.GetStyleList()->Holder().GetList(), Qt::Key_Down);
    QTest::keyClick(bar.GetStyleList()->Holder().GetList(), Qt::Key_Escape);
    KepDeliverPosted();
    EXPECT_TRUE(dialogs_.asked.empty());
    EXPECT_EQ(bar.GetStyleList()->GetCurSel(), 0);
    const std::string chosen = styles.GetStyleName(1);
    // Item 2 is style 1, because of the (none) entry at the top.
    PickStyle(2);
    ASSERT_EQ(dialogs_.asked.size(), 1u);
    EXPECT_EQ(dialogs_.asked[0].styleName, chosen);
    EXPECT_EQ(dialogs_.asked[0].preset, -1) << "a pick leaves the scope to the user";
    EXPECT_EQ(Song().GetSongSettings().GetMainStyleName(), chosen);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(bar.GetStyleText(), chosen);

    // The bars brought up to date before the pick is read: Change Style still gets the pick.
    PickStyle(4, true);
    ASSERT_EQ(dialogs_.asked.size(), 2u);
    EXPECT_EQ(dialogs_.asked[1].styleName, styles.GetStyleName(3));
    // Takes back the second style change and drops its request, so the song has the first chosen
    // style again, with one undo step and one recorded request. The counts expected below start
    // from there.
    ASSERT_TRUE(Command(kUndo));
    dialogs_.asked.pop_back();

    // Cancelled: the song keeps its style and the list shows it again.
    dialogs_.confirm = false;
    PickStyle(3);
    EXPECT_EQ(dialogs_.asked.size(), 2u);
    EXPECT_EQ(Song().GetSongSettings().GetMainStyleName(), chosen);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(bar.GetStyleText(), chosen);

    // The style it shows, picked again, also opens Change Style: its scope may reach further.
    bar.OnUpdateControls();
    PickStyle(2);
    ASSERT_EQ(dialogs_.asked.size(), 3u);
    EXPECT_EQ(dialogs_.asked[2].styleName, chosen);
    EXPECT_EQ(UndoSteps(), 1);

    // One undo is enough to get back to no style, since the whole first change was recorded as a
    // single step.
    ASSERT_TRUE(Command(kUndo));
    bar.OnUpdateControls();
    EXPECT_EQ(Song().GetSongSettings().GetMainStyleName(), "");
    EXPECT_EQ(bar.GetStyleList()->GetCurSel(), 0);

    // Styles per track: the list shows the cursor track's style in its colour, and is off on
    // a track that plays no style.
    CRynSongSettings& settings = Song().GetSongSettings();
    // From here the settings are written directly, without an undo step and without a notice. The
    // list therefore has to be brought up to date by hand after each move of the cursor.
    settings.styleFlags |= CRynSongSettings::kApplyToEachTrack;
    const int drums = Section().FindTrack(0x0500);
    // Lookup through the settings gives a const record, hence the cast. The drum track gets a
    // style name of its own, which the list should show once the cursor is on that track.
    const_cast<RynPartRecord*>(settings.GetParts().Lookup(0x0500))->styleName = chosen;
    Grid().SetSelection(Section().CellAtBar(drums, 0, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    bar.OnUpdateControls();
    EXPECT_EQ(bar.GetStyleText(), chosen);
    EXPECT_TRUE(bar.GetStyleList()->isEnabled());
    const KepColor drumColour =
        app_->GetSettingsStore()->GetDisplaySettings()->GetColor(settings.GetPartColourId(0x0500));
    EXPECT_EQ(bar.GetStyleList()->GetTextColor(), drumColour);
    // The chord track is the counterexample: with a style per track switched on, moving the cursor
    // here has to turn the list off again.
    Grid().SetSelection(Section().CellAtBar(Section().FindTrack(0x0100), 0, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    bar.OnUpdateControls();
    EXPECT_FALSE(bar.GetStyleList()->isEnabled());
}

// Once Change Style is answered, the song shows again without the dialog before the style
// change, which may take a while, begins.
TEST_F(SongZoneItemsTest, ChangeStyleRepaintsTheViewBeforeTheStyleChanges)
{
    constexpr int kChangeSongStyle = 59920;
    Start();
    OpenFixtureSong();
    UseStyleLibrary();
    FakeChangeStyle();
    const std::string before = Song().GetSongSettings().GetMainStyleName();
    const std::string chosen = app_->GetStyleManager()->GetStyleName(0);
    // The watch recognises a finished change by the name differing from before, so the two names
    // must differ for the test to mean anything.
    ASSERT_NE(before, chosen);
    // Works off the paints still waiting from opening the song, so that they do not mix with the
    // one the answer causes.
    QCoreApplication::processEvents();
    bool answered = false;
    // At each paint of the view after the answer: whether the style change had begun.
    std::vector<bool> painted;
    // An entry is false when the view painted with the old style name and no undo step being
    // recorded, that is, ahead of the change. It is true once recording has begun or the name is
    // new.
    ViewPaintWatch watch([&] {
        if (answered)
            painted.push_back(Song().GetUndoManager().IsRecording() ||
                              Song().GetSongSettings().GetMainStyleName() != before);
    });
    View().installEventFilter(&watch);
    dialogs_.pick = chosen;
    // update() only schedules a paint, and the test runs no event loop of its own afterwards. An
    // entry in painted can therefore come only from a paint let through while the command is still
    // running.
    dialogs_.onAnswer = [&] {
        answered = true;
        View().update(); // what the closing dialog covered
    };
    EXPECT_TRUE(Command(kChangeSongStyle));
    // Removed as soon as the command returns, so later paints are not counted and the watch never
    // outlives the locals it refers to.
    View().removeEventFilter(&watch);
    ASSERT_EQ(dialogs_.asked.size(), 1u);
    ASSERT_FALSE(painted.empty()) << "the view was left to paint at the event loop's next pass";
    // Just the first paint counts. Later ones may well come during or after the change, and their
    // entries are true then.
    EXPECT_FALSE(painted.front()) << "the view was first painted while the style changed";
    EXPECT_EQ(Song().GetSongSettings().GetMainStyleName(), chosen);
    EXPECT_EQ(UndoSteps(), 1);
}

// Change Style for one track: the dialog names the style in the colour of the track's text.
TEST_F(SongZoneItemsTest, ChangeStyleForATrackGivesTheDialogTheTrackTextElement)
{
    constexpr int kChangeTrackStyle = 59948;
    Start();
    OpenFixtureSong();
    UseStyleLibrary();
    FakeChangeStyle();
    Grid().SetSelection(Section().CellAtBar(Section().FindTrack(0x0500), 0, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    dialogs_.confirm = false;
    ASSERT_TRUE(Command(kChangeTrackStyle));
    ASSERT_EQ(dialogs_.asked.size(), 1u);
    // The track command asks with preset 1, where a pick from the transport bar's list asks with
    // -1 and leaves the scope open.
    EXPECT_EQ(dialogs_.asked[0].preset, 1);
    const uint16_t element = Song().GetSongSettings().GetPartColourId(0x0500);
    // Rules out 0 first, so that the comparison below cannot pass merely because both sides were
    // left unset.
    ASSERT_NE(element, 0);
    EXPECT_EQ(dialogs_.asked[0].trackTextElement, element);
}

// A locked structure or Prevent Editing keeps the style from changing: a song protected in other
// ways (against printing, copying, export) still offers Change Style and the transport bar's
// style list.
TEST_F(SongZoneItemsTest, OnlyALockedStructureOrPreventEditingTurnsOffChangeStyle)
{
    constexpr int kChangeSongStyle = 59920;
    constexpr int kStyleIndicator = 59169;
    Start();
    OpenFixtureSong();
    UseStyleLibrary();
    FakeChangeStyle();
    // Cancelling keeps the song's style as it is, so each case starts from the same song and
    // differs in its flags alone.
    dialogs_.confirm = false;
    struct Case {
        uint32_t flags;
        bool offered;
    };
    // The last case combines 0x0400, which alone leaves the style open to change, with 0x0004,
    // which alone blocks it. The blocking flag has to win, whatever else is set.
    for (const Case& c : { Case { 0x0400, true }, Case { 0x0100, true }, Case { 0x0200, true },
             Case { 0x0002, false }, Case { 0x0004, false }, Case { 0x0404, false } }) {
        SCOPED_TRACE(c.flags);
        Song().GetSongSettings().protectionFlags = c.flags;
        EXPECT_EQ(Enabled(kChangeSongStyle), c.offered);
        EXPECT_EQ(Enabled(kStyleIndicator), c.offered);
        dialogs_.asked.clear();
        // The result is not looked at, because a command that is turned off need not succeed.
        // Whether the dialog was asked is what tells the cases apart, and asked is emptied before
        // each one.
        Command(kChangeSongStyle);
        EXPECT_EQ(dialogs_.asked.size(), c.offered ? 1u : 0u);
    }
}

TEST_F(SongZoneItemsTest, AStylePickedInTheStaffViewOpensChangeStyleWithThatName)
{
    Start();
    OpenFixtureSong();
    UseStyleLibrary();
    FakeChangeStyle();
    ASSERT_TRUE(Command(kStaffView));
    KepDeliverPosted();
    // Makes sure the pick below really happens with the Staff view in front, since the transport
    // bar is the same one the other views use.
    ASSERT_EQ(View().GetCurrentZoneObject(), View().GetStaffZone());
    View().GetTransportBar()->OnUpdateControls();
    Picture(*app_->GetFrame(), "staff-view");
    PickStyle(1);
    ASSERT_EQ(dialogs_.asked.size(), 1u);
    EXPECT_EQ(dialogs_.asked[0].styleName, app_->GetStyleManager()->GetStyleName(0));
    EXPECT_EQ(Song().GetSongSettings().GetMainStyleName(), app_->GetStyleManager()->GetStyleName(0));
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(SongZoneItemsTest, TheBarsSeparateTheirGroupsBetweenTheirControls)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(View().SelectEntryByKey(kTrackZone, true));
    // A melody cell is put under the cursor before counting, as the expected numbers hold for the
    // bars in this state.
    Grid().SetSelection(Section().CellAtBar(Section().FindTrack(0x0400), 0, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    struct Case {
        CKepDialogBar* bar;
        size_t separators;
    };
    for (const Case& c : {Case{View().GetTransportBar(), 5}, Case{View().GetSegmentBar(), 6}}) {
        ASSERT_TRUE(c.bar->isVisible());
        std::vector<int> positions;
        c.bar->GetSeparatorPositions(positions);
        EXPECT_EQ(positions.size(), c.separators);
        // Each stands in a gap: no control of the bar covers it.
        for (const int x : positions) {
            for (const QObject* object : c.bar->children()) {
                const auto* child = qobject_cast<const QWidget*>(object);
                if (child != nullptr && child->isVisible()) {
                    // A separator is taken as two pixels wide, x and x + 1, and neither may fall
                    // on a control. For a control from 100 to 119, x = 99 and x = 119 both fail,
                    // while 98 and 120 are free.
                    EXPECT_FALSE(x + 1 >= child->x() && x <= child->geometry().right()) << KepControlId(child);
                }
            }
        }
    }
}

TEST_F(SongZoneItemsTest, DraggingAChordBoundaryMovesItInTheSongAsOneUndoStep)
{
    Start();
    OpenFixtureSong();
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    // Bar 1 rather than bar 0, because the boundary dragged needs a segment on its left as well,
    // whose end is checked below.
    const RynCell second = section.CellAtBar(chords, 1, false);
    const KepRange before = section.GetSegmentRange(chords, second.segment);
    ASSERT_TRUE(section.IsBoundary(chords, before.first));
    Grid().SetSelection(second, kRynNoneCellRange, true);
    KepDeliverPosted();
    const std::string textBefore = songview::SectionText(section);

    // The boundary at the cell's start, dragged one eighth to the right.
    const KepRect cell = Grid().GetDrawer().GetSegmentCellRect(second);
    const int unit = Grid().GetDrawer().GetUnitWidth();
    const QPoint grab(cell.left - Grid().GetScrollX(), (cell.top + cell.bottom) / 2 - Grid().GetScrollY());
    QTest::mousePress(&Grid(), Qt::LeftButton, Qt::NoModifier, grab);
    // Built by hand so that it says exactly what a drag says: no button caused the move, but the
    // left one is held down. The distance is one grid unit, which stands for an eighth here.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(unit, 0)), QPointF(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&Grid(), &move);
    QTest::mouseRelease(&Grid(), Qt::LeftButton, Qt::NoModifier, grab + QPoint(unit, 0));
    KepDeliverPosted();

    // With 480 ticks to the quarter this would be 240. The segment's start and its neighbour's end
    // must both move by that amount, so that no gap or overlap appears, while the segment's own
    // end stays.
    const int32_t eighth = section.GetTicksPerQuarter() / 2;
    const KepRange after = section.GetSegmentRange(chords, second.segment);
    EXPECT_EQ(after.first, before.first + eighth);
    EXPECT_EQ(after.last, before.last);
    EXPECT_EQ(section.GetSegmentRange(chords, second.segment - 1).last, before.first + eighth);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_TRUE(Song().IsModified());
    // The cursor cell's start sat on the boundary: the selection follows it.
    EXPECT_EQ(section.GetCellRange(Grid().GetCursor()).first, before.first + eighth);

    ASSERT_TRUE(Command(kUndo));
    EXPECT_EQ(songview::SectionText(section), textBefore);
    // Undo brings back the cursor along with the music, not just the segment ranges.
    EXPECT_EQ(Grid().GetCursor(), second);
    ASSERT_TRUE(Command(kRedo));
    EXPECT_EQ(section.GetSegmentRange(chords, second.segment).first, before.first + eighth);
}

TEST_F(SongZoneItemsTest, TheGridsChooserListMarksTheChordsOfTheLinkedScaleAndSoundsEachChordItPasses)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    const uint32_t scale = LinkAScaleOverTheFirstBar();
    const int chords = Section().FindTrack(0x0100);
    const RynCell cursor = Section().CellAtBar(chords, 0, false);
    Grid().SetSelection(cursor, kRynNoneCellRange, true);
    KepDeliverPosted();
    const KepRect cell = Grid().GetDrawer().GetSegmentCellRect(cursor);
    // The click lands 3 pixels in from the cell's right edge and 10 below its top, which opens the
    // chooser list; the pointer position matters here, not just the cell.
    QTest::mouseClick(&Grid(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cell.right - 3 - Grid().GetScrollX(), cell.top + 10 - Grid().GetScrollY()));
    auto* list = dynamic_cast<CRynMatrixCtrl*>(Grid().GetChooserList());
    ASSERT_NE(list, nullptr);
    // The chords that fit the linked scale are marked, the scale's root larger.
    EXPECT_TRUE(list->IsDotsMode());
    EXPECT_EQ(list->GetReferencePattern(), RynMakePattern(1, 0));
    EXPECT_GT(MarkedWithin(*list, scale), 2);
    // Taken after the link was made, so the comparison at the end sees just what the audition
    // might change.
    const std::string textBefore = songview::SectionText(Section());
    output_->Clear();
    const KepRect body = list->GetCellRect({6, 2});
    // The button stays down until the notes have arrived; it is released after the checks. The
    // output was cleared before, so that earlier sound is not taken for the chord.
    QTest::mousePress(list, Qt::MiddleButton, Qt::NoModifier, QPoint(body.left + 3, body.top + 3));
    KepDeliverPosted();
    const uint32_t heard = list->GetAuditionPattern();
    ASSERT_NE(heard, 0u);
    ASSERT_TRUE(WaitFor([this] { return HeardPitches().size() >= 3; }, 30000));
    // Pitches are compared without their octave. Pitch 64 gives 64 % 12 = 4, and 0x8000 >> 4 is
    // 0x0800, the bit for E, which must be among the pitch classes of the chord heard.
    for (const int pitch : HeardPitches())
        EXPECT_NE(RynGetPatternPitchClasses(heard) & (0x8000 >> (pitch % 12)), 0) << pitch;
    QTest::mouseRelease(list, Qt::MiddleButton, Qt::NoModifier, QPoint(body.left + 3, body.top + 3));
    // Hearing a chord changes nothing.
    EXPECT_EQ(songview::SectionText(Section()), textBefore);
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(SongZoneItemsTest, AutostyleOnCellsThatWouldMakeNothingSaysWhyOnceAndStillSetsTheMode)
{
    Start();
    OpenFixtureSong();
    const int melody = Section().FindTrack(0x0400);
    Grid().SetSelection(Section().CellAtBar(melody, 2, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    // Setting 233 switches the warning on here and off further down, so the test does not depend
    // on its stored value.
    app_->SetGeneralItem(233, 1);
    ASSERT_TRUE(Enabled(kAutostyle));
    ASSERT_TRUE(Command(kAutostyle));
    ASSERT_EQ(app_->boxes.size(), 1u);
    // Only the first 60 characters have to match the resource text; what the message says after
    // that is left open.
    EXPECT_EQ(app_->boxes[0].substr(0, 60), KepLoadString(10575).substr(0, 60));
    const RynCell cursor = Grid().GetCursor();
    EXPECT_EQ(Section().GetSegment(melody, cursor.segment)->GetFillMode(), CRynSegment::kFillAutostyle);
    EXPECT_EQ(UndoSteps(), 1);

    // With the warning switched off, the same command says nothing.
    ASSERT_TRUE(Command(kUndo));
    app_->SetGeneralItem(233, 0);
    ASSERT_TRUE(Command(kAutostyle));
    // The one box is still the one from the first run; a second warning would make it two.
    EXPECT_EQ(app_->boxes.size(), 1u);
    EXPECT_EQ(Section().GetSegment(melody, cursor.segment)->GetFillMode(), CRynSegment::kFillAutostyle);
}

TEST_F(SongZoneItemsTest, RenderMakesTheSelectedRepeatCellsPlainWithWhatTheyPlayedInOneUndoStep)
{
    Start();
    OpenFixtureSong();
    CRynSection& section = Section();
    const int drums = section.FindTrack(0x0500);
    // Bars 0 and 1 hold beats of their own; bar 2 repeats bar 1.
    const RynCell plain = section.CellAtBar(drums, 1, false);
    const RynCell repeat = section.CellAtBar(drums, 2, false);
    ASSERT_EQ(section.GetSegment(drums, plain.segment)->GetFillMode(), CRynSegment::kFillEvents);
    ASSERT_EQ(section.GetSegment(drums, repeat.segment)->GetFillMode(), CRynSegment::kFillRepeat);
    const int beats = section.GetSegment(drums, plain.segment)->GetCount();
    ASSERT_GT(beats, 0);
    // Both the Mixer (201) and the Track view must answer the same for the same cells. The loop
    // ends in the Track view with the repeating cell selected, and the command below runs from
    // that state.
    for (const uint16_t zone : {uint16_t(201), kTrackZone}) {
        SCOPED_TRACE(zone);
        ASSERT_TRUE(View().SelectEntryByKey(zone, true));
        KepDeliverPosted();
        // A plain cell has nothing to render.
        Grid().SetSelection(plain, kRynNoneCellRange, true);
        KepDeliverPosted();
        EXPECT_FALSE(Enabled(kRender));
        Grid().SetSelection(repeat, kRynNoneCellRange, true);
        KepDeliverPosted();
        ASSERT_TRUE(Enabled(kRender));
        // Asks for the command's menu state: Render is a single action, so it must not show a
        // check mark even when it is available.
        CKepCmdUI ui(kRender);
        ui.DoUpdate(*app_->GetFrame(), true);
        EXPECT_EQ(ui.GetCheck(), 0);
    }
    const std::string before = songview::SectionText(section);
    ASSERT_TRUE(Command(kRender));
    const CRynSegment& rendered = *section.GetSegment(drums, repeat.segment);
    EXPECT_EQ(rendered.GetFillMode(), CRynSegment::kFillEvents);
    // Bar 2 repeated bar 1, so the rendered cell has to hold as many beats as bar 1 does. With
    // events of its own it is now a plain cell, and Render is off again.
    EXPECT_EQ(rendered.GetCount(), beats);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_FALSE(Enabled(kRender));
    ASSERT_TRUE(Command(kUndo));
    EXPECT_EQ(songview::SectionText(section), before);
}

TEST_F(SongZoneItemsTest, TheToolIconsTakeTheCursorTracksColourAndTools)
{
    Start();
    OpenFixtureSong();
    CKepIconManager& icons = *app_->GetIconManager();
    const CKepDisplaySettings& display = *app_->GetSettingsStore()->GetDisplaySettings();
    // Two tracks in turn, so that the icons have to change with the cursor and cannot just keep
    // the first track's colour and tools.
    for (const uint16_t trackId : {uint16_t(0x0500), uint16_t(0x0400)}) {
        const int track = Section().FindTrack(trackId);
        Grid().SetSelection(Section().CellAtBar(track, 0, false), kRynNoneCellRange, true);
        KepDeliverPosted();
        const uint32_t colour = display.GetColor(Song().GetSongSettings().GetPartColourId(trackId));
        uint32_t variant = 0;
        ASSERT_TRUE(icons.GetIconVariant(9507, variant));
        EXPECT_EQ(variant, colour) << trackId;
        const CRynSegment& segment = *Section().GetSegment(track, Grid().GetCursor().segment);
        for (int i = 0; i < 7; ++i) {
            uint32_t kind = 0;
            // Stays 0 when the segment has fewer event kinds than there are tool places, or when a
            // kind has no icon. Such places are skipped, so nothing is said about their icons.
            int icon = 0;
            if (i < segment.GetEventKindCount())
                segment.GetEventKindAt(i, kind, icon);
            if (icon == 0)
                continue;
            // Two runs of commands, from 60017 and from 60025, share the icons place by place: for
            // i = 2, both 60019 and 60027 must show the icon of the segment's third event kind.
            EXPECT_EQ(icons.GetCommandIcon(uint32_t(60017 + i)), uint32_t(icon)) << trackId << " tool " << i;
            EXPECT_EQ(icons.GetCommandIcon(uint32_t(60025 + i)), uint32_t(icon));
            ASSERT_TRUE(icons.GetIconVariant(uint32_t(icon), variant));
            EXPECT_EQ(variant, colour);
        }
    }
}

TEST_F(SongZoneItemsTest, TheTrackViewsChooserMarksTheChordsOfTheLinkedScaleAndSoundsThemUnderTheMouse)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    CRynSection& section = Section();
    const uint32_t scale = LinkAScaleOverTheFirstBar();
    ASSERT_TRUE(View().SelectEntryByKey(kTrackZone, true));
    const int chords = section.FindTrack(0x0100);
    Grid().SetSelection(section.CellAtBar(chords, 0, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynMatrixCtrl* chooser = View().GetTrackZone()->GetCurrentChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(chooser->isVisible());
    EXPECT_TRUE(chooser->IsDotsMode());
    EXPECT_EQ(chooser->GetReferencePattern(), RynMakePattern(1, 0)) << "the scale's root";
    EXPECT_EQ(chooser->GetCountColour(), 208);
    Picture(*app_->GetFrame(), "track-view-chooser");
    // Every marked chord lies within the scale, and the scale's own triads are among them.
    EXPECT_GT(MarkedWithin(*chooser, scale), 2);

    // The middle button sounds the chord under the pointer, and changes nothing.
    const std::string textBefore = songview::SectionText(section);
    output_->Clear();
    const KepRect body = chooser->GetCellRect({5, 1});
    QTest::mousePress(chooser, Qt::MiddleButton, Qt::NoModifier, QPoint(body.left + 3, body.top + 3));
    KepDeliverPosted();
    const uint32_t heard = chooser->GetAuditionPattern();
    ASSERT_NE(heard, 0u);
    ASSERT_TRUE(WaitFor([this] { return HeardPitches().size() >= 3; }, 30000));
    for (const int pitch : HeardPitches())
        EXPECT_NE(RynGetPatternPitchClasses(heard) & (0x8000 >> (pitch % 12)), 0) << pitch;
    QTest::mouseRelease(chooser, Qt::MiddleButton, Qt::NoModifier, QPoint(body.left + 3, body.top + 3));
    EXPECT_EQ(songview::SectionText(section), textBefore);

    // Without the link nothing is marked.
    section.GetParts().Lookup(0x0100)->linkFlags = 0;
    Grid().SetSelection(section.CellAtBar(chords, 1, false), kRynNoneCellRange, true);
    Grid().SetSelection(section.CellAtBar(chords, 0, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    EXPECT_EQ(MarkedWithin(*chooser, scale), 0);
    EXPECT_FALSE(chooser->IsDotsMode());
}

TEST_F(SongZoneItemsTest, TheTrackViewsStatusPaneCountsTheSelectedBarsAndTracks)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(View().SelectEntryByKey(kTrackZone, true));
    const int melody = Section().FindTrack(0x0400);
    Grid().SetSelection(Section().CellAtBar(melody, 1, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    // The welcome window is closed, so that the grid can hold the keyboard focus.
    for (QDialog* dialog : app_->GetFrame()->findChildren<QDialog*>())
        dialog->close();
    app_->GetFrame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app_->GetFrame()));
    Grid().setFocus();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(Grid().HasFocusWithin()) << (focus != nullptr ? typeid(*focus).name() : "none");
    std::vector<std::string> texts;
    std::vector<uint32_t> ids;
    View().GetStatusPanes(texts, ids);
    EXPECT_EQ(texts[0], "Melody Track");
    struct Step {
        Qt::Key key;
        const char* pane;
    };
    // Each step extends the selection left by the one before, starting from a single cell: 1 x 1
    // becomes 2 x 1, then 2 x 2, then 3 x 2. Changing the order changes the expected texts.
    for (const Step& step : {Step{Qt::Key_Right, "Selection:  2 Bars x 1 Tracks"},
                             Step{Qt::Key_Down, "Selection:  2 Bars x 2 Tracks"},
                             Step{Qt::Key_Right, "Selection:  3 Bars x 2 Tracks"}}) {
        QTest::keyClick(&Grid(), step.key, Qt::ShiftModifier);
        KepDeliverPosted();
        View().GetStatusPanes(texts, ids);
        EXPECT_EQ(texts[0], step.pane);
    }
    Picture(*app_->GetFrame(), "track-view-range");
    // Without the focus the pane names the track again.
    View().GetTrackZone()->GetCurrentEditor()->setFocus();
    View().GetStatusPanes(texts, ids);
    EXPECT_NE(texts[0].find("Track"), std::string::npos);
    EXPECT_EQ(texts[0].find("Selection"), std::string::npos);
}

// The Mixer names the selection as the Track view does while its grid has the focus.
TEST_F(SongZoneItemsTest, TheMixersStatusPaneCountsTheSelectedBarsAndTracks)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(View().SelectEntryByKey(201, true));
    Grid().SetSelection(Section().CellAtBar(Section().FindTrack(0x0400), 1, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    for (QDialog* dialog : app_->GetFrame()->findChildren<QDialog*>())
        dialog->close();
    app_->GetFrame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app_->GetFrame()));
    Grid().setFocus();
    ASSERT_TRUE(Grid().HasFocusWithin());
    std::vector<std::string> texts;
    std::vector<uint32_t> ids;
    View().GetStatusPanes(texts, ids);
    // With a single cell selected, the pane keeps the zone's name even though the grid has the
    // focus; counting starts with a larger range.
    EXPECT_EQ(texts[0], "Mixer");
    for (const auto& [key, pane] : {std::pair{Qt::Key_Right, "Selection:  2 Bars x 1 Tracks"},
                                    std::pair{Qt::Key_Down, "Selection:  2 Bars x 2 Tracks"}}) {
        QTest::keyClick(&Grid(), key, Qt::ShiftModifier);
        KepDeliverPosted();
        View().GetStatusPanes(texts, ids);
        EXPECT_EQ(texts[0], pane);
        EXPECT_EQ(ids[0], 0u);
    }
    // Without the focus the pane names the zone again.
    View().GetMixerPanel()->setFocus();
    View().GetStatusPanes(texts, ids);
    EXPECT_EQ(texts[0], "Mixer");
}

TEST_F(SongZoneItemsTest, TheTrackViewFollowsSegmentViewAndLayoutNotices)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(View().SelectEntryByKey(kTrackZone, true));
    const int melody = Section().FindTrack(0x0400);
    Grid().SetSelection(Section().CellAtBar(melody, 0, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynSegmentCtrl* editor = View().GetTrackZone()->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Command(60017));  // a drawing tool
    const uint32_t tool = editor->GetCurrentTool();
    ASSERT_NE(tool, 0u);
    // A view stored for the kind elsewhere (53508) shows here; the tool in use stays.
    RynSegmentView view = editor->GetViewSettings();
    // Picks a zoom that surely differs from the present one: 200 becomes 160, and anything else
    // becomes 200. The other settings come from the editor itself, so the stored view differs in
    // the zoom alone.
    view.horizontalZoom = view.horizontalZoom == 200 ? 160 : 200;
    app_->SetSegmentView(0x0400, &view);
    KepDeliverPosted();
    EXPECT_EQ(editor->GetViewSettings().horizontalZoom, view.horizontalZoom);
    EXPECT_EQ(editor->GetCurrentTool(), tool);
    // The segment bar hidden in the layout settings (53251) leaves the view at once.
    ASSERT_TRUE(View().GetSegmentBar()->isVisible());
    app_->GetMusicConfig()->SetLayoutItem(20203, 0x800000);
    // 0xD003 is the 53251 named above. The item is stored first, so that the bars find the new
    // value when the posted command is delivered.
    app_->PostAppCommand(0xD003, false);
    KepDeliverPosted();
    EXPECT_FALSE(View().GetSegmentBar()->isVisible());
}

TEST_F(SongZoneItemsTest, AClickInTheLyricEditorsLinkStripMovesTheGridToTheLinkedMelodyCell)
{
    Start();
    OpenFixtureSong();
    CRynSection& section = Section();
    RynPartRecord* lyrics = section.GetParts().Lookup(0x0600);
    // The same two settings that link the chords to the scale track link the lyrics to the melody
    // here, again written without an undo step.
    lyrics->secondLink = 0x0400;
    lyrics->linkFlags = uint16_t(lyrics->linkFlags | 0x08);
    ASSERT_TRUE(View().SelectEntryByKey(kTrackZone, true));
    const int lyricTrack = section.FindTrack(0x0600);
    const int melody = section.FindTrack(0x0400);
    Grid().SetSelection(section.CellAtBar(lyricTrack, 0, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynSegmentCtrl* editor = View().GetTrackZone()->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    CRynSegmentDataCtrl* strip = editor->GetGrid();
    const KepRect rect = strip->Model().GetStripRect(KepRect{0, 0, strip->width(), strip->height()},
                                                     strip->GetScrollX(), strip->GetScrollY());
    // The strip must have an area, or the point worked out below would not lie inside it and the
    // click would prove nothing.
    ASSERT_LT(rect.left, rect.right);
    ASSERT_LT(rect.top, rect.bottom);
    Picture(*app_->GetFrame(), "lyric-link-strip");
    const std::string textBefore = songview::SectionText(section);
    // Three quarters of the way across, so that the tick lies well past the segment's start. With
    // a strip from 0 to 400 the click is at x = 300.
    const QPoint at(rect.left + (rect.right - rect.left) * 3 / 4, (rect.top + rect.bottom) / 2);
    // TickAtX counts from the start of the editor's layout, so that start is added to get a
    // position in the section. It is read before the click, because the click moves the grid to
    // another cell.
    const int32_t tick = strip->TickAtX(at.x()) + strip->Model().GetLayout()->GetStart();
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, at);
    KepDeliverPosted();
    EXPECT_EQ(Grid().GetCursor(), section.CellAt(melody, tick));
    EXPECT_EQ(songview::SectionText(section), textBefore) << "a click in the strip edits nothing";
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(SongZoneItemsTest, TheGridsTipsNameTheEditButtonAndTheTitlesProtectionAndPublisher)
{
    Start();
    OpenFixtureSong();
    const int melody = Section().FindTrack(0x0400);
    Grid().SetSelection(Section().CellAtBar(melody, 0, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    QWidget* edit = nullptr;
    // The edit button is found as a visible CKepButton among the grid's direct children; the
    // selection made above decides where it appears.
    for (QObject* child : Grid().children())
        if (auto* button = dynamic_cast<CKepButton*>(child); button != nullptr && button->isVisible())
            edit = button;
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Grid().ToolTipAt(edit->geometry().center()), "Edit Segment");

    // The drawer's rectangles belong to the whole grid, while ToolTipAt takes a point in the
    // window, so the scroll position is subtracted.
    const auto centre = [this](const KepRect& r) {
        return QPoint((r.left + r.right) / 2 - Grid().GetScrollX(), (r.top + r.bottom) / 2 - Grid().GetScrollY());
    };
    const QPoint title = centre(Grid().GetDrawer().GetBannerRect());
    const QPoint lock = centre(Grid().GetDrawer().GetBannerIconRect(false));
    const QPoint seal = centre(Grid().GetDrawer().GetBannerIconRect(true));
    EXPECT_EQ(Grid().ToolTipAt(title), "");
    struct Case {
        bool isProtected;
        bool published;
        const char* lockTip;
        const char* sealTip;
    };
    // Each icon names its own page; the rest of the title has no tip.
    for (const Case& c : {Case{true, false, "Song Protection", ""}, Case{false, true, "", "Song Publisher"},
                          Case{true, true, "Song Protection", "Song Publisher"}}) {
        // The title is set anew for each case on the same three points. The last case leaves both
        // icons showing, and the hover check after the loop relies on the lock being there.
        Grid().SetTitle("Two Sections", c.isProtected, c.published, {});
        EXPECT_EQ(Grid().ToolTipAt(lock), c.lockTip);
        EXPECT_EQ(Grid().ToolTipAt(seal), c.sealTip);
        EXPECT_EQ(Grid().ToolTipAt(title), "");
    }
    // The tip shows where the pointer rests.
    QCursor::setPos(Grid().mapToGlobal(lock));
    QMouseEvent move(QEvent::MouseMove, QPointF(lock), QPointF(Grid().mapToGlobal(lock)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&Grid(), &move);
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::text().isEmpty(); }, 5000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Song Protection"));
}

} // namespace
